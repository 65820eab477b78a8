/*
 * Runs a text script against a live World, one command a line, and writes the answers as JSON
 * lines. Run checks and splits each line, finds its entry in the command table, checks the
 * argument count, then calls the entry's run function or answers with its query. Helpers refuse
 * bad input by throwing Failure, which Run turns into an error answer that ends the script. A
 * Session carries what lasts between commands: the world, the frame time, the output, and how far
 * the log lists have been read. Game time advances in the commands that run frames; the others act
 * between frames.
 */
#include "app/Driver.h"

#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <limits>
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

// Bounds of what a script may ask for: beyond them a number is a typing error, not a request.
constexpr long kMaxFrames = 1'000'000;      // 4.6 hours of 1/60 s frames in one command
// Neighbouring floats near 1e6 are 0.0625 apart, so a larger coordinate could not be placed even
// roughly to the centimetre.
constexpr double kMaxCoordinate = 1e6;      // metres or degrees; single precision loses centimetres past it
constexpr int kMaxJsonDepth = 64;           // checking, comparing and printing a value recurse once per level

// Thrown by the helpers and commands below for a request that cannot be carried out. Run catches
// it with the other standard exceptions, so its text is what the script's author reads in the
// error answer.
struct Failure : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// ---------------------------------------------------------------- text

// Whether `s` is well-formed UTF-8 (no overlong forms, no surrogates, nothing past U+10FFFF).
bool ValidUtf8(const std::string& s) {
    for (size_t i = 0; i < s.size();) {
        unsigned char c = static_cast<unsigned char>(s[i]);
        // The high bits of the first byte give the sequence length; 0 marks a byte that cannot
        // start one, such as a stray continuation byte (10xxxxxx) or 0xF8 and above.
        size_t n = c < 0x80 ? 1 : (c >> 5) == 0x6 ? 2 : (c >> 4) == 0xE ? 3 : (c >> 3) == 0x1E ? 4 : 0;
        if (n == 0 || i + n > s.size()) return false;
        uint32_t cp = n == 1 ? c : n == 2 ? c & 0x1F : n == 3 ? c & 0x0F : c & 0x07;
        for (size_t k = 1; k < n; ++k) {
            unsigned char d = static_cast<unsigned char>(s[i + k]);
            if ((d & 0xC0) != 0x80) return false;
            // Each continuation byte adds six bits: C3 A9 starts as 0x03 and becomes (0x03 << 6) |
            // 0x29 = 0xE9.
            cp = (cp << 6) | (d & 0x3F);
        }
        // The smallest code point that needs n bytes, indexed by n. C0 80 has the right shape for
        // two bytes but decodes to 0, below 0x80, so it is refused as overlong.
        static const uint32_t kLeast[] = {0, 0, 0x80, 0x800, 0x10000};
        if (cp < kLeast[n] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return false;
        i += n;
    }
    return true;
}

// The line with every byte that is not part of well-formed UTF-8 written as \xNN.
std::string EscapeBadBytes(const std::string& s) {
    std::string out;
    for (size_t i = 0; i < s.size();) {
        size_t n = 1;
        unsigned char c = static_cast<unsigned char>(s[i]);
        size_t want = c < 0x80 ? 1 : (c >> 5) == 0x6 ? 2 : (c >> 4) == 0xE ? 3 : (c >> 3) == 0x1E ? 4 : 0;
        // ValidUtf8 judges just this one candidate sequence, so a fault later in the line does not
        // spoil the good characters before it.
        if (want > 0 && i + want <= s.size() && ValidUtf8(s.substr(i, want))) n = want;
        else want = 0;
        // On a bad byte n is still 1, so one byte is escaped and the scan tries again at the next.
        // A broken three-byte sequence therefore becomes separate \xNN groups, and a good
        // character right after it survives.
        if (want == 0) {
            char hex[8];
            std::snprintf(hex, sizeof hex, "\\x%02X", c);
            out += hex;
        } else {
            out += s.substr(i, n);
        }
        i += n;
    }
    return out;
}

// What an answer quotes of the input: the beginning of a long one.
std::string Excerpt(const std::string& s, size_t most = 200) { return s.size() <= most ? s : s.substr(0, most) + "..."; }

// Answers never throw: a text that is not UTF-8 (a field the content filled so) is replaced, not fatal.
std::string Dump(const json& j) { return j.dump(-1, ' ', false, json::error_handler_t::replace); }

// Splits on blanks; "double quoted" tokens keep their blanks (object names have spaces).
std::vector<std::string> Tokens(const std::string& s) {
    std::vector<std::string> out;
    size_t i = 0;
    while (i < s.size()) {
        while (i < s.size() && std::isspace(static_cast<unsigned char>(s[i]))) ++i;
        if (i >= s.size()) break;
        std::string t;
        if (s[i] == '"') {
            // Inside quotes blanks are kept and there is no escape character. "" gives an empty
            // token, and a missing closing quote lets the token run to the end of the line.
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
    // Skips tokens by the same rules as Tokens, and the two must stay in step: if they disagreed
    // on where a quoted path ends, RunSet would take its JSON from the wrong place.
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
    // i can be at the end of the text when there are fewer than n tokens; the result is then
    // empty.
    std::string rest = s.substr(std::min(i, s.size()));
    size_t a = rest.find_first_not_of(" \t");
    return a == std::string::npos ? "" : rest.substr(a);
}

// ---------------------------------------------------------------- numbers

// A finite decimal number, the whole token; `what` names it in the refusal.
double Number(const std::string& token, const std::string& what) {
    const char* s = token.c_str();
    char* end = nullptr;
    // strtod sets errno on a range error but does not clear it on success, so an old value has to
    // be wiped first.
    errno = 0;
    double v = std::strtod(s, &end);
    // end must have reached the terminator, so 12abc is refused instead of being read as 12.
    if (token.empty() || end == s || *end != '\0') throw Failure(what + " must be a number, got \"" + Excerpt(token) + "\"");
    // strtod also accepts words such as inf and nan, and gives infinity for 1e999; this line turns
    // them away.
    if (!std::isfinite(v) || errno == ERANGE) throw Failure(what + " must be a finite number, got \"" + Excerpt(token) + "\"");
    return v;
}

// As Number, with both bounds allowed. Number has already refused NaN, which matters because NaN
// compares false with both bounds and would pass the test here.
double NumberIn(const std::string& token, const std::string& what, double lo, double hi) {
    double v = Number(token, what);
    if (v < lo || v > hi) {
        std::ostringstream m;
        m << what << " must be within " << lo << " .. " << hi << ", got " << Excerpt(token);
        throw Failure(m.str());
    }
    return v;
}

// A whole decimal number within lo .. hi, the whole token.
long Whole(const std::string& token, const std::string& what, long lo, long hi) {
    const char* s = token.c_str();
    char* end = nullptr;
    errno = 0;
    // Base 10 is fixed, so 010 is ten and 0x10 is refused. For 1.5 the parse stops at the point,
    // which the next check reports.
    long v = std::strtol(s, &end, 10);
    if (token.empty() || end == s || *end != '\0') throw Failure(what + " must be a whole number, got \"" + Excerpt(token) + "\"");
    if (errno == ERANGE || v < lo || v > hi)
        throw Failure(what + " must be within " + std::to_string(lo) + " .. " + std::to_string(hi) + ", got " + Excerpt(token));
    return v;
}

// Every number inside `j` is finite and within single precision (most fields are floats).
void RequireFiniteNumbers(const json& j, const std::string& what) {
    if (j.is_number_float()) {
        double v = j.get<double>();
        if (!std::isfinite(v) || std::fabs(v) > std::numeric_limits<float>::max())
            throw Failure(what + ": " + Dump(j) + " is outside the range of a number here");
    } else if (j.is_number_integer()) {
        // The parser stores non-negative integers as unsigned and negative ones as signed. Each is
        // read in its own type, since a huge unsigned value read as int64_t could turn negative
        // and slip under the limit. 2147483647 passes and 2147483648 does not.
        bool fits = j.is_number_unsigned() ? j.get<uint64_t>() <= static_cast<uint64_t>(INT32_MAX)
                                           : j.get<int64_t>() >= INT32_MIN && j.get<int64_t>() <= INT32_MAX;
        if (!fits) throw Failure(what + ": " + Dump(j) + " is outside the range of a 32-bit integer");
    } else if (j.is_structured()) {
        // Iterating over an object visits its values, so numbers are found at any depth. The
        // recursion is bounded because callers run RequireShallow first.
        for (const json& e : j) RequireFiniteNumbers(e, what);
    }
}

// Refused before it is parsed: a value nested deeper than kMaxJsonDepth (no field or answer needs it).
void RequireShallow(const std::string& text, const std::string& what) {
    // Counts open brackets in one pass without recursion. Brackets inside strings are skipped, and
    // an escaped quote does not end a string. 64 nested levels pass and the 65th opening bracket
    // throws; whether the brackets match is left to the parser.
    int depth = 0;
    bool inString = false, escaped = false;
    for (char ch : text) {
        if (inString) {
            if (escaped) escaped = false;
            else if (ch == '\\') escaped = true;
            else if (ch == '"') inString = false;
        } else if (ch == '"') {
            inString = true;
        } else if (ch == '[' || ch == '{') {
            if (++depth > kMaxJsonDepth)
                throw Failure(what + " nests deeper than " + std::to_string(kMaxJsonDepth) + " levels");
        } else if (ch == ']' || ch == '}') {
            --depth;
        }
    }
}

// Parses a value that is to be written into the game. The depth check comes first because
// RequireFiniteNumbers recurses. The false argument makes the parser return a discarded value on
// bad text instead of throwing, so the refusal can name what was wrong.
json ParseJson(const std::string& text, const std::string& what) {
    RequireShallow(text, what);
    json j = json::parse(text, nullptr, false);
    if (j.is_discarded()) throw Failure(what + " is not JSON (or holds a number too large): " + Excerpt(text));
    RequireFiniteNumbers(j, what);
    return j;
}

// Reads three tokens starting at t[from] as x, y, z. The caller must know they exist: move and
// turn require four arguments, which covers t[2] to t[4].
Vec3 Coordinates(const std::vector<std::string>& t, size_t from, const std::string& what) {
    return Vec3(static_cast<float>(NumberIn(t[from], what + " x", -kMaxCoordinate, kMaxCoordinate)),
                static_cast<float>(NumberIn(t[from + 1], what + " y", -kMaxCoordinate, kMaxCoordinate)),
                static_cast<float>(NumberIn(t[from + 2], what + " z", -kMaxCoordinate, kMaxCoordinate)));
}

json Vec(Vec3 v) { return json::array({v.x, v.y, v.z}); }

// Equality for expect. Numbers match within 1e-4, absolute up to magnitude 1 and relative above
// it: 100 and 100.009 match (tolerance about 0.01), while 0.5 and 0.5002 do not. Integers and
// floats compare with each other, arrays compare in order, objects regardless of key order, and
// everything else must be equal exactly.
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
        // Equal sizes, plus each key of a being found in b, mean the key sets are the same, so b
        // needs no loop of its own.
        if (a.size() != b.size()) return false;
        for (auto& [k, v] : a.items())
            if (!b.contains(k) || !Same(v, b[k])) return false;
        return true;
    }
    return a == b;
}

// Turns one argument of call into a Value of the type its text suggests: true becomes a bool, 3 an
// integer, 2.5 a double. Text that is not JSON, and also null, arrays and objects, is passed on as
// the token itself.
Value ArgValue(const std::string& token) {
    RequireShallow(token, "the argument");
    json j = json::parse(token, nullptr, false);
    if (!j.is_discarded()) {
        RequireFiniteNumbers(j, "the argument " + Excerpt(token));
        if (j.is_boolean()) return Value(j.get<bool>());
        // Integers are tested before is_number, which is true for them as well and would make 3 a
        // double.
        if (j.is_number_integer()) return Value(j.get<int64_t>());
        if (j.is_number()) return Value(j.get<double>());
        if (j.is_string()) return Value(j.get<std::string>());
    }
    return Value(token);   // a bare word is a text
}

// Goes through the value's JSON text, so answers and expect see the same form as for any other
// value.
json ValueJson(const Value& v) { return json::parse(v.ToJson(), nullptr, false); }

// Accepts exactly the two lower-case words; 1, yes or True are refused with the usage text of the
// command that asked.
bool Flag(const std::string& token, const char* usage) {
    if (token == "true") return true;
    if (token == "false") return false;
    throw Failure(std::string("usage: ") + usage);
}

}  // namespace

// ---------------------------------------------------------------- the session

struct Driver::Session {
    // The constructor fills world, dt and out by position, so these three must stay first and in
    // this order; the rest start from their defaults.
    World& world;
    double dt;
    std::ostream& out;
    // How many entries of the log, error and opened-URL lists have already been answered; each
    // list has its own mark.
    size_t logSeen = 0, errorsSeen = 0, openedSeen = 0;
    bool quit = false;
    // Counts blank and comment lines too, so the number in an error answer matches the line in the
    // script.
    int lineNo = 0;

    // One answer is one line of compact JSON, flushed at once so that a program reading through a
    // pipe is not left waiting for a full buffer.
    void Answer(const json& j) { out << Dump(j) << "\n" << std::flush; }
    // Runs up to n frames and stops early once the device has been asked to quit, so callers
    // answer with the frame number reached instead of assuming n.
    void Frames(long n) {
        for (long i = 0; i < n && !world.GetDevice().quitRequested; ++i) world.Tick(dt);
    }
    // Looks up an object by path and throws when there is none, so commands can use the reference
    // without a null check. ComponentOf does the same for components.
    SceneObject& Object(const std::string& path) {
        SceneObject* o = world.FindPath(path, true);
        if (!o) throw Failure("no object at path \"" + path + "\"");
        return *o;
    }
    Component& ComponentOf(SceneObject& o, const std::string& name) {
        Component* c = o.GetComponentByName(name);
        if (!c) throw Failure("\"" + o.Path() + "\" has no component " + name);
        return *c;
    }
    // Splits at the first dot; later dots stay in the second part.
    static std::pair<std::string, std::string> Split(const std::string& s) {
        size_t dot = s.find('.');
        if (dot == std::string::npos) throw Failure("expected Component.name, got " + s);
        return {s.substr(0, dot), s.substr(dot + 1)};
    }
    // Returns the entries added since the last call and moves the mark to the end. Reading
    // consumes: expect errors == [] also uses up the lines it compared, and a following errors
    // command starts after them.
    json Since(const std::vector<std::string>& all, size_t& seen) {
        json got = json::array();
        for (size_t i = seen; i < all.size(); ++i) got.push_back(all[i]);
        seen = all.size();
        return got;
    }
};

namespace {

using Session = Driver::Session;

struct Line {
    // Kept beside the tokens because splitting drops quotes and blanks, which JSON values and the
    // == of expect need intact.
    std::string raw;
    std::vector<std::string> t;   // t[0] is the command
};

// One command. A query answers {"value": ...} and `expect` can compare it; `run` does the rest (for
// a query without `run`, running it answers its value). `run` returns false for a failed expectation.
struct Command {
    const char* name;
    const char* args;
    const char* help;
    // Counts the arguments after the command name. The functions index t directly, so this must
    // cover each token they read without testing the size.
    size_t minArgs;
    json (*query)(Session&, const Line&);
    bool (*run)(Session&, const Line&);
};

// Declared ahead because RunExpect looks up and checks another command, while the table these
// functions use names RunExpect itself.
void Need(const Line& l, size_t n, const Command& c);
const Command* Find(const std::string& name);

bool Ok(Session& s) {
    s.Answer({{"ok", true}});
    return true;
}

// ---- queries

json QueryGet(Session& s, const Line& l) {
    SceneObject& o = s.Object(l.t[1]);
    json comps = json::array();
    for (auto& comp : o.Components()) comps.push_back(comp->Type().name);
    return json{{"path", o.Path()}, {"activeSelf", o.ActiveSelf()}, {"activeInHierarchy", o.ActiveInHierarchy()},
                {"tag", o.Tag()}, {"position", Vec(o.Position())}, {"euler", Vec(o.EulerAngles())}, {"components", comps}};
}

json QueryField(Session& s, const Line& l) {
    auto [cn, fn] = Session::Split(l.t[2]);
    Component& comp = s.ComponentOf(s.Object(l.t[1]), cn);
    // Answered before the field lookup, so enabled works even on a component whose type lists no
    // such field.
    if (fn == "enabled") return comp.Enabled();   // every component has it, outside its own fields
    if (const FieldInfo* f = comp.Type().FindField(fn)) return json::parse(FieldToJson(*f, f->address(&comp)));
    // A read-only field: a getter without arguments, the state a screen works out for itself.
    const MethodInfo* m = comp.Type().FindMethod(fn);
    // The getter is invoked with an empty argument list, so arity must be 0, and readOnly keeps a
    // query from triggering a method that is not marked so.
    if (m && m->readOnly && m->arity == 0 && m->returnsValue) return ValueJson(m->invoke(comp, {}));
    throw Failure(comp.Type().name + " has no field " + fn);
}

json QueryExists(Session& s, const Line& l) { return s.world.FindPath(l.t[1], true) != nullptr; }

json QuerySetting(Session& s, const Line& l) {
    auto& st = s.world.Settings();
    // HasKey tells a missing setting (null) from one stored as 0, which GetInt with its default of
    // 0 could not.
    return st.HasKey(l.t[1]) ? json(st.GetInt(l.t[1], 0)) : json(nullptr);
}

json QuerySettings(Session& s, const Line&) {
    json all = json::object();
    for (auto& [k, v] : s.world.Settings().All()) all[k] = v;
    return all;
}

json QueryState(Session& s, const Line&) {
    World& w = s.world;
    return json{{"scene", w.SceneIndex()}, {"name", w.SceneName()}, {"frame", w.Frame()}, {"time", w.GameTime()},
                {"timeScale", w.TimeScale()}, {"listenerVolume", w.ListenerVolume()}};
}

json QuerySky(Session& s, const Line&) { return s.world.Skybox(); }
json QueryLog(Session& s, const Line&) { return s.Since(s.world.LogLines(), s.logSeen); }
json QueryErrors(Session& s, const Line&) { return s.Since(s.world.ErrorLines(), s.errorsSeen); }
json QueryOpened(Session& s, const Line&) { return s.Since(s.world.GetDevice().openedUrls, s.openedSeen); }
json QueryAds(Session& s, const Line&) { return json::parse(AdsDriverState(s.world)); }

// ---- commands

bool RunFrames(Session& s, const Line& l) {
    s.Frames(Whole(l.t[1], "the frame count", 0, kMaxFrames));
    s.Answer({{"frame", s.world.Frame()}});
    return true;
}

bool RunSeconds(Session& s, const Line& l) {
    double seconds = NumberIn(l.t[1], "the time in seconds", 0, kMaxFrames * s.dt);
    // Rounds up to whole frames. 0.51 s at 1/60 s is 30.6 frames, so 31 run. The 1e-9 absorbs
    // rounding in the division: a result of 30.000000000000004 would otherwise cost an extra
    // frame. 0 s runs none.
    s.Frames(static_cast<long>(std::ceil(seconds / s.dt - 1e-9)));
    s.Answer({{"frame", s.world.Frame()}, {"unscaledTime", s.world.UnscaledTime()}});
    return true;
}

// The key stays down across the following commands until key up releases it; no frame runs here,
// so the game sees the change in the next one.
bool RunKey(Session& s, const Line& l) {
    auto k = KeyFromName(l.t[2]);
    if (!k) throw Failure("unknown key " + l.t[2]);
    if (l.t[1] == "down") s.world.GetInput().Press(*k);
    else if (l.t[1] == "up") s.world.GetInput().Release(*k);
    else throw Failure("usage: key down|up NAME");
    return Ok(s);
}

bool RunTap(Session& s, const Line& l) {
    auto k = KeyFromName(l.t[1]);
    if (!k) throw Failure("unknown key " + l.t[1]);
    s.world.GetInput().Press(*k);
    // The frame must run between Press and Release, or the game would have no frame in which the
    // key is down.
    s.Frames(1);
    s.world.GetInput().Release(*k);
    return Ok(s);
}

bool RunAxis(Session& s, const Line& l) {
    s.world.GetInput().SetAxis(l.t[1], static_cast<float>(NumberIn(l.t[2], "the axis value", -1, 1)));
    return Ok(s);
}

bool RunPress(Session& s, const Line& l) {
    SceneObject& o = s.Object(l.t[1]);
    auto* b = o.GetComponent<Button>();
    if (!b) throw Failure("\"" + l.t[1] + "\" has no Button");
    std::string why;
    // Refuses a click that CanPress rules out and passes its reason on, so a script cannot get
    // past a hidden or disabled button by naming its path.
    if (!CanPress(*b, &why)) throw Failure("a player could not press \"" + l.t[1] + "\": " + why);
    b->Click();
    return Ok(s);
}

bool RunJoystick(Session& s, const Line& l) {
    // As a finger on the on-screen stick: the scene must show one. (0, 0) lets go of it.
    float x = static_cast<float>(NumberIn(l.t[1], "the stick's x", -1, 1));
    float y = static_cast<float>(NumberIn(l.t[2], "the stick's y", -1, 1));
    auto* stick = s.world.FindObjectOfType<Joystick>();
    if (!stick || !stick->Enabled()) throw Failure("the scene shows no on-screen joystick");
    if (x == 0 && y == 0) stick->Release();
    else stick->Move(x, y);
    // Answers with the stick's own value after the move, so the script sees what the stick made of
    // the request.
    s.Answer({{"ok", true}, {"value", json::array({stick->value.x, stick->value.y})}});
    return true;
}

bool RunScreenshot(Session& s, const Line& l) {
    std::string why;
    if (!s.world.GetBackend().Screenshot(l.t[1], &why)) throw Failure(why);
    s.Answer({{"ok", true}, {"file", l.t[1]}});
    return true;
}

bool RunCall(Session& s, const Line& l) {
    auto [cn, mn] = Session::Split(l.t[2]);
    Component& comp = s.ComponentOf(s.Object(l.t[1]), cn);
    const MethodInfo* m = comp.Type().FindMethod(mn);
    if (!m) throw Failure(cn + " has no callable method " + mn);
    std::vector<Value> args;
    for (size_t i = 3; i < l.t.size(); ++i) args.push_back(ArgValue(l.t[i]));
    // Checked before the call, because invoke is handed the list as it is and the script should
    // get a clear message about the count.
    if (static_cast<size_t>(m->arity) != args.size())
        throw Failure(cn + "." + mn + " takes " + std::to_string(m->arity) + " argument(s)");
    Value result;
    size_t errorsBefore = s.world.ErrorLines().size();
    s.world.Guard(&comp, mn.c_str(), [&] { result = m->invoke(comp, args); });
    // ok is false when the call added error lines. The command still returns true, so a failing
    // call does not end the script; it has to look at ok or ask for errors.
    json a{{"ok", s.world.ErrorLines().size() == errorsBefore}};
    if (m->returnsValue) a["value"] = ValueJson(result);
    s.Answer(a);
    return true;
}

bool RunScene(Session& s, const Line& l) {
    // Taken from the raw line, so a scene name with blanks works with or without quotes.
    std::string target = RestAfter(l.raw, 1);
    if (target.size() >= 2 && target.front() == '"') target = target.substr(1, target.size() - 2);
    SceneSource* source = s.world.Source();
    if (!source) throw Failure("no content is loaded");
    // A target made up of digits alone is an index and is range-checked against the scene count;
    // anything else is looked up as a name.
    bool numeric = !target.empty() && std::all_of(target.begin(), target.end(), [](char ch) { return ch >= '0' && ch <= '9'; });
    int index = numeric ? static_cast<int>(Whole(target, "the scene index", 0, source->SceneCount() - 1))
                        : source->SceneIndex(target);
    if (index < 0) throw Failure("no scene " + target + " in the build");
    s.world.LoadSceneNow(index);
    // Success is judged by which scene is current after the load.
    if (s.world.SceneIndex() != index) throw Failure("scene " + target + " could not be loaded (see errors)");
    s.Answer({{"scene", s.world.SceneIndex()}, {"name", s.world.SceneName()}});
    return true;
}

bool RunSet(Session& s, const Line& l) {
    auto [cn, fn] = Session::Split(l.t[2]);
    SceneObject& o = s.Object(l.t[1]);
    Component& comp = s.ComponentOf(o, cn);
    std::string text = RestAfter(l.raw, 3);
    // The parsed value serves the checks and the enabled case; a field is written from the text
    // itself, after it has passed the depth and range checks.
    json v = ParseJson(text, "the value");
    if (fn == "enabled") {
        if (!v.is_boolean()) throw Failure("enabled takes true or false");
        comp.SetEnabled(v.get<bool>());
        return Ok(s);
    }
    const FieldInfo* f = comp.Type().FindField(fn);
    if (!f) {
        // Tells a read-only getter, which field can show, from a name that does not exist, so the
        // author knows which mistake was made.
        const MethodInfo* m = comp.Type().FindMethod(fn);
        if (m && m->readOnly) throw Failure(comp.Type().name + "." + fn + " is read-only");
        throw Failure(comp.Type().name + " has no field " + fn);
    }
    FieldFromJson(s.world, *f, f->address(&comp), text, &o);
    return Ok(s);
}

bool RunMove(Session& s, const Line& l) {
    s.Object(l.t[1]).SetPosition(Coordinates(l.t, 2, "the position"));   // physics sees it on its next step
    return Ok(s);
}

bool RunTurn(Session& s, const Line& l) {
    s.Object(l.t[1]).SetEulerAngles(Coordinates(l.t, 2, "the angle"));
    return Ok(s);
}

bool RunActive(Session& s, const Line& l) {
    s.Object(l.t[1]).SetActive(Flag(l.t[2], "active PATH true|false"));
    return Ok(s);
}

bool RunSetting(Session& s, const Line& l) {
    // Without a VALUE the command is a plain query. The table must still list a run function for
    // the writing form, and Run prefers that one, so both cases are handled here.
    if (l.t.size() == 2) {
        s.Answer({{"value", QuerySetting(s, l)}});
        return true;
    }
    // A stored value set from outside, as an earlier session of the player would have left it.
    int v = static_cast<int>(Whole(l.t[2], "the setting's value", INT32_MIN, INT32_MAX));
    s.world.Settings().SetInt(l.t[1], v);
    // Called here so that storing the value does not depend on a later command running a frame.
    s.world.Settings().EndFrame();
    return Ok(s);
}

bool RunOnline(Session& s, const Line& l) {
    s.world.GetDevice().internetReachable = Flag(l.t[1], "online true|false");
    return Ok(s);
}

bool RunClock(Session& s, const Line& l) {
    LocalDateTime when;
    if (!DeviceClock::ParseIso(l.t[1], &when))
        throw Failure("expected a local date and time like 2026-12-23T08:30:00, got " + l.t[1]);
    DeviceClock::Pin(when);
    return Ok(s);
}

bool RunAds(Session& s, const Line& l) {
    if (l.t.size() == 1) {
        s.Answer({{"value", QueryAds(s, l)}});
        return true;
    }
    try {
        // The reply is already finished text, so it is written directly, with the same newline and
        // flush that Answer would add.
        s.out << AdsDriverCommand(s.world, std::vector<std::string>(l.t.begin() + 1, l.t.end())) << "\n" << std::flush;
    } catch (const std::invalid_argument& e) {
        throw Failure(e.what());
    }
    return true;
}

bool RunWeb(Session& s, const Line&) {
    // Downloads take real time: frames run until every web request has finished (10 s at most).
    auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    // The limit uses the steady clock, which does not jump when the system time is changed. The
    // pause of 1 ms in each round gives the downloads real time to proceed.
    while (WebRequestsInFlight(s.world) > 0 && std::chrono::steady_clock::now() < until) {
        s.Frames(1);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    // Reaching the limit is not an error: pending is then above 0, and a script that depends on
    // the downloads should check it.
    s.Answer({{"frame", s.world.Frame()}, {"pending", WebRequestsInFlight(s.world)}});
    return true;
}

bool RunExpect(Session& s, const Line& l) {
    const char* usage = "usage: expect QUERY [/pointer] == JSON";
    size_t eq = l.raw.find(" == ");
    // 7 is the length of "expect " with its blank. In expect setting Coins == 5 the separator is
    // at 20, so the query is the 13 characters setting Coins. The first " == " in the line counts,
    // so the query part cannot contain one.
    if (eq == std::string::npos || eq < 7) throw Failure(usage);
    Line q{l.raw.substr(7, eq - 7), Tokens(l.raw.substr(7, eq - 7))};
    if (q.t.empty()) throw Failure(usage);
    std::string pointer;
    // A last token starting with a slash selects part of the answer: expect get Player /position/1
    // == 0 compares the y of the position.
    if (q.t.size() > 1 && !q.t.back().empty() && q.t.back()[0] == '/') {
        pointer = q.t.back();
        q.t.pop_back();
    }
    const Command* c = Find(q.t[0]);
    if (!c || !c->query) throw Failure("unknown query " + q.t[0]);
    // Checked after the pointer has been removed, so that it does not pass for a missing argument
    // of the query.
    Need(q, c->minArgs, *c);
    json actual = c->query(s, q);
    if (!pointer.empty()) {
        json::json_pointer p(pointer);
        // Tested first, because indexing a non-const value with a pointer to a missing member
        // would create a null there instead of failing.
        if (!actual.contains(p)) throw Failure("the answer has no " + pointer + ": " + Dump(actual));
        actual = actual[p];
    }
    RequireShallow(l.raw.substr(eq + 4), "the expected value");
    // Parsed without the number range check of ParseJson, since this value is compared and not
    // written into the game: an expected 3000000000 is allowed.
    json expected = json::parse(l.raw.substr(eq + 4), nullptr, false);
    if (expected.is_discarded()) throw Failure("the expected value is not JSON: " + Excerpt(l.raw.substr(eq + 4)));
    if (!Same(actual, expected)) {
        s.Answer({{"error", "expectation failed"}, {"line", s.lineNo}, {"expected", expected}, {"actual", actual}});
        // The failure has been answered here in full, so false tells Run to stop with code 1
        // without a second error line.
        return false;
    }
    return Ok(s);
}

bool RunQuit(Session& s, const Line&) {
    // Run tests this before reading again, so the lines after quit stay unread and the script ends
    // with 0.
    s.quit = true;
    return Ok(s);
}

// The README's driver table lists these, in this order.
const Command kCommands[] = {
    {"frames", "N", "runs N frames of the fixed frame time (0..1000000)", 1, nullptr, RunFrames},
    {"seconds", "T", "runs frames for T seconds of unscaled time (they run while the game is paused)", 1, nullptr, RunSeconds},
    {"key", "down|up NAME", "holds or releases a key (W, A, S, D, UpArrow, LeftShift, Escape, ...)", 2, nullptr, RunKey},
    {"tap", "NAME", "the key is down for one frame", 1, nullptr, RunTap},
    {"axis", "NAME VALUE", "sets Horizontal or Vertical to -1..1", 2, nullptr, RunAxis},
    {"press", "PATH", "clicks the button at PATH, only if it is active, interactable and its canvas enabled", 1, nullptr, RunPress},
    {"call", "PATH Component.Method [ARG ...]", "calls a button-callable method; prints its result if it has one", 2, nullptr, RunCall},
    {"scene", "INDEX|NAME", "loads a scene now", 1, nullptr, RunScene},
    {"get", "PATH", "active flags, tag, world position, Euler angles, component names", 1, QueryGet, nullptr},
    {"exists", "PATH", "true or false: whether an object is at PATH (the script goes on either way)", 1, QueryExists, nullptr},
    {"field", "PATH Component.field", "a declared field, a read-only one, or an engine component's state", 2, QueryField, nullptr},
    {"set", "PATH Component.field JSON", "writes a field (paths in it are relative to PATH's object)", 3, nullptr, RunSet},
    {"move", "PATH X Y Z", "puts the object at that world position (physics sees it on its next step)", 4, nullptr, RunMove},
    {"turn", "PATH X Y Z", "sets the object's world Euler angles", 4, nullptr, RunTurn},
    {"active", "PATH true|false", "activates or deactivates the object", 2, nullptr, RunActive},
    {"setting", "KEY [VALUE]", "one stored setting (null when missing); with a VALUE, stores that integer at once", 1, QuerySetting, RunSetting},
    {"settings", "", "all stored settings", 0, QuerySettings, nullptr},
    {"log", "", "the log lines since the last time they were asked for", 0, QueryLog, nullptr},
    {"errors", "", "the error lines since the last time they were asked for", 0, QueryErrors, nullptr},
    {"opened", "", "the opened URLs since the last time they were asked for", 0, QueryOpened, nullptr},
    {"state", "", "scene index and name, frame, game time, time scale, listener volume", 0, QueryState, nullptr},
    {"sky", "", "the current skybox name", 0, QuerySky, nullptr},
    {"online", "true|false", "the device's internet reachability", 1, nullptr, RunOnline},
    {"clock", "YYYY-MM-DDTHH:MM:SS", "pins the device's local clock", 1, nullptr, RunClock},
    {"joystick", "X Y", "a finger on the scene's on-screen stick at deflection X, Y (-1..1); 0 0 lets go", 2, nullptr, RunJoystick},
    {"screenshot", "FILE", "writes a PNG of the window (only with --window)", 1, nullptr, RunScreenshot},
    {"ads", "[close | fill NETWORK RATE DELAY | native TEMPLATE]",
     "what the ad stand-ins were asked and show; closes the shown ad; sets a network's fill; the next native ad's template", 0,
     QueryAds, RunAds},
    {"web", "", "runs frames until every web request has finished (at most 10 s of real time)", 0, nullptr, RunWeb},
    {"expect", "QUERY [/pointer] == JSON", "compares a query's value (numbers to 1e-4)", 3, nullptr, RunExpect},
    {"quit", "", "ends the script", 0, nullptr, RunQuit},
};

// An exact, case-sensitive match; null when the name is unknown, which both callers turn into a
// refusal.
const Command* Find(const std::string& name) {
    for (const Command& c : kCommands)
        if (name == c.name) return &c;
    return nullptr;
}

void Need(const Line& l, size_t n, const Command& c) {
    // One more than n because t[0] is the command name. Surplus arguments are not refused here.
    if (l.t.size() < n + 1) throw Failure(std::string("usage: ") + c.name + (*c.args ? " " : "") + c.args);
}

}  // namespace

Driver::Driver(World& world, double fixedDt, std::ostream& out)
    : s_(std::make_unique<Session>(Session{world, fixedDt, out})) {}

// Defined here, where Session is a complete type, which the unique_ptr needs to delete it.
Driver::~Driver() = default;

std::string Driver::HelpText() {
    std::string out;
    for (const Command& c : kCommands) {
        std::string usage = std::string(c.name) + (*c.args ? " " : "") + c.args;
        // Pads the usage to 40 columns so the help texts line up: frames N has 8 characters and
        // gets 32 blanks. A usage of 40 or more gets a single blank.
        out += "  " + usage + std::string(usage.size() < 40 ? 40 - usage.size() : 1, ' ') + c.help + "\n";
    }
    return out;
}

std::vector<std::string> Driver::CommandNames() {
    std::vector<std::string> names;
    for (const Command& c : kCommands) names.push_back(c.name);
    return names;
}

// Returns 0 at the end of the input or after quit, and 1 at the first error or failed expectation;
// later lines are then not run. The Session belongs to the Driver, so line numbers and read marks
// carry on if Run is called again.
int Driver::Run(std::istream& in) {
    Session& s = *s_;
    std::string line;
    while (!s.quit && std::getline(in, line)) {
        ++s.lineNo;
        // The carriage return counts as blank, so empty lines of a script with Windows line ends
        // are skipped too.
        size_t a = line.find_first_not_of(" \t\r");
        if (a == std::string::npos || line[a] == '#') continue;
        line = line.substr(a);
        while (!line.empty() && (line.back() == '\r' || line.back() == ' ')) line.pop_back();
        try {
            // Done before the line is split, so commands work on well-formed text and names taken
            // from it can be quoted in answers unchanged.
            if (!ValidUtf8(line)) throw Failure("the line is not UTF-8 text");
            Line l{line, Tokens(line)};
            const Command* c = l.t.empty() ? nullptr : Find(l.t[0]);
            if (!c) throw Failure("unknown command " + (l.t.empty() ? line : l.t[0]));
            Need(l, c->minArgs, *c);
            bool ok = true;
            // run wins when an entry has both functions, as setting and ads do. An entry without
            // run must have a query, since that is called without a test.
            if (c->run) ok = c->run(s, l);
            else s.Answer({{"value", c->query(s, l)}});
            if (!ok) return 1;
        } catch (const std::exception& e) {
            // The line is cut before it is escaped: the cut counts bytes and may split a
            // character, whose remaining bytes then appear as \xNN.
            s.Answer({{"error", Excerpt(e.what(), 1000)}, {"line", s.lineNo}, {"command", EscapeBadBytes(Excerpt(line))}});
            return 1;
        }
    }
    return 0;
}

}  // namespace bd
