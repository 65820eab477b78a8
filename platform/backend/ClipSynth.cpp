#include "platform/backend/ClipSynth.h"

#include <algorithm>
#include <cctype>
#include <cmath>

namespace bd {

ClipSound SoundForClip(const std::string& clipName) {
    std::string n = clipName;
    std::transform(n.begin(), n.end(), n.begin(), [](unsigned char c) { return std::tolower(c); });
    auto has = [&](const char* word) { return n.find(word) != std::string::npos; };
    if (has("button") || has("click")) return ClipSound::Click;
    if (has("menu")) return ClipSound::MenuMusic;
    if (has("complete") || has("win")) return ClipSound::LevelComplete;
    if (has("fail") || has("lose")) return ClipSound::LevelFail;
    if (has("gameplay") || has("game")) return ClipSound::GameplayMusic;
    return ClipSound::Silent;
}

namespace {

constexpr float kTwoPi = 6.28318530718f;

float Midi(int note) { return 440.0f * std::pow(2.0f, (note - 69) / 12.0f); }

// A soft plucked tone: a sine with a little second harmonic under a fast attack and an exponential tail.
float Pluck(float t, float freq, float decay) {
    if (t < 0) return 0;
    float env = std::min(1.0f, t / 0.008f) * std::exp(-t * decay);
    return env * (std::sin(kTwoPi * freq * t) + 0.3f * std::sin(2 * kTwoPi * freq * t));
}

struct Tune {
    const int* notes;     // MIDI note numbers; 0 rests
    int count;
    float beat;           // seconds per note
    int bass;             // MIDI note of the bass under each bar of four notes, 0 for none
};

// The tune repeats for as long as the clip lasts.
float Melody(const Tune& tune, float t) {
    float bar = tune.beat * tune.count;
    float loopT = std::fmod(t, bar);
    int i = static_cast<int>(loopT / tune.beat);
    float s = 0;
    if (tune.notes[i]) s += 0.5f * Pluck(loopT - i * tune.beat, Midi(tune.notes[i]), 5);
    if (tune.bass) {
        int barIndex = i / 4;
        int root = tune.bass + (barIndex % 2 ? 5 : 0);
        s += 0.35f * Pluck(loopT - barIndex * 4 * tune.beat, Midi(root), 2.5f);
    }
    return s;
}

}  // namespace

std::vector<int16_t> SynthesizeClip(ClipSound sound, float seconds, int sampleRate) {
    size_t frames = std::max<size_t>(1, static_cast<size_t>(std::max(0.0f, seconds) * sampleRate));
    std::vector<int16_t> out(frames * 2, 0);
    static const int kMenu[] = {72, 76, 79, 76, 74, 77, 81, 77, 72, 76, 79, 84, 83, 79, 74, 0};
    static const int kGameplay[] = {67, 0, 71, 74, 72, 0, 69, 72, 67, 0, 71, 74, 76, 74, 72, 0};
    static const int kComplete[] = {72, 76, 79, 84};
    static const int kFail[] = {67, 63, 60, 55};
    for (size_t f = 0; f < frames; ++f) {
        float t = static_cast<float>(f) / sampleRate;
        float s = 0;
        switch (sound) {
            case ClipSound::Silent: break;
            case ClipSound::Click: s = 0.8f * std::exp(-t * 60) * std::sin(kTwoPi * 1800 * t) * std::min(1.0f, t / 0.001f); break;
            case ClipSound::MenuMusic: s = Melody({kMenu, 16, 0.25f, 48}, t); break;
            case ClipSound::GameplayMusic: s = Melody({kGameplay, 16, 0.2f, 43}, t); break;
            case ClipSound::LevelComplete:
                for (int i = 0; i < 4; ++i) s += 0.45f * Pluck(t - i * 0.15f, Midi(kComplete[i]), i == 3 ? 2.0f : 6.0f);
                break;
            case ClipSound::LevelFail:
                for (int i = 0; i < 4; ++i) s += 0.45f * Pluck(t - i * 0.3f, Midi(kFail[i]), 3.0f);
                break;
        }
        // The last 30 ms fade out, so neither the end of a clip nor a loop's seam clicks.
        s *= std::clamp((seconds - t) / 0.03f, 0.0f, 1.0f);
        int16_t v = static_cast<int16_t>(std::clamp(s, -1.0f, 1.0f) * 20000);
        out[2 * f] = out[2 * f + 1] = v;
    }
    return out;
}

}  // namespace bd
