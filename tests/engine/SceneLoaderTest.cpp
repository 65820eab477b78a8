// Scene files into live objects: fields by name, references by path, templates with overrides,
// wiring, and the errors a level designer sees for a broken file.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "platform/engine/Animator.h"
#include "platform/engine/SceneLoader.h"

namespace bd {
namespace {

struct Row {
    int step = 0;
    std::string anim;
    std::vector<Ref<SceneObject>> show;
};
// The registered name also turns up in messages, such as "unknown field nope of Row" below, so
// renaming the struct changes the expected texts.
BD_DECLARE_STRUCT(Row);
REGISTER_STRUCT(Row, BD_FIELDS(step, anim, show))

class LoaderProbe : public Script {
public:
    Ref<SceneObject> target;
    Ref<Animator> anim;
    std::vector<Ref<SceneObject>> list;
    std::vector<Row> rows;
    std::vector<Call> wiring;
    int count = 0;
    float speed = 0;
    Vec3 offset;
    std::string label;
    // Not listed in BD_FIELDS, so a scene file cannot set it; OnCreate is its only writer.
    std::string seenOnCreate;
    // Keeps what the hook saw at that moment. Looking at target after the load could not tell
    // whether it was set before or after OnCreate.
    void OnCreate() override { seenOnCreate = target ? target->Name() : "(none)"; }
    void Bump(int by) { count += by; }
};
REGISTER_SCRIPT(LoaderProbe, BD_FIELDS(target, anim, list, rows, wiring, count, speed, offset, label), BD_METHODS(Bump))

namespace fs = std::filesystem;

class SceneLoaderTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id and the test name give each test its own folder, so tests running side by
        // side do not overwrite each other's files.
        dir_ = fs::temp_directory_path() / ("busyday-loader-" + std::to_string(::getpid()) + "-" +
                                            ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // Clears what an aborted run with the same process id may have left behind.
        fs::remove_all(dir_);
        fs::create_directories(dir_ / "scenes");
        fs::create_directories(dir_ / "templates");
        // Lists scenes/a.json although it is not written yet; each test writes its own version
        // before loading it.
        Write("build.json", R"J({"scenes": [{"name": "A", "file": "scenes/a.json"}, {"name": "B c", "file": "scenes/b.json"}]})J");
        Write("scenes/b.json", R"J({"objects": [{"name": "Only"}]})J");
    }
    void TearDown() override { fs::remove_all(dir_); }
    // The stream is a temporary that closes at the end of the statement, so the text is fully on
    // disk before the next line can read it. An existing file is replaced.
    void Write(const std::string& rel, const std::string& text) { std::ofstream(dir_ / rel) << text; }
    std::shared_ptr<JsonContent> Open() { return JsonContent::Open(dir_.string()); }
    fs::path dir_;
};

TEST_F(SceneLoaderTest, FieldsReferencesAndWiringArriveBeforeTheFirstHook) {
    Write("templates/door.json", R"J({"name": "Door", "components": [{"component": "Animator", "states": ["Closed", "Open"]}],
        "children": [{"name": "Handle", "tag": "Handle"}]})J");
    // A path starting with "./" or "../" is taken from the object that holds the component, any
    // other from the scene's root. From Probe, "../House/Front Door/Handle" first climbs to the
    // root and then goes down. House stands later in the file than the paths that name it, so
    // references cannot be resolved while reading from top to bottom.
    Write("scenes/a.json", R"J({"skybox": "Dusk", "objects": [
        {"name": "Probe", "components": [{"component": "LoaderProbe",
            "target": "House/Front Door", "anim": "House/Front Door", "list": ["./Kid", null, "House"],
            "rows": [{"step": 2, "anim": "Wave", "show": ["../House/Front Door/Handle"]}],
            "wiring": ["./LoaderProbe.Bump(3)", "House/Front Door.SetActive(false)"],
            "count": 7, "speed": 1.5, "offset": [1, 2, 3], "label": "hi"}],
         "children": [{"name": "Kid"}]},
        {"name": "House", "children": [
            {"template": "door", "name": "Front Door", "position": [0, 0, 4],
             "children": [{"name": "Handle", "tag": "Knob"}, {"name": "Bell"}]}]}]})J");
    World w;
    w.SetSceneSource(Open());
    w.LoadSceneNow(0);
    // The message is evaluated only when the check fails, that is when there is at least one line,
    // so index 0 exists.
    ASSERT_TRUE(w.ErrorLines().empty()) << w.ErrorLines()[0];
    EXPECT_EQ(w.Skybox(), "Dusk");
    auto* probe = w.FindPath("Probe")->GetComponent<LoaderProbe>();
    ASSERT_NE(probe, nullptr);
    EXPECT_EQ(probe->seenOnCreate, "Front Door");   // references are set before OnCreate
    EXPECT_EQ(probe->anim->Type().name, "Animator");
    ASSERT_EQ(probe->list.size(), 3u);
    EXPECT_EQ(probe->list[0]->Name(), "Kid");
    // The null in the file keeps its place as an empty reference, which is why the list has three
    // entries and not two.
    EXPECT_FALSE(probe->list[1]);
    EXPECT_EQ(probe->rows.at(0).step, 2);
    EXPECT_EQ(probe->rows.at(0).show.at(0)->Tag(), "Knob");   // template child overridden by name
    EXPECT_EQ(probe->offset, Vec3(1, 2, 3));
    SceneObject* door = w.FindPath("House/Front Door");
    EXPECT_EQ(door->ChildCount(), 2u);   // Handle merged, Bell added
    EXPECT_EQ(door->LocalPosition(), Vec3(0, 0, 4));
    ASSERT_EQ(probe->wiring.size(), 2u);
    EXPECT_EQ(probe->wiring[0].method, "Bump");
    // The second entry names an object rather than a component, and its SetActive is stored as a
    // flag on the call instead of a method looked up by name.
    EXPECT_TRUE(probe->wiring[1].setActive);
}

TEST_F(SceneLoaderTest, EachKindOfProblemNamesFileJsonPathAndExpectation) {
    struct Case {
        const char* scene;
        // Searched for as a part of the message, so a row may leave out the file and path, as the
        // one about the argument count does.
        const char* problem;
    } cases[] = {
        {R"J({"objects": [{"name": "P", "components": [{"component": "Nope"}]}]})J",
         "scenes/a.json: /objects/0/components/0/component: unknown component Nope"},
        {R"J({"objects": [{"name": "P", "components": [{"component": "LoaderProbe", "cuont": 1}]}]})J",
         "scenes/a.json: /objects/0/components/0/cuont: unknown field cuont of LoaderProbe"},
        {R"J({"objects": [{"name": "P", "components": [{"component": "LoaderProbe", "count": 1.5}]}]})J",
         "scenes/a.json: /objects/0/components/0/count: expected a whole number, got 1.5"},
        {R"J({"objects": [{"name": "P", "components": [{"component": "LoaderProbe", "offset": [1, 2]}]}]})J",
         "scenes/a.json: /objects/0/components/0/offset: expected [x, y, z], got [1,2]"},
        {R"J({"objects": [{"name": "P", "components": [{"component": "LoaderProbe", "target": "Q/R"}]}]})J",
         "scenes/a.json: /objects/0/components/0/target: no object at \"Q/R\""},
        {R"J({"objects": [{"name": "P", "components": [{"component": "LoaderProbe", "anim": "P"}]}]})J",
         "scenes/a.json: /objects/0/components/0/anim: \"P\" has no Animator"},
        {R"J({"objects": [{"name": "P", "components": [{"component": "LoaderProbe", "rows": [{"step": 1, "nope": 2}]}]}]})J",
         "scenes/a.json: /objects/0/components/0/rows/0/nope: unknown field nope of Row"},
        {R"J({"objects": [{"name": "P", "components": [{"component": "LoaderProbe", "wiring": ["./LoaderProbe.Jump()"]}]}]})J",
         "scenes/a.json: /objects/0/components/0/wiring/0: LoaderProbe has no callable method Jump"},
        {R"J({"objects": [{"name": "P", "components": [{"component": "LoaderProbe", "wiring": ["./LoaderProbe.Bump()"]}]}]})J",
         "LoaderProbe.Bump takes 1 argument(s)"},
        {R"J({"objects": [{"name": "P", "colour": 1}]})J", "scenes/a.json: /objects/0/colour: unknown key \"colour\""},
        {R"J({"objects": [{"template": "ghost", "name": "P"}]})J", "scenes/a.json: /objects/0/template: no template named \"ghost\""},
        {R"J({"objects": [{"name": "P",]})J", "scenes/a.json: /: not valid JSON"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.scene);
        Write("scenes/a.json", c.scene);
        // Opened again for each row, so no row depends on content held from the one before.
        // Problems come back as text and no world is built.
        auto problems = Open()->ValidateAll();
        bool found = false;
        // One match among all the problems is enough; further problems in the same file do not
        // fail the row.
        for (auto& p : problems) found |= p.find(c.problem) != std::string::npos;
        EXPECT_TRUE(found) << "want: " << c.problem << "\ngot: " << (problems.empty() ? "(none)" : problems[0]);
    }
}

TEST_F(SceneLoaderTest, APathFindsTheSameObjectWhenCheckedAndWhenBuilt) {
    // From the root P (with a child Kid) beside House/Door; "" where nothing is found.
    struct Case {
        const char* path;
        // For example, "P/Kid/../../House" goes down to Kid, up twice to the root and then into
        // House. A plain "Kid" starts at the root, where there is no such object, and ".." from P
        // leads to the root itself, which is not an object. A trailing slash is ignored, but a
        // leading or doubled one makes the path fail.
        const char* found;
    } cases[] = {
        {"House", "House"}, {"House/Door", "House/Door"}, {"House/Door/", "House/Door"},
        {"House/./Door", "House/Door"}, {".", "P"}, {"./Kid", "P/Kid"}, {"./Kid/", "P/Kid"},
        {"../House", "House"}, {"P/Kid/../../House", "House"}, {"Kid", ""}, {"..", ""}, {"../..", ""},
        {"House//Door", ""}, {"/House", ""}, {"House/Door/Knob", ""}, {"Nope", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        // The path is pasted into the JSON text as it is, so a row must not contain quotes or
        // backslashes.
        Write("scenes/a.json", std::string(R"J({"objects": [{"name": "P", "components": [{"component": "LoaderProbe", "target": ")J") +
                                   c.path + R"J("}], "children": [{"name": "Kid"}]}, {"name": "House", "children": [{"name": "Door"}]}]})J");
        // A new world for each row keeps its error lines apart, so index 0 below is the first
        // error of this row.
        World w;
        w.SetSceneSource(Open());
        w.LoadSceneNow(0);
        SceneObject* p = w.FindPath("P");
        if (*c.found == 0) {
            // P itself is missing as well: one unresolved path refuses the whole scene instead of
            // leaving a single field empty.
            EXPECT_EQ(p, nullptr);
            ASSERT_FALSE(w.ErrorLines().empty());
            EXPECT_NE(w.ErrorLines()[0].find(std::string("target: no object at \"") + c.path + "\""), std::string::npos) << w.ErrorLines()[0];
            continue;
        }
        ASSERT_NE(p, nullptr) << (w.ErrorLines().empty() ? "" : w.ErrorLines()[0]);
        auto* probe = p->GetComponent<LoaderProbe>();
        ASSERT_TRUE(probe->target);
        // The full path is compared, not just the name, so a different object with the same name
        // would be noticed.
        EXPECT_EQ(probe->target->Path(), c.found);
    }
}

// A scene's file is read once and kept while it stays as it was; each build still takes every value
// from it afresh, whatever the scripts did to the last build, and a changed or broken file is seen.
TEST_F(SceneLoaderTest, ASceneBuiltAgainTakesItsValuesFromTheFileAsItNowStands) {
    // The count is passed as text so that a step can put in a value of the wrong type: "\"x\""
    // becomes a JSON string where a whole number is expected.
    auto scene = [](const std::string& count, const std::string& label) {
        return R"J({"objects": [{"name": "P", "components": [{"component": "LoaderProbe", "count": )J" + count +
               R"J(, "speed": 2.5, "offset": [1, 2, 3], "label": ")J" + label +
               R"J(", "target": "./Kid", "list": ["./Kid", null]}], "children": [{"name": "Kid"}]}]})J";
    };
    struct Step {
        std::string file;   // written before the load; empty: the file stays as it is
        bool loads;
        // The values expected after the load. Where the load is refused, these are the ones the
        // test itself put into the probe, since the old scene stays.
        int count;
        const char* label;
    } steps[] = {
        {"", true, 7, "first"},
        {scene("8", "second, longer"), true, 8, "second, longer"},
        {scene("\"x\"", "third"), false, -1, "changed by a script"},
        {"", false, -1, "changed by a script"},
    };
    Write("scenes/a.json", scene("7", "first"));
    World w;
    w.SetSceneSource(Open());
    w.LoadSceneNow(0);
    // Each round spoils the live probe, perhaps rewrites the file, loads again and compares. The
    // rounds build on each other: the last one finds the broken file of the third still in place
    // and must be refused again.
    for (const Step& s : steps) {
        SCOPED_TRACE(s.file.empty() ? "the same file" : s.file);
        auto* probe = w.FindPath("P")->GetComponent<LoaderProbe>();
        // None of these values occurs in any version of the file, so a field that the load failed
        // to set again would show.
        probe->count = -1, probe->speed = -1, probe->offset = {}, probe->label = "changed by a script";
        probe->target = nullptr, probe->list.clear();
        if (!s.file.empty()) Write("scenes/a.json", s.file);
        // Error lines pile up over the rounds, so the count before the load is also the index of
        // the first new one.
        const size_t errors = w.ErrorLines().size();
        w.LoadSceneNow(0);
        // Fetched again because a successful load replaces the objects and the earlier pointer no
        // longer belongs to the scene.
        probe = w.FindPath("P")->GetComponent<LoaderProbe>();
        EXPECT_EQ(probe->count, s.count);
        EXPECT_EQ(probe->label, s.label);
        if (!s.loads) {
            ASSERT_GT(w.ErrorLines().size(), errors);
            EXPECT_NE(w.ErrorLines()[errors].find("/objects/0/components/0/count: expected a whole number"), std::string::npos);
            continue;
        }
        EXPECT_EQ(w.ErrorLines().size(), errors);
        EXPECT_EQ(probe->speed, 2.5f);
        EXPECT_EQ(probe->offset, Vec3(1, 2, 3));
        ASSERT_TRUE(probe->target);
        EXPECT_EQ(probe->target->Path(), "P/Kid");
        ASSERT_EQ(probe->list.size(), 2u);
        // Both fields say "./Kid", and both must lead to the very same object of the new build.
        EXPECT_EQ(probe->list[0].Get(), probe->target.Get());
        EXPECT_TRUE(probe->list[1].IsNull());
    }
}

TEST_F(SceneLoaderTest, ABrokenSceneIsRefusedAndTheCurrentSceneStays) {
    Write("scenes/a.json", R"J({"objects": [{"name": "Keep"}]})J");
    World w;
    auto content = Open();
    w.SetSceneSource(content);
    w.LoadSceneNow(0);
    // Broken only after the content was opened and scene 0 loaded, so the fault first comes up
    // when scene 1 is asked for.
    Write("scenes/b.json", R"J({"objects": [{"name": "X", "components": [{"component": "Nope"}]}]})J");
    w.LoadScene("B c");
    // LoadScene only leaves a request; the file is refused during this tick, and the failure
    // arrives as error lines rather than an exception.
    w.Tick(1.0f / 60);
    EXPECT_EQ(w.SceneIndex(), 0);
    EXPECT_NE(w.FindPath("Keep"), nullptr);
    ASSERT_GE(w.ErrorLines().size(), 2u);
    EXPECT_NE(w.ErrorLines()[0].find("scenes/b.json: /objects/0/components/0/component: unknown component Nope"), std::string::npos);
}

TEST_F(SceneLoaderTest, TemplatesInstantiateAtRunTimeAndCopiesRemapTheirOwnReferences) {
    // "./Half" is relative to the template's own root, so it can be resolved wherever the template
    // is placed.
    Write("templates/pair.json", R"J({"name": "Pair", "components": [{"component": "LoaderProbe", "target": "./Half"}],
        "children": [{"name": "Half"}]})J");
    Write("scenes/a.json", R"J({"objects": [{"name": "Root"}]})J");
    World w;
    w.SetSceneSource(Open());
    w.LoadSceneNow(0);
    SceneObject* made = w.Instantiate("pair", w.FindPath("Root"));
    ASSERT_NE(made, nullptr);
    auto* p = made->GetComponent<LoaderProbe>();
    EXPECT_EQ(p->target.Get(), made->FindChild("Half"));
    // Shows that the reference was set before OnCreate here too, just as in a scene load.
    EXPECT_EQ(p->seenOnCreate, "Half");
    SceneObject& copy = w.Instantiate(*made);
    // Compared with the copy's own child. A plain copy of the field would still point at the Half
    // below the first object.
    EXPECT_EQ(copy.GetComponent<LoaderProbe>()->target.Get(), copy.FindChild("Half"));
    // Asking for an unknown template by name throws at the call, whereas a broken scene file is
    // reported in the world's error lines.
    EXPECT_THROW(w.Instantiate("ghost"), ContentError);
}

TEST(ContentTest, TheBuildListIsCheckedWhenOpened) {
    auto dir = fs::temp_directory_path() / ("busyday-build-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    // The second entry has two faults, a name already used and a path that leaves the folder. The
    // file a.json is never written either, yet just two problems are expected, so opening does not
    // report a listed scene file that is absent.
    std::ofstream(dir / "build.json") << R"J({"scenes": [{"name": "A", "file": "a.json"}, {"name": "A", "file": "../b.json"}]})J";
    try {
        JsonContent::Open(dir.string());
        // Reached only if Open returns normally, which would mean that the list was accepted.
        ADD_FAILURE() << "expected a ContentError";
    } catch (const ContentError& e) {
        // One exception carries all the problems found, so a designer sees both at once; the name
        // is checked before the file.
        ASSERT_EQ(e.Problems().size(), 2u);
        EXPECT_NE(e.Problems()[0].find("build.json: /scenes/1/name: scene name \"A\" is used twice"), std::string::npos);
        EXPECT_NE(e.Problems()[1].find("/scenes/1/file: expected a path inside the content folder"), std::string::npos);
    }
    fs::remove_all(dir);
}

}  // namespace
}  // namespace bd
