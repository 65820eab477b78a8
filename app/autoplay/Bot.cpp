/*
 * Plays the story as a player would: a loop that decides, then ticks the world, until something
 * calls Finish. Think takes one concern per frame, in this order: a full-screen ad, a promotion's
 * close button, the level while its controller is active, else the menus. Level in turn deals with
 * the complete panel, the failed panel and a frozen game before it lets Play steer. Reactions and
 * stuck checks run on now_, the unscaled time read at the top of the loop, so they go on while the
 * game is frozen; level durations and holdUntil_ use game time.
 */
#include "app/autoplay/Bot.h"

#include <algorithm>
#include <chrono>
#include <string>
#include <vector>

#include "level/LevelHandler.h"
#include "level/Manager.h"
#include "platform/ads/AdPresenter.h"
#include "platform/engine/Button.h"
#include "platform/engine/World.h"
#include "platform/physics/Collider.h"

namespace bd::autoplay {

int Bot::Run() {
    auto start = std::chrono::steady_clock::now();
    while (!done_) {
        now_ = w_.UnscaledTime();
        if (w_.GetDevice().quitRequested) {
            Finish("the game quit");
            break;
        }
        if (now_ > o_.maxGameSeconds) {
            Finish("gave up after " + std::to_string(static_cast<long>(o_.maxGameSeconds)) + " s of game time");
            break;
        }
        Think();
        // Think may have ended the run; the world then stays at the frame the decision was made
        // on.
        if (done_) break;
        w_.Tick(dt_);
        if (o_.afterFrame && !o_.afterFrame()) Finish("the window was closed");
    }
    LetGo();
    double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    return Summary(wall);
}

// The first reason given wins, since later calls find done_ set. An empty one ends the run without
// a reason, as after the last level or a failed one, whose note already tells why.
void Bot::Finish(const std::string& why) {
    if (!done_ && !why.empty()) stopped_ = why;
    done_ = true;
}

void Bot::Think() {
    if (w_.SceneIndex() != lastScene_) {
        lastScene_ = w_.SceneIndex();
        lastProgress_ = now_;
        // A new screen gets a reaction time before the first press, but a later wait already set
        // is kept: at 12.0 s the next press comes at 12.25 s or after.
        nextPressAt_ = std::max(nextPressAt_, now_ + kReaction);
    }
    // A full-screen ad covers everything: close it as a player would (a rewarded video is watched).
    AdPresenter& ads = GetAdPresenter(w_);
    if (ads.IsShowing()) {
        LetGo();
        if (adSince_ < 0) adSince_ = now_;
        const AdPresentation* ad = ads.Current();
        bool video = ad && ad->format == AdFormat::RewardedVideo;
        // A rewarded video is closed when its countdown has run out, other formats kReaction after
        // they were first seen.
        if (video ? ads.CountdownLeft() <= 0 : now_ - adSince_ >= kReaction) {
            Trace(std::string("close the ") + AdFormatName(ad ? ad->format : AdFormat::Interstitial) + " of " +
                  (ad ? ad->network : std::string("?")));
            ads.Close();
        }
        // Time spent under an ad must not count towards being stuck on the screen beneath it.
        lastProgress_ = now_;
        return;
    }
    // Reset so that the next ad gets a reaction time of its own.
    adSince_ = -1;
    // The publisher's own interstitial covers the screen too: its close button first.
    if (now_ >= nextPressAt_)
        if (Button* close = PromoClose()) return Press(*close);

    Manager* m = Manager::instance.Get();
    if (m && m->Object().ActiveInHierarchy()) {
        Level(*m);
        return;
    }
    // Forgotten outside a level, so that the next active controller goes through the full reset in
    // Level.
    manager_ = {};
    LetGo();
    FrontEnd();
}

// Menus: consent, splash, main menu, level selection, loading panels, dialogs.
void Bot::FrontEnd() {
    if (now_ < nextPressAt_) return;
    if (now_ - lastProgress_ > kStuckOnScreen) {
        Finish("stuck on the screen \"" + w_.SceneName() + "\": nothing to press for " +
               std::to_string(static_cast<int>(kStuckOnScreen)) + " s");
        return;
    }
    auto shown = Shown();
    // Dialogs over a screen first, then the way on towards the story level selection.
    for (const char* method : {"RateLater", "OnClickContinueButton"})
        if (Button* b = ShownRunning(shown, method)) return Press(*b);
    // The ways on start a loading bar: one press, then the bar's time to load the next screen.
    auto onward = [&](Button& b) {
        // Only the same button is held back: pressed at 20 s, it is pressed again from 30 s on,
        // while a different way on is pressed at once.
        if (pressedOnward_.Get() == &b && now_ - pressedOnwardAt_ < kLoadingPatience) return;
        pressedOnward_ = &b;
        pressedOnwardAt_ = now_;
        Press(b);
    };
    for (Button* b : shown) {
        int level = -1;
        if (Runs(*b, "selectlevel", &level) && level == nextLevel_) return onward(*b);
    }
    if (Button* b = ShownRunning(shown, "ToLevelSelection")) return onward(*b);
    // Nothing to press: a splash, a loading bar, or a screen waiting for its next scene.
    nextPressAt_ = now_ + kThinkEvery;
}

void Bot::Level(Manager& m) {
    // Compared by instance and not by level number, so playing the same level again in a new scene
    // also starts from a clean state.
    if (!(manager_ == Manager::instance)) {
        // A new gameplay scene: the level starts frozen under its objectives.
        manager_ = Manager::instance;
        playing_ = m.CurrentLevel;
        levelStart_ = -1;
        recorded_ = false;
        target_ = {};
        aim_ = Aim::None;
        corners_.clear(), planned_ = false;
        familySince_ = -1;
        holdUntil_ = 0;
        unstickUntil_ = 0;
        unstickCount_ = 0;
        progressAt_ = now_;
        stick_ = {};
        stickLooked_ = false;
        carMesh_.reset();
        carMeshBaked_ = false;
        partsFound_ = false;
    }
    // This check must come before results_ is indexed below: playing_ is used as the index in both
    // panel branches.
    if (playing_ < 0 || playing_ >= static_cast<int>(results_.size())) {
        LetGo();
        Finish("the gameplay scene plays level " + std::to_string(playing_ + 1) + ", which is not a story level");
        return;
    }
    SceneObject* complete = m.Complete.Get();
    if (complete && complete->ActiveInHierarchy()) {
        LetGo();
        // The panel stays up for many frames; the result is recorded and reported on the first one
        // only, and the frames after it just look for the way out.
        if (!recorded_) {
            recorded_ = true;
            LevelResult& r = results_[playing_];
            r.played = true;
            r.completed = true;
            r.used = levelStart_ >= 0 ? w_.GameTime() - levelStart_ : 0;
            Report(playing_);
            nextLevel_ = playing_ + 1;
            if (nextLevel_ >= o_.levels) return Finish("");
            nextPressAt_ = now_ + kReaction;
        }
        if (now_ < nextPressAt_) return;
        auto shown = Shown();
        for (const char* method : {"levelSelection", "home"})
            if (Button* b = ShownRunning(shown, method, complete)) return Press(*b);
        if (now_ - lastProgress_ > kStuckOnScreen) Finish("the complete panel offers no way to the level selection");
        return;
    }
    SceneObject* failed = m.failed.Get();
    if (failed && failed->ActiveInHierarchy()) {
        LetGo();
        LevelResult& r = results_[playing_];
        r.played = true;
        r.used = levelStart_ >= 0 ? w_.GameTime() - levelStart_ : 0;
        // Taken from the target still held at the moment of failure, so the report tells which
        // step ran out of time.
        std::string doing = target_ ? "going for " + target_->Path() : "with nothing lit to go for";
        r.note = "failed: the time ran out " + doing;
        Report(playing_);
        return Finish("");
    }
    if (w_.TimeScale() == 0) {
        // Frozen: the objectives at the start, or a pause panel.
        LetGo();
        if (now_ < nextPressAt_) return;
        auto shown = Shown();
        if (Button* b = ShownRunning(shown, "ObjectivesOk")) {
            Press(*b);
            // The level's time counts from this press. If the level ends without it, levelStart_
            // is still -1 and the time used is reported as 0.
            levelStart_ = w_.GameTime();
            if (LevelHandler* h = LevelHandler::instance.Get())
                if (playing_ < static_cast<int>(h->levelTimings.size())) results_[playing_].limit = h->levelTimings[playing_];
            progressAt_ = now_;
            return;
        }
        if (Button* b = ShownRunning(shown, "ResumeGame")) return Press(*b);
        nextPressAt_ = now_ + kThinkEvery;
        if (now_ - lastProgress_ > kStuckOnScreen) Finish("the level stays frozen with nothing to press");
        return;
    }
    Play(m);
}

void Bot::Play(Manager& m) {
    if (!m.MotherControls || !m.CarControls) {
        LetGo();
        return Finish("the level controller has no mother or car to control");
    }
    // The mother's object is switched off while she drives, so its own active flag tells which
    // body the controls move.
    bool driving = !m.MotherControls->ActiveSelf();
    SceneObject& body = driving ? *m.CarControls : *m.MotherControls;
    // The target is chosen again every kThinkEvery, about each sixth frame at 60 a second, while
    // the steering below runs every frame.
    if (now_ >= nextThinkAt_) {
        nextThinkAt_ = now_ + kThinkEvery;
        ChooseTarget(m, body);
    }
    // Moves the progress mark to the present place and time, so that waiting is not taken for
    // being wedged. In the car the handbrake is held, as letting go would not apply it.
    auto standStill = [&] {
        driving ? Axes(0, 0, true) : LetGo();
        progressFrom_ = body.Position();
        progressAt_ = now_;
    };
    if (w_.GameTime() < holdUntil_ || aim_ == Aim::None || !target_) return standStill();
    if (AtTarget(m, body)) {
        standStill();
        if (now_ >= nextPressAt_) PressAtTarget(m, driving);
        return;
    }
    if (driving) DriveTo(body, goal_);
    else Walk(body, goal_);
}

}  // namespace bd::autoplay

namespace bd {

// The count is clamped to the ten entries of results_: 0 becomes 1 and 25 becomes 10. The bot
// keeps a reference to the options, so the local copy has to be declared before it and outlive it.
int RunAutoplay(World& world, const AutoplayOptions& options, std::ostream& out) {
    AutoplayOptions o = options;
    o.levels = std::clamp(o.levels, 1, 10);
    autoplay::Bot bot(world, o, out);
    return bot.Run();
}

}  // namespace bd
