#pragma once
// The analytics service: custom events and the player's gender and birth year. Nothing is sent
// anywhere: every call is one line appended to a local file (analytics.log next to the settings
// store, or the file given to SetAnalyticsFile) and kept in memory for the tests.
#include <string>
#include <vector>

namespace bd {

enum class Gender { Male = 0, Female = 1, Unknown = 2 };

// "Male", "Female", "Unknown"; any other code is "Unknown".
const char* GenderName(Gender g);

namespace Analytics {

void CustomEvent(const std::string& name);
void SetUserGender(Gender gender);
void SetUserBirthYear(int year);

// What was recorded in this process, one line per call ("event LogScreen", "gender Female", ...).
const std::vector<std::string>& Recorded();
void ClearRecorded();

}  // namespace Analytics

// "" keeps the records in memory only; otherwise lines are appended to that file.
void SetAnalyticsFile(const std::string& path);

}  // namespace bd
