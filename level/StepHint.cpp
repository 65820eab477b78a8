/*
 * Turns the level controller's state into the hint text and writes it to the label again on each
 * frame. A level with pick text and boxes goes by the box counts; otherwise TaskCounter selects
 * the step, and a counter outside the list gives the done text.
 */
#include "level/StepHint.h"

#include "level/Manager.h"
#include "platform/engine/Registry.h"
#include "platform/engine/SceneObject.h"
#include "platform/engine/Text.h"

namespace bd {

namespace {
// The search resumes behind the inserted text, so a replacement containing the pattern is not
// replaced again.
void ReplaceAll(std::string& s, const std::string& what, const std::string& with) {
    for (size_t at = s.find(what); at != std::string::npos; at = s.find(what, at + with.size())) s.replace(at, what.size(), with);
}
}  // namespace

std::string StepHint::Current() const {
    Manager* m = Manager::instance.Get();
    if (!m || m->CurrentLevel < 0 || m->CurrentLevel >= static_cast<int>(levels.size())) return "";
    const StepHints& h = levels[m->CurrentLevel];
    if (!h.pick.empty() && !m->BoxesPickedArray.empty()) {
        int total = static_cast<int>(m->BoxesPickedArray.size());
        if (m->BoxDropCount >= total) return done;
        std::string s = m->Carrying ? h.drop : h.pick;
        // With one of three boxes dropped, {n} becomes 2 and {total} becomes 3.
        ReplaceAll(s, "{n}", std::to_string(m->BoxDropCount + 1));
        ReplaceAll(s, "{total}", std::to_string(total));
        return s;
    }
    if (m->TaskCounter < 0 || m->TaskCounter >= static_cast<int>(h.steps.size())) return done;
    return h.steps[m->TaskCounter];
}

void StepHint::OnFrame() {
    if (hint) hint->text = Current();
}

REGISTER_STRUCT(StepHints, BD_FIELDS(steps, pick, drop))
REGISTER_SCRIPT(StepHint, BD_FIELDS(hint, levels, done), BD_METHODS(Current))

}  // namespace bd
