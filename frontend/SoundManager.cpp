/*
 * Turns a sound's number into a clip name and starts it on one of two audio sources. PlaySound
 * picks the clip, the source and whether it loops, and two private helpers set the source up
 * before starting it. Everything goes through one shared reference, so a manager must be enabled
 * before the first request.
 */
#include "frontend/SoundManager.h"

#include "platform/engine/SceneObject.h"

namespace bd {

Ref<SoundManager> SoundManager::Instance;

void SoundManager::OnEnable() { Instance = this; }

void SoundManager::PlaySound(NameOfSounds id) {
    switch (id) {
        case NameOfSounds::Button: Instance->playSound(Instance->button, 1, false); break;
        case NameOfSounds::MainMenu: Instance->playMusic(Instance->MainMenu, 1, true); break;
        case NameOfSounds::GamePlay: Instance->playMusic(Instance->GamePlay, 1, true); break;
        // The two level-end tracks use the music source as well, so each replaces the looping
        // track and then plays once.
        case NameOfSounds::LevelComplete: Instance->playMusic(Instance->LevelComplete, 1, false); break;
        case NameOfSounds::LevelFail: Instance->playMusic(Instance->LevelFail, 1, false); break;
        default: break;   // not one of the sounds: nothing, not even a look at Instance
    }
}

void SoundManager::playSound(const std::string& sound, float volume, bool isLoop) {
    soundSource->clip = sound;
    soundSource->volume = volume;
    soundSource->loop = isLoop;
    soundSource->Play();
}

void SoundManager::playMusic(const std::string& sound, float volume, bool isLoop) {
    musicSource->clip = sound;
    musicSource->volume = volume;
    musicSource->loop = isLoop;
    musicSource->Play();
}

REGISTER_SCRIPT(SoundManager, BD_FIELDS(button, MainMenu, GamePlay, LevelComplete, LevelFail, soundSource, musicSource),
                BD_METHODS(Play));

}  // namespace bd
