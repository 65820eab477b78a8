#include "app/Autoplay.h"

#include <sys/resource.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "ads/CrossPromo.h"
#include "app/NavBake.h"
#include "avatar/CharacterMovement.h"
#include "avatar/CheckpointCube.h"
#include "avatar/EnemyAI.h"
#include "avatar/Intertact_time.h"
#include "level/LevelHandler.h"
#include "level/Manager.h"
#include "platform/ads/AdPresenter.h"
#include "platform/engine/Button.h"
#include "platform/engine/Camera.h"
#include "platform/engine/CanvasGroup.h"
#include "platform/engine/Input.h"
#include "platform/engine/Joystick.h"
#include "platform/engine/SceneObject.h"
#include "platform/engine/SettingsStore.h"
#include "platform/engine/World.h"
#include "platform/nav/NavBakeFile.h"
#include "platform/nav/NavSystem.h"
#include "platform/physics/Collider.h"
#include "platform/physics/PhysicsQueries.h"
#include "platform/vehicle/VehicleController.h"

namespace bd {

namespace {

// How quickly the bot acts, in seconds of simulated time: a player needs a moment to see a button.
constexpr double kReaction = 0.25;
constexpr double kThinkEvery = 0.1;       // looks at the screen again (targets, buttons) this often
constexpr double kAfterTask = 1.3;        // stands still while a step's animation plays
constexpr double kFamilyPatience = 12;    // waits this long for family members walking to the car
constexpr double kStuckOnScreen = 120;    // a screen with nothing to press for this long: stuck
constexpr float kBesideTheCar = 5;        // metres: close enough to get in
constexpr double kLoadingPatience = 10;   // a way on pressed once is pressed again only after this

Vec3 Flat(Vec3 v) { return {v.x, 0, v.z}; }
float FlatDistance(Vec3 a, Vec3 b) { return Flat(a - b).Magnitude(); }

// Degrees from `forward` to `to` about world up; positive turns right (clockwise seen from above).
float SignedAngle(Vec3 forward, Vec3 to) {
    Vec3 f = Flat(forward).Normalized(), t = Flat(to).Normalized();
    return std::atan2(Cross(f, t).y, Dot(f, t)) * mathf::Rad2Deg;
}

// What a player sees: the button can be pressed and nothing above it is faded out.
bool Visible(const Button& b) {
    if (!CanPress(b)) return false;
    for (const SceneObject* o = &b.Object(); o; o = o->Parent())
        for (const CanvasGroup* g : o->GetComponents<CanvasGroup>())
            if (g->Enabled() && g->alpha <= 0.01f) return false;
    return true;
}

// A button's purpose, as its label tells a player: the operation its click runs.
bool Runs(const Button& b, const std::string& method, int* argument = nullptr) {
    for (const Call& c : b.onClick) {
        if (c.method != method) continue;
        if (argument) {
            if (!c.argument.IsNumber()) continue;
            *argument = static_cast<int>(c.argument.AsNumber());
        }
        return true;
    }
    return false;
}

Button* ButtonOn(const Ref<SceneObject>& object) {
    SceneObject* o = object.Get();
    if (!o) return nullptr;
    if (Button* b = o->GetComponent<Button>()) return b;
    return o->GetComponentInChildren<Button>();
}

bool Below(const SceneObject& o, const SceneObject* root) {
    for (const SceneObject* p = &o; p; p = p->Parent())
        if (p == root) return true;
    return false;
}

std::string Where(Vec3 p) {
    char b[64];
    std::snprintf(b, sizeof b, "(%.1f, %.1f, %.1f)", p.x, p.y, p.z);
    return b;
}

double PeakMegabytes() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return u.ru_maxrss / 1024.0;   // kilobytes on Linux
}

struct LevelResult {
    bool played = false;
    bool completed = false;
    double used = 0;   // seconds of game time from the objectives to the complete panel
    int limit = 0;
    std::string note;
};

class Bot {
public:
    Bot(World& world, const AutoplayOptions& options, std::ostream& out)
        : w_(world), o_(options), out_(out), dt_(static_cast<float>(options.fixedDt)) {}
    int Run();

private:
    enum class Aim { None, Marker, Box };

    void Think();
    void FrontEnd();
    void Level(Manager& m);
    void Play(Manager& m);
    void ChooseTarget(Manager& m, const SceneObject& body);
    void FindParts();
    bool AtTarget(Manager& m, const SceneObject& body) const;
    void PressAtTarget(Manager& m, bool driving);
    void Walk(const SceneObject& body, Vec3 goal);
    void DriveTo(const SceneObject& car, Vec3 goal);
    void Plan(Vec3 from, Vec3 goal, bool wide);
    const NavMesh* CarMesh();
    Vec3 NextCorner(Vec3 at, float reach);
    Vec3 Lookahead(Vec3 at, float ahead);

    // Inputs.
    void Stick(Vec3 worldDirection);
    void Axes(float vertical, float horizontal, bool handbrake);
    void LetGo();
    void Hold(Key k, bool down);

    std::vector<Button*> Shown() const;
    Button* PromoClose();
    Button* ShownRunning(const std::vector<Button*>& shown, const std::string& method, const SceneObject* under = nullptr) const;
    void Press(Button& b, double hold = 0);
    void Trace(const std::string& what);
    void Finish(const std::string& why);
    void Report(int level);
    int Summary(double wallSeconds);

    World& w_;
    const AutoplayOptions& o_;
    std::ostream& out_;
    float dt_;

    std::array<LevelResult, 10> results_{};
    int nextLevel_ = 0;          // the level the bot goes for next, counted from 0
    bool done_ = false;
    std::string stopped_;        // why the run ended early

    double now_ = 0;             // simulated unscaled seconds
    double nextPressAt_ = 0;
    double nextThinkAt_ = 0;
    double holdUntil_ = 0;       // stands still until then
    double adSince_ = -1;
    double lastProgress_ = 0;    // a press or a scene change
    int lastScene_ = -2;
    std::vector<Ref<CrossPromo>> promos_;
    int promoScene_ = -2;
    double promoLookAt_ = 0;
    Ref<Button> pressedOnward_;  // the last way on pressed, and when
    double pressedOnwardAt_ = 0;

    // The level being played.
    int playing_ = -1;
    Ref<Manager> manager_;       // the gameplay scene's controller the bot plays with
    double levelStart_ = -1;     // game time at the objectives
    bool recorded_ = false;

    bool partsFound_ = false;
    std::vector<Ref<CheckpointCube>> markers_;
    std::vector<Ref<Intertact_time>> boxPlaces_;
    std::vector<Ref<EnemyAI>> family_;

    Aim aim_ = Aim::None;
    Ref<SceneObject> target_;
    Vec3 goal_;
    double familySince_ = -1;

    std::shared_ptr<const NavMesh> carMesh_;
    bool carMeshBaked_ = false;
    bool planned_ = false;       // a path was asked for (it may have come back empty)
    std::vector<Vec3> corners_;
    size_t corner_ = 0;
    Vec3 plannedGoal_;
    double replanAt_ = 0;
    Vec3 progressFrom_;
    double progressAt_ = 0;
    double unstickUntil_ = 0;
    Vec3 unstickDirection_;
    float unstickSteer_ = 0;
    int unstickCount_ = 0;

    Ref<Joystick> stick_;
    bool stickLooked_ = false;
    bool stickHeld_ = false, axesSet_ = false;
    std::array<bool, static_cast<size_t>(Key::Count)> held_{};
};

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
        if (done_) break;
        w_.Tick(dt_);
        if (o_.afterFrame && !o_.afterFrame()) Finish("the window was closed");
    }
    LetGo();
    double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    return Summary(wall);
}

void Bot::Finish(const std::string& why) {
    if (!done_ && !why.empty()) stopped_ = why;
    done_ = true;
}

void Bot::Think() {
    if (w_.SceneIndex() != lastScene_) {
        lastScene_ = w_.SceneIndex();
        lastProgress_ = now_;
        nextPressAt_ = std::max(nextPressAt_, now_ + kReaction);
    }
    // A full-screen ad covers everything: close it as a player would (a rewarded video is watched).
    AdPresenter& ads = GetAdPresenter(w_);
    if (ads.IsShowing()) {
        LetGo();
        if (adSince_ < 0) adSince_ = now_;
        const AdPresentation* ad = ads.Current();
        bool video = ad && ad->format == AdFormat::RewardedVideo;
        if (video ? ads.CountdownLeft() <= 0 : now_ - adSince_ >= kReaction) {
            Trace(std::string("close the ") + AdFormatName(ad ? ad->format : AdFormat::Interstitial) + " of " +
                  (ad ? ad->network : std::string("?")));
            ads.Close();
        }
        lastProgress_ = now_;
        return;
    }
    adSince_ = -1;
    // The publisher's own interstitial covers the screen too: its close button first.
    if (now_ >= nextPressAt_)
        if (Button* close = PromoClose()) return Press(*close);

    Manager* m = Manager::instance.Get();
    if (m && m->Object().ActiveInHierarchy()) {
        Level(*m);
        return;
    }
    manager_ = {};
    LetGo();
    FrontEnd();
}

// The close button of a cross-promotion interstitial that is showing, or nullptr. The interstitial
// lives under the ad facade for the whole run; it is looked up again after each scene change.
Button* Bot::PromoClose() {
    if (promoScene_ != w_.SceneIndex() || now_ >= promoLookAt_) {
        promoScene_ = w_.SceneIndex();
        promoLookAt_ = now_ + 5;
        promos_.clear();
        for (CrossPromo* p : w_.FindObjectsOfType<CrossPromo>()) promos_.push_back(p);
    }
    for (const Ref<CrossPromo>& r : promos_) {
        CrossPromo* p = r.Get();
        if (!p || !p->Object().ActiveInHierarchy()) continue;
        std::vector<const SceneObject*> open{&p->Object()};
        while (!open.empty()) {
            const SceneObject* o = open.back();
            open.pop_back();
            if (Button* b = o->GetComponent<Button>(); b && Runs(*b, "closePromoGame") && Visible(*b)) return b;
            open.insert(open.end(), o->Children().begin(), o->Children().end());
        }
    }
    return nullptr;
}

std::vector<Button*> Bot::Shown() const {
    std::vector<Button*> out;
    for (Button* b : w_.FindObjectsOfType<Button>())
        if (Visible(*b)) out.push_back(b);
    return out;
}

Button* Bot::ShownRunning(const std::vector<Button*>& shown, const std::string& method, const SceneObject* under) const {
    for (Button* b : shown)
        if (Runs(*b, method) && (!under || Below(b->Object(), under))) return b;
    return nullptr;
}

void Bot::Trace(const std::string& what) {
    if (!o_.trace) return;
    char t[32];
    std::snprintf(t, sizeof t, "[%8.2f] ", now_);
    *o_.trace << t << what << "\n";
}

void Bot::Press(Button& b, double hold) {
    Trace("press " + b.Object().Path());
    b.Click();
    lastProgress_ = now_;
    nextPressAt_ = now_ + kReaction;
    holdUntil_ = std::max(holdUntil_, w_.GameTime() + hold);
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
    if (playing_ < 0 || playing_ >= static_cast<int>(results_.size())) {
        LetGo();
        Finish("the gameplay scene plays level " + std::to_string(playing_ + 1) + ", which is not a story level");
        return;
    }
    SceneObject* complete = m.Complete.Get();
    if (complete && complete->ActiveInHierarchy()) {
        LetGo();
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
    bool driving = !m.MotherControls->ActiveSelf();
    SceneObject& body = driving ? *m.CarControls : *m.MotherControls;
    if (now_ >= nextThinkAt_) {
        nextThinkAt_ = now_ + kThinkEvery;
        ChooseTarget(m, body);
    }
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

// The scene's markers, box places and family members, lit or not: looked up once per level, so
// that looking for what is lit costs a glance at a few objects.
void Bot::FindParts() {
    partsFound_ = true;
    markers_.clear();
    boxPlaces_.clear();
    family_.clear();
    std::vector<const SceneObject*> open(w_.Roots().begin(), w_.Roots().end());
    while (!open.empty()) {
        const SceneObject* o = open.back();
        open.pop_back();
        for (auto* c : o->GetComponents<CheckpointCube>()) markers_.push_back(c);
        for (auto* z : o->GetComponents<Intertact_time>()) boxPlaces_.push_back(z);
        for (auto* e : o->GetComponents<EnemyAI>()) family_.push_back(e);
        open.insert(open.end(), o->Children().begin(), o->Children().end());
    }
}

// The lit marker nearest to her (or the car), else the box place she can use now. While family
// members are walking to the car, she waits for them.
void Bot::ChooseTarget(Manager& m, const SceneObject& body) {
    Vec3 at = body.Position();
    if (!partsFound_) FindParts();
    bool familyWalking = false;
    for (const Ref<EnemyAI>& r : family_) {
        EnemyAI* e = r.Get();
        if (!e || !e->Enabled() || !e->Object().ActiveInHierarchy() || !e->playerTarget) continue;
        float d = (e->Object().Position() - e->playerTarget->Position()).Magnitude();
        if (d > e->attack_Distance && d < e->walk_Distance) familyWalking = true;
    }
    if (familyWalking) {
        if (familySince_ < 0) familySince_ = now_;
        if (now_ - familySince_ < kFamilyPatience) {
            if (aim_ != Aim::None) Trace("wait for the family");
            aim_ = Aim::None;
            return;
        }
    } else {
        familySince_ = -1;
    }

    Ref<SceneObject> best;
    Vec3 bestGoal;
    float bestDistance = 1e30f;
    Aim bestAim = Aim::None;
    auto consider = [&](SceneObject& o, Vec3 goal, Aim aim) {
        float d = FlatDistance(at, goal);
        if (d < bestDistance) best = &o, bestGoal = goal, bestDistance = d, bestAim = aim;
    };
    for (const Ref<CheckpointCube>& r : markers_) {
        CheckpointCube* c = r.Get();
        if (!c || !c->Enabled() || !c->Object().ActiveInHierarchy()) continue;
        BoxCollider* box = c->Object().GetComponent<BoxCollider>();
        if (!box || !box->Enabled()) continue;   // a spent marker's collider is off
        consider(c->Object(), box->GetBounds().center, Aim::Marker);
    }
    if (!best) {
        const char* wanted = m.Carrying ? "_Drop" : "_Pick";
        for (const Ref<Intertact_time>& r : boxPlaces_) {
            Intertact_time* z = r.Get();
            if (!z || !z->Enabled() || !z->Object().ActiveInHierarchy() || !z->Object().CompareTag(wanted)) continue;
            BoxCollider* box = z->Object().GetComponent<BoxCollider>();
            consider(z->Object(), box ? box->GetBounds().center : z->Object().Position(), Aim::Box);
        }
    }
    if (!(best == target_)) {
        Trace(best ? "go for " + best->Path() : "nothing to go for");
        corners_.clear(), planned_ = false;
        unstickCount_ = 0;
        progressAt_ = now_;
        progressFrom_ = at;
    }
    target_ = best;
    goal_ = bestGoal;
    aim_ = bestAim;
}

bool Bot::AtTarget(Manager& m, const SceneObject& body) const {
    if (aim_ == Aim::Marker) return m.CurrentTrigger.Get() == target_.Get();
    // A box place: its button is up and she stands inside it.
    auto* zone = target_->GetComponent<Intertact_time>();
    Button* b = zone ? ButtonOn(zone->btn) : nullptr;
    if (!b || !Visible(*b)) return false;
    BoxCollider* box = target_->GetComponent<BoxCollider>();
    if (!box) return true;
    Bounds bounds = box->GetBounds();
    Vec3 p = body.Position();
    return std::fabs(p.x - bounds.center.x) <= bounds.extents.x + 0.1f &&
           std::fabs(p.z - bounds.center.z) <= bounds.extents.z + 0.1f;
}

// In the marker: boarding, getting out where that is the step, else the marker's own button.
void Bot::PressAtTarget(Manager& m, bool driving) {
    auto shown = Shown();
    if (aim_ == Aim::Box) {
        auto* zone = target_->GetComponent<Intertact_time>();
        if (Button* b = zone ? ButtonOn(zone->btn) : nullptr; b && Visible(*b)) Press(*b, kAfterTask);
        return;
    }
    const int level = m.CurrentLevel;
    // The level controller's rule: getting out of the car runs a step in levels 0, 3, 8 and 9 only.
    const bool exitIsAStep = level == 0 || level == 3 || level == 8 || level == 9;
    // Boarding is the step when the car stands next to her (the drive button can outlive its zone).
    bool byTheCar = FlatDistance(m.MotherControls->Position(), m.CarControls->Position()) < kBesideTheCar;
    if (!driving && level != 2 && byTheCar)
        if (Button* b = ButtonOn(m.DriveCarbtn); b && Visible(*b) && Runs(*b, "DriveCar")) return Press(*b, kAfterTask);
    if (driving && exitIsAStep)
        if (Button* b = ShownRunning(shown, "DriveOutCar")) return Press(*b, kAfterTask);
    auto* cube = target_->GetComponent<CheckpointCube>();
    if (Button* b = cube ? ButtonOn(cube->InteractButton) : nullptr; b && Visible(*b)) return Press(*b, kAfterTask);
    if (Button* b = ShownRunning(shown, "CheckTaskManager")) return Press(*b, kAfterTask);
    nextPressAt_ = now_ + kThinkEvery;
}

// The car is wider than a person, and the mesh's paths hug the corners they go round: each turn
// moves out, away from its inside, where the mesh allows.
void WidenTurns(std::vector<Vec3>& corners, const NavMesh& mesh, float clearance) {
    for (size_t i = 1; i + 1 < corners.size(); ++i) {
        Vec3 in = Flat(corners[i] - corners[i - 1]).Normalized(), out = Flat(corners[i + 1] - corners[i]).Normalized();
        Vec3 away = in - out;
        if (away.Magnitude() < 0.05f) continue;
        for (float k : {clearance, clearance * 0.5f}) {
            Vec3 p = corners[i] + away.Normalized() * k;
            if (auto q = mesh.NearestPoint(p, {0.2f, 2.0f, 0.2f}); q && FlatDistance(*q, p) < 0.2f) {
                corners[i] = *q;
                break;
            }
        }
    }
}

// The car's own mesh: the level's static geometry baked for an agent as wide as the car, so that its
// paths keep the body clear of the walls, tables and posts a person walks between. Baked once per
// level the first time the bot drives (the level's own objects are active by then).
const NavMesh* Bot::CarMesh() {
    if (carMeshBaked_) return carMesh_.get();
    carMeshBaked_ = true;
    std::vector<NavBox> boxes = NavSceneGeometry(w_);
    NavBakeSettings settings = CarAgentSettings(w_).value_or(NavSystem::Of(w_).BakeSettings());
    // Baked ahead of time by `busyday bake` from the scene as loaded; baked here when the level's geometry differs.
    const std::string file = NavBakeFolder().empty() ? "" : NavBakeFilePath(NavBakeFolder(), w_.SceneName(), kCarAgent);
    NavBakeResult baked = LoadOrBakeNavMesh(boxes, settings, file).bake;
    if (!baked.mesh) Trace("no mesh for the car (" + baked.error + "); it plans over the walking mesh");
    carMesh_ = baked.mesh;
    if (carMesh_)
        Trace("baked the car's mesh: " + std::to_string(carMesh_->PolygonCount()) + " polygons from " +
              std::to_string(boxes.size()) + " boxes, for a car " + std::to_string(2 * settings.agentRadius) + " wide" +
              (baked.fromCache ? " (cached)" : baked.fromFile ? " (from the baked file)" : ""));
    return carMesh_.get();
}

void Bot::Plan(Vec3 from, Vec3 goal, bool wide) {
    corners_.clear();
    corner_ = 0;
    planned_ = true;
    plannedGoal_ = goal;
    replanAt_ = now_ + 1.0;
    const NavMesh* mesh = wide ? CarMesh() : nullptr;
    if (!mesh) mesh = NavSystem::Of(w_).Mesh();
    if (!mesh) return Trace("the scene has no navigation mesh");
    NavPath path = mesh->FindPath(from, goal);
    if (path.status == NavPathStatus::Invalid) {
        // Off the mesh (the car on a kerb, or beside a wall where the mesh keeps its distance):
        // back onto it first, from the nearest point of it.
        for (float reach : {6.0f, 40.0f}) {
            auto back = mesh->NearestPoint(from, {reach, 3, reach});
            if (!back) continue;
            path = mesh->FindPath(*back, goal);
            if (path.status != NavPathStatus::Invalid) path.corners.insert(path.corners.begin(), *back);
            break;
        }
    }
    if (path.status != NavPathStatus::Complete)
        Trace(std::string(path.status == NavPathStatus::Partial ? "only part of the way" : "no path") + " from " +
              Where(from) + " to " + Where(goal) +
              (path.corners.empty() ? std::string() : ", as far as " + Where(path.corners.back())));
    if (path.status == NavPathStatus::Invalid) return;
    corners_ = path.corners;
    if (wide) WidenTurns(corners_, *mesh, 1.5f);
}

Vec3 Bot::NextCorner(Vec3 at, float reach) {
    while (corner_ < corners_.size() && FlatDistance(at, corners_[corner_]) < reach) ++corner_;
    return corner_ < corners_.size() ? corners_[corner_] : goal_;
}

void Bot::Walk(const SceneObject& body, Vec3 goal) {
    Vec3 at = body.Position();
    if (now_ < unstickUntil_) return Stick(unstickDirection_);
    if (!planned_ || now_ >= replanAt_ || FlatDistance(plannedGoal_, goal) > 0.5f) Plan(at, goal, false);
    // Stuck against something (or standing in the marker without it taking her): a few steps aside.
    if (now_ - progressAt_ > 1.5) {
        if (FlatDistance(at, progressFrom_) < 0.5f) {
            Vec3 toward = Flat(goal - at).Normalized();
            Vec3 side = Cross(Vec3::Up(), toward);
            if (++unstickCount_ % 2) side = -side;
            unstickDirection_ = (side - toward * 0.5f).Normalized();
            Trace("stuck on foot at " + Where(at) + " (goal " + Where(goal) + "); a few steps aside");
            unstickUntil_ = now_ + 0.6;
            corners_.clear(), planned_ = false;
        }
        progressFrom_ = at;
        progressAt_ = now_;
    }
    Vec3 next = NextCorner(at, 0.4f);
    Vec3 d = Flat(next - at);
    if (d.Magnitude() < 0.05f) return LetGo();
    Stick(d.Normalized());
}

// The point `ahead` metres further along the path from the car's place on it (pure pursuit: the car
// follows the path's lines, not its corners, so it does not cut across what the corners go round).
Vec3 Bot::Lookahead(Vec3 at, float ahead) {
    if (corners_.size() < 2) return goal_;
    corner_ = std::max<size_t>(corner_, 1);
    auto along = [&](size_t i) {
        Vec3 a = Flat(corners_[i - 1]), b = Flat(corners_[i]), ab = b - a;
        float len2 = Dot(ab, ab);
        return len2 > 1e-6f ? Dot(Flat(at) - a, ab) / len2 : 1.0f;
    };
    while (corner_ + 1 < corners_.size() && (along(corner_) >= 1 || FlatDistance(at, corners_[corner_]) < 1.5f)) ++corner_;
    Vec3 a = corners_[corner_ - 1], b = corners_[corner_];
    Vec3 cur = a + (b - a) * std::clamp(along(corner_), 0.0f, 1.0f);
    float left = ahead;
    for (size_t i = corner_; i < corners_.size(); ++i) {
        float len = FlatDistance(cur, corners_[i]);
        if (len >= left) return cur + (corners_[i] - cur) * (left / len);
        left -= len;
        cur = corners_[i];
    }
    return corners_.back();
}

void Bot::DriveTo(const SceneObject& car, Vec3 goal) {
    Vec3 at = car.Position();
    auto* vc = car.GetComponentInChildren<VehicleController>();
    float speed = vc ? vc->speed : 0;
    if (now_ < unstickUntil_) return Axes(-1, unstickSteer_, false);
    if (!planned_ || now_ >= replanAt_ || FlatDistance(plannedGoal_, goal) > 0.5f) {
        Plan(at, goal, true);
        if (corners_.empty() || FlatDistance(corners_.back(), goal) > 0.5f) corners_.push_back(goal);
        if (corners_.size() == 1) corners_.insert(corners_.begin(), at);
    }
    Vec3 next = Lookahead(at, std::clamp(3.0f + 0.6f * speed, 3.0f, 8.0f));
    float angle = SignedAngle(car.Forward(), next - at);
    float steer = std::clamp(angle / 25.0f, -1.0f, 1.0f);
    float distance = FlatDistance(at, goal);
    float wanted = std::clamp(distance * 0.8f, 2.5f, 12.0f);
    if (std::fabs(angle) > 45) wanted = std::min(wanted, 4.0f);
    // Slow for the next turn of the path, so the car goes round it on the road.
    if (corner_ >= 1 && corner_ + 1 < corners_.size()) {
        Vec3 in = corners_[corner_] - corners_[corner_ - 1], out = corners_[corner_ + 1] - corners_[corner_];
        if (std::fabs(SignedAngle(in, out)) > 30)
            wanted = std::min(wanted, 4.0f + 0.6f * FlatDistance(at, corners_[corner_]));
    }
    float throttle = std::clamp((wanted - speed) / 2.0f, -1.0f, 1.0f);
    if (throttle < 0 && speed < 0.5f) throttle = 0;   // down would reverse
    // Against a wall, or not moving for a while: back up with the wheels the other way.
    if (now_ - progressAt_ > 1.0) {
        if (FlatDistance(at, progressFrom_) < 0.5f || (vc && vc->blocked)) {
            unstickSteer_ = steer >= 0 ? -1.0f : 1.0f;
            Trace("stuck in the car at " + Where(at) + " (heading for " + Where(next) + ", goal " + Where(goal) + "); backing up");
            unstickUntil_ = now_ + 1.5;
            corners_.clear(), planned_ = false;
        }
        progressFrom_ = at;
        progressAt_ = now_;
    }
    Axes(throttle, steer, false);
}

// ---------------------------------------------------------------- inputs

void Bot::Hold(Key k, bool down) {
    bool& h = held_[static_cast<size_t>(k)];
    if (h == down) return;
    h = down;
    if (down) w_.GetInput().Press(k);
    else w_.GetInput().Release(k);
}

// Walking: the on-screen stick when the screen shows one, else running on the keys with the axes.
void Bot::Stick(Vec3 worldDirection) {
    // Her movement is relative to the camera she took when she was created; the bot looks through it too.
    Camera* cam = nullptr;
    if (Manager* m = manager_.Get())
        if (SceneObject* mother = m->MotherControls.Get())
            if (auto* walker = mother->GetComponentInChildren<CharacterMovement>()) cam = walker->mainCamera.Get();
    if (!cam) cam = MainCamera(w_);
    Vec3 right = cam ? Flat(cam->Object().Right()).Normalized() : Vec3::Right();
    Vec3 forward = Quat::AngleAxis(-90, Vec3::Up()) * right;
    float h = Dot(worldDirection, right), v = Dot(worldDirection, forward);
    // The scene's stick, looked up once per level (it is the one a thumb would use).
    if (!stick_ && !stickLooked_) {
        stick_ = w_.FindObjectOfType<Joystick>();
        stickLooked_ = true;
    }
    Joystick* stick = stick_.Get();
    if (stick && stick->Enabled() && stick->Object().ActiveInHierarchy()) {
        if (axesSet_) Axes(0, 0, false), LetGo();
        stick->Move(h, v);
        stickHeld_ = true;
        return;
    }
    Input& in = w_.GetInput();
    in.SetAxis("Horizontal", h);
    in.SetAxis("Vertical", v);
    axesSet_ = true;
    Hold(Key::W, true);
    Hold(Key::LeftShift, true);
}

// Driving: the axes the car reads (the arrows), Space for the handbrake.
void Bot::Axes(float vertical, float horizontal, bool handbrake) {
    if (stickHeld_) {
        if (Joystick* stick = stick_.Get()) stick->Release();
        stickHeld_ = false;
    }
    Hold(Key::W, false);
    Hold(Key::LeftShift, false);
    Input& in = w_.GetInput();
    in.SetAxis("Vertical", vertical);
    in.SetAxis("Horizontal", horizontal);
    axesSet_ = true;
    Hold(Key::Space, handbrake);
}

void Bot::LetGo() {
    if (stickHeld_) {
        if (Joystick* stick = stick_.Get()) stick->Release();
        stickHeld_ = false;
    }
    if (axesSet_) {
        w_.GetInput().ClearAxis("Horizontal");
        w_.GetInput().ClearAxis("Vertical");
        axesSet_ = false;
    }
    for (size_t k = 0; k < held_.size(); ++k) Hold(static_cast<Key>(k), false);
}

// ---------------------------------------------------------------- report

void Bot::Report(int level) {
    const LevelResult& r = results_[level];
    char line[256];
    std::snprintf(line, sizeof line, "level %d: %s, %.1f s of %d s (%.0f%%)", level + 1,
                  r.completed ? "completed" : "not completed", r.used, r.limit,
                  r.limit > 0 ? 100.0 * r.used / r.limit : 0.0);
    out_ << line;
    if (r.completed && r.limit > 0 && r.used > r.limit * 2.0 / 3.0) out_ << " — over two thirds of the limit";
    if (!r.note.empty()) out_ << " — " << r.note;
    out_ << "\n" << std::flush;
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

}  // namespace

int RunAutoplay(World& world, const AutoplayOptions& options, std::ostream& out) {
    AutoplayOptions o = options;
    o.levels = std::clamp(o.levels, 1, 10);
    Bot bot(world, o, out);
    return bot.Run();
}

}  // namespace bd
