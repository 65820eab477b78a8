// The typewriter text: its timing, an empty message, interleaved requests and multi-byte characters.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "frontend/AutoType.h"
#include "tests/frontend/FrontendFixture.h"

namespace bd::test {
namespace {

class AutoTypeTest : public FrontendTest {
protected:
    void SetUp() override {
        typer = &Make("Typer").AddComponent<AutoType>();
        label = &Make("Label").AddComponent<Text>();
        label->text = "old text";
    }
    // The text after each of the next `frames` frames.
    std::vector<std::string> Record(int frames) {
        std::vector<std::string> seen;
        for (int i = 0; i < frames; ++i) {
            Tick();
            seen.push_back(label->text);
        }
        return seen;
    }
    AutoType* typer = nullptr;
    Text* label = nullptr;
};

// Catches a first character written a frame late, a missing frame wait, a doubled wait at a pause
// of 0, and waits on real instead of game time.
TEST_F(AutoTypeTest, EachCharacterFollowsOneFramePlusThePause) {
    struct Case {
        const char* name;
        float pause;
        int framesPerCharacter;   // at 64 frames per second
    } const cases[] = {
        {"pause 0.25 s", 0.25f, 1 + 16},
        {"default 0.2 s", 0.2f, 1 + 13},   // 0.2 s is 12.8 frames: the wait ends in the 13th
        {"one frame's worth", 1.0f / 64, 1 + 1},
        {"pause 0", 0.0f, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        typer->letterPause = c.pause;
        typer->typeText(*label, "abc");
        EXPECT_EQ(label->text, "a") << "the first character comes with the request";
        std::vector<std::string> seen = Record(3 * c.framesPerCharacter);
        for (int frame = 1; frame <= 3 * c.framesPerCharacter; ++frame) {
            const char* expected = frame < c.framesPerCharacter ? "a" : frame < 2 * c.framesPerCharacter ? "ab" : "abc";
            ASSERT_EQ(seen[static_cast<size_t>(frame - 1)], expected) << "frame " << frame;
        }
    }
    EXPECT_FALSE(HasErrors()) << Errors();
}

TEST_F(AutoTypeTest, TheDefaultPauseIsAFifthOfASecond) { EXPECT_FLOAT_EQ(AutoType().letterPause, 0.2f); }

TEST_F(AutoTypeTest, FrozenTimeHoldsTheTyping) {
    typer->typeText(*label, "ab");
    world.SetTimeScale(0);
    Record(200);
    EXPECT_EQ(label->text, "a");
    world.SetTimeScale(1);
    Record(14);
    EXPECT_EQ(label->text, "ab");
}

TEST_F(AutoTypeTest, AnEmptyMessageEmptiesTheTextAndEndsAtOnce) {
    typer->typeText(*label, "");
    EXPECT_EQ(label->text, "");
    Record(30);
    EXPECT_EQ(label->text, "");
    EXPECT_FALSE(HasErrors()) << Errors();
}

// Catches a second request that stops the first, or one that replaces instead of appending.
TEST_F(AutoTypeTest, TwoRequestsOnOneTextInterleave) {
    typer->letterPause = 0;
    typer->typeText(*label, "abcd");
    Tick();
    ASSERT_EQ(label->text, "ab");
    typer->typeText(*label, "XY");
    EXPECT_EQ(label->text, "X");
    Record(10);
    EXPECT_EQ(label->text, "XcYd") << "both routines append, the earlier one first in each frame";
}

// Catches a multi-byte character split into bytes that are not text on their own.
TEST_F(AutoTypeTest, AMultiByteCharacterIsTypedWholeInOneStep) {
    typer->letterPause = 0;
    typer->typeText(*label, "h\xC3\xA9!");   // "hé!"
    std::vector<std::string> seen = Record(3);
    EXPECT_EQ(seen, (std::vector<std::string>{"h\xC3\xA9", "h\xC3\xA9!", "h\xC3\xA9!"}));
}

}  // namespace
}  // namespace bd::test
