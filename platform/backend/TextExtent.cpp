/*
 * Measures text by rendering it with SDL_ttf and reading the size of the resulting surface. Open
 * starts the library and tries the font file; Measure then takes its font from a cache by size in
 * Impl, which owns the fonts.
 */
#include "platform/backend/TextExtent.h"

#include <SDL_ttf.h>

#include <algorithm>
#include <cmath>
#include <map>

namespace bd {

struct TextExtent::Impl {
    std::string path;
    std::map<int, TTF_Font*> fonts;
    // Impl is made only after TTF_Init succeeded, so this quit pairs with it, also when Open fails
    // on the font. Fonts close first, while the library is still up.
    ~Impl() {
        for (auto& [size, f] : fonts) TTF_CloseFont(f);
        TTF_Quit();
    }
    TTF_Font* Font(int size) {
        auto it = fonts.find(size);
        if (it != fonts.end()) return it->second;
        return fonts[size] = TTF_OpenFont(path.c_str(), size);
    }
};

std::unique_ptr<TextExtent> TextExtent::Open(const std::string& fontPath, std::string* why) {
    if (TTF_Init() != 0) {
        *why = std::string("no text measuring: ") + TTF_GetError();
        return nullptr;
    }
    auto impl = std::make_unique<Impl>();
    impl->path = fontPath;
    if (!impl->Font(16)) {
        *why = "cannot read the font " + fontPath + ": " + TTF_GetError();
        return nullptr;
    }
    return std::unique_ptr<TextExtent>(new TextExtent(std::move(impl)));
}

TextExtent::TextExtent(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
TextExtent::~TextExtent() = default;

Vec2 TextExtent::Measure(const std::string& text, int fontSize, float wrapWidth) {
    if (text.empty()) return {0, 0};
    // As the window draws it at the reference scale: the same wrapped rendering, so the same breaks.
    TTF_Font* font = impl_->Font(std::max(4, fontSize));
    if (!font) return {0, 0};
    // At least 1, as SDL_ttf takes 0 to mean no wrapping at a width, and a negative value would
    // turn into a huge Uint32.
    SDL_Surface* s = TTF_RenderUTF8_Blended_Wrapped(font, text.c_str(), SDL_Color{255, 255, 255, 255},
                                                    static_cast<Uint32>(std::max(1, static_cast<int>(wrapWidth))));
    if (!s) return {0, 0};
    Vec2 size{static_cast<float>(s->w), static_cast<float>(s->h)};
    SDL_FreeSurface(s);
    return size;
}

}  // namespace bd
