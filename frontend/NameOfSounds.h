#pragma once
// The game's fixed sounds, by the number scenes and scripts pass to SoundManager::PlaySound.
// Scoped, because several names (Button, MainMenu) are also class and field names.
#include <cstdint>

namespace bd {

enum class NameOfSounds : int32_t {
    Button = 0,          // the click, on the effects source
    MainMenu = 1,        // menu music, looping
    GamePlay = 2,        // level music, looping
    LevelComplete = 3,   // one-shot on the music source
    LevelFail = 4,       // one-shot on the music source
};

}  // namespace bd
