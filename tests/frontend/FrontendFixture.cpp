/*
 * Builds the small world the front-end tests run in and drives it frame by frame. Objects, sounds
 * and ads are created in the one shared world; key taps and ticks advance it, and the remaining
 * helpers read back settings, ad calls and error lines.
 */
#include "tests/frontend/FrontendFixture.h"

#include "platform/ads/AdStandIns.h"
#include "platform/engine/SettingsStore.h"

namespace bd::test {

// The position in the list is the build index: "MainMenu" gives 2, "PlayerSelection" 5 and "Player
// Selection" 7. An unlisted name gives -1.
int EmptyScenes::SceneIndex(const std::string& name) const {
    for (size_t i = 0; i < names.size(); ++i)
        if (names[i] == name) return static_cast<int>(i);
    return -1;
}

// No templates: the ad facade's cross-promotion copy is simply not made.
SceneObject* EmptyScenes::Instantiate(World&, const std::string&, SceneObject*) { return nullptr; }

// Overwrites all three pointers, so after a scene change they are stale until this runs again.
void FrontendTest::AddSoundManager() {
    SceneObject& manager = world.CreateObject("Sound Manager");
    effects = &world.CreateObject("Effects", &manager).AddComponent<AudioSource>();
    music = &world.CreateObject("Music", &manager).AddComponent<AudioSource>();
    sound = &manager.AddComponent<SoundManager>();
    sound->button = "click";
    sound->MainMenu = "menu-music";
    sound->GamePlay = "level-music";
    sound->LevelComplete = "complete";
    sound->LevelFail = "fail";
    sound->soundSource = effects;
    sound->musicSource = music;
}

SceneObject& FrontendTest::Make(const std::string& name, SceneObject* parent, bool active) {
    SceneObject& o = world.CreateObject(name, parent);
    o.SetActive(active);
    return o;
}

void FrontendTest::Tick(int frames, float dt) {
    for (int i = 0; i < frames; ++i) world.Tick(dt);
}

// The press must come before the tick to be seen in that frame; releasing afterwards lets the next
// tap count as a new press.
void FrontendTest::Tap(Key key) {
    world.GetInput().Press(key);
    world.Tick(kDt);
    world.GetInput().Release(key);
}

// HasKey separates a key never written from one stored as 0.
int FrontendTest::Setting(const std::string& key, int missing) const {
    auto& store = const_cast<World&>(world).Settings();
    return store.HasKey(key) ? store.GetInt(key) : missing;
}

ToplarkSdk& FrontendTest::AddAdFacade() {
    World::BuildScope scope(world);
    auto& sdk = world.CreateObject("Ads").AddComponent<ToplarkSdk>();
    for (int i = 0; i < 3; ++i) {
        AdSequence placement;
        placement.adSequence.assign(10, AdNetwork::EMPTY);
        placement.skipFirst = false;
        sdk.adSequences.push_back(placement);
    }
    return sdk;
}

// One recorded entry can stand for several calls, so its times are summed instead of counting
// entries.
int FrontendTest::AskedTimes(const std::string& network, const std::string& call) {
    int n = 0;
    for (auto& c : AdStandIns::Of(world).Calls())
        if (c.network == network && c.call == call) n += c.times;
    return n;
}

std::string FrontendTest::Errors() const {
    std::string out;
    for (const std::string& line : world.ErrorLines()) out += line + "\n";
    return out;
}

}  // namespace bd::test
