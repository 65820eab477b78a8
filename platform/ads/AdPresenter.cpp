/*
 * Holds the process-wide ad factory and seed, and runs a headless ad as timed state without
 * drawing it. Show stores the ad and its callback, Update adds up the time, and an end reached by
 * time or by Close goes through End, which reports the result. The free functions pass presenters
 * and seeds on to the world's AdStandIns.
 */
#include "platform/ads/AdPresenter.h"

#include <algorithm>

#include "platform/ads/AdStandIns.h"
#include "platform/engine/World.h"

namespace bd {

namespace {

// A function-local static is built on first use, so the factory can be installed even during
// static initialisation.
AdPresenterFactory& Factory() {
    static AdPresenterFactory factory;
    return factory;
}

unsigned& Seed() {
    static unsigned seed = 1;
    return seed;
}

}  // namespace

const char* AdFormatName(AdFormat f) {
    switch (f) {
        case AdFormat::Interstitial: return "interstitial";
        case AdFormat::RewardedVideo: return "rewarded video";
        case AdFormat::Splash: return "splash";
    }
    return "?";
}

const char* AdResultName(AdResult r) {
    switch (r) {
        case AdResult::Closed: return "closed";
        case AdResult::Completed: return "completed";
        case AdResult::Skipped: return "skipped";
    }
    return "?";
}

// Unsigned arithmetic wraps around, so any seed is valid, 0 included.
HeadlessAdPresenter::HeadlessAdPresenter(unsigned seed, float closeAfter, float skipRate)
    : state_(seed * 2654435761u + 12345u), closeAfter_(closeAfter), skipRate_(skipRate) {}

void HeadlessAdPresenter::Show(const AdPresentation& ad, std::function<void(AdResult)> finished) {
    // Closing must come before the fields are overwritten, so that the old ad's callback gets the
    // old ad's result.
    if (showing_) Close();   // the one on screen makes way
    state_ = state_ * 1664525u + 1013904223u;
    // Dropping the low 8 bits of a 32-bit state leaves 24, and the division maps them to a value
    // from 0 up to but not including 1. A skipRate of 0 therefore skips no video and a rate of 1
    // skips every one.
    willSkip_ = ad.format == AdFormat::RewardedVideo && static_cast<float>(state_ >> 8) / 16777216.0f < skipRate_;
    current_ = ad;
    finished_ = std::move(finished);
    shownFor_ = 0;
    showing_ = true;
}

float HeadlessAdPresenter::CountdownLeft() const {
    if (!showing_ || current_.format != AdFormat::RewardedVideo) return 0;
    return std::max(0.0f, current_.videoSeconds - shownFor_);
}

void HeadlessAdPresenter::Close() {
    if (!showing_) return;
    bool early = current_.format == AdFormat::RewardedVideo && CountdownLeft() > 0;
    End(current_.format != AdFormat::RewardedVideo ? AdResult::Closed : early ? AdResult::Skipped : AdResult::Completed);
}

void HeadlessAdPresenter::Update(float unscaledDt) {
    if (!showing_) return;
    shownFor_ += unscaledDt;
    if (current_.format == AdFormat::RewardedVideo) {
        // A 30-second video marked for skipping ends at 15 seconds. This test comes first, so one
        // long frame that jumps past 30 still ends it as skipped.
        if (willSkip_ && shownFor_ >= current_.videoSeconds / 2) End(AdResult::Skipped);
        else if (shownFor_ >= current_.videoSeconds) End(AdResult::Completed);
    } else if (closeAfter_ >= 0 && shownFor_ >= closeAfter_) {
        End(AdResult::Closed);
    }
}

void HeadlessAdPresenter::End(AdResult r) {
    // The state is cleared and the callback moved out before it runs, so the callback may show a
    // new ad without this ending wiping that ad's state.
    showing_ = false;
    auto finished = std::move(finished_);
    // A moved-from std::function has an unspecified value, so it is emptied explicitly.
    finished_ = nullptr;
    if (finished) finished(r);
}

void SetAdPresenterFactory(AdPresenterFactory factory) { Factory() = std::move(factory); }

void SetAdPresenter(World& world, std::unique_ptr<AdPresenter> presenter) {
    AdStandIns::Of(world).SetPresenter(std::move(presenter));
}

AdPresenter& GetAdPresenter(World& world) { return AdStandIns::Of(world).Presenter(); }

void SetAdSeed(unsigned seed) {
    Seed() = seed;
    // A current world is reseeded at once; with none, the seed is only stored.
    if (World* w = World::CurrentOrNull()) AdStandIns::Of(*w).Reseed(seed);
}

unsigned AdSeed() { return Seed(); }

// The factory is read by the stand-ins when they first need a presenter.
std::unique_ptr<AdPresenter> MakeAdPresenter(World& world, unsigned seed, float closeAfter, float skipRate) {
    // An installed factory takes over completely; closeAfter and skipRate reach only the headless
    // presenter.
    if (Factory()) return Factory()(world, seed);
    return std::make_unique<HeadlessAdPresenter>(seed, closeAfter, skipRate);
}

}  // namespace bd
