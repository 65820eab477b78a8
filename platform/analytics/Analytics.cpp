#include "platform/analytics/Analytics.h"

#include <filesystem>
#include <fstream>

#include "platform/engine/SettingsStore.h"
#include "platform/engine/World.h"

namespace bd {

namespace {

struct State {
    std::vector<std::string> recorded;
    bool fileChosen = false;
    std::string file;
};

State& Get() {
    static State s;
    return s;
}

// Without an explicit file, the records sit beside the settings store of the running game.
std::string FileNow() {
    State& s = Get();
    if (s.fileChosen) return s.file;
    World* w = World::CurrentOrNull();
    if (!w || w->Settings().Path().empty()) return "";
    return (std::filesystem::path(w->Settings().Path()).parent_path() / "analytics.log").string();
}

void Record(const std::string& line) {
    Get().recorded.push_back(line);
    std::string file = FileNow();
    if (file.empty()) return;
    std::ofstream out(file, std::ios::app);
    out << line << "\n";   // analytics never stops the game: a file that cannot be written is skipped
}

}  // namespace

const char* GenderName(Gender g) {
    switch (g) {
        case Gender::Male: return "Male";
        case Gender::Female: return "Female";
        default: return "Unknown";
    }
}

namespace Analytics {

void CustomEvent(const std::string& name) { Record("event " + name); }
void SetUserGender(Gender gender) { Record(std::string("gender ") + GenderName(gender)); }
void SetUserBirthYear(int year) { Record("birth year " + std::to_string(year)); }
const std::vector<std::string>& Recorded() { return Get().recorded; }
void ClearRecorded() { Get().recorded.clear(); }

}  // namespace Analytics

void SetAnalyticsFile(const std::string& path) {
    Get().fileChosen = true;
    Get().file = path;
}

}  // namespace bd
