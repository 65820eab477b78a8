#include "frontend/AutoType.h"

#include <vector>

#include "platform/engine/SceneObject.h"

namespace bd {

namespace {

// Splits UTF-8 text into characters: one code point each, a stray byte on its own. Text is UTF-8
// here, so a character beyond the 16-bit range is typed whole in one step rather than in two halves.
std::vector<std::string> Characters(const std::string& s) {
    std::vector<std::string> out;
    for (size_t i = 0; i < s.size();) {
        unsigned char lead = static_cast<unsigned char>(s[i]);
        size_t len = lead < 0x80 ? 1 : (lead >> 5) == 0x6 ? 2 : (lead >> 4) == 0xE ? 3 : (lead >> 3) == 0x1E ? 4 : 1;
        if (i + len > s.size()) len = 1;
        for (size_t k = 1; k < len; ++k)
            if ((static_cast<unsigned char>(s[i + k]) & 0xC0) != 0x80) len = 1;
        out.push_back(s.substr(i, len));
        i += len;
    }
    return out;
}

}  // namespace

void AutoType::typeText(Ref<Text> txt, const std::string& messg) {
    message = messg;
    txt->text = "";
    StartRoutine(TypeText(txt));
}

Routine AutoType::TypeText(Ref<Text> txt) {
    for (const std::string& letter : Characters(message)) {
        txt->text = txt->text + letter;
        co_await NextFrame();
        // A pause of 0 means one frame per character, not one frame plus a zero wait.
        if (letterPause > 0) co_await Wait(letterPause);
    }
}

void AutoType::Type(const std::string& messg) { typeText(Object().GetComponent<Text>(), messg); }

void AutoType::OnEnable() {
    if (typeOnShow) StartRoutine(TypeOwnText());
}

Routine AutoType::TypeOwnText() {
    co_await NextFrame();
    Ref<Text> own = Object().GetComponent<Text>();
    typeText(own, own->text);
}

REGISTER_SCRIPT(AutoType, BD_FIELDS(letterPause, typeOnShow), BD_METHODS(Type));

}  // namespace bd
