#pragma once
// Sound as the scripts see it: clips are named assets, a source plays one clip at a time. Headless
// nothing is heard; the state (playing, time) advances exactly as it would with sound output.
#include <cstdint>
#include <string>

#include "platform/engine/Component.h"

namespace bd {

// Clip lengths in seconds, filled by the content loader; process-wide like the assets themselves.
void SetClipLength(const std::string& clip, float seconds);
float ClipLength(const std::string& clip);   // a clip of unknown length counts as 1 second
void ClearClipLengths();

class AudioSource : public Component {
public:
    std::string clip;
    float volume = 1;
    bool loop = false;
    bool playOnAwake = false;   // plays each time the source becomes enabled and active
    bool mute = false;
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
    // What the output should use: 0 when muted, scaled by the world's listener volume.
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
