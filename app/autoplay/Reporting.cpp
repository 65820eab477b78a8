#include "app/autoplay/Bot.h"

#include <sys/resource.h>

#include <cstdio>
#include <string>
#include <vector>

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

void Bot::Trace(const std::string& what) {
    if (!o_.trace) return;
    char t[32];
    std::snprintf(t, sizeof t, "[%8.2f] ", now_);
    *o_.trace << t << what << "\n";
}

void Bot::Report(int level) {
    const LevelResult& r = results_[level];
    char line[256];
    std::snprintf(line, sizeof line, "level %d: %s, %.1f s of %d s (%.0f%%)", level + 1,
                  r.completed ? "completed" : "not completed", r.used, r.limit,
                  r.limit > 0 ? 100.0 * r.used / r.limit : 0.0);
    out_ << line;
    if (r.completed && r.limit > 0 && r.used > r.limit * 2.0 / 3.0) out_ << " — over two thirds of the limit";
    if (!r.note.empty()) out_ << " — " << r.note;
    out_ << "\n";
    if (o_.digest) out_ << StoryDigest(w_, level + 1, r.completed, r.used) << "\n";
    out_ << std::flush;
}

int Bot::Summary(double wall) {
    int completed = 0;
    bool inTime = true;
    for (int i = 0; i < o_.levels; ++i) {
        const LevelResult& r = results_[i];
        if (r.completed) ++completed;
        if (r.completed && r.limit > 0 && r.used > r.limit * 2.0 / 3.0) inTime = false;
        if (!r.played) out_ << "level " << i + 1 << ": not played\n";
    }
    std::vector<std::string> missing;
    for (int n = 1; n <= o_.levels; ++n)
        if (w_.Settings().GetInt("Level" + std::to_string(n)) != 1) missing.push_back("Level" + std::to_string(n));
    if (!stopped_.empty()) out_ << "stopped: " << stopped_ << " (scene \"" << w_.SceneName() << "\")\n";
    if (!missing.empty()) {
        out_ << "not stored:";
        for (auto& k : missing) out_ << " " << k;
        out_ << "\n";
    }
    double game = w_.UnscaledTime();
    char line[256];
    std::snprintf(line, sizeof line,
                  "story: %d of %d levels completed; %.1f s of game time in %.2f s of wall time (%.0fx real time), "
                  "%lld frames; peak memory %.1f MB",
                  completed, o_.levels, game, wall, wall > 0 ? game / wall : 0.0, static_cast<long long>(w_.Frame()),
                  PeakMegabytes());
    out_ << line << "\n" << std::flush;
    return completed == o_.levels && inTime && missing.empty() && stopped_.empty() ? 0 : 1;
}

}  // namespace bd::autoplay
