#pragma once
// Command-line options of the busyday executable.
#include <optional>
#include <string>

namespace bd {

struct Options {
    bool headless = false;
    bool help = false;
    bool validate = false;
    bool bake = false;                     // `busyday bake`: writes the baked navigation meshes
    bool autoplay = false;
    bool keysOnly = false;                 // --autoplay --keys: the bot plays on W/A/S/D, Shift and Space
    bool reset = false;
    bool verbose = false;
    bool digest = false;
    bool window = false;                   // a driver or a frame count shown in a window
    bool gles = false;                     // the window draws through an OpenGL ES 3.0 context
    std::string validateDir;               // of `validate` and `bake`
    std::optional<std::string> driver;     // a file, or "-" for stdin
    std::string dataDir;                   // empty: the user's data folder
    std::string contentDir;                // empty: ./content, else the source tree's
    std::string scene;                     // index or name; empty: build index 0
    std::string screenshot;                // after --frames frames in a window, a PNG of it; then exit
    double fixedDt = 1.0 / 60.0;
    long frames = 600;                     // headless without a driver: how long to run
    unsigned seed = 1;
};

// A headless run of more frames than this (about 190 days at 60 a second) is taken for a typo.
inline constexpr long long kMaxFrames = 1000000000;

// `text` as a whole decimal number from 0 to `max`; nullopt for anything else (signs, blanks, overflow).
std::optional<long long> ParseWhole(const std::string& text, long long max);

// Parses argv; on a bad option returns nullopt and fills `error`.
std::optional<Options> ParseOptions(int argc, char** argv, std::string* error);
const char* UsageText();

}  // namespace bd
