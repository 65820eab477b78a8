#pragma once
// The autoplay bot's parts: what it reads from the screen and the scene (GameState), where it goes
// (Planning), how it gets there and what it presses (Steering), what it tells (Reporting), and the
// loop that looks at each frame and decides (Bot).
#include <array>
#include <cstdint>
#include <cmath>
#include <memory>
#include <ostream>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "app/Autoplay.h"
#include "platform/engine/Input.h"
#include "platform/engine/SceneObject.h"
#include "platform/physics/ColliderShape.h"

namespace bd {

class Button;
class Camera;
class CheckpointCube;
class CrossPromo;
class EnemyAI;
class Intertact_time;
class Joystick;
class Manager;
class NavMesh;
class StepHint;

namespace autoplay {

// How quickly the bot acts, in seconds of simulated time: a player needs a moment to see a button.
constexpr double kReaction = 0.25;
constexpr double kThinkEvery = 0.1;       // looks at the screen again (targets, buttons) this often
constexpr double kAfterTask = 1.3;        // stands still while a step's animation plays
constexpr double kFamilyPatience = 12;    // waits this long for family members walking to the car
constexpr double kStuckOnScreen = 120;    // a screen with nothing to press for this long: stuck
constexpr float kBesideTheCar = 5;        // metres: close enough to get in
constexpr double kLoadingPatience = 10;   // a way on pressed once is pressed again only after this
constexpr double kKeysReaction = 0.3;     // on the keys: from what it sees to what it does
constexpr float kTapWithin = 1.2f;        // metres from a spot: the keys bot walks up to it in taps
constexpr double kTap = 0.15;             // seconds a tap holds the key
constexpr double kLongestBlocked = 0.3;   // seconds out of sight a player puts up with
constexpr double kLongestStill = 1.0;     // seconds wedged with the controls held
// A set of keys held on the keyboard, a bit each.
constexpr unsigned kW = 1, kA = 2, kS = 4, kD = 8, kShift = 16, kSpace = 32;

inline Vec3 Flat(Vec3 v) { return {v.x, 0, v.z}; }
inline float FlatDistance(Vec3 a, Vec3 b) { return Flat(a - b).Magnitude(); }

// Degrees from `forward` to `to` about world up; positive turns right (clockwise seen from above).
// Degrees from `forward` to `to` about world up; positive turns right (clockwise seen from above).
float SignedAngle(Vec3 forward, Vec3 to);

// What a player sees: the button can be pressed and nothing above it is faded out.
bool Visible(const Button& b);
// A button's purpose, as its label tells a player: the operation its click runs.
bool Runs(const Button& b, const std::string& method, int* argument = nullptr);
Button* ButtonOn(const Ref<SceneObject>& object);
bool Below(const SceneObject& o, const SceneObject* root);

std::string Where(Vec3 p);

// What the player could see of the one they play, frame by frame, over a level.
struct SightFigures {
    long frames = 0;          // frames of play (unfrozen, no ad over it)
    long seen = 0;            // the mother's head or the car's roof in view with a clear line to it
    long cameraInside = 0;    // frames with the camera inside a solid collider
    long cameraLow = 0;       // frames with the camera nearer the ground or road under it than its near plane
    double longestBlocked = 0;   // seconds in a row out of sight
    double longestStill = 0;     // seconds in a row she stood still while a key or the stick was held
    double blockedFor = 0, stillFor = 0;   // the current runs
};

// A scene lookup kept while no object or component came, went or was switched (the change epoch):
// the bot looks for the main camera and the hint line every frame, and walking every object for
// them each time cost a tenth of a run.
template <class T>
struct KeptLookup {
    Ref<T> found;
    uint64_t epoch = ~uint64_t{0};
    template <class Find>
    T* Get(Find find) {
        if (epoch != SceneObject::ChangeEpoch()) {
            found = find();
            epoch = SceneObject::ChangeEpoch();
        }
        return found.Get();
    }
};

struct LevelResult {
    bool played = false;
    bool completed = false;
    double used = 0;   // seconds of game time from the objectives to the complete panel
    int limit = 0;
    std::string note;
    SightFigures sight;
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
    // What a player is shown agrees with what the bot goes for: the guide arrow's target is the
    // bot's, and the hint line tells the step (a new text with each step).
    void CheckGuide(Manager& m);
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
    // On the keys only: what it decided to hold now, acted on kKeysReaction later.
    void WantKeys(unsigned keys);
    void FeedKeys();
    void ReleaseAll();
    double Reaction() const { return o_.keysOnly ? kKeysReaction : kReaction; }

    std::vector<Button*> Shown() const;
    Button* PromoClose();
    Button* ShownRunning(const std::vector<Button*>& shown, const std::string& method, const SceneObject* under = nullptr) const;
    void Press(Button& b, double hold = 0);
    void Watch();
    Camera* TheCamera();   // the main camera
    bool InsideSolid(Vec3 p, const SceneObject* car);
    void FileSolids();
    bool UnderTheGround(Vec3 p, float near);
    bool ClearLine(Vec3 from, Vec3 to, const SceneObject& subject);
    bool SightHolds(const SightFigures& f) const;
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
    std::vector<double> adsAt_;  // when each full-screen ad the bot closed came up (unscaled seconds)
    double lastProgress_ = 0;    // a press or a scene change
    int lastScene_ = -2;
    std::vector<Ref<CrossPromo>> promos_;
    int promoScene_ = -2;
    double promoLookAt_ = 0;
    std::vector<std::vector<Ref<Button>>> promoCloses_;   // per promotion, see PromoClose
    uint64_t promoClosesEpoch_ = ~uint64_t{0};
    double promoClosesFor_ = -1;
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

    Ref<Manager> guideChecked_;  // the level the checks below belong to
    long guideStep_ = -1;        // the step seen at the last check, and the one the hint was taken at
    long hintStep_ = -1;
    std::string stepHint_;
    KeptLookup<StepHint> hintLine_;
    KeptLookup<Camera> camera_;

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

    // Sight measurements.
    std::vector<ColliderShape> solids_;   // the level's static geometry, taken again now and then
    std::vector<std::pair<Vec3, Vec3>> solidBoxes_;   // their boxes (lowest, highest corner)
    std::unordered_map<int64_t, std::vector<uint32_t>> solidCells_;   // shapes by square of ground
    std::vector<uint32_t> solidsEverywhere_;                          // shapes over many squares
    std::unordered_map<int64_t, std::vector<uint32_t>> groundCells_;  // walkable boxes by square of ground
    std::vector<uint32_t> groundEverywhere_, groundAll_;              // walkable boxes over many squares; all of them
    static long SolidCell(float v);
    static int64_t SolidCellKey(long x, long z);
    double solidsAt_ = -1;
    Vec3 lastBody_;
    bool lastBodyValid_ = false;
    std::string lastBlocker_, blockerNote_;   // what stood in the way, for the trace

    // On the keys only.
    struct KeyDecision {
        double at;        // when the fingers carry it out
        unsigned keys;    // the set to hold from then on, a bit per kDecisionKeys entry
    };
    unsigned wanted_ = 0;                 // the set decided last
    std::vector<KeyDecision> keyQueue_;   // decided, not yet carried out, oldest first
    bool walkSlowly_ = false;             // near the goal: without Shift, so she does not run past
    double tapUntil_ = 0, tapRestUntil_ = 0;   // the tap going on, and the look after it
    double atTargetSince_ = -1;           // standing in the target since then (it sees, then presses)
};

}  // namespace autoplay
}  // namespace bd
