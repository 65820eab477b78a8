#include "app/autoplay/Bot.h"

#include "level/GuideTarget.h"
#include "level/Manager.h"
#include "level/StepHint.h"
#include "platform/engine/SceneObject.h"
#include "platform/engine/Text.h"
#include "platform/engine/World.h"

namespace bd::autoplay {

void Bot::CheckGuide(Manager& m) {
    if (!(guideChecked_ == Manager::instance)) {
        guideChecked_ = Manager::instance;
        guideStep_ = hintStep_ = -1;
        stepHint_.clear();
    }
    const std::string level = "level " + std::to_string(playing_ + 1) + ": ";
    // The step: the task counter, and in the box level the boxes put down and whether she carries one.
    long step = m.TaskCounter * 1000L + m.BoxDropCount * 2L + (m.Carrying ? 1 : 0);
    if (step != guideStep_) {
        guideStep_ = step;   // the hint line catches up in the next frame; look at the next glance
        return;
    }
    // A story without the way-finding HUD (a test story) is played without these checks.
    StepHint* hint = hintLine_.Get([this] { return w_.FindObjectOfType<StepHint>(); });
    GuideTarget* guide = GuideTarget::instance.Get();
    if (!hint && !guide) return;
    if (!hint || !hint->hint) return Finish(level + "the HUD has a guide arrow but no hint line");
    if (!guide) return Finish(level + "the HUD has a hint line but no guide arrow");
    const std::string& shown = hint->hint->text;
    if (shown != hint->Current()) return Finish(level + "the hint line says \"" + shown + "\" at the step of \"" + hint->Current() + "\"");
    if (aim_ != Aim::None && target_) {
        if (shown.empty() || shown == hint->done) return Finish(level + "no hint for the step at " + target_->Path());
        Ref<SceneObject> arrow = guide->Target();
        if (!(arrow == target_))
            return Finish(level + "the guide arrow points at " + (arrow ? arrow->Path() : std::string("nothing")) +
                          " while the bot goes for " + target_->Path());
    }
    if (hintStep_ != step) {
        if (hintStep_ >= 0 && shown == stepHint_) return Finish(level + "the hint line still says \"" + shown + "\" after a step");
        hintStep_ = step;
        stepHint_ = shown;
    }
}

}  // namespace bd::autoplay
