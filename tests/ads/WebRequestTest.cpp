// Web requests against a real server on a loopback port: texts, images, the body bound, refusals.
#include "AdsFixture.h"
#include "platform/engine/HttpClient.h"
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

// A game installed without its web module (a packaging fault) must go on without the web: every
// request ends with the reason, said once as an error line, and nothing crashes. Once the module is
// where it should be, a new world fetches as usual.
TEST_F(WebRequestTest, WithoutTheWebModuleRequestsEndWithTheReason) {
    FeedServer server;
    server.Serve("/feed.xml", "<games/>");
    SetWebModulePath("/nonexistent/libbusyday_web.so");
    std::vector<std::shared_ptr<WebRequest>> requests;
    for (int i = 0; i < 2; ++i) requests.push_back(WebRequest::Start(world_, server.Base() + "/feed.xml", WebRequest::Kind::Text));
    EXPECT_FALSE(requests[0]->Done()) << "the module loads on a thread of its own";
    ASSERT_TRUE(FramesUntil([&] { return requests[1]->Done(); }));
    SetWebModulePath("");
    requests.push_back(WebRequest::Start(world_, server.Base() + "/feed.xml", WebRequest::Kind::Text));
    for (auto& r : requests) {
        EXPECT_TRUE(r->Done());
        EXPECT_NE(r->Error().find("cannot load the web module"), std::string::npos) << r->Error();
        EXPECT_NE(r->Error().find("/nonexistent/libbusyday_web.so"), std::string::npos) << r->Error();
        EXPECT_EQ(r->Text(), "");
    }
    ASSERT_EQ(world_.ErrorLines().size(), 1u);
    EXPECT_EQ(world_.ErrorLines()[0], requests[0]->Error());
    EXPECT_EQ(WebRequestsInFlight(world_), 0);

    World later;
    auto text = WebRequest::Start(later, server.Base() + "/feed.xml", WebRequest::Kind::Text);
    for (int i = 0; i < 1200 && !text->Done(); ++i) {
        later.Tick(1.0f / 60);
        std::this_thread::sleep_for(std::chrono::microseconds(500));
    }
    EXPECT_EQ(text->Error(), "");
    EXPECT_EQ(text->Text(), "<games/>");
}

}  // namespace
}  // namespace bd::test
