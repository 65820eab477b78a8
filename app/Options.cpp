/*
 * Turns the command line into an Options value, or into no value and a message in *error.
 * ParseOptions reads the arguments once from left to right, passes whole numbers through
 * ParseWhole, and only then judges which options go together, since they may come in any order.
 * The first problem found ends the parsing. The usage text is written by hand apart from the
 * parser, so an option added to one has to be added to the other.
 */
#include "app/Options.h"

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <string>

namespace bd {

// The raw string keeps its line breaks and indentation as typed. The defaults it quotes are plain
// text and don't follow a change of the real ones.
const char* UsageText() {
    return R"(usage: busyday [options]
       busyday validate [CONTENT_DIR]
       busyday bake [CONTENT_DIR]   (re)writes the baked navigation meshes of CONTENT_DIR/navmesh

  (no options)            play in a window
  --window                run the --driver script, or --frames frames, in a window
  --screenshot FILE       in a window: run --frames frames (fixed frame time), write a PNG, exit
  --gles                  draw through an OpenGL ES 3.0 context (as phones do) instead of desktop OpenGL 3.3
  --headless              run without a window: for --frames frames, or as a --driver
  --driver FILE|-         read driver commands from FILE or standard input (answers: JSON lines)
  --autoplay              a bot plays the story (with --reset: from a fresh install); in a window
                          when there is a display (or --window), else headless (or --headless)
  --keys                  with --autoplay: the bot plays on the keys W, A, S, D, Shift and Space only,
                          pressed and released, deciding 0.3 s after what it sees
  --frames N              headless without a driver: frames to run (default 600)
  --data-dir DIR          where the settings store lives (default $XDG_DATA_HOME/busyday)
  --reset                 start as a fresh install (the stored settings are removed)
  --content DIR           content folder (default ./content)
  --scene INDEX|NAME      first scene (default: build index 0)
  --fixed-dt SECONDS      frame time of a headless run (default 1/60)
  --seed N                seed of the ad stand-ins
  --verbose               also print the game's log lines (driver mode)
  --digest                with --autoplay: a line of the state after each level, to compare builds
  --help                  this text
)";
}

// The number must fill the whole text: "12x" stops at the x, so at differs from end. Empty text, a
// leading space or plus sign, and a number too big for long long fail too. "-5" parses, and the
// range test then refuses it; max itself is allowed.
std::optional<long long> ParseWhole(const std::string& text, long long max) {
    long long n = 0;
    const char* end = text.data() + text.size();
    auto [at, ec] = std::from_chars(text.data(), end, n);
    if (ec != std::errc() || at != end || n < 0 || n > max) return std::nullopt;
    return n;
}

// error must point to a string, as each failure writes to it without a test. When an option with a
// value is repeated, the last one wins.
std::optional<Options> ParseOptions(int argc, char** argv, std::string* error) {
    Options o;
    // Takes i by reference, so that the loop skips the word used as the value. That word may begin
    // with a dash, which is how "--driver -" gets through.
    auto value = [&](int& i, const std::string& name) -> std::optional<std::string> {
        if (i + 1 >= argc) {
            *error = name + " needs a value";
            return std::nullopt;
        }
        return std::string(argv[++i]);
    };
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        if (a == "--help" || a == "-h") o.help = true;
        else if (a == "--headless") o.headless = true;
        else if (a == "--autoplay") o.autoplay = true;
        else if (a == "--keys") o.keysOnly = true;
        else if (a == "--reset") o.reset = true;
        else if (a == "--verbose") o.verbose = true;
        else if (a == "--digest") o.digest = true;
        else if (a == "--window") o.window = true;
        else if (a == "--gles") o.gles = true;
        else if (a == "validate" && i == 1) {
            // Only the first argument can be a command; further on, the same word ends as an
            // unknown option.
            o.validate = true;
            // The folder is optional: a next word that starts with a dash stays for the loop to
            // read as an option.
            if (i + 1 < argc && argv[i + 1][0] != '-') o.validateDir = argv[++i];
        } else if (a == "bake" && i == 1) {
            o.bake = true;
            if (i + 1 < argc && argv[i + 1][0] != '-') o.validateDir = argv[++i];
        } else if (a == "--driver") {
            auto v = value(i, a);
            if (!v) return std::nullopt;
            o.driver = *v;
        } else if (a == "--screenshot") {
            auto v = value(i, a);
            if (!v) return std::nullopt;
            o.screenshot = *v;
            o.window = true;
        } else if (a == "--data-dir") {
            auto v = value(i, a);
            if (!v) return std::nullopt;
            o.dataDir = *v;
        } else if (a == "--content") {
            auto v = value(i, a);
            if (!v) return std::nullopt;
            o.contentDir = *v;
        } else if (a == "--scene") {
            auto v = value(i, a);
            if (!v) return std::nullopt;
            o.scene = *v;
        } else if (a == "--fixed-dt") {
            auto v = value(i, a);
            if (!v) return std::nullopt;
            char* end = nullptr;
            // end shows where the number stopped: "1/60" stops at the slash and is refused, while
            // "0.02" is read to its end. 1 is accepted, 0 is not.
            double d = std::strtod(v->c_str(), &end);
            // strtod also reads "nan" and "inf"; a frame time must be a real, positive, short time.
            if (end == v->c_str() || *end != '\0' || !std::isfinite(d) || d <= 0 || d > 1) {
                *error = "--fixed-dt expects seconds between 0 and 1, got " + *v;
                return std::nullopt;
            }
            o.fixedDt = d;
        } else if (a == "--frames" || a == "--seed") {
            auto v = value(i, a);
            if (!v) return std::nullopt;
            // The bound for the seed is the largest unsigned, so the cast below can't change the
            // number.
            long long max = a == "--frames" ? kMaxFrames : std::numeric_limits<unsigned>::max();
            auto n = ParseWhole(*v, max);
            if (!n) {
                *error = a + " expects a whole number from 0 to " + std::to_string(max) + ", got " + *v;
                return std::nullopt;
            }
            if (a == "--frames") o.frames = static_cast<long>(*n);
            else o.seed = static_cast<unsigned>(*n);
        } else {
            *error = "unknown option " + a;
            return std::nullopt;
        }
    }
    if (o.window && o.headless) {
        *error = "--headless and --window/--screenshot exclude each other";
        return std::nullopt;
    }
    if (o.autoplay && (o.driver || !o.screenshot.empty())) {
        *error = "--autoplay plays by itself; it takes no --driver or --screenshot";
        return std::nullopt;
    }
    if (o.keysOnly && !o.autoplay) {
        *error = "--keys is a way for the --autoplay bot to play";
        return std::nullopt;
    }
    // This has to follow the check of --window against --headless: set while reading, it would
    // make "--driver FILE --window" look like a contradiction.
    if (o.driver && !o.window) o.headless = true;
    return o;
}

}  // namespace bd
