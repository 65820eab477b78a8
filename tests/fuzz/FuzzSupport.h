#pragma once
// What the fuzz targets share: a scratch folder of their own for the files an input becomes, and
// splitting one input into the parts of a case (a scene and a template, a store and its WAL).
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <utility>

namespace bd::fuzz {

// A folder made once per process and removed at exit.
inline const std::filesystem::path& Scratch() {
    static const std::filesystem::path dir = [] {
        std::string tmpl = (std::filesystem::temp_directory_path() / "busyday-fuzz-XXXXXX").string();
        if (!mkdtemp(tmpl.data())) std::abort();
        std::filesystem::path made(tmpl);
        static struct Remove {
            std::filesystem::path dir;
            ~Remove() {
                std::error_code ec;
                std::filesystem::remove_all(dir, ec);
            }
        } remove{made};
        return made;
    }();
    return dir;
}

inline void WriteFile(const std::filesystem::path& file, const std::string& bytes) {
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// The input up to the first `separator` line, and what follows it (empty when there is none).
inline std::pair<std::string, std::string> SplitAt(const uint8_t* data, size_t size, const std::string& separator) {
    std::string all(reinterpret_cast<const char*>(data), size);
    size_t at = all.find(separator);
    if (at == std::string::npos) return {all, ""};
    return {all.substr(0, at), all.substr(at + separator.size())};
}

}  // namespace bd::fuzz
