/*
 * Plays the world's audio sources through SDL_mixer, using clips synthesized in memory.
 * StartOpening opens the device on its own thread, and until that has succeeded Sync returns
 * without doing anything. Each Sync then compares every source found with the voice remembered for
 * it and starts, pauses, resumes or halts a mixer channel to match. Chunks are cached by clip name
 * and shared between voices; apart from the opener's result, all state belongs to the calling
 * thread.
 */
#include "platform/backend/SoundOutput.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <atomic>
#include <map>
#include <thread>
#include <vector>

#include "platform/backend/ClipSynth.h"
#include "platform/engine/Audio.h"
#include "platform/engine/SceneObject.h"
#include "platform/engine/World.h"

namespace bd {

namespace {
constexpr int kRate = 44100;
constexpr int kChannels = 32;
}  // namespace

struct SoundOutput::Impl {
    std::thread opener;
    // The release store pairs with the acquire loads, so a thread that sees true may read `open`
    // and `reason` without a lock.
    std::atomic<bool> done{false};   // set by the opener after `open` and `reason`
    bool open = false;
    std::string reason;
    struct Clip {
        std::vector<int16_t> samples;   // the chunk points into these
        Mix_Chunk* chunk = nullptr;
        float seconds = 0;
    };
    std::map<std::string, Clip> clips;
    struct Voice {
        // Keeps a reference made from the source; matching between calls goes by the map key.
        RefBase source;
        int channel = -1;
        // The source's play count when this voice last started; a differing count means a new
        // Play, even of the same clip.
        int playCount = 0;
        std::string clip;
        Mix_Chunk* chunk = nullptr;
        bool paused = false;
    };
    std::map<uint64_t, Voice> voices;   // by the source's handle

    void OpenDevice() {
        if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
            reason = std::string("no sound: ") + SDL_GetError();
        } else if (Mix_OpenAudio(kRate, AUDIO_S16SYS, 2, 1024) != 0) {
            reason = std::string("no sound: ") + Mix_GetError();
            SDL_QuitSubSystem(SDL_INIT_AUDIO);   // the slow part without a device
        } else {
            Mix_AllocateChannels(kChannels);
            open = true;
        }
        done.store(true, std::memory_order_release);
    }

    // Main thread: open, once the opener has finished.
    bool Ready() const { return done.load(std::memory_order_acquire) && open; }

    // The order matters: the opener must finish before `open` is read, and chunks are freed while
    // the mixer is still open. The sample buffers go last, with the members.
    ~Impl() {
        if (opener.joinable()) opener.join();
        if (!open) return;
        Mix_HaltChannel(-1);
        for (auto& [n, c] : clips) Mix_FreeChunk(c.chunk);
        Mix_CloseAudio();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
    }

    // Synthesizes a clip on first use and again when its length has changed. The replaced chunk is
    // freed before its samples, since SDL_mixer halts channels still playing it.
    Mix_Chunk* ChunkFor(const std::string& name) {
        float seconds = ClipLength(name);
        auto it = clips.find(name);
        if (it != clips.end() && it->second.seconds == seconds) return it->second.chunk;
        if (it != clips.end()) Mix_FreeChunk(it->second.chunk), clips.erase(it);
        Clip& c = clips[name];
        c.seconds = seconds;
        c.samples = SynthesizeClip(SoundForClip(name), seconds, kRate);
        // SDL_mixer doesn't copy these samples, so the vector must stay unchanged while the chunk
        // lives; map nodes don't move when other clips are added.
        c.chunk = Mix_QuickLoad_RAW(reinterpret_cast<Uint8*>(c.samples.data()),
                                    static_cast<Uint32>(c.samples.size() * sizeof(int16_t)));
        return c.chunk;
    }

    // Slot in the high half, generation in the low: slot 3, generation 5 gives 12884901893. A
    // reused slot with a new generation therefore gets a new voice.
    static uint64_t Key(const Entity& e) { return (uint64_t(e.SlotIndex()) << 32) | e.SlotGeneration(); }
};

SoundOutput::SoundOutput() : impl_(std::make_unique<Impl>()) {}
SoundOutput::~SoundOutput() = default;

void SoundOutput::StartOpening() {
    Impl& m = *impl_;
    // After IsOpen has joined the thread it is no longer joinable, so `done` is what prevents a
    // second opening.
    if (m.opener.joinable() || m.done) return;
    m.opener = std::thread([&m] { m.OpenDevice(); });
}

bool SoundOutput::OpeningDone(std::string* why) const {
    if (!impl_->done.load(std::memory_order_acquire)) return false;
    if (why) *why = impl_->reason;
    return true;
}

bool SoundOutput::IsOpen() const {
    Impl& m = *impl_;
    // Waits for the opener, so this can block while the device opens; OpeningDone polls instead.
    if (m.opener.joinable()) m.opener.join();
    return m.Ready();
}

// Mix_Playing counts paused channels too: 5 playing with 2 of them paused gives 3.
int SoundOutput::PlayingChannels() const { return impl_->Ready() ? Mix_Playing(-1) - Mix_Paused(-1) : 0; }

void SoundOutput::Sync(World& world) {
    Impl& m = *impl_;
    if (!m.Ready()) return;
    std::map<uint64_t, Impl::Voice> next;
    for (AudioSource* s : world.FindObjectsOfType<AudioSource>()) {
        uint64_t key = Impl::Key(*s);
        Impl::Voice v;
        if (auto it = m.voices.find(key); it != m.voices.end()) v = it->second, m.voices.erase(it);
        else v.source = RefBase(s);
        // The channel is still this voice's only while it sounds this voice's chunk (ended one-shots
        // free their channel for others).
        bool own = v.channel >= 0 && Mix_Playing(v.channel) && Mix_GetChunk(v.channel) == v.chunk;
        if (!own) v.channel = -1, v.paused = false;
        if (s->playing && (s->playCount != v.playCount || s->clip != v.clip)) {
            // A new Play: from the start, cutting what this source played before.
            if (own) Mix_HaltChannel(v.channel);
            v.clip = s->clip;
            v.playCount = s->playCount;
            v.chunk = m.ChunkFor(s->clip);
            // Loops -1 repeats endlessly, 0 plays once. With no channel free the result is -1, and
            // the voice stays silent until the next Play or clip change.
            v.channel = v.chunk ? Mix_PlayChannel(-1, v.chunk, s->loop ? -1 : 0) : -1;
            v.paused = false;
        } else if (s->playing && v.paused) {
            Mix_Resume(v.channel);
            v.paused = false;
        } else if (!s->playing && v.channel >= 0) {
            // Pause keeps the position, Stop (and the end of a one-shot) sets it back to 0.
            if (s->time > 0) {
                if (!v.paused) Mix_Pause(v.channel), v.paused = true;
            } else {
                Mix_HaltChannel(v.channel), v.channel = -1;
            }
        }
        // Set on every Sync, so volume changes reach sounds already playing; 0.5 becomes 64 of
        // 128.
        if (v.channel >= 0) Mix_Volume(v.channel, static_cast<int>(mathf::Clamp01(s->EffectiveVolume()) * MIX_MAX_VOLUME));
        next[key] = v;
    }
    // Sources that are gone (destroyed, deactivated, a new scene) fall silent.
    for (auto& [k, v] : m.voices)
        if (v.channel >= 0) Mix_HaltChannel(v.channel);
    // Matched voices were moved out of the old map above, so only those of missing sources were
    // left to halt.
    m.voices = std::move(next);
}

}  // namespace bd
