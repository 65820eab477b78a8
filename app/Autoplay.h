#pragma once
// The autoplay bot: plays the story from the build's first scene through the ten story levels with
// what a player has — presses of buttons a player could press, the on-screen stick (or the axes and
// keys) to walk and drive along paths planned over the navigation mesh, closing full-screen ads.
// It decides from what the game shows: the lit task marker, the buttons on screen, the panels.
#include <functional>
#include <ostream>

namespace bd {

class World;

struct AutoplayOptions {
    double fixedDt = 1.0 / 60.0;
    int levels = 10;                        // story levels to play, from the first
    double maxGameSeconds = 3 * 3600.0;     // gives up after this much simulated time
    std::ostream* trace = nullptr;          // when set: what the bot does, a line per decision
    // Plays as a person on a keyboard: W, A, S, D, Shift and Space pressed and released (no stick,
    // no axes), each decision acted on 0.3 s after what it was made from.
    bool keysOnly = false;
    bool digest = false;                    // a StoryDigest line after each level's line
    // Called after every frame (the window pumps its events and keeps real time); false stops the run.
    std::function<bool()> afterFrame;
};

// Plays from the scene already loaded; prints one line per level and a summary to `out`.
// Returns 0 only when every level was completed within two thirds of its time limit and the
// unlock keys "Level1" .. "LevelN" are stored.
int RunAutoplay(World& world, const AutoplayOptions& options, std::ostream& out);

}  // namespace bd
