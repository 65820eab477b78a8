#pragma once
// Navigation meshes baked ahead of time (`busyday bake`), and the check that they still fit the content.
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "platform/nav/NavMesh.h"

namespace bd {

class World;

// The folder beside the content that holds the baked files.
std::string NavBakeFolderOf(const std::string& contentDir);

// The agent the bot plans the car's paths for in the loaded scene: as wide as the level's car plus a
// margin, so that its paths keep the body clear of what a person walks between. Nothing when the
// scene has no level manager.
std::optional<NavBakeSettings> CarAgentSettings(World& world);

// Loads every scene of the build and writes the meshes of those with walkable geometry, for the
// walking agent and (where the scene has a car) the car; removes baked files no scene has any more.
// Returns the exit code.
int BakeNavigation(const std::string& contentDir, std::ostream& out);

// One line per scene whose baked file is stale, missing or damaged, naming the scene and the command.
std::vector<std::string> NavBakeProblems(const std::string& contentDir);

}  // namespace bd
