/*
 * Keeps the play state of sound sources without making any sound itself. Play, Stop, Pause and
 * UnPause change the state, and OnFrame moves the position on and ends or wraps the clip by the
 * length registered for its name. The player's levels stay in the settings store and are combined
 * with the source's own volume when EffectiveVolume is asked.
 */
#include "platform/engine/Audio.h"

#include <algorithm>
#include <cmath>
#include <map>

#include "platform/engine/SceneObject.h"
#include "platform/engine/SettingsStore.h"
#include "platform/engine/World.h"

namespace bd {

namespace {
std::map<std::string, float>& ClipLengths() {
    static std::map<std::string, float> lengths;
    return lengths;
}
}  // namespace

void SetClipLength(const std::string& clip, float seconds) { ClipLengths()[clip] = seconds; }

// The test is written as !(x > 0) so that a NaN length also falls back to one second; OnFrame's
// fmod therefore gets a positive divisor.
float ClipLength(const std::string& clip) {
    auto it = ClipLengths().find(clip);
    // Unknown or nonsensical lengths: one second, so a one-shot still ends and a loop still wraps.
    return it == ClipLengths().end() || !(it->second > 0) ? 1.0f : it->second;
}

void ClearClipLengths() { ClipLengths().clear(); }

void AudioSource::Play() {
    if (!IsActiveAndEnabled()) {
        const char* why = Object().ActiveInHierarchy() ? "the source is disabled" : "the object is inactive";
        GetWorld().Error("warning in " + Object().Path() + " AudioSource.Play: " + why + ", nothing plays");
        return;
    }
    playing = true;
    paused_ = false;
    time = 0;
    // Counted only after the check above, so refused calls do not show; a Play during playback
    // restarts the clip and counts.
    ++playCount;
    playFrame_ = GetWorld().Frame();
}

void AudioSource::Stop() {
    playing = false;
    // Forgetting the pause makes a later UnPause do nothing after a Stop.
    paused_ = false;
    time = 0;
}

void AudioSource::Pause() {
    if (!playing) return;
    playing = false;
    paused_ = true;
}

void AudioSource::UnPause() {
    if (!paused_) return;
    paused_ = false;
    playing = true;
}

SoundLevels ReadSoundLevels(const SettingsStore& settings) {
    SoundLevels l;
    l.music = std::clamp(settings.GetInt("MusicVolume", 100), 0, 100);
    l.sound = std::clamp(settings.GetInt("SoundVolume", 100), 0, 100);
    // Any number other than 0 counts as muted.
    l.muted = settings.GetInt("Muted", 0) != 0;
    return l;
}

void StoreSoundLevels(SettingsStore& settings, const SoundLevels& levels) {
    settings.SetInt("MusicVolume", std::clamp(levels.music, 0, 100));
    settings.SetInt("SoundVolume", std::clamp(levels.sound, 0, 100));
    settings.SetInt("Muted", levels.muted ? 1 : 0);
}

float AudioSource::EffectiveVolume() const {
    if (mute) return 0.0f;
    // Read each time from the store's memory: a change is heard at once, and at every start.
    SoundLevels player = ReadSoundLevels(GetWorld().Settings());
    if (player.muted) return 0.0f;
    // With volume 0.5, listener volume 1 and a music level of 40, a music source gives 0.5 * 1 *
    // 40 / 100 = 0.2.
    return volume * GetWorld().ListenerVolume() * static_cast<float>(music ? player.music : player.sound) / 100.0f;
}

void AudioSource::OnEnable() {
    if (playOnAwake) Play();
}

// Stop also clears a pause, so a source enabled again does not resume its old position.
void AudioSource::OnDisable() { Stop(); }

void AudioSource::OnFrame() {
    // Whether a Play earlier in this frame's pass is advanced must not depend on hook order.
    if (!playing || playFrame_ == GetWorld().Frame()) return;
    float length = ClipLength(clip);
    time += GetWorld().UnscaledDeltaTime();
    if (time < length) return;
    // Keeps the overshoot: with a length of 2, a time of 2.25 wraps to 0.25.
    if (loop) time = std::fmod(time, length);
    else Stop();
}

REGISTER_COMPONENT(AudioSource, BD_FIELDS(clip, volume, loop, playOnAwake, mute, music, playing, time, playCount),
                   BD_METHODS(Play, Stop, Pause, UnPause));

}  // namespace bd
