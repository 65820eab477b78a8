// Content files as a slip of the keyboard (or a fuzzer) writes them: numbers beyond a double or a
// float, nesting without end, templates that double themselves. Each is a problem naming the file
// and the place, never an abort, a stack overflow or a load that does not finish.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <unistd.h>

#include "platform/engine/SceneLoader.h"
#include "platform/engine/World.h"

namespace bd {
namespace {

namespace fs = std::filesystem;

std::string Repeat(const std::string& s, int n) {
    std::string out;
    out.reserve(s.size() * n);
    for (int i = 0; i < n; ++i) out += s;
    return out;
}

// GCC 12 warns (wrongly) about `"literal" + std::to_string(...)`.
std::string Numbered(std::string prefix, int n) {
    prefix += std::to_string(n);
    return prefix;
}

class HostileContentTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = fs::temp_directory_path() / ("busyday-hostile-" + std::to_string(::getpid()) + "-" +
                                            ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir_);
        fs::create_directories(dir_ / "scenes");
        fs::create_directories(dir_ / "templates");
        Write("build.json", R"J({"scenes": [{"name": "A", "file": "scenes/a.json"}]})J");
    }
    void TearDown() override { fs::remove_all(dir_); }
    void Write(const std::string& rel, const std::string& text) { std::ofstream(dir_ / rel) << text; }
    // The problems of validating with `scene` as scenes/a.json.
    std::vector<std::string> Validate(const std::string& scene) {
        Write("scenes/a.json", scene);
        return JsonContent::Open(dir_.string())->ValidateAll();
    }
    fs::path dir_;
};

std::string Found(const std::vector<std::string>& problems, const std::string& part) {
    for (auto& p : problems)
        if (p.find(part) != std::string::npos) return p;
    return "";
}

TEST_F(HostileContentTest, BadNumbersAndDeepNestingAreProblemsWithFileAndPlace) {
    const std::string deepChildren = Repeat(R"J({"name": "N", "children": [)J", 100000) + Repeat("]}", 100000);
    struct Case {
        const char* name;
        std::string scene;
        const char* problem;
    } cases[] = {
        {"a number beyond a double", R"J({"objects": [{"name": "P", "position": [1e309, 0, 0]}]})J",
         "scenes/a.json: /: not valid JSON: [json.exception.out_of_range.406] number overflow parsing '1e309'"},
        {"a position beyond the world", R"J({"objects": [{"name": "P", "position": [3e38, 0, 0]}]})J",
         "scenes/a.json: /objects/0/position: expected [x, y, z] of numbers within +-1000000, got [3e+38,0,0]"},
        {"a scale beyond the world", R"J({"objects": [{"name": "P", "scale": [1, -2e7, 1]}]})J",
         "scenes/a.json: /objects/0/scale: expected [x, y, z] of numbers within +-1000000"},
        {"a rotation beyond a float", R"J({"objects": [{"name": "P", "rotation": [0, 1e300, 0]}]})J",
         "scenes/a.json: /objects/0/rotation: expected [x, y, z] of numbers, got [0,1e+300,0]"},
        {"100,000 nested children", R"J({"objects": [)J" + deepChildren + "]}",
         "scenes/a.json: /: not accepted: nested deeper than 128 objects or 64 lists"},
        {"1,000,000 nested lists", R"J({"objects": [{"name": "P", "position": )J" + Repeat("[", 1000000) + Repeat("]", 1000000) + "}]}",
         "scenes/a.json: /: not accepted: nested deeper than 128 objects or 64 lists"},
        {"a huge key", R"J({"objects": [{"name": "P", ")J" + std::string(100000, 'k') + R"J(": 1}]})J", "unknown key \"kkkk"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto problems = Validate(c.scene);
        std::string hit = Found(problems, c.problem);
        EXPECT_FALSE(hit.empty()) << "want: " << c.problem << "\ngot: " << (problems.empty() ? "(none)" : problems[0].substr(0, 300));
        for (auto& p : problems) EXPECT_LT(p.size(), 1200u) << "a problem quotes a bounded excerpt";
    }
}

TEST_F(HostileContentTest, TemplatesThatNestOrDoubleWithoutEndAreStoppedNamingTheChain) {
    // t0 holds t1 holds t2 ... 80 levels of objects, through templates each of which is small.
    for (int i = 0; i < 80; ++i)
        Write("templates/t" + std::to_string(i) + ".json",
              R"J({"name": "T", "children": [{"template": "t)J" + std::to_string(i + 1) + R"J("}]})J");
    Write("templates/t80.json", R"J({"name": "End"})J");
    auto deep = Validate(R"J({"objects": [{"template": "t0"}]})J");
    EXPECT_FALSE(Found(deep, "objects nested deeper than 64 levels (templates t0 > t1 > t2").empty())
        << (deep.empty() ? "(none)" : deep[0]);

    // d0 holds two d1, each holding two d2, ... 2^20 objects.
    for (int i = 0; i < 20; ++i) {
        std::string text = R"J({"name": "D", "children": [{"template": "dN", "name": "L"}, {"template": "dN", "name": "R"}]})J";
        for (size_t at; (at = text.find("dN")) != std::string::npos;) text.replace(at, 2, Numbered("d", i + 1));
        Write("templates/" + Numbered("d", i) + ".json", text);
    }
    Write("templates/d20.json", R"J({"name": "Leaf"})J");
    // One expansion is enough to show the cap: the template instantiated mid-play.
    Write("scenes/a.json", R"J({"objects": [{"name": "Here"}]})J");
    auto content = JsonContent::Open(dir_.string());
    World world;
    world.SetSceneSource(content);
    world.LoadSceneNow(0);
    try {
        content->Instantiate(world, "d0", nullptr);
        FAIL() << "a template of a million objects must not be instantiated";
    } catch (const ContentError& e) {
        EXPECT_NE(std::string(e.what()).find("more than 200000 objects in one scene or template (templates d0 > d1"),
                  std::string::npos) << std::string(e.what()).substr(0, 300);
    }
    EXPECT_EQ(world.Roots().size(), 1u);
}

TEST_F(HostileContentTest, ManyObjectsValidateAndLoad) {
    // Objects and references are looked up by index: 160,000 objects once took 12 s to check (the
    // benchmark measures that it stays linear; here 50,000 show it works).
    std::string scene = R"J({"objects": [)J";
    // Every tenth object refers to a root found by name (a path's first step once searched every root).
    for (int i = 0; i < 50000; ++i) {
        scene += (i ? ", " : "") + std::string(R"J({"name": "O)J") + std::to_string(i) + "\"";
        if (i % 10 == 0) scene += R"J(, "components": [{"component": "LoaderProbe", "target": "O)J" + std::to_string(i / 2) + "\"}]";
        scene += "}";
    }
    scene += "]}";
    EXPECT_EQ(Validate(scene), std::vector<std::string>{});
    World world;
    world.SetSceneSource(JsonContent::Open(dir_.string()));
    world.LoadSceneNow(0);
    EXPECT_EQ(world.Roots().size(), 50000u);
}

TEST_F(HostileContentTest, ATemplateLoadedMidPlayThatIsBrokenThrowsAContentError) {
    Write("scenes/a.json", R"J({"objects": [{"name": "Here"}]})J");
    Write("templates/bad.json", R"J({"name": "B", "position": [0, 1e309, 0]})J");
    auto content = JsonContent::Open(dir_.string());
    World world;
    world.SetSceneSource(content);
    world.LoadSceneNow(0);
    try {
        content->Instantiate(world, "bad", nullptr);
        FAIL() << "a broken template must not be instantiated";
    } catch (const ContentError& e) {
        EXPECT_NE(std::string(e.what()).find("templates/bad.json: /: not valid JSON"), std::string::npos) << e.what();
    }
}

}  // namespace
}  // namespace bd
