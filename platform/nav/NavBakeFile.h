#pragma once
// Navigation meshes baked ahead of time. `busyday bake` writes one file per scene and agent beside
// the content: Detour's packed tile with the hash of the geometry and settings it was baked from. A
// scene load reads the file instead of baking when that hash still matches its geometry, and bakes
// when it does not (a stale file is never used). Main thread only.
//
// Layout (this machine's byte order): 8 bytes of magic, the input hash (u64), a checksum of the tile
// (u64), the tile's size (u32), the tile.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/nav/NavMesh.h"

namespace bd {

enum class NavBakeFileState { Fresh, Stale, Missing, Damaged };
const char* NavBakeFileStateName(NavBakeFileState state);   // "fresh", "stale", "missing", "damaged"

// The agents baked ahead of time: the walking agent of every scene, and the car the bot plans for.
inline constexpr const char* kWalkingAgent = "walk";
inline constexpr const char* kCarAgent = "car";

// <folder>/<scene>.<agent>.nav; in the scene's name anything but letters, digits, '-' and '_'
// becomes '_', so that a name never reaches outside the folder.
std::string NavBakeFilePath(const std::string& folder, const std::string& scene, const std::string& agent);

// Writes through a temporary file and a rename, so that a reader never sees half a file.
bool WriteNavBakeFile(const std::string& path, const NavMesh& mesh, uint64_t inputHash, std::string* error);
// Reads only the header (and checks the tile against its checksum).
NavBakeFileState CheckNavBakeFile(const std::string& path, uint64_t inputHash);

struct NavLoadResult {
    NavBakeResult bake;                          // fromCache / fromFile say where it came from
    NavBakeFileState file = NavBakeFileState::Missing;   // what the file was found to be
};

// The mesh for these boxes and settings: from the process cache, else from the baked file at `path`
// when it is fresh, else baked now. Either way it goes into the cache, so a second load is free.
NavLoadResult LoadOrBakeNavMesh(const std::vector<NavBox>& boxes, const NavBakeSettings& settings, const std::string& path);

}  // namespace bd
