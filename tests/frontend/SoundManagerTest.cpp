// The sound manager: which source each sound uses, that a click never cuts the music, and that
// values outside the enumeration do nothing.
#include <gtest/gtest.h>

#include "frontend/SoundManager.h"
#include "tests/frontend/FrontendFixture.h"

namespace bd::test {
namespace {

class SoundManagerTest : public FrontendTest {};

// Catches a sound on the wrong source, with the wrong clip or loop flag, or touching the other source.
TEST_F(SoundManagerTest, EachSoundPlaysItsClipOnItsSourceWithItsLoopFlag) {
    struct Case {
        NameOfSounds id;
        bool onMusic;
        const char* clip;
        bool loop;
    } const cases[] = {
        {NameOfSounds::Button, false, "click", false},
        {NameOfSounds::MainMenu, true, "menu-music", true},
        {NameOfSounds::GamePlay, true, "level-music", true},
        {NameOfSounds::LevelComplete, true, "complete", false},
        {NameOfSounds::LevelFail, true, "fail", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.clip);
        effects->Stop();
        music->Stop();
        effects->volume = music->volume = 0.3f;
        effects->loop = music->loop = !c.loop;
        int effectsPlays = effects->playCount, musicPlays = music->playCount;

        SoundManager::PlaySound(c.id);

        AudioSource& used = c.onMusic ? *music : *effects;
        AudioSource& other = c.onMusic ? *effects : *music;
        EXPECT_TRUE(used.playing);
        EXPECT_EQ(used.clip, c.clip);
        EXPECT_EQ(used.loop, c.loop);
        EXPECT_FLOAT_EQ(used.volume, 1.0f);
        EXPECT_FALSE(other.playing);
        EXPECT_FLOAT_EQ(other.volume, 0.3f);
        EXPECT_EQ(effects->playCount + music->playCount, effectsPlays + musicPlays + 1);
    }
}

// Catches a click that restarts or stops the music, and a repeated request that is ignored.
TEST_F(SoundManagerTest, AClickLeavesTheMusicPlayingAndARepeatedTrackRestarts) {
    SoundManager::PlaySound(NameOfSounds::MainMenu);
    Tick(10);
    float musicTime = music->time;
    ASSERT_GT(musicTime, 0.0f);

    SoundManager::PlaySound(NameOfSounds::Button);
    Tick();
    EXPECT_TRUE(music->playing);
    EXPECT_EQ(music->clip, "menu-music");
    EXPECT_EQ(music->playCount, 1);
    EXPECT_GT(music->time, musicTime) << "the music ran on through the click";
    EXPECT_TRUE(effects->playing);

    SoundManager::PlaySound(NameOfSounds::Button);
    EXPECT_EQ(effects->playCount, 2);
    EXPECT_FLOAT_EQ(effects->time, 0.0f) << "a second click restarts the click";

    SoundManager::PlaySound(NameOfSounds::MainMenu);
    EXPECT_EQ(music->playCount, 2);
    EXPECT_FLOAT_EQ(music->time, 0.0f) << "the same track requested again starts from the beginning";
}

// Catches an out-of-range value mapped onto some sound, or one that raises an error.
TEST_F(SoundManagerTest, ValuesOutsideTheEnumerationDoNothing) {
    for (int value : {7, 5, -1}) {
        SCOPED_TRACE(value);
        SoundManager::PlaySound(static_cast<NameOfSounds>(value));
        EXPECT_EQ(effects->playCount, 0);
        EXPECT_EQ(music->playCount, 0);
    }
    EXPECT_FALSE(HasErrors()) << Errors();
}

// Catches Instance staying on the first manager, or not following a re-enabled one.
TEST_F(SoundManagerTest, TheManagerEnabledLastPlays) {
    SceneObject& second = world.CreateObject("Second Manager");
    auto& secondSource = world.CreateObject("Effects", &second).AddComponent<AudioSource>();
    auto& secondManager = second.AddComponent<SoundManager>();
    secondManager.soundSource = secondSource;
    secondManager.button = "other-click";
    EXPECT_EQ(SoundManager::Instance.Get(), &secondManager);
    SoundManager::PlaySound(NameOfSounds::Button);
    EXPECT_EQ(secondSource.clip, "other-click");
    EXPECT_EQ(effects->playCount, 0);

    sound->SetEnabled(false);
    sound->SetEnabled(true);
    SoundManager::PlaySound(NameOfSounds::Button);
    EXPECT_EQ(effects->clip, "click");
    EXPECT_EQ(secondSource.playCount, 1);
}

}  // namespace
}  // namespace bd::test
