#pragma once
// The game's few sounds, made at start rather than shipped: the button click, the main-menu and the
// gameplay music, the level-complete and the level-fail jingles. A clip's name picks its sound by
// what it contains ("button"/"click", "menu", "gameplay"/"game", "complete"/"win", "fail"/"lose"),
// case aside; other names are silent. The length is the clip's declared length (ClipLength), so the
// sound ends and loops exactly where the headless model of the audio source does.
#include <cstdint>
#include <string>
#include <vector>

namespace bd {

enum class ClipSound { Silent, Click, MenuMusic, GameplayMusic, LevelComplete, LevelFail };

ClipSound SoundForClip(const std::string& clipName);

// Interleaved stereo 16-bit samples, `seconds` long (at least one sample frame).
std::vector<int16_t> SynthesizeClip(ClipSound sound, float seconds, int sampleRate);

}  // namespace bd
