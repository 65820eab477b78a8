#include "app/Driver.h"

#include <chrono>
#include <cmath>
#include <nlohmann/json.hpp>
#include <sstream>
#include <thread>

#include "platform/ads/AdStandIns.h"
#include "platform/clock/Clock.h"
#include "platform/engine/Button.h"
#include "platform/engine/Joystick.h"
#include "platform/engine/SceneLoader.h"
#include "platform/engine/SettingsStore.h"
#include "platform/engine/WebRequest.h"
#include "platform/engine/World.h"

namespace bd {

using json = nlohmann::json;

namespace {

struct Failure : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// Splits on blanks; "double quoted" tokens keep their blanks (object names have spaces).
std::vector<std::string> Tokens(const std::string& s) {
    std::vector<std::string> out;
    size_t i = 0;
    while (i < s.size()) {
        while (i < s.size() && std::isspace(static_cast<unsigned char>(s[i]))) ++i;
        if (i >= s.size()) break;
        std::string t;
        if (s[i] == '"') {
            ++i;
            while (i < s.size() && s[i] != '"') t += s[i++];
            ++i;
        } else {
            while (i < s.size() && !std::isspace(static_cast<unsigned char>(s[i]))) t += s[i++];
        }
        out.push_back(t);
    }
    return out;
}

// The rest of the line after the first `n` tokens, raw (JSON values).
std::string RestAfter(const std::string& s, int n) {
    size_t i = 0;
    for (int k = 0; k < n; ++k) {
        while (i < s.size() && std::isspace(static_cast<unsigned char>(s[i]))) ++i;
        if (i < s.size() && s[i] == '"') {
            i = s.find('"', i + 1);
            i = i == std::string::npos ? s.size() : i + 1;
        } else {
            while (i < s.size() && !std::isspace(static_cast<unsigned char>(s[i]))) ++i;
        }
    }
    std::string rest = s.substr(std::min(i, s.size()));
    size_t a = rest.find_first_not_of(" \t");
    return a == std::string::npos ? "" : rest.substr(a);
}

json Vec(Vec3 v) { return json::array({v.x, v.y, v.z}); }

bool Same(const json& a, const json& b) {
    if (a.is_number() && b.is_number()) {
        double x = a.get<double>(), y = b.get<double>();
        return std::fabs(x - y) <= 1e-4 * std::max({1.0, std::fabs(x), std::fabs(y)});
    }
    if (a.is_array() && b.is_array()) {
        if (a.size() != b.size()) return false;
        for (size_t i = 0; i < a.size(); ++i)
            if (!Same(a[i], b[i])) return false;
        return true;
    }
    if (a.is_object() && b.is_object()) {
        if (a.size() != b.size()) return false;
        for (auto& [k, v] : a.items())
            if (!b.contains(k) || !Same(v, b[k])) return false;
        return true;
    }
    return a == b;
}

Value ArgValue(const std::string& token) {
    json j = json::parse(token, nullptr, false);
    if (!j.is_discarded()) {
        if (j.is_boolean()) return Value(j.get<bool>());
        if (j.is_number_integer()) return Value(j.get<int64_t>());
        if (j.is_number()) return Value(j.get<double>());
        if (j.is_string()) return Value(j.get<std::string>());
    }
    return Value(token);   // a bare word is a text
}

json ValueJson(const Value& v) { return json::parse(v.ToJson()); }

}  // namespace

int Driver::Run(std::istream& in) {
    std::string line;
    while (!quit_ && std::getline(in, line)) {
        ++lineNo_;
        size_t a = line.find_first_not_of(" \t\r");
        if (a == std::string::npos || line[a] == '#') continue;
        line = line.substr(a);
        while (!line.empty() && (line.back() == '\r' || line.back() == ' ')) line.pop_back();
        try {
            if (!Execute(line)) return 1;
        } catch (const std::exception& e) {
            out_ << json{{"error", e.what()}, {"line", lineNo_}, {"command", line}}.dump() << "\n" << std::flush;
            return 1;
        }
    }
    return 0;
}

bool Driver::Execute(const std::string& line) {
    auto t = Tokens(line);
    const std::string& cmd = t[0];
    auto need = [&](size_t n, const char* usage) {
        if (t.size() < n + 1) throw Failure(std::string("usage: ") + usage);
    };
    auto object = [&](const std::string& path) -> SceneObject& {
        SceneObject* o = world_.FindPath(path, true);
        if (!o) throw Failure("no object at path \"" + path + "\"");
        return *o;
    };
    auto component = [&](SceneObject& o, const std::string& name) -> Component& {
        Component* c = o.GetComponentByName(name);
        if (!c) throw Failure("\"" + o.Path() + "\" has no component " + name);
        return *c;
    };
    auto split = [&](const std::string& s) {
        size_t dot = s.find('.');
        if (dot == std::string::npos) throw Failure("expected Component.name, got " + s);
        return std::pair(s.substr(0, dot), s.substr(dot + 1));
    };
    auto fieldOf = [&](Component& c, const std::string& name) -> const FieldInfo& {
        const FieldInfo* f = c.Type().FindField(name);
        if (!f) throw Failure(c.Type().name + " has no field " + name);
        return *f;
    };
    auto answer = [&](json j) { out_ << j.dump() << "\n" << std::flush; };
    auto frames = [&](long n) {
        for (long i = 0; i < n && !world_.GetDevice().quitRequested; ++i) world_.Tick(static_cast<float>(dt_));
    };

    // Queries answer {"value": ...}; `expect` compares that value.
    auto query = [&](const std::vector<std::string>& q) -> json {
        const std::string& c = q[0];
        if (c == "get") {
            if (q.size() < 2) throw Failure("usage: get PATH");
            SceneObject& o = object(q[1]);
            json comps = json::array();
            for (auto& comp : o.Components()) comps.push_back(comp->Type().name);
            return json{{"path", o.Path()}, {"activeSelf", o.ActiveSelf()}, {"activeInHierarchy", o.ActiveInHierarchy()},
                        {"tag", o.Tag()}, {"position", Vec(o.Position())}, {"euler", Vec(o.EulerAngles())},
                        {"components", comps}};
        }
        if (c == "field") {
            if (q.size() < 3) throw Failure("usage: field PATH Component.field");
            auto [cn, fn] = split(q[2]);
            Component& comp = component(object(q[1]), cn);
            if (fn == "enabled") return comp.Enabled();   // every component has it, outside its own fields
            const FieldInfo& f = fieldOf(comp, fn);
            return json::parse(FieldToJson(f, f.address(&comp)));
        }
        if (c == "setting") {
            if (q.size() < 2) throw Failure("usage: setting KEY");
            auto& s = world_.Settings();
            return s.HasKey(q[1]) ? json(s.GetInt(q[1], 0)) : json(nullptr);
        }
        if (c == "settings") {
            json all = json::object();
            for (auto& [k, v] : world_.Settings().All()) all[k] = v;
            return all;
        }
        if (c == "state") {
            return json{{"scene", world_.SceneIndex()}, {"name", world_.SceneName()}, {"frame", world_.Frame()},
                        {"time", world_.GameTime()}, {"timeScale", world_.TimeScale()},
                        {"listenerVolume", world_.ListenerVolume()}};
        }
        auto since = [](const std::vector<std::string>& all, size_t& seen) {
            json out = json::array();
            for (size_t i = seen; i < all.size(); ++i) out.push_back(all[i]);
            seen = all.size();
            return out;
        };
        if (c == "log") return since(world_.LogLines(), logSeen_);
        if (c == "errors") return since(world_.ErrorLines(), errorsSeen_);
        if (c == "opened") return since(world_.GetDevice().openedUrls, openedSeen_);
        if (c == "ads") return json::parse(AdsDriverState(world_));
        throw Failure("unknown query " + c);
    };

    if (cmd == "frames") {
        need(1, "frames N");
        frames(std::stol(t[1]));
        answer({{"frame", world_.Frame()}});
    } else if (cmd == "seconds") {
        need(1, "seconds T");
        double s = std::stod(t[1]);
        frames(static_cast<long>(std::ceil(s / dt_ - 1e-9)));
        answer({{"frame", world_.Frame()}, {"unscaledTime", world_.UnscaledTime()}});
    } else if (cmd == "key" || cmd == "tap") {
        bool isTap = cmd == "tap";
        need(isTap ? 1 : 2, "key down|up NAME, or tap NAME");
        const std::string& name = isTap ? t[1] : t[2];
        auto k = KeyFromName(name);
        if (!k) throw Failure("unknown key " + name);
        if (*k == Key::Escape && t[1] != "up" && GetAdPresenter(world_).IsShowing()) {
            // As in the window: the back key closes a full-screen ad first and the game does not see it.
            GetAdPresenter(world_).Close();
            if (isTap) frames(1);
        } else if (isTap) {
            world_.GetInput().Press(*k);
            frames(1);
            world_.GetInput().Release(*k);
        } else if (t[1] == "down") {
            world_.GetInput().Press(*k);
        } else if (t[1] == "up") {
            world_.GetInput().Release(*k);
        } else {
            throw Failure("usage: key down|up NAME");
        }
        answer({{"ok", true}});
    } else if (cmd == "axis") {
        need(2, "axis NAME VALUE");
        world_.GetInput().SetAxis(t[1], std::stof(t[2]));
        answer({{"ok", true}});
    } else if (cmd == "press") {
        need(1, "press PATH");
        SceneObject& o = object(t[1]);
        auto* b = o.GetComponent<Button>();
        if (!b) throw Failure("\"" + t[1] + "\" has no Button");
        std::string why;
        if (!CanPress(*b, &why)) throw Failure("a player could not press \"" + t[1] + "\": " + why);
        b->Click();
        answer({{"ok", true}});
    } else if (cmd == "joystick") {
        need(2, "joystick X Y");
        // As a finger on the on-screen stick: the scene must show one. (0, 0) lets go of it.
        auto* stick = world_.FindObjectOfType<Joystick>();
        if (!stick || !stick->Enabled()) throw Failure("the scene shows no on-screen joystick");
        float x = std::stof(t[1]), y = std::stof(t[2]);
        if (x == 0 && y == 0) stick->Release();
        else stick->Move(x, y);
        answer({{"ok", true}, {"value", json::array({stick->value.x, stick->value.y})}});
    } else if (cmd == "screenshot") {
        need(1, "screenshot FILE");
        std::string why;
        if (!world_.GetBackend().Screenshot(t[1], &why)) throw Failure(why);
        answer({{"ok", true}, {"file", t[1]}});
    } else if (cmd == "call") {
        need(2, "call PATH Component.Method [ARG ...]");
        auto [cn, mn] = split(t[2]);
        Component& comp = component(object(t[1]), cn);
        const MethodInfo* m = comp.Type().FindMethod(mn);
        if (!m) throw Failure(cn + " has no callable method " + mn);
        std::vector<Value> args;
        for (size_t i = 3; i < t.size(); ++i) args.push_back(ArgValue(t[i]));
        if (static_cast<size_t>(m->arity) != args.size())
            throw Failure(cn + "." + mn + " takes " + std::to_string(m->arity) + " argument(s)");
        Value result;
        size_t errorsBefore = world_.ErrorLines().size();
        world_.Guard(&comp, mn.c_str(), [&] { result = m->invoke(comp, args); });
        json a{{"ok", world_.ErrorLines().size() == errorsBefore}};
        if (m->returnsValue) a["value"] = ValueJson(result);
        answer(a);
    } else if (cmd == "scene") {
        need(1, "scene INDEX|NAME");
        std::string target = RestAfter(line, 1);
        if (target.size() >= 2 && target.front() == '"') target = target.substr(1, target.size() - 2);
        int index = -1;
        bool numeric = !target.empty() && std::all_of(target.begin(), target.end(), ::isdigit);
        index = numeric ? std::stoi(target) : (world_.Source() ? world_.Source()->SceneIndex(target) : -1);
        if (index < 0 || !world_.Source() || index >= world_.Source()->SceneCount())
            throw Failure("no scene " + target + " in the build");
        world_.LoadSceneNow(index);
        if (world_.SceneIndex() != index) throw Failure("scene " + target + " could not be loaded (see errors)");
        answer({{"scene", world_.SceneIndex()}, {"name", world_.SceneName()}});
    } else if (cmd == "set") {
        need(3, "set PATH Component.field JSON");
        auto [cn, fn] = split(t[2]);
        SceneObject& o = object(t[1]);
        Component& comp = component(o, cn);
        if (fn == "enabled") {
            json v = json::parse(RestAfter(line, 3), nullptr, false);
            if (!v.is_boolean()) throw Failure("enabled takes true or false");
            comp.SetEnabled(v.get<bool>());
            answer({{"ok", true}});
            return true;
        }
        const FieldInfo& f = fieldOf(comp, fn);
        FieldFromJson(world_, f, f.address(&comp), RestAfter(line, 3), &o);
        answer({{"ok", true}});
    } else if (cmd == "online") {
        need(1, "online true|false");
        if (t[1] != "true" && t[1] != "false") throw Failure("usage: online true|false");
        world_.GetDevice().internetReachable = t[1] == "true";
        answer({{"ok", true}});
    } else if (cmd == "clock") {
        need(1, "clock YYYY-MM-DDTHH:MM:SS");
        LocalDateTime when;
        if (!DeviceClock::ParseIso(t[1], &when)) throw Failure("expected a local date and time like 2026-12-23T08:30:00, got " + t[1]);
        DeviceClock::Pin(when);
        answer({{"ok", true}});
    } else if (cmd == "expect") {
        size_t eq = line.find(" == ");
        if (eq == std::string::npos) throw Failure("usage: expect QUERY [/pointer] == JSON");
        auto q = Tokens(line.substr(7, eq - 7));
        if (q.empty()) throw Failure("usage: expect QUERY [/pointer] == JSON");
        std::string pointer;
        if (q.size() > 1 && q.back().size() > 0 && q.back()[0] == '/') {
            pointer = q.back();
            q.pop_back();
        }
        json actual = query(q);
        if (!pointer.empty()) {
            json::json_pointer p(pointer);
            if (!actual.contains(p)) throw Failure("the answer has no " + pointer + ": " + actual.dump());
            actual = actual[p];
        }
        json expected = json::parse(line.substr(eq + 4), nullptr, false);
        if (expected.is_discarded()) throw Failure("the expected value is not JSON: " + line.substr(eq + 4));
        if (!Same(actual, expected)) {
            answer({{"error", "expectation failed"}, {"line", lineNo_}, {"expected", expected}, {"actual", actual}});
            return false;
        }
        answer({{"ok", true}});
    } else if (cmd == "setting" && t.size() == 3) {
        // A stored value set from outside, as an earlier session of the player would have left it.
        char* end = nullptr;
        long v = std::strtol(t[2].c_str(), &end, 10);
        if (t[2].empty() || *end != '\0' || v < INT32_MIN || v > INT32_MAX) throw Failure("usage: setting KEY INTEGER");
        world_.Settings().SetInt(t[1], static_cast<int>(v));
        world_.Settings().EndFrame();
        answer({{"ok", true}});
    } else if (cmd == "get" || cmd == "field" || cmd == "setting" || cmd == "settings" || cmd == "state" ||
               cmd == "log" || cmd == "errors" || cmd == "opened" || (cmd == "ads" && t.size() == 1)) {
        answer({{"value", query(t)}});
    } else if (cmd == "ads" && t.size() > 1) {
        out_ << AdsDriverCommand(world_, std::vector<std::string>(t.begin() + 1, t.end())) << "\n" << std::flush;
    } else if (cmd == "web") {
        // Downloads take real time: frames run until every web request has finished (10 s at most).
        auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (WebRequestsInFlight(world_) > 0 && std::chrono::steady_clock::now() < until) {
            frames(1);
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        answer({{"frame", world_.Frame()}, {"pending", WebRequestsInFlight(world_)}});
    } else if (cmd == "quit") {
        quit_ = true;
        answer({{"ok", true}});
    } else {
        throw Failure("unknown command " + cmd);
    }
    return true;
}

}  // namespace bd
