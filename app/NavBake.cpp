#include "app/NavBake.h"

#include <algorithm>
#include <filesystem>
#include <set>

#include "level/Manager.h"
#include "platform/engine/SceneLoader.h"
#include "platform/engine/World.h"
#include "platform/nav/NavBakeFile.h"
#include "platform/nav/NavSystem.h"
#include "platform/physics/Collider.h"

namespace bd {

namespace fs = std::filesystem;

namespace {

struct AgentBake {
    const char* agent;
    NavBakeSettings settings;
};

// What each scene is baked for, and from which geometry: the scene as it stands right after loading.
struct SceneBakes {
    std::string scene;
    std::vector<NavBox> boxes;
    std::vector<AgentBake> agents;
};

// Loads every scene of the build in a world of its own and calls f with what it should be baked for.
// A bake reads no baked files, so that nothing read from the folder can leak into what is written to
// it; a check lets the load read them, so that a fresh folder costs no bake.
template <class F>
void ForEachBakedScene(const std::string& contentDir, bool readBakedFiles, F&& f) {
    const std::string saved = NavBakeFolder();
    SetNavBakeFolder(readBakedFiles ? NavBakeFolderOf(contentDir) : std::string());
    std::shared_ptr<JsonContent> content = JsonContent::Open(contentDir);
    for (int i = 0; i < content->SceneCount(); ++i) {
        World world;
        world.SetSceneSource(content);
        world.LoadSceneNow(i);
        if (world.SceneIndex() != i) continue;   // did not load: validate says why
        SceneBakes bakes{content->SceneName(i), NavSceneGeometry(world), {}};
        if (std::none_of(bakes.boxes.begin(), bakes.boxes.end(), [](const NavBox& b) { return b.walkable; })) continue;
        bakes.agents.push_back({kWalkingAgent, NavSystem::Of(world).BakeSettings()});
        if (auto car = CarAgentSettings(world)) bakes.agents.push_back({kCarAgent, *car});
        f(bakes);
    }
    SetNavBakeFolder(saved);
}

}  // namespace

std::string NavBakeFolderOf(const std::string& contentDir) { return (fs::path(contentDir) / "navmesh").string(); }

std::optional<NavBakeSettings> CarAgentSettings(World& world) {
    Manager* m = Manager::instance.Get();
    if (!m || &m->Object().GetWorld() != &world) return std::nullopt;
    NavBakeSettings settings = NavSystem::Of(world).BakeSettings();
    SceneObject* car = m->CarControls.Get();
    if (BoxCollider* body = car ? car->GetComponent<BoxCollider>() : nullptr) {
        settings.agentRadius = std::max(settings.agentRadius, 0.5f * std::max(body->size.x, 1.0f) + 0.3f);
        settings.agentHeight = std::max(1.0f, body->size.y);
    }
    return settings;
}

int BakeNavigation(const std::string& contentDir, std::ostream& out) {
    const std::string folder = NavBakeFolderOf(contentDir);
    std::error_code ec;
    fs::create_directories(folder, ec);
    std::set<std::string> written;
    int failures = 0;
    try {
        ForEachBakedScene(contentDir, false, [&](const SceneBakes& s) {
            for (const AgentBake& a : s.agents) {
                const std::string path = NavBakeFilePath(folder, s.scene, a.agent);
                NavBakeResult r = BakeNavMesh(s.boxes, a.settings);   // the load baked the walking agent's already
                std::string why = r.error;
                if (r.mesh && WriteNavBakeFile(path, *r.mesh, NavInputHash(s.boxes, a.settings), &why)) {
                    written.insert(fs::path(path).filename().string());
                    out << "baked " << path << ": " << r.mesh->PolygonCount() << " polygons from " << s.boxes.size()
                        << " boxes\n";
                } else {
                    out << "busyday bake: scene \"" << s.scene << "\", agent " << a.agent << ": " << why << "\n";
                    ++failures;
                }
            }
        });
    } catch (const ContentError& e) {
        for (auto& p : e.Problems()) out << p << "\n";
        return 1;
    }
    // A renamed scene or one without walkable geometry any more leaves no file behind.
    for (const auto& entry : fs::directory_iterator(folder, ec))
        if (entry.path().extension() == ".nav" && !written.count(entry.path().filename().string())) {
            fs::remove(entry.path(), ec);
            out << "removed " << entry.path().string() << "\n";
        }
    return failures == 0 ? 0 : 1;
}

std::vector<std::string> NavBakeProblems(const std::string& contentDir) {
    std::vector<std::string> problems;
    const std::string folder = NavBakeFolderOf(contentDir);
    try {
        ForEachBakedScene(contentDir, true, [&](const SceneBakes& s) {
            for (const AgentBake& a : s.agents) {
                const std::string path = NavBakeFilePath(folder, s.scene, a.agent);
                NavBakeFileState state = CheckNavBakeFile(path, NavInputHash(s.boxes, a.settings));
                if (state != NavBakeFileState::Fresh)
                    problems.push_back(path + ": the navigation mesh of scene \"" + s.scene + "\" for agent " + a.agent +
                                       " is " + NavBakeFileStateName(state) + "; run `busyday bake " + contentDir + "`");
            }
        });
    } catch (const ContentError&) {
        // The content's own problems are validate's to report.
    }
    return problems;
}

}  // namespace bd
