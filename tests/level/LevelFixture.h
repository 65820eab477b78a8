#pragma once
// The level fixture content (tests/fixtures/level): scene 4 is a gameplay scene with all ten levels,
// scene 5 family members on their own, scene 6 a loading panel. A test world opens it, stores the
// chosen level as the level selection would, loads a scene and ticks it.
#include <string>

#include "level/Manager.h"
#include "platform/engine/SceneObject.h"
#include "platform/engine/World.h"

namespace bd::test {

inline constexpr int kGamePlayScene = 4;
inline constexpr int kFamilyScene = 5;
inline constexpr int kLoadingScene = 6;
inline constexpr float kDt = 1.0f / 60.0f;
inline constexpr int kNoSelection = -1;

class LevelWorld {
public:
    LevelWorld();
    World world;

    // Stores "SelectedLevel" (unless kNoSelection) and loads `scene`: created, no frame run yet.
    void Load(int selectedLevel, int scene = kGamePlayScene);
    // Load and run the scene's first frame.
    void Open(int selectedLevel, int scene = kGamePlayScene);
    // Open the gameplay scene and confirm the objectives: the level is playing.
    void Play(int level);

    void Frames(int n);
    void Seconds(float s);        // ticks of kDt for s seconds of unscaled time
    SceneObject& Obj(const std::string& path) const;   // fails the test when missing
    bool Active(const std::string& path) const { return Obj(path).ActiveInHierarchy(); }
    std::string Level(const std::string& path) const;  // "Levels/Level<L>/" + path, for the level played
    Manager& manager() const;
    int Setting(const std::string& key);
    bool HasSetting(const std::string& key);

    // The task button pressed while the mother stands in `trigger` (a path): the zones set
    // CurrentTrigger, the button runs CheckTaskManager.
    void Press(const std::string& trigger);

    int level = 0;
};

}  // namespace bd::test
