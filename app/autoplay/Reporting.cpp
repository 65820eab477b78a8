/*
 * Turns the figures gathered during a run into text and a pass or fail result. Trace writes timed
 * notes to an optional stream, while Report and Summary write to the main output. Report prints
 * one level from its stored result, and Summary goes over the stored results of the whole run,
 * adds the saved settings, the ad times and any stop reason, and returns 0 or 1. Both judge
 * visibility through SightHolds, so a level's line and the final verdict use the same thresholds.
 */
#include "app/autoplay/Bot.h"

#include <sys/resource.h>

#include <algorithm>
#include <cstdio>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/engine/AppConfig.h"
#include "app/StoryDigest.h"
#include "platform/engine/SettingsStore.h"
#include "platform/engine/World.h"

namespace bd::autoplay {

std::string Where(Vec3 p) {
    char b[64];
    std::snprintf(b, sizeof b, "(%.1f, %.1f, %.1f)", p.x, p.y, p.z);
    return b;
}

static double PeakMegabytes() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return u.ru_maxrss / 1024.0;   // kilobytes on Linux
}

// Does nothing without a trace stream, so callers need no check of their own, though they still
// build the string they pass.
void Bot::Trace(const std::string& what) {
    if (!o_.trace) return;
    char t[32];
    std::snprintf(t, sizeof t, "[%8.2f] ", now_);
    *o_.trace << t << what << "\n";
}

// The index counts from 0, but the printed number counts from 1: Report(0) prints "level 1".
void Bot::Report(int level) {
    const LevelResult& r = results_[level];
    char line[320];
    std::snprintf(line, sizeof line, "level %d: %s, %.1f s of %d s (%.0f%%)", level + 1,
                  r.completed ? "completed" : "not completed", r.used, r.limit,
                  r.limit > 0 ? 100.0 * r.used / r.limit : 0.0);
    out_ << line;
    // The comparison is strict: with a limit of 90 s, 60 s used adds nothing and 61 s adds the
    // remark. A limit of 0 skips it.
    if (r.completed && r.limit > 0 && r.used > r.limit * 2.0 / 3.0) out_ << " — over two thirds of the limit";
    if (!r.note.empty()) out_ << " — " << r.note;
    out_ << "\n";
    const SightFigures& f = r.sight;
    std::snprintf(line, sizeof line,
                  "  sight: in view %.1f%% of %ld frames, longest out of sight %.2f s, camera inside a wall %ld frames, "
                  "longest stand-still with the controls held %.2f s, camera under the ground %ld frames%s",
                  f.frames ? 100.0 * f.seen / f.frames : 100.0, f.frames, f.longestBlocked, f.cameraInside, f.longestStill,
                  f.cameraLow, SightHolds(f) ? "" : " — below what a player needs");
    out_ << line << "\n";
    if (o_.digest) out_ << StoryDigest(w_, level + 1, r.completed, r.used) << "\n";
    out_ << std::flush;
}

// What a player needs to see: the one they play in view 99 % of the time, never out of sight for
// more than 0.3 s, the camera never in a wall nor under the ground, and no wedging for more than a second.
bool Bot::SightHolds(const SightFigures& f) const {
    // With no frames watched the share test passes, which also avoids judging an empty level. With
    // 1000 frames, 990 seen passes and 989 fails.
    return (f.frames == 0 || f.seen >= 0.99 * f.frames) && f.longestBlocked <= kLongestBlocked && f.cameraInside == 0 &&
           f.cameraLow == 0 && f.longestStill <= kLongestStill;
}

int Bot::Summary(double wall) {
    int completed = 0;
    bool inTime = true, sight = true;
    SightFigures all;
    // Reads results_ up to o_.levels, so it must hold at least that many entries.
    for (int i = 0; i < o_.levels; ++i) {
        const LevelResult& r = results_[i];
        if (r.completed) ++completed;
        if (r.completed && r.limit > 0 && r.used > r.limit * 2.0 / 3.0) inTime = false;
        if (!r.played) out_ << "level " << i + 1 << ": not played\n";
        // Each level is judged by itself, so a poor level fails the run even when the combined
        // share printed below looks good.
        if (!SightHolds(r.sight)) sight = false;
        // Frame counts add up over the levels, while the longest stretches below take the maximum.
        all.frames += r.sight.frames;
        all.seen += r.sight.seen;
        all.cameraInside += r.sight.cameraInside;
        all.cameraLow += r.sight.cameraLow;
        all.longestBlocked = std::max(all.longestBlocked, r.sight.longestBlocked);
        all.longestStill = std::max(all.longestStill, r.sight.longestStill);
    }
    std::vector<std::string> missing;
    // Checks the saved settings separately from the results: a level completed in play still fails
    // the run if its key does not hold 1.
    for (int n = 1; n <= o_.levels; ++n)
        if (w_.Settings().GetInt("Level" + std::to_string(n)) != 1) missing.push_back("Level" + std::to_string(n));
    if (!stopped_.empty()) out_ << "stopped: " << stopped_ << " (scene \"" << w_.SceneName() << "\")\n";
    if (!missing.empty()) {
        out_ << "not stored:";
        for (auto& k : missing) out_ << " " << k;
        out_ << "\n";
    }
    double game = w_.UnscaledTime();
    char line[320];
    std::snprintf(line, sizeof line,
                  "story: %d of %d levels completed; %.1f s of game time in %.3f s of wall time (%.0fx real time), "
                  "%lld frames; peak memory %.1f MB",
                  completed, o_.levels, game, wall, wall > 0 ? game / wall : 0.0, static_cast<long long>(w_.Frame()),
                  PeakMegabytes());
    out_ << line << "\n";
    std::snprintf(line, sizeof line,
                  "sight: in view %.2f%% of %ld frames, longest out of sight %.2f s, camera inside a wall %ld frames, "
                  "longest stand-still with the controls held %.2f s, camera under the ground %ld frames%s",
                  all.frames ? 100.0 * all.seen / all.frames : 100.0, all.frames, all.longestBlocked, all.cameraInside,
                  all.longestStill, all.cameraLow, sight ? "" : " — below what a player needs");
    out_ << line << "\n" << std::flush;
    // The full-screen ads a player would have closed, and how close together they came.
    double shortest = -1;
    // Ads closed at 10, 45 and 65 s give gaps of 35 and 20, so shortest ends at 20.
    for (size_t i = 1; i < adsAt_.size(); ++i)
        if (double gap = adsAt_[i] - adsAt_[i - 1]; shortest < 0 || gap < shortest) shortest = gap;
    // The content's frequency cap of full-screen ads (none when it sets none): two closer fail the run.
    double cap = 0;
    // std::stod throws on text that does not start with a number or is out of range; cap then
    // stays 0.
    try {
        if (!AppSetting("adFrequencyCap").empty()) cap = std::stod(AppSetting("adFrequencyCap"));
    } catch (const std::exception&) {
    }
    // A gap equal to the cap passes; a gap of 20 against a cap of 30 does not.
    bool capKept = shortest < 0 || shortest >= cap;
    if (shortest < 0) std::snprintf(line, sizeof line, "ads: %zu full-screen ads closed", adsAt_.size());
    else
        std::snprintf(line, sizeof line, "ads: %zu full-screen ads closed; shortest gap between two %.1f s%s",
                      adsAt_.size(), shortest, capKept ? "" : " — closer than the cap allows");
    out_ << line << "\n" << std::flush;
    // The conditional applies to the whole chain: 0 needs all of the conditions, and one failure
    // gives 1.
    return completed == o_.levels && inTime && sight && missing.empty() && stopped_.empty() && capKept ? 0 : 1;
}

}  // namespace bd::autoplay
