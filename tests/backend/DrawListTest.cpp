// Two draw lists are equal exactly when they would make the same GL calls with the same values: the
// window shows a kept picture on that equality alone, so a difference it misses is a stale picture,
// and a difference it invents (say, from padding bytes) is a picture never kept.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <functional>

#include "platform/backend/DrawList.h"

namespace bd::test {
namespace {

// Records short call sequences into draw lists and compares the lists, without ever running them.
// Each row of the table holds two writers that differ in one respect, and the loop checks both
// directions: the same calls give equal lists, the changed ones do not. The second test covers
// emptying a list and what it reports about its contents.
TEST(DrawListEquality, ListsDifferInEveryValueTheirCallsCarry) {
    const float quad[] = {0, 0, 1, 0, 1, 1};
    const float moved[] = {0, 0, 1, 0, 1, 1.5f};
    // They differ in the fifth byte alone, which lies past the first four-byte word.
    const unsigned char five[] = {1, 2, 3, 4, 5}, otherFifth[] = {1, 2, 3, 4, 6};
    const float m4[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    float turned[16];
    std::copy(m4, m4 + 16, turned);
    turned[1] = 0.25f;
    using Write = std::function<void(DrawList&)>;
    struct Case {
        const char* name;
        Write a, b;
    };
    // A new kind of call or argument needs a row here. Two rows are subtle: 1 and 1 + 2^32 share
    // their low 32 bits, so a revision cut to 32 bits would look unchanged, and 0.0f == -0.0f
    // holds for floats, so only comparing their bits tells them apart.
    const Case cases[] = {
        {"vertex data", [&](DrawList& l) { l.ArrayData(3, quad, sizeof quad); }, [&](DrawList& l) { l.ArrayData(3, moved, sizeof moved); }},
        {"data length", [&](DrawList& l) { l.ArrayData(3, five, 4); }, [&](DrawList& l) { l.ArrayData(3, five, 5); }},
        {"last byte of a partial word", [&](DrawList& l) { l.ArrayData(3, five, 5); }, [&](DrawList& l) { l.ArrayData(3, otherFifth, 5); }},
        {"buffer", [&](DrawList& l) { l.ArrayData(3, quad, sizeof quad); }, [&](DrawList& l) { l.ArrayData(4, quad, sizeof quad); }},
        {"matrix", [&](DrawList& l) { l.UniformMatrix4fv(1, m4); }, [&](DrawList& l) { l.UniformMatrix4fv(1, turned); }},
        {"uniform location", [&](DrawList& l) { l.Uniform3f(1, 1, 2, 3); }, [&](DrawList& l) { l.Uniform3f(2, 1, 2, 3); }},
        {"texture revision", [&](DrawList& l) { l.BindTexture(7, 1); }, [&](DrawList& l) { l.BindTexture(7, 2); }},
        {"revision's high word", [&](DrawList& l) { l.BindVertexArray(7, 1); }, [&](DrawList& l) { l.BindVertexArray(7, 1 + (uint64_t{1} << 32)); }},
        {"viewport", [&](DrawList& l) { l.Viewport(0, 0, 1280, 720); }, [&](DrawList& l) { l.Viewport(0, 0, 1024, 640); }},
        {"call order", [&](DrawList& l) { l.Enable(1), l.Disable(2); }, [&](DrawList& l) { l.Disable(2), l.Enable(1); }},
        {"draw count", [&](DrawList& l) { l.DrawArrays(4, 0, 6); }, [&](DrawList& l) { l.DrawArrays(4, 0, 3); }},
        {"instances", [&](DrawList& l) { l.DrawElementsInstanced(4, 36, 5, 0, 2); }, [&](DrawList& l) { l.DrawElementsInstanced(4, 36, 5, 0, 3); }},
        {"negative zero", [&](DrawList& l) { l.Uniform1f(1, 0.0f); }, [&](DrawList& l) { l.Uniform1f(1, -0.0f); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DrawList a1, a2, b;
        // The first writer fills two separate lists, so equality has to come from what was
        // recorded and not from being the same object.
        c.a(a1), c.a(a2), c.b(b);
        EXPECT_TRUE(a1 == a2) << "the same calls written twice";
        EXPECT_FALSE(a1 == b);
    }
}

TEST(DrawListEquality, AResetListIsEmptyAndOnlyAListThatFillsATextureSaysSo) {
    const unsigned char texel[4] = {255, 255, 255, 255};
    DrawList l;
    l.DrawArrays(4, 0, 6);
    EXPECT_EQ(l.DrawCalls(), 1);
    EXPECT_FALSE(l.FillsTextures());
    // A draw alone did not set the flag; writing texels does.
    l.TexSubImage(9, 0, 0, 1, 1, texel);
    EXPECT_TRUE(l.FillsTextures());
    l.Reset();
    // Equal to a list never written to, so nothing of the earlier calls may linger where the
    // comparison would see it.
    EXPECT_TRUE(l == DrawList{});
    EXPECT_EQ(l.DrawCalls(), 0);
    EXPECT_FALSE(l.FillsTextures());
    // Revisions must not repeat from one call to the next, since a bound texture's changed
    // revision is what makes two otherwise identical lists differ.
    EXPECT_NE(DrawList::NewRevision(), DrawList::NewRevision());
}

}  // namespace
}  // namespace bd::test
