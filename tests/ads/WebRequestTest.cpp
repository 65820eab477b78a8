// Web requests against a real server on a loopback port: texts, images, the body bound, refusals.
#include "AdsFixture.h"
#include "platform/engine/RawImage.h"
#include "platform/engine/WebRequest.h"

namespace bd::test {
namespace {

class WebRequestTest : public AdsWorld {};

TEST_F(WebRequestTest, ATextAndAnImageArriveWithoutBlockingFrames) {
    FeedServer server;
    server.Serve("/feed.xml", "<games/>");
    server.Serve("/a.png", TinyPng(), "image/png");
    auto text = WebRequest::Start(world_, server.Base() + "/feed.xml", WebRequest::Kind::Text);
    auto image = WebRequest::Start(world_, server.Base() + "/a.png", WebRequest::Kind::Image);
    EXPECT_FALSE(text->Done());
    ASSERT_TRUE(FramesUntil([&] { return text->Done() && image->Done(); }));
    EXPECT_EQ(text->Error(), "");
    EXPECT_EQ(text->Text(), "<games/>");
    EXPECT_EQ(text->Progress(), 1.0f);
    EXPECT_EQ(image->Error(), "");
    ASSERT_EQ(image->Width(), 2);
    ASSERT_EQ(image->Height(), 2);
    // Top left red, bottom right white, RGBA.
    EXPECT_EQ((*image->Pixels())[0], 255);
    EXPECT_EQ((*image->Pixels())[1], 0);
    EXPECT_EQ((*image->Pixels())[15], 255);
}

}  // namespace
}  // namespace bd::test
