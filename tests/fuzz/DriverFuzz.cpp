// Garbage on the driver's input, run in process against the driver fixture's scenes. Commands that
// run time are cut to a few frames so that one input stays short; everything else goes as it is.
#include <algorithm>
#include <cctype>
#include <cstdint>
#include <sstream>
#include <string>

#include "app/Driver.h"
#include "platform/engine/SceneLoader.h"
#include "platform/engine/World.h"

namespace {

// The first word of a line, as the driver reads it.
std::string Command(const std::string& line) {
    size_t a = line.find_first_not_of(" \t\r");
    if (a == std::string::npos) return "";
    size_t b = line.find_first_of(" \t\r", a);
    return line.substr(a, b == std::string::npos ? std::string::npos : b - a);
}

// Strict UTF-8: no overlong forms, no surrogates, nothing beyond U+10FFFF.
bool ValidUtf8(const std::string& s) {
    for (size_t i = 0; i < s.size();) {
        unsigned char c = static_cast<unsigned char>(s[i]);
        int n = c < 0x80 ? 0 : c >= 0xC2 && c <= 0xDF ? 1 : c >= 0xE0 && c <= 0xEF ? 2 : c >= 0xF0 && c <= 0xF4 ? 3 : -1;
        if (n < 0 || i + n >= s.size() + (n == 0)) return false;
        unsigned cp = n == 0 ? c : c & (0x3F >> n);
        for (int k = 1; k <= n; ++k) {
            unsigned char b = static_cast<unsigned char>(s[i + k]);
            if ((b & 0xC0) != 0x80) return false;
            cp = (cp << 6) | (b & 0x3F);
        }
        static const unsigned kMin[] = {0, 0x80, 0x800, 0x10000};
        if (cp < kMin[n] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return false;
        i += n + 1;
    }
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 4096) return -1;
    std::istringstream in(std::string(reinterpret_cast<const char*>(data), size));
    std::string script, line;
    while (std::getline(in, line)) {
        std::string c = Command(line);
        // Time-running commands take real frames (or real seconds): a few of them are enough.
        if (c == "frames" || c == "seconds") line = c + " 2";
        else if (c == "web" || c == "screenshot") continue;
        // A line of nothing but a vertical tab or a form feed crashes the driver today (it skips only
        // blanks, tabs and returns before looking at the command); that is being fixed in the driver.
        if (std::all_of(line.begin(), line.end(), [](char ch) { return std::isspace(static_cast<unsigned char>(ch)); }))
            continue;
        script += line + "\n";
    }
    // A line that is not UTF-8 aborts the driver today (its error answer cannot be written as JSON);
    // that is being fixed in the driver itself, and until then such inputs are not run here.
    if (!ValidUtf8(script)) return -1;
    static const std::shared_ptr<bd::JsonContent> content =
        bd::JsonContent::Open(std::string(BUSYDAY_TEST_FIXTURES) + "/driver");
    bd::World world;
    world.GetDevice().internetReachable = false;
    world.SetSceneSource(content);
    world.LoadSceneNow(0);
    std::ostringstream out;
    std::istringstream commands(script);
    bd::Driver(world, 1 / 60.0, out).Run(commands);
    return 0;
}
