#pragma once
// How the ad stand-ins put a full-screen ad over the game: an interstitial that stays until the
// player closes it, or a rewarded video that counts down and then reports how it ended. The stand-ins
// decide what to show; a presenter only shows it and says when and how it ended.
//
// One presenter per world. Headless, a shown ad is a state (the driver lists and closes it) that
// ends by itself after a configurable delay of unscaled time; the windowed backend installs its own
// presenter that draws the ad full screen with a close button (SetAdPresenterFactory).
//
// Everything runs on the main thread: Update is called once per frame before the routines, with the
// frame's unscaled time (ads run on while the game is paused), and `finished` is called from Update
// or Close, never from inside Show.
#include <functional>
#include <memory>
#include <string>

namespace bd {

class World;

enum class AdFormat { Interstitial, RewardedVideo, Splash };

// How a shown ad ended. Closed: an interstitial or splash was closed. Completed: a rewarded video
// ran to the end (its reward is due). Skipped: a rewarded video was closed before the end.
enum class AdResult { Closed, Completed, Skipped };

const char* AdFormatName(AdFormat f);   // "interstitial", "rewarded video", "splash"
const char* AdResultName(AdResult r);   // "closed", "completed", "skipped"

// What to draw.
struct AdPresentation {
    std::string network;          // the stand-in that shows it: "AdMob", "Corvel", "AppLovin", "StartApp"
    AdFormat format = AdFormat::Interstitial;
    std::string unit;             // ad unit, placement or application id the ad was loaded for
    std::string headline;         // a line of text for the ad ("Test interstitial")
    float videoSeconds = 0;       // rewarded video: length of the countdown
};

class AdPresenter {
public:
    virtual ~AdPresenter() = default;

    // Starts showing `ad` over the game. A presenter shows one ad at a time: when one is showing,
    // the new one replaces it and the old one ends as closed (or skipped).
    virtual void Show(const AdPresentation& ad, std::function<void(AdResult)> finished) = 0;
    virtual bool IsShowing() const = 0;
    virtual const AdPresentation* Current() const = 0;   // nullptr when nothing is showing
    // Rewarded video: seconds left of the countdown (0 once it has run out, and for other formats).
    virtual float CountdownLeft() const = 0;
    // The player closes the ad (the close button, the back key, the driver's `ads close`). A rewarded
    // video closed before its countdown ran out ends as skipped, after it as completed.
    virtual void Close() = 0;
    // Once per frame with the frame's unscaled time.
    virtual void Update(float unscaledDt) = 0;
};

// The headless presenter: an interstitial or splash closes itself `closeAfter` seconds after it was
// shown; a rewarded video counts down its `videoSeconds` and then completes — unless the seeded
// choice made at Show (probability `skipRate`) has the player close it halfway, which ends as skipped.
// Deterministic for a given seed.
class HeadlessAdPresenter : public AdPresenter {
public:
    explicit HeadlessAdPresenter(unsigned seed, float closeAfter = 2.0f, float skipRate = 0.0f);
    void Show(const AdPresentation& ad, std::function<void(AdResult)> finished) override;
    bool IsShowing() const override { return showing_; }
    const AdPresentation* Current() const override { return showing_ ? &current_ : nullptr; }
    float CountdownLeft() const override;
    void Close() override;
    void Update(float unscaledDt) override;

    void SetCloseAfter(float seconds) { closeAfter_ = seconds; }   // < 0: stays until closed
    void SetSkipRate(float rate) { skipRate_ = rate; }

private:
    void End(AdResult r);
    unsigned state_;
    float closeAfter_, skipRate_;
    bool showing_ = false;
    bool willSkip_ = false;
    float shownFor_ = 0;
    AdPresentation current_;
    std::function<void(AdResult)> finished_;
};

// Which presenter new worlds get: the windowed backend installs its own before the world is made
// (or replaces the current world's with SetAdPresenter). The factory receives the ad seed.
using AdPresenterFactory = std::function<std::unique_ptr<AdPresenter>(World&, unsigned seed)>;
void SetAdPresenterFactory(AdPresenterFactory factory);
void SetAdPresenter(World& world, std::unique_ptr<AdPresenter> presenter);
AdPresenter& GetAdPresenter(World& world);

// The seed of the ad stand-ins (--seed): their fill choices, load delays and the headless presenter.
// Applies to worlds made afterwards and reseeds the current world's stand-ins.
void SetAdSeed(unsigned seed);
unsigned AdSeed();

}  // namespace bd
// interface ready
