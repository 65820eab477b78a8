/*
 * Stores baked navigation tiles on disk and finds the cheapest usable mesh at load time: process
 * cache, then file, then a new bake. Read does the checking for both the loader and
 * CheckNavBakeFile, and takes the fields in the order WriteNavBakeFile puts them, so the two must
 * change together. The hash given to the writer has to come from NavInputHash for the same boxes
 * and settings, or the loader finds the file stale.
 */
#include "platform/nav/NavBakeFile.h"

#include <cctype>
#include <cstring>
#include <filesystem>
#include <fstream>

namespace bd {

namespace {

constexpr char kMagic[8] = {'B', 'D', 'N', 'A', 'V', 0, 0, 1};
// A single-tile level mesh is a few hundred kilobytes; anything far larger is not ours.
constexpr uint32_t kMaxTileBytes = 64u << 20;

struct Header {
    char magic[8];
    uint64_t inputHash;
    uint64_t tileChecksum;
    uint32_t tileSize;
};

// Reads the header and, when `tile` is given, the tile; Damaged when anything does not add up.
NavBakeFileState Read(const std::string& path, uint64_t inputHash, std::vector<unsigned char>* tile) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return NavBakeFileState::Missing;
    char magic[8];
    uint64_t hash = 0, checksum = 0;
    uint32_t size = 0;
    // Field by field, the header is 28 bytes with no struct padding. A failed read makes the later
    // ones fail too, so one test of the stream covers all four.
    in.read(magic, sizeof magic);
    in.read(reinterpret_cast<char*>(&hash), sizeof hash);
    in.read(reinterpret_cast<char*>(&checksum), sizeof checksum);
    in.read(reinterpret_cast<char*>(&size), sizeof size);
    // The size is checked before it is used to allocate, so a corrupt value cannot ask for
    // gigabytes.
    if (!in || std::memcmp(magic, kMagic, sizeof magic) != 0 || size == 0 || size > kMaxTileBytes)
        return NavBakeFileState::Damaged;
    // Comes before the tile is read, so an outdated file is reported as stale even if its tile is
    // also broken.
    if (hash != inputHash) return NavBakeFileState::Stale;
    std::vector<unsigned char> bytes(size);
    in.read(reinterpret_cast<char*>(bytes.data()), size);
    // The tile must end exactly at the end of the file; one extra byte counts as damage.
    if (!in || in.peek() != std::ifstream::traits_type::eof()) return NavBakeFileState::Damaged;
    if (NavHashBytes(bytes.data(), bytes.size()) != checksum) return NavBakeFileState::Damaged;
    if (tile) *tile = std::move(bytes);
    return NavBakeFileState::Fresh;
}

}  // namespace

const char* NavBakeFileStateName(NavBakeFileState state) {
    switch (state) {
        case NavBakeFileState::Fresh: return "fresh";
        case NavBakeFileState::Stale: return "stale";
        case NavBakeFileState::Missing: return "missing";
        case NavBakeFileState::Damaged: return "damaged";
    }
    return "?";
}

std::string NavBakeFilePath(const std::string& folder, const std::string& scene, const std::string& agent) {
    std::string name;
    // Scene "Level 1/a" with agent "walk" becomes "Level_1_a.walk". The cast matters because
    // isalnum is undefined for negative char values.
    for (char c : scene + "." + agent)
        name += (std::isalnum(static_cast<unsigned char>(c)) || c == '-' || c == '_' || c == '.') ? c : '_';
    // The joining dot means the name is never empty, so front() is valid.
    if (name.front() == '.') name.front() = '_';   // a scene named ".." stays inside the folder
    return (std::filesystem::path(folder) / (name + ".nav")).string();
}

bool WriteNavBakeFile(const std::string& path, const NavMesh& mesh, uint64_t inputHash, std::string* error) {
    const std::vector<unsigned char> tile = mesh.TileData();
    const uint64_t checksum = NavHashBytes(tile.data(), tile.size());
    const uint32_t size = static_cast<uint32_t>(tile.size());
    const std::string temp = path + ".part";
    {
        std::ofstream out(temp, std::ios::binary | std::ios::trunc);
        out.write(kMagic, sizeof kMagic);
        out.write(reinterpret_cast<const char*>(&inputHash), sizeof inputHash);
        out.write(reinterpret_cast<const char*>(&checksum), sizeof checksum);
        out.write(reinterpret_cast<const char*>(&size), sizeof size);
        out.write(reinterpret_cast<const char*>(tile.data()), static_cast<std::streamsize>(tile.size()));
        // Closing flushes the last bytes, so the test below also catches a failed open or a full
        // disk.
        out.close();
        if (!out) {
            if (error) *error = "cannot write " + temp;
            std::filesystem::remove(temp);
            return false;
        }
    }
    std::error_code ec;
    std::filesystem::rename(temp, path, ec);
    if (ec) {
        // The message is built first because the remove below overwrites ec.
        if (error) *error = "cannot replace " + path + ": " + ec.message();
        std::filesystem::remove(temp, ec);
        return false;
    }
    return true;
}

// Without a tile to fill, Read still loads and checks the bytes, then drops them.
NavBakeFileState CheckNavBakeFile(const std::string& path, uint64_t inputHash) { return Read(path, inputHash, nullptr); }

NavLoadResult LoadOrBakeNavMesh(const std::vector<NavBox>& boxes, const NavBakeSettings& settings, const std::string& path) {
    NavLoadResult out;
    if (auto cached = CachedNavMesh(boxes, settings)) {
        out.bake.mesh = std::move(cached);
        out.bake.fromCache = true;
        out.file = NavBakeFileState::Fresh;   // nothing was read, nothing needs saying
        return out;
    }
    std::vector<unsigned char> tile;
    out.file = path.empty() ? NavBakeFileState::Missing : Read(path, NavInputHash(boxes, settings), &tile);
    if (out.file == NavBakeFileState::Fresh) {
        out.bake = NavMeshFromTileData(boxes, settings, tile.data(), tile.size());
        if (out.bake.mesh) {
            out.bake.fromFile = true;
            // This path bypasses BakeNavMesh, which does its own caching. CacheNavMesh adds
            // without looking for an equal entry, so it relies on the miss above.
            CacheNavMesh(boxes, settings, out.bake.mesh);
            return out;
        }
        out.file = NavBakeFileState::Damaged;   // Detour would not take the tile
    }
    // Replaces any error from the rejected tile, while out.file still tells why the file was not
    // used.
    out.bake = BakeNavMesh(boxes, settings);
    return out;
}

}  // namespace bd
