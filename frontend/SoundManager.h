#pragma once
// Plays the button click and the music tracks. Two sources, so that a click never cuts the music.
// Each scene that requests sounds holds its own enabled manager; the one enabled last is Instance.
#include <string>

#include "frontend/NameOfSounds.h"
#include "platform/engine/Audio.h"
#include "platform/engine/Component.h"
#include "platform/engine/Ref.h"

namespace bd {

class SoundManager : public Script {
public:
    // Clip names, one per sound.
    std::string button, MainMenu, GamePlay, LevelComplete, LevelFail;
    Ref<AudioSource> soundSource;   // effects
    Ref<AudioSource> musicSource;   // music

    static Ref<SoundManager> Instance;   // the manager enabled last; empty once it is gone

    // Plays the sound through Instance, restarting its source from the beginning. Values outside the
    // enumeration do nothing. With no manager in the scene it raises EmptyReference like any other
    // missing scene reference. Main thread only.
    static void PlaySound(NameOfSounds id);
    // PlaySound by the sound's number, for buttons and tools (it too plays through Instance).
    void Play(int id) { PlaySound(static_cast<NameOfSounds>(id)); }

    void OnEnable() override;

private:
    void playSound(const std::string& sound, float volume, bool isLoop);
    void playMusic(const std::string& sound, float volume, bool isLoop);
};

}  // namespace bd
// interface ready
