#pragma once
// Makes the world's audio sources heard: each frame the sources' state (playing, paused, volume,
// loop, the clip, a new Play) is mirrored onto mixer channels, with the listener volume applied.
// The clips are synthesised on first use (ClipSynth.h). Without an audio device it stays silent.
#include <memory>
#include <string>

namespace bd {

class AudioSource;
class World;

class SoundOutput {
public:
    SoundOutput();
    ~SoundOutput();
    // Opens the audio device; false (and silence) with the reason when there is none.
    bool Open(std::string* why);
    bool IsOpen() const;
    void Sync(World& world);
    int PlayingChannels() const;   // for tests: channels sounding now
    // For tests: the mixer's volume (0..128) of the channel that plays `source`; -1 when none does.
    int ChannelVolume(const AudioSource& source) const;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace bd
