#pragma once
// Sound as the scripts see it: clips are named assets, a source plays one clip at a time. Headless
// nothing is heard; the state (playing, time) advances exactly as it would with sound output.
#include <cstdint>
#include <string>

#include "platform/engine/Component.h"

namespace bd {

class SettingsStore;

// Clip lengths in seconds, filled by the content loader; process-wide like the assets themselves.
void SetClipLength(const std::string& clip, float seconds);
float ClipLength(const std::string& clip);   // a clip of unknown length counts as 1 second
void ClearClipLengths();

// The player's sound levels, kept in the settings store so that they hold from one start to the
// next: "MusicVolume" and "SoundVolume" 0..100 (missing: 100), "Muted" 1 or 0 (missing: 0). They
// multiply with the listener volume that the game itself sets (0 while paused).
struct SoundLevels {
    int music = 100;
    int sound = 100;
    bool muted = false;
};
SoundLevels ReadSoundLevels(const SettingsStore& settings);   // values out of range are clamped
void StoreSoundLevels(SettingsStore& settings, const SoundLevels& levels);

class AudioSource : public Component {
public:
    std::string clip;
    float volume = 1;
    bool loop = false;
    bool playOnAwake = false;   // plays each time the source becomes enabled and active
    bool mute = false;
    bool music = false;         // follows the player's music volume; otherwise the sound-effects volume
    bool playing = false;
    float time = 0;             // seconds into the clip
    int playCount = 0;          // every accepted Play counts, so a replay from the start shows

    // From the start of the clip. On an inactive object or a disabled source nothing plays and one
    // warning line is written.
    void Play();
    void Stop();                // back to the start
    void Pause();               // keeps the position
    void UnPause();
    bool IsPlaying() const { return playing; }
    // What the output should use: 0 when muted (the source's flag or the player's "Muted"), scaled by
    // the world's listener volume and the player's "MusicVolume" or "SoundVolume" (0..100).
    float EffectiveVolume() const;

    void OnEnable() override;
    void OnDisable() override;
    // Sound runs in real time: a paused game (time scale 0) does not hold a clip.
    void OnFrame() override;

private:
    bool paused_ = false;
    int64_t playFrame_ = -1;   // the frame of the last Play: that frame's pass does not advance it
};

}  // namespace bd
