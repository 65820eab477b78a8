#include "frontend/SettingsPanel.h"

#include <cmath>
#include <string>

#include "frontend/SoundManager.h"
#include "platform/engine/Audio.h"
#include "platform/engine/World.h"

namespace bd {

void SettingsPanel::OnEnable() { Show(); }

void SettingsPanel::OnFrame() {
    // A slider moved by a finger (or the driver's `set`) since the panel last showed the levels.
    SoundLevels l = ReadSoundLevels(GetWorld().Settings());
    int music = static_cast<int>(std::lround(musicSlider->value)), sound = static_cast<int>(std::lround(soundSlider->value));
    if (music == l.music && sound == l.sound) return;
    l.music = music;
    l.sound = sound;
    StoreSoundLevels(GetWorld().Settings(), l);
    Show();
}

void SettingsPanel::MusicDown() { Change(-step, 0, false); }
void SettingsPanel::MusicUp() { Change(step, 0, false); }
void SettingsPanel::SoundDown() { Change(0, -step, false); }
void SettingsPanel::SoundUp() { Change(0, step, false); }
void SettingsPanel::ToggleMute() { Change(0, 0, true); }

void SettingsPanel::Change(int musicBy, int soundBy, bool toggleMute) {
    SoundLevels l = ReadSoundLevels(GetWorld().Settings());
    l.music += musicBy;
    l.sound += soundBy;
    if (toggleMute) l.muted = !l.muted;
    StoreSoundLevels(GetWorld().Settings(), l);   // clamps to 0..100
    Show();
    // The click is heard at the new level (or not at all when muted), as a player checks it.
    if (SoundManager::Instance) SoundManager::PlaySound(NameOfSounds::Button);
}

void SettingsPanel::Show() {
    SoundLevels l = ReadSoundLevels(GetWorld().Settings());
    musicSlider->minValue = 0;
    musicSlider->maxValue = 100;
    soundSlider->minValue = 0;
    soundSlider->maxValue = 100;
    musicSlider->SetValue(static_cast<float>(l.music));
    soundSlider->SetValue(static_cast<float>(l.sound));
    musicValue->text = std::to_string(l.music);
    soundValue->text = std::to_string(l.sound);
    muteLabel->text = l.muted ? "Sound: muted" : "Sound: on";
}

REGISTER_SCRIPT(SettingsPanel, BD_FIELDS(musicSlider, soundSlider, musicValue, soundValue, muteLabel, step),
                BD_METHODS(MusicDown, MusicUp, SoundDown, SoundUp, ToggleMute));

}  // namespace bd
