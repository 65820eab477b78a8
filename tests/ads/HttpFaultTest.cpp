// What the feed readers do when the publisher's server misbehaves: one table of faults against a
// real server on a loopback port. Each ends with the reader's error line (or the runtime's error line
// for a document it cannot read), the promotion hidden, and frames running all along.
#include "AdsFixture.h"
#include "platform/engine/CanvasGroup.h"
#include "platform/engine/RawImage.h"
#include "platform/engine/Text.h"
#include "platform/engine/WebRequest.h"

namespace bd::test {
namespace {

// The request limits belong to the process, not to a world, so they are saved before the change
// and put back in TearDown; otherwise later tests would run with the short stall time.
class HttpFaultTest : public AdsWorld {
protected:
    void SetUp() override {
        AdsWorld::SetUp();
        saved_ = GetWebRequestLimits();
        WebRequestLimits quick = saved_;
        // One second keeps the stall case short, and it is the number quoted in that case's
        // expected message.
        quick.stallSeconds = 1;
        SetWebRequestLimits(quick);
    }
    void TearDown() override { SetWebRequestLimits(saved_); }
    WebRequestLimits saved_;
};

TEST_F(HttpFaultTest, EveryFaultEndsTheFetchWithoutBlockingAFrame) {
    // The port is known only once a case has its server, so {BASE} stays in the text until then.
    const std::string good = "<games><count id=\"1\"/><game id=\"1\"><promoText>G</promoText><thumbURL>{BASE}/img</thumbURL>"
                             "<Link>https://store.example/g</Link></game></games>";
    // A null serve means that port 9 is used and the connection is refused; an empty one leaves
    // the path unknown, which gives the 404. Transport faults fill logLine, unreadable documents
    // fill errorLine. The inputs sit just past the limits they test: 40000 is above 32767, and 600
    // * 1024 is 614400 spaces against a cap of 524288 bytes. The text that is no XML has 22
    // characters, hence offset 22.
    struct Case {
        const char* name;
        std::function<void(FeedServer&)> serve;
        std::string logLine;      // the reader's line, "" when none ({BASE} is the server's address)
        std::string errorLine;    // part of the runtime's error line, "" when none
    } cases[] = {
        {"connection refused", nullptr, "Tessik icon ERROR: Failed to connect to 127.0.0.1 port 9", ""},
        {"404", [](FeedServer&) {}, "Tessik icon ERROR: HTTP/1.1 404 Not Found", ""},
        {"500", [](FeedServer& s) { s.Handle("/Int_Feat_Google.xml", [](auto&, httplib::Response& r) { r.status = 500; }); },
         "Tessik icon ERROR: HTTP/1.1 500 Internal Server Error", ""},
        {"truncated body",
         [](FeedServer& s) {
             s.Handle("/Int_Feat_Google.xml", [](auto&, httplib::Response& r) {
                 // The header promises 1000 bytes and 7 are sent, which leaves the 993 of the
                 // expected message.
                 r.set_content_provider(1000, "text/xml", [](size_t, size_t, httplib::DataSink& sink) {
                     sink.write("<games>", 7);
                     return false;   // the server drops the connection
                 });
             });
         },
         "Tessik icon ERROR: transfer closed with 993 bytes remaining to read", ""},
        {"not XML", [](FeedServer& s) { s.Serve("/Int_Feat_Google.xml", "hello, this is no feed", "text/plain"); }, "",
         "malformed XML at offset 22: No document element found"},
        {"malformed XML", [](FeedServer& s) { s.Serve("/Int_Feat_Google.xml", "<games><count id=\"1\"/><game id=\"1\">"); }, "",
         "malformed XML at offset"},
        {"id out of the 16-bit range",
         [](FeedServer& s) { s.Serve("/Int_Feat_Google.xml", "<games><count id=\"1\"/><game id=\"40000\"/></games>"); }, "",
         "the id \"40000\" is out of the 16-bit range"},
        {"oversized body",
         [](FeedServer& s) { s.Serve("/Int_Feat_Google.xml", "<games>" + std::string(600 * 1024, ' ') + "</games>"); },
         "Tessik icon ERROR: the response is larger than 524288 bytes", ""},
        {"a server that stalls", [](FeedServer& s) { s.Stall("/Int_Feat_Google.xml", nullptr, "<games/>", "text/xml"); },
         "Tessik icon ERROR: Operation too slow. Less than 1 bytes/sec transferred the last 1 seconds", ""},
        // Under the size cap, yet nested far deeper than any feed: gathering its text once recursed per level.
        {"a feed nested 74,000 elements deep",
         [](FeedServer& s) {
             std::string deep;
             // 74000 opening tags of 3 bytes and as many closing tags of 4 make 518000 bytes. With
             // the elements around them that stays below 524288, so the depth limit has to answer
             // and not the size cap.
             for (int i = 0; i < 74000; ++i) deep += "<b>";
             for (int i = 0; i < 74000; ++i) deep += "</b>";
             s.Serve("/Int_Feat_Google.xml",
                     "<games><count id=\"1\"/><game id=\"1\"><promoText>" + deep + "</promoText></game></games>");
         },
         "", "XML nested deeper than 256 levels"},
        {"an image that is not an image",
         [&good](FeedServer& s) {
             // The feed itself is good here, so the reader gets as far as logging the thumb
             // address; the body behind it then fails to decode although its type says PNG.
             std::string feed = good;
             feed.replace(feed.find("{BASE}"), 6, s.Base());
             s.Serve("/Int_Feat_Google.xml", feed);
             s.Serve("/img", "GIF? no, plain text", "image/png");
         },
         "starting thumb setting : {BASE}/img", ""},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The pick counter is static. Without the reset a later case would look for an entry other
        // than number 1.
        PromoBanner::pickGame = 0;
        World w;
        FeedServer s;
        if (c.serve) c.serve(s);
        // Configure applies the settings through world_, yet the banner in w is expected to use
        // these hosts too. It has to run before the banner is built and ticked.
        Configure(c.serve ? s.Base() : "http://127.0.0.1:9");
        PromoBanner* banner;
        {
            // The components are created and wired to each other inside this scope, which closes
            // before the first frame runs.
            World::BuildScope scope(w);
            SceneObject& o = w.CreateObject("Banner");
            o.AddComponent<CanvasGroup>().alpha = 0;
            auto& title = o.AddComponent<Text>();
            auto& image = o.AddComponent<RawImage>();
            banner = &o.AddComponent<PromoBanner>();
            banner->bannerText = &title;
            banner->promoImage = &image;
        }
        // Frames go on while the request is out; it ends by itself (the stall after a second).
        int64_t framesWhileWaiting = 0;
        // The first three frames run regardless, because no request may be in flight yet and the
        // loop would end before the fetch began. The cap of 20000 rounds at 0.2 ms each gives at
        // least 4 s, enough for the stall of one second.
        for (int i = 0; i < 20000 && (i < 3 || WebRequestsInFlight(w) > 0); ++i) {
            w.Tick(1.0f / 60);
            if (WebRequestsInFlight(w) > 0) ++framesWhileWaiting;
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
        EXPECT_EQ(WebRequestsInFlight(w), 0);
        // Above zero only if a frame returned while the request was still out, which shows that
        // the fetch does not hold up Tick.
        EXPECT_GT(framesWhileWaiting, 0);
        std::string expectedLog = c.logLine;
        if (auto at = expectedLog.find("{BASE}"); at != std::string::npos) expectedLog.replace(at, 6, s.Base());
        std::vector<std::string> expected;
        if (!expectedLog.empty()) expected.push_back(expectedLog);
        // A copy, since its first line may be cut down to the expected prefix. The comparison then
        // covers the whole log, so any additional line fails the case.
        auto log = w.LogLines();
        if (!expected.empty() && !log.empty() && log[0].rfind(expected[0], 0) == 0) log[0] = expected[0];   // curl adds detail
        EXPECT_EQ(log, expected);
        if (c.errorLine.empty()) {
            EXPECT_TRUE(w.ErrorLines().empty()) << (w.ErrorLines().empty() ? "" : w.ErrorLines()[0]);
        } else {
            // Must be an ASSERT: the lines after it index the first element.
            ASSERT_EQ(w.ErrorLines().size(), 1u);
            EXPECT_NE(w.ErrorLines()[0].find(c.errorLine), std::string::npos) << w.ErrorLines()[0];
            EXPECT_NE(w.ErrorLines()[0].find("PromoBanner"), std::string::npos) << w.ErrorLines()[0];
        }
        EXPECT_EQ(banner->Object().GetComponent<CanvasGroup>()->alpha, 0.0f);   // never shown
    }
}

// A server that drips its bytes, never silent for the stall time: only the total time ends the request.
TEST_F(HttpFaultTest, ADripFedDownloadEndsAtTheTotalDeadline) {
    WebRequestLimits limits = GetWebRequestLimits();
    // The stall limit is put well above the total, so the 2 s total is the one that can end this
    // request. TearDown restores both.
    limits.stallSeconds = 20;
    limits.totalSeconds = 2;
    SetWebRequestLimits(limits);
    FeedServer s;
    s.Handle("/drip", [&s](auto&, httplib::Response& r) {
        // At one byte every 50 ms the promised 100000 bytes would take 5000 s, so the download
        // cannot finish before the deadline.
        r.set_content_provider(100000, "text/xml", [&s](size_t offset, size_t, httplib::DataSink& sink) {
            // Lets the server's thread leave the provider when the server is stopped, so that the
            // join in its destructor can return.
            if (s.Stopping()) return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
            sink.write(offset == 0 ? "<" : " ", 1);
            return true;
        });
    });
    auto drip = WebRequest::Start(world_, s.Base() + "/drip", WebRequest::Kind::Text);
    // The deadline runs in real time, while the default of 1200 frames sleeps for only about 0.6 s
    // in total. 40000 frames sleep for at least 20 s.
    ASSERT_TRUE(FramesUntil([&] { return drip->Done(); }, 40000));
    EXPECT_EQ(drip->Error(), "the request took longer than 2 s");
    EXPECT_FALSE(drip->Text().empty()) << "bytes were arriving all along";
}

// A grey PNG whose header claims `w` x `h` pixels (as RGBA, 20000 x 20000 is 1.6 GB); what follows the
// header does not matter, it is never decoded.
std::string PngClaiming(uint32_t w, uint32_t h) {
    // Big-endian, as PNG stores its numbers: 20000 is 0x4E20 and becomes the bytes 00 00 4E 20.
    // The braces build the string from four characters, so zero bytes are kept.
    auto be = [](uint32_t v) { return std::string{char(v >> 24), char(v >> 16), char(v >> 8), char(v)}; };
    std::string png = "\x89PNG\r\n\x1a\n";
    // The length 13 is 4 bytes of width, 4 of height and the 5 that follow. That 5 is passed
    // explicitly because the string would otherwise end at the first zero byte.
    png += be(13) + "IHDR" + be(w) + be(h) + std::string("\x08\x00\x00\x00\x00", 5) + be(0);
    png += be(300000) + "IDAT" + std::string(300000, '\0') + be(0);
    return png;
}

TEST_F(HttpFaultTest, AnImageTooLargeToDecodeIsRefusedFromItsHeader) {
    FeedServer s;
    s.Serve("/bomb.png", PngClaiming(20000, 20000), "image/png");
    // Decoded as RGBA this is just 5000 * 16 * 4 = 320000 bytes, so it can be refused only for its
    // side above 4096. The other image breaks both limits.
    s.Serve("/wide.png", PngClaiming(5000, 16), "image/png");
    auto bomb = WebRequest::Start(world_, s.Base() + "/bomb.png", WebRequest::Kind::Image);
    auto wide = WebRequest::Start(world_, s.Base() + "/wide.png", WebRequest::Kind::Image);
    ASSERT_TRUE(FramesUntil([&] { return bomb->Done() && wide->Done(); }));
    EXPECT_EQ(bomb->Error(), "the image is 20000 x 20000 pixels, more than 4096 x 4096 or 64 MiB decoded");
    EXPECT_EQ(wide->Error().rfind("the image is 5000 x 16 pixels", 0), 0u) << wide->Error();
    EXPECT_EQ(bomb->Pixels(), nullptr);
    EXPECT_EQ(bomb->Width(), 0);
}

TEST_F(HttpFaultTest, ImageErrorsSayWhatWentWrong) {
    FeedServer s;
    s.Serve("/text", "plain words", "image/png");
    // 5 MiB is 5242880 bytes, above the image cap of 4194304 named in the error below.
    s.Serve("/big.png", std::string(5 * 1024 * 1024, 'x'), "image/png");
    auto notImage = WebRequest::Start(world_, s.Base() + "/text", WebRequest::Kind::Image);
    auto tooBig = WebRequest::Start(world_, s.Base() + "/big.png", WebRequest::Kind::Image);
    auto refused = WebRequest::Start(world_, "ftp://127.0.0.1/x.png", WebRequest::Kind::Image);
    // Checked before any frame has run: a wrong scheme is refused inside Start.
    EXPECT_TRUE(refused->Done());
    EXPECT_EQ(refused->Error(), "not an http or https address: ftp://127.0.0.1/x.png");
    ASSERT_TRUE(FramesUntil([&] { return notImage->Done() && tooBig->Done(); }));
    EXPECT_EQ(notImage->Error().rfind("the response is not an image", 0), 0u) << notImage->Error();
    // A failed request is done, but its progress stays short of 1, so progress alone does not tell
    // that a request has ended.
    EXPECT_LT(notImage->Progress(), 1.0f);
    EXPECT_EQ(tooBig->Error(), "the response is larger than 4194304 bytes");
    RawImage img;
    // Applying a failed request must leave the image without pixels.
    notImage->ApplyTo(img);
    EXPECT_EQ(img.Pixels(), nullptr);
}

}  // namespace
}  // namespace bd::test
