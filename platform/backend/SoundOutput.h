#pragma once
// Makes the world's audio sources heard: each frame the sources' state (playing, paused, volume,
// loop, the clip, a new Play) is mirrored onto mixer channels, with the listener volume applied.
// The clips are synthesised on first use (ClipSynth.h). Without an audio device it stays silent.
//
// The device is opened on a thread of its own: without a sound card the audio subsystem's shutdown
// waits on its hot-plug thread for about a tenth of a second, which must not hold up the first frame.
// Until the opening has finished, Sync does nothing (sounds started meanwhile are picked up by the
// first Sync after it, looping ones from their start).
#include <memory>
#include <string>

namespace bd {

class World;

class SoundOutput {
public:
    SoundOutput();
    ~SoundOutput();
    // Starts opening the audio device and returns at once.
    void StartOpening();
    // Whether the opening has finished; `why` gets the reason when it failed (silence then).
    bool OpeningDone(std::string* why) const;
    // Waits for the opening to finish; true when the device is open.
    bool IsOpen() const;
    void Sync(World& world);
    int PlayingChannels() const;   // for tests: channels sounding now

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace bd
