/*
 * Turns a folder of JSON content into live objects and reports mistakes with their file and place.
 * A scene's text is read and its nesting checked, ParseObject expands templates into a tree of
 * ObjDef, CheckFields tries the field values against that tree, and Build creates the objects
 * first and fills their fields second. Checks and fills share Apply, which only checks when its
 * address is null, and a Resolver that finds paths in the parsed tree or the live world. Impl
 * caches parsed scenes and template documents. The last functions read and write single fields and
 * calls as text.
 */
#include "platform/engine/SceneLoader.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <deque>
#include <filesystem>
#include <fstream>
#include <limits>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <set>
#include <sstream>
#include <string_view>
#include <unordered_map>
#include <variant>

#include "platform/engine/Audio.h"
#include "platform/engine/Renderer.h"

namespace bd {

using json = nlohmann::json;
namespace fs = std::filesystem;

namespace {

// One text for an exception's message: a line break between two lines, none at the end.
std::string Join(const std::vector<std::string>& lines) {
    std::string out;
    for (auto& l : lines) out += (out.empty() ? "" : "\n") + l;
    return out;
}

// A JSON pointer's step for an object key: "~" and "/" are escaped.
void AppendKey(std::string& out, std::string_view key) {
    if (std::none_of(key.begin(), key.end(), [](char c) { return c == '~' || c == '/'; })) {
        out += key;
        return;
    }
    // One pass over the key, so the "~" of an escape just written is not escaped again: "a/b~"
    // becomes "a~1b~0".
    for (char c : key) {
        if (c == '~') out += "~0";
        else if (c == '/') out += "~1";
        else out += c;
    }
}

// A place in a content file: the file (relative to the content folder) and a JSON pointer. Every
// field of a scene keeps one, so the file's name is shared, not copied into each.
struct Where {
    std::shared_ptr<const std::string> file;
    std::string pointer;
    Where() = default;
    // Starts a new shared file name; the places made from this one through At() hold the same
    // string.
    Where(std::string f, std::string ptr) : file(std::make_shared<const std::string>(std::move(f))), pointer(std::move(ptr)) {}
    Where(std::shared_ptr<const std::string> f, std::string ptr) : file(std::move(f)), pointer(std::move(ptr)) {}
    // Adds one escaped step and keeps the file: At("a/b") on "/objects/0" gives "/objects/0/a~1b".
    Where At(const std::string& key) const {
        std::string k;
        k.reserve(pointer.size() + 1 + key.size());
        k += pointer;
        k += '/';
        AppendKey(k, key);
        return Where{file, std::move(k)};
    }
    Where At(size_t i) const { return Where{file, pointer + "/" + std::to_string(i)}; }
};

// A place below a Where, spelled out only where it is kept or a problem is reported there: nearly
// every value is fine, and a scene's thousands of objects, components and list entries would
// otherwise each build a pointer. The chain lives on the stack of the walk over the file; a key is
// viewed, so it must outlive the place (the parsed document's keys and literals do).
struct Place {
    // Set only on the first place of a chain. The places below it have `up` instead, and a null
    // `up` is how the functions here know they have reached the start.
    const Where* base = nullptr;   // the start of the chain
    const Place* up = nullptr;     // or the place this one is inside
    std::string_view key;          // with a key, else an index
    bool keyed = false;
    size_t index = 0;
    explicit Place(const Where& w) : base(&w) {}
    Place(const Place& parent, std::string_view k) : up(&parent), key(k), keyed(true) {}
    Place(const Place& parent, size_t i) : up(&parent), index(i) {}
    // Builds the whole pointer from the chain: a scene's start, then "objects", 3 and "name" spell
    // "/objects/3/name". The file name is found at the chain's start and shared with it.
    Where Spell() const {
        if (!up) return *base;
        std::string pointer;
        pointer.reserve(128);   // one allocation for any pointer a scene has
        AppendPointer(pointer);
        const Place* root = this;
        while (root->up) root = root->up;
        return Where{root->base->file, std::move(pointer)};
    }

private:
    // Goes up before it appends, so the outermost step is written first.
    void AppendPointer(std::string& out) const {
        if (!up) {
            out += base->pointer;
            return;
        }
        up->AppendPointer(out);
        out += '/';
        if (keyed) {
            AppendKey(out, key);
        } else {
            // Room for the longest 64-bit index, which has 20 digits. to_chars writes no end mark,
            // so the append runs up to the pointer it returns.
            char digits[24];
            out.append(digits, std::to_chars(digits, digits + sizeof digits, index).ptr);
        }
    }
};

// At most `cap` bytes of `s`, cut on a UTF-8 character boundary, with "..." when cut: problem lines
// quote content, and content decides how long its names are.
std::string Clip(const std::string& s, size_t cap) {
    if (s.size() <= cap) return s;
    // A byte of the form 10xxxxxx continues a character, so the cut moves back to that character's
    // first byte. With a cap of 4, "abc" followed by a two-byte letter and "x" is cut at 3 and
    // gives "abc...". The result can thus be three bytes longer than the cap.
    size_t end = cap;
    while (end > 0 && (static_cast<unsigned char>(s[end]) & 0xC0) == 0x80) --end;
    return s.substr(0, end) + "...";
}

struct ProblemList {
    // Checks add to this list and carry on where they can, so one load reports several mistakes
    // together. Callers take a list that did not grow for success.
    std::vector<std::string> list;
    void Add(const Where& w, const std::string& what) {
        // One line per problem, as "file: pointer: what". The start of a document, whose pointer
        // is empty, is shown as "/". The three parts are clipped apart, so a huge file name or
        // pointer cannot push the message itself out.
        list.push_back(Clip(w.file ? *w.file : std::string(), 200) + ": " + (w.pointer.empty() ? "/" : Clip(w.pointer, 300)) + ": " + Clip(what, 400));
    }
    void Add(const Place& at, const std::string& what) { Add(at.Spell(), what); }
};

// Nesting deeper than this is refused before parsing: no scene needs it, and every walk over the
// parsed value recurses once per level.
constexpr int kMaxObjectNesting = 128;
// Counted apart from the objects: a text may have 128 objects and 64 lists open at the same time.
constexpr int kMaxArrayNesting = 64;
// Scene objects in one level of the tree (templates included) and made by one scene or template
// expansion: beyond these a file is taken for a mistake (a template that doubles itself).
constexpr int kMaxObjectDepth = 64;
// Also the longest list a field may hold, see Apply.
constexpr size_t kMaxObjects = 200000;
// Coordinates and scales of scene objects: far beyond any level, yet safe for the physics' floats.
constexpr double kMaxCoordinate = 1e6;

// Where the JSON text nests deeper than the caps, as a problem text; empty when it does not.
std::string NestingProblem(const std::string& text) {
    // Runs between the characters that matter are skipped in tight loops: a scene file is mostly
    // indentation and quoted names.
    static const auto kMatters = [] {
        // One flag per byte value, indexed as unsigned char: a plain char may be negative for
        // bytes above 127 and would index before the table.
        std::array<bool, 256> t{};
        for (unsigned char c : std::string_view("\"{}[]")) t[c] = true;
        return t;
    }();
    // How many objects and lists are open at this point, not how many the text has; `open`
    // remembers their order, so that a closing bracket lowers the right count.
    int objects = 0, arrays = 0;
    std::vector<char> open;
    const char* s = text.data();
    const size_t n = text.size();
    for (size_t i = 0; i < n; ++i) {
        while (i < n && !kMatters[static_cast<unsigned char>(s[i])]) ++i;
        if (i == n) break;
        const char c = s[i];
        if (c == '"') {
            // Brackets inside quoted text do not nest, so the whole string is skipped. A backslash
            // skips the next character too, which keeps an escaped quote from ending the string.
            // If the closing quote is missing, `i` runs past the end, the outer loop stops, and
            // the parser reports the error.
            for (++i; i < n && s[i] != '"'; ++i)
                if (s[i] == '\\') ++i;
        } else if (c == '{' || c == '[') {
            open.push_back(c);
            // The 129th object or the 65th list open at one time is refused. A long but flat file
            // passes, as closed ones no longer count.
            if ((c == '{' ? ++objects : ++arrays) > (c == '{' ? kMaxObjectNesting : kMaxArrayNesting))
                return std::string("nested deeper than ") + std::to_string(kMaxObjectNesting) + " objects or " +
                       std::to_string(kMaxArrayNesting) + " lists (at byte " + std::to_string(i) + ")";
        } else if (!open.empty()) {
            // Goes by what was opened last, not by which bracket closes it: a mismatch such as
            // "[}" is the parser's to report, and a closing bracket with nothing open is ignored.
            --(open.back() == '{' ? objects : arrays);
            open.pop_back();
        }
    }
    return {};
}

// A JSON number as a float, only when it is one: converting a larger double is undefined.
bool FiniteFloat(const json& v, double limit = std::numeric_limits<float>::max()) {
    // 1e39 is a valid double yet above the largest float, about 3.4e38, so it fails here.
    if (!v.is_number()) return false;
    double d = v.get<double>();
    return std::isfinite(d) && std::fabs(d) <= limit;
}

// A field's value as every build writes it, worked out once when the scene is checked: a scene is
// built again at each restart of a level. References, wirings, maps, lists and structs are still
// read from the file's value at each build (references find the objects of that build).
using PlainValue = std::variant<std::monostate, bool, int, float, double, std::string, Vec2, Vec3, Color>;

struct FieldDef {
    std::string name;
    json value;
    Where where;
    const FieldInfo* info = nullptr;   // the type's field of that name, found once when parsed
    PlainValue plain;                  // set once the value passed its check, for the kinds above
};

struct CompDef {
    // Not null in a parsed component: ParseComponent drops an entry whose type is unknown.
    const TypeInfo* type = nullptr;
    bool enabled = true;
    std::vector<FieldDef> fields;
};

struct ObjDef {
    std::string name;
    // Set once a "name" was accepted, from the template or from the object itself; ParseObject
    // reports an object that ends without one.
    bool named = false;
    std::string tag = "Untagged";
    bool active = true;
    Vec3 position, rotation, scale = Vec3::One();
    std::vector<CompDef> comps;
    std::vector<ObjDef> children;
};

// Appends a short JSON excerpt of `v`, stopping once `out` holds `cap` bytes: the value may be huge.
void Brief(const json& v, std::string& out, size_t cap) {
    if (out.size() >= cap) return;
    if (v.is_array() || v.is_object()) {
        out += v.is_array() ? '[' : '{';
        bool first = true;
        // The length is tested before each entry, so a list of many thousands costs only the few
        // entries that fit.
        for (auto it = v.begin(); it != v.end() && out.size() < cap; ++it, first = false) {
            if (!first) out += ",";
            // By default dump() throws on broken UTF-8. With `replace` such bytes become the
            // replacement character, so that reporting a bad value does not fail itself.
            if (v.is_object()) out += json(Clip(it.key(), cap)).dump(-1, ' ', false, json::error_handler_t::replace) + ":";
            Brief(*it, out, cap);
        }
        out += v.is_array() ? ']' : '}';
    } else if (v.is_string()) {
        out += json(Clip(v.get<std::string>(), cap)).dump(-1, ' ', false, json::error_handler_t::replace);
    } else {
        out += v.dump();
    }
}

// Brief may overshoot by the piece it is writing, hence the second cut. A text of 100 letters
// comes back from Brief as 60 letters, "..." and two quotes, 65 bytes; Clip leaves the opening
// quote, 59 letters and "...".
std::string Describe(const json& v) {
    std::string s;
    Brief(v, s, 60);
    return Clip(s, 60);
}

// Needs exactly `n` numbers, each finite and within +-limit. On false, `out` may hold the first
// few of them, so callers must not use it then.
bool ReadVec(const json& v, int n, float* out, double limit = std::numeric_limits<float>::max()) {
    if (!v.is_array() || static_cast<int>(v.size()) != n) return false;
    for (int i = 0; i < n; ++i) {
        if (!FiniteFloat(v[i], limit)) return false;
        out[i] = v[i].get<float>();
    }
    return true;
}

bool ReadColor(const json& v, Color* c) {
    // Takes a list of three or four numbers or a hex text. The alpha starts at 1 and stays so when
    // only three numbers are given. List values are not limited to 0..1, and `c` is written only
    // on success.
    float f[4] = {0, 0, 0, 1};
    if (v.is_array() && (v.size() == 3 || v.size() == 4)) {
        if (!ReadVec(v, static_cast<int>(v.size()), f)) return false;
        *c = Color{f[0], f[1], f[2], f[3]};
        return true;
    }
    if (v.is_string()) {
        std::string s = v.get<std::string>();
        // The length counts the "#": 7 for "#rrggbb", 9 for "#rrggbbaa". All digits are checked
        // before any is converted, because `digit` below assumes a hex digit.
        if ((s.size() != 7 && s.size() != 9) || s[0] != '#') return false;
        for (size_t i = 1; i < s.size(); ++i)
            if (!std::isxdigit(static_cast<unsigned char>(s[i]))) return false;
        auto digit = [&](size_t at) {
            const char c = static_cast<char>(std::tolower(static_cast<unsigned char>(s[at])));
            return c <= '9' ? c - '0' : c - 'a' + 10;
        };
        // Two hex digits make one channel: in "#6fa35a" the first pair is 6 * 16 + 15 = 111, and
        // 111 / 255 gives a red of about 0.435.
        auto byte = [&](size_t at) { return static_cast<float>(digit(at) * 16 + digit(at + 1)) / 255.0f; };
        *c = Color{byte(1), byte(3), byte(5), s.size() == 9 ? byte(7) : 1.0f};
        return true;
    }
    return false;
}

// A list or an object gives nullopt, "not a single value", which differs from the empty Value that
// a JSON null gives.
std::optional<Value> JsonToValue(const json& j) {
    if (j.is_null()) return Value{};
    if (j.is_boolean()) return Value(j.get<bool>());
    // Must come before the integer case, which is also true for unsigned numbers: one above
    // INT64_MAX does not fit an int64_t and is kept as a double, with the rounding that brings.
    if (j.is_number_unsigned() && j.get<uint64_t>() > static_cast<uint64_t>(INT64_MAX)) return Value(j.get<double>());
    if (j.is_number_integer()) return Value(j.get<int64_t>());
    if (j.is_number()) return Value(j.get<double>());
    if (j.is_string()) return Value(j.get<std::string>());
    return std::nullopt;
}

// The value `Apply` writes for a field of a plain kind, from a value that passed its check; none
// for the other kinds.
PlainValue Plain(const FieldInfo& f, const json& v) {
    // Each case returns exactly the C++ type of its field kind, since WritePlain picks the type it
    // writes through from the variant. A float returned for a Double field would be written as a
    // float.
    switch (f.kind) {
        case FieldKind::Bool: return v.get<bool>();
        // Read as a double because 5.0 also counts as a whole number; the check has already kept
        // the value within the range of an int.
        case FieldKind::Int: return static_cast<int>(v.get<double>());
        case FieldKind::Float: return v.get<float>();
        case FieldKind::Double: return v.get<double>();
        case FieldKind::String: return v.get<std::string>();
        case FieldKind::Vec2: {
            float a[2];
            // The result can be ignored only because the value passed Apply's check. Called with
            // an unchecked value, `a` could stay unset.
            ReadVec(v, 2, a);
            return Vec2{a[0], a[1]};
        }
        case FieldKind::Vec3: {
            float a[3];
            ReadVec(v, 3, a);
            return Vec3{a[0], a[1], a[2]};
        }
        case FieldKind::Color: {
            Color c;
            ReadColor(v, &c);
            return c;
        }
        default: return std::monostate{};
    }
}

// Copies the stored value to the field at `address` and returns true. False means nothing is
// stored for this field, and the caller has to go through Apply. The field must have the very type
// that the variant holds.
bool WritePlain(const PlainValue& plain, void* address) {
    return std::visit(
        [address](const auto& value) {
            using T = std::decay_t<decltype(value)>;
            if constexpr (std::is_same_v<T, std::monostate>) {
                return false;
            } else {
                *static_cast<T*>(address) = value;
                return true;
            }
        },
        plain);
}

// ---- reference resolution, over either the parsed tree (checks) or the live world (builds) ----

struct Resolver {
    virtual ~Resolver() = default;
    // A node is an opaque pointer that only the resolver that returned it understands: a DefNode
    // in one, a SceneObject in the other. Null means nothing was found. `from` is where paths
    // starting with "." or ".." begin.
    virtual const void* Find(const void* from, const std::string& path) = 0;
    // First component on the node that satisfies `fits` (probes stand in for parsed components).
    virtual RefBase Component(const void* node, const std::function<bool(const bd::Component&)>& fits, bool* found) = 0;
    // The parsed tree has no live object to refer to, so its resolver returns an empty reference
    // here and in Component(). That is why success is told through a found node and `found`, not
    // through the reference.
    virtual RefBase Object(const void* node) = 0;
};

// The first root of each name: a path's first step is found without going through every root.
struct NameHash {
    using is_transparent = void;
    // Together with the transparent equal_to<> this lets a step of a path be looked up as a
    // string_view, without building a std::string for it.
    size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
};
template <class N>
using RootIndex = std::unordered_map<std::string, const N*, NameHash, std::equal_to<>>;

template <class N, class Name>
RootIndex<N> IndexRoots(const std::vector<const N*>& roots, Name name) {
    RootIndex<N> index;
    // emplace leaves an entry that is already there, so of several roots with one name the first
    // in the scene's order is found; assigning would keep the last.
    for (const N* r : roots) index.emplace(name(r), r);
    return index;
}

template <class N>
const N* FindRoot(const RootIndex<N>& roots, std::string_view name) {
    auto r = roots.find(name);
    return r == roots.end() ? nullptr : r->second;
}

// Walks a path over any tree with parent() and child(node, name), step by step over the text.
template <class N, class Parent, class Child>
const N* Walk(const N* from, const RootIndex<N>& roots, const std::string& path, Parent parent, Child child) {
    // A path starts at a root object's name, or at `from` when its first step is "." or "..". From
    // Panel inside Room, "../Door/Handle" goes up to Room, then to its child Door, then to Handle.
    // "Door" without dots is looked up among the roots, not among the children of `from`. An empty
    // path finds nothing.
    if (path.empty()) return nullptr;
    const std::string_view all(path);
    size_t start = 0;
    std::string_view p;
    bool last = false;
    auto step = [&] {   // the next part between slashes; false past the end
        // After a trailing slash `start` equals the size and one empty part is still returned;
        // only beyond that is the text used up.
        if (start > all.size()) return false;
        const size_t slash = all.find('/', start);
        const size_t end = slash == std::string_view::npos ? all.size() : slash;
        p = all.substr(start, end - start);
        last = slash == std::string_view::npos;
        start = end + 1;
        return true;
    };
    const N* at = nullptr;
    bool atRoots = false;   // ".." from a root object: the scene's top level, where its siblings are
    for (bool first = true; step(); first = false) {
        if (first) {
            if (p != "." && p != "..") {
                at = FindRoot(roots, p);
                continue;
            }
            // `from` may be null, as when there is no object to start from; a relative path then
            // ends at the test below and finds nothing.
            at = from;   // and the step itself is taken below
        }
        if (!at && !atRoots) break;
        // An empty last part is ignored, so "Door/" means Door. An empty part in the middle is
        // looked up as a name like the others.
        if (p == "." || (p.empty() && last)) continue;
        if (p == "..") {
            // The top level has nothing above it.
            if (atRoots) return nullptr;
            // No parent means `at` was a root, so the walk now stands at the top level. From the
            // root Door, "../Lamp" sets atRoots here, and the next step finds the root Lamp.
            at = parent(at);
            atRoots = at == nullptr;
            continue;
        }
        if (atRoots) {
            at = FindRoot(roots, p);
            atRoots = false;
        } else {
            at = child(at, p);
        }
    }
    // A path that ends at the top level, such as ".." from a root, names no object.
    return atRoots ? nullptr : at;
}

// The parsed tree with parent links, and probes: detached instances that answer "is it a T".
struct DefNode {
    const ObjDef* def;
    const DefNode* parent;
    std::vector<const DefNode*> children;
};

class Probes {
public:
    // The type tests take a component instance, which a parsed scene does not have yet. One is
    // made per type on first use and kept for later questions; it belongs to no object.
    const bd::Component* Of(const TypeInfo* t) {
        auto& p = probes_[t];
        // A type without `make` leaves the entry empty, so null is returned and callers must test
        // for it.
        if (!p && t->make) p = t->make();
        return p.get();
    }

private:
    std::map<const TypeInfo*, std::unique_ptr<bd::Component>> probes_;
};

class DefResolver : public Resolver {
public:
    // Takes addresses inside `roots`, so the tree must not grow, move or be reordered while the
    // resolver lives. `world` may be null, in which case no object outside the tree is accepted.
    DefResolver(const std::vector<ObjDef>& roots, World* world, Probes& probes) : world_(world), probes_(probes) {
        std::vector<const DefNode*> top;
        for (auto& r : roots) top.push_back(Index(r, nullptr));
        roots_ = IndexRoots<DefNode>(top, [](const DefNode* d) -> const std::string& { return d->def->name; });
    }
    const DefNode* NodeOf(const ObjDef& d) const {
        auto it = byDef_.find(&d);
        return it == byDef_.end() ? nullptr : it->second;
    }
    const void* Find(const void* from, const std::string& path) override {
        const DefNode* f = static_cast<const DefNode*>(from);
        const DefNode* n = Walk<DefNode>(
            f, roots_, path, [](const DefNode* d) { return d->parent; },
            [](const DefNode* d, std::string_view name) -> const DefNode* {
                for (const DefNode* c : d->children)
                    if (c->def->name == name) return c;
                return nullptr;
            });
        if (n) return n;
        // Objects kept from earlier scenes can be named too; they are checked when the scene is built.
        const std::string_view first = std::string_view(path).substr(0, path.find('/'));
        if (world_ && first != "." && first != "..")
            for (SceneObject* r : world_->Roots())
                if (r->Name() == first) return &kKept;
        return nullptr;
    }
    RefBase Component(const void* node, const std::function<bool(const bd::Component&)>& fits, bool* found) override {
        *found = node == &kKept;
        // The kept marker is not a DefNode and must be told apart before the cast below. Its
        // components cannot be known yet, so it is taken to have the one asked for.
        if (node == &kKept) return {};
        for (auto& c : static_cast<const DefNode*>(node)->def->comps)
            if (const bd::Component* probe = probes_.Of(c.type); probe && fits(*probe)) {
                *found = true;
                break;
            }
        return {};
    }
    RefBase Object(const void*) override { return {}; }

private:
    const DefNode* Index(const ObjDef& d, const DefNode* parent) {
        // Nodes are added parent first, and `me` is used again after the recursion has added more.
        // That works because a deque does not move its elements when it grows at the end; in a
        // vector the pointers would dangle.
        nodes_.push_back(DefNode{&d, parent, {}});
        DefNode* me = &nodes_.back();
        byDef_[&d] = me;
        for (auto& c : d.children) me->children.push_back(Index(c, me));
        return me;
    }
    // Only its address counts: it stands for an object of the live world that the parsed tree does
    // not contain.
    static inline const int kKept = 0;
    std::deque<DefNode> nodes_;
    std::unordered_map<const ObjDef*, const DefNode*> byDef_;
    RootIndex<DefNode> roots_;
    World* world_;
    Probes& probes_;
};

class WorldResolver : public Resolver {
public:
    // The world's roots are indexed once: a resolver lives while the objects do not change (one fill,
    // one driver command).
    explicit WorldResolver(World& w) {
        // Objects already asked to be destroyed are left out here and in Find below. A path
        // therefore does not bind to one that is going away, and such an object does not hide a
        // new one of the same name.
        std::vector<const SceneObject*> roots;
        for (SceneObject* r : w.Roots())
            if (!r->IsDestroyRequested()) roots.push_back(r);
        roots_ = IndexRoots<SceneObject>(roots, [](const SceneObject* o) -> const std::string& { return o->Name(); });
    }
    const void* Find(const void* from, const std::string& path) override {
        return Walk<SceneObject>(
            static_cast<const SceneObject*>(from), roots_, path, [](const SceneObject* o) -> const SceneObject* { return o->Parent(); },
            [](const SceneObject* o, std::string_view name) -> const SceneObject* {
                for (const SceneObject* c : o->Children())
                    if (!c->IsDestroyRequested() && c->Name() == name) return c;
                return nullptr;
            });
    }
    RefBase Component(const void* node, const std::function<bool(const bd::Component&)>& fits, bool* found) override {
        // The first fitting component in the object's order wins when it has several of the type.
        for (auto& c : static_cast<const SceneObject*>(node)->Components())
            if (fits(*c)) {
                *found = true;
                return RefBase(c.get());
            }
        *found = false;
        return {};
    }
    RefBase Object(const void* node) override { return RefBase(static_cast<const SceneObject*>(node)); }

private:
    RootIndex<SceneObject> roots_;
};

// Splits the text from its end: "Room/Door.Open(2)" gives the argument 2, the method Open, the
// component Door and the object path Room. The target is resolved at once. On false `why` holds
// the reason, and `out` may be partly filled.
bool ParseCall(Resolver& r, const void* from, const std::string& text, Call* out, std::string* why) {
    out->text = text;
    size_t open = text.rfind('(');
    if (open == std::string::npos || text.empty() || text.back() != ')') {
        *why = "expected \"Object/Component.Method(argument)\" or \"Object.SetActive(true)\", got \"" + text + "\"";
        return false;
    }
    std::string argText = text.substr(open + 1, text.size() - open - 2);
    std::string head = text.substr(0, open);
    // The last dot, since the path in front may hold dots of its own, as in "../Door.Open()".
    size_t dot = head.rfind('.');
    if (dot == std::string::npos || dot + 1 == head.size()) {
        *why = "expected \"Object/Component.Method(argument)\", got \"" + text + "\"";
        return false;
    }
    std::string method = head.substr(dot + 1);
    std::string left = head.substr(0, dot);
    out->method = method;
    out->argument = Value{};
    if (!argText.empty()) {
        // With exceptions turned off, bad JSON comes back as a discarded value. A list or an
        // object parses but has no Value, so it ends in the same message.
        json a = json::parse(argText, nullptr, false);
        std::optional<Value> v = a.is_discarded() ? std::nullopt : JsonToValue(a);
        if (!v) {
            *why = "the argument of \"" + text + "\" must be a number, true, false or a quoted text";
            return false;
        }
        out->argument = *v;
    }
    size_t slash = left.rfind('/');
    std::string compName = slash == std::string::npos ? left : left.substr(slash + 1);
    // Without a slash the component is looked for on the object that holds the wiring:
    // "Door.Open()" is the same as "./Door.Open()".
    std::string objPath = slash == std::string::npos ? "." : left.substr(0, slash);
    const TypeInfo* type = FindType(compName);
    // The last name can be a component type or an object. It is read as a component unless the
    // method is SetActive and the type has no such method; then an object that happens to be
    // called like a type can still be switched on and off.
    if (type && (type->FindMethod(method) || method != "SetActive")) {
        const void* node = r.Find(from, objPath);
        if (!node) {
            *why = "no object at \"" + objPath + "\" for \"" + text + "\"";
            return false;
        }
        bool found = false;
        // The exact type is asked for, so a component of a derived type does not answer to its
        // base's name.
        out->target = r.Component(node, [type](const bd::Component& c) { return typeid(c) == *type->cppType; }, &found);
        if (!found) {
            *why = "\"" + objPath + "\" has no " + compName + " for \"" + text + "\"";
            return false;
        }
        const MethodInfo* m = type->FindMethod(method);
        if (!m) {
            *why = compName + " has no callable method " + method;
            return false;
        }
        // No argument and the argument `null` both count as none. As a call carries at most one, a
        // method that takes two or more cannot be wired.
        int given = out->argument.IsNull() ? 0 : 1;
        if (m->arity != given) {
            *why = compName + "." + method + " takes " + std::to_string(m->arity) + " argument(s), \"" + text +
                   "\" gives " + std::to_string(given);
            return false;
        }
        return true;
    }
    if (method == "SetActive") {
        // For SetActive the whole left side is the object's path; an empty one, as in
        // ".SetActive(false)", means the object itself.
        std::string path = left.empty() ? "." : left;
        const void* node = r.Find(from, path);
        if (!node) {
            *why = "no object at \"" + path + "\" for \"" + text + "\"";
            return false;
        }
        if (!out->argument.IsBool()) {
            *why = "SetActive takes true or false in \"" + text + "\"";
            return false;
        }
        out->setActive = true;
        out->target = r.Object(node);
        return true;
    }
    *why = "unknown component " + compName + " in \"" + text + "\"";
    return false;
}

// Checks (address == nullptr) or writes one field value.
void Apply(Resolver& r, const void* from, const FieldInfo& f, const json& v, void* address, const Place& w,
           ProblemList& p) {
    // Reports and leaves `v` unused. In every case below the value is tested before `address` is
    // looked at, so a check and a write accept the same values.
    auto expect = [&](const std::string& what) { p.Add(w, "expected " + what + ", got " + Describe(v)); };
    switch (f.kind) {
        case FieldKind::Bool:
            if (!v.is_boolean()) return expect("true or false");
            if (address) *static_cast<bool*>(address) = v.get<bool>();
            return;
        case FieldKind::Int: {
            // The range first: casting a double beyond it is undefined.
            if (!v.is_number() || v.get<double>() < std::numeric_limits<int>::min() ||
                v.get<double>() > std::numeric_limits<int>::max() || v.get<double>() != std::trunc(v.get<double>()))
                return expect("a whole number");
            // 5.0 passes the test above and is stored as 5, while 5.5 is refused.
            if (address) *static_cast<int*>(address) = static_cast<int>(v.get<double>());
            return;
        }
        case FieldKind::Float:
            if (!FiniteFloat(v)) return expect("a number");
            if (address) *static_cast<float*>(address) = v.get<float>();
            return;
        case FieldKind::Double:
            if (!v.is_number()) return expect("a number");
            if (address) *static_cast<double*>(address) = v.get<double>();
            return;
        case FieldKind::String:
            if (!v.is_string()) return expect("a text");
            if (address) *static_cast<std::string*>(address) = v.get_ref<const std::string&>();
            return;
        case FieldKind::Vec2: {
            float a[2];
            if (!ReadVec(v, 2, a)) return expect("[x, y]");
            if (address) *static_cast<Vec2*>(address) = Vec2{a[0], a[1]};
            return;
        }
        case FieldKind::Vec3: {
            float a[3];
            if (!ReadVec(v, 3, a)) return expect("[x, y, z]");
            if (address) *static_cast<Vec3*>(address) = Vec3{a[0], a[1], a[2]};
            return;
        }
        case FieldKind::Color: {
            Color c;
            if (!ReadColor(v, &c)) return expect("[r, g, b], [r, g, b, a] or \"#rrggbb\"");
            if (address) *static_cast<Color*>(address) = c;
            return;
        }
        case FieldKind::BoolMap:
        case FieldKind::FloatMap: {
            bool isBool = f.kind == FieldKind::BoolMap;
            // All entries are tested before the map is touched, and the first bad one ends the
            // check, so a bad entry does not leave a half-filled map.
            if (!v.is_object()) return expect(isBool ? "an object of true/false values" : "an object of numbers");
            for (auto& [k, e] : v.items())
                if (isBool ? !e.is_boolean() : !FiniteFloat(e)) return p.Add(Place(w, k), isBool ? "expected true or false" : "expected a number");
            if (!address) return;
            if (isBool) {
                auto& m = *static_cast<std::map<std::string, bool>*>(address);
                // The file's map replaces the field's: keys set by default in the component's code
                // are gone unless the file names them.
                m.clear();
                for (auto& [k, e] : v.items()) m[k] = e.get<bool>();
            } else {
                auto& m = *static_cast<std::map<std::string, float>*>(address);
                m.clear();
                for (auto& [k, e] : v.items()) m[k] = e.get<float>();
            }
            return;
        }
        case FieldKind::ObjectRef:
        case FieldKind::ComponentRef: {
            bool isObject = f.kind == FieldKind::ObjectRef;
            if (v.is_null()) {
                // A null in the file clears the reference, even if the component's constructor had
                // set it.
                if (address) static_cast<RefBase*>(address)->Reset();
                return;
            }
            if (!v.is_string()) return expect(isObject ? "a path to an object, or null" : "a path to an object with " + f.refTypeName + ", or null");
            const std::string& path = v.get_ref<const std::string&>();
            const void* node = r.Find(from, path);
            if (!node) return p.Add(w, "no object at \"" + path + "\"");
            // Stays empty while checking against the parsed tree; with the live world it refers to
            // the object or component found.
            RefBase target;
            if (isObject) {
                target = r.Object(node);
            } else {
                bool found = false;
                target = r.Component(node, [&f](const bd::Component& c) { return f.accepts(&c); }, &found);
                if (!found) return p.Add(w, "\"" + path + "\" has no " + f.refTypeName);
            }
            if (address) *static_cast<RefBase*>(address) = target;
            return;
        }
        case FieldKind::Call: {
            if (!v.is_string()) return expect("a wiring \"Object/Component.Method(argument)\"");
            // Parsed into a local first, because ParseCall fills its result step by step; the
            // field keeps its old call when the text is refused.
            Call c;
            std::string why;
            if (!ParseCall(r, from, v.get_ref<const std::string&>(), &c, &why)) return p.Add(w, why);
            if (address) *static_cast<Call*>(address) = c;
            return;
        }
        case FieldKind::Struct: {
            // Fields of the struct that the JSON does not name keep the value they have. An
            // unknown name is reported, and the rest are still handled.
            const StructInfo* s = f.structInfo();
            if (!v.is_object()) return expect("an object with the fields of " + s->name);
            for (auto& [k, e] : v.items()) {
                const FieldInfo* sub = nullptr;
                for (auto& sf : s->fields)
                    if (sf.name == k) sub = &sf;
                if (!sub) {
                    p.Add(Place(w, k), "unknown field " + k + " of " + s->name);
                    continue;
                }
                // A null `address` is passed on as null, so checking a struct writes nothing at
                // any depth. The place grows by the key, and a problem inside points at the inner
                // field.
                Apply(r, from, *sub, e, address ? sub->address(address) : nullptr, Place(w, k), p);
            }
            return;
        }
        case FieldKind::List: {
            if (!v.is_array()) return expect("a list");
            // Checked before the resize, so that a mistaken file cannot make the field allocate a
            // huge list.
            if (v.size() > kMaxObjects) return p.Add(w, "expected at most " + std::to_string(kMaxObjects) + " entries");
            // The list gets its final size before an entry's address is asked for; resizing while
            // filling could move entries already pointed at.
            if (address) f.listResize(address, v.size());
            for (size_t i = 0; i < v.size(); ++i)
                Apply(r, from, *f.element, v[i], address ? f.listAt(address, i) : nullptr, Place(w, i), p);
            return;
        }
    }
}

}  // namespace

// ---------------------------------------------------------------- the content folder

struct JsonContent::Impl {
    std::string dir;
    struct Entry {
        std::string name;
        std::string file;
    };
    // The position in this list is the scene index used by the public methods and as the key of
    // `parsed`.
    std::vector<Entry> scenes;
    // A std::map, so that a document stays where it is while others are added: ParseObject is
    // still walking one template when a nested one gets loaded. Clearing the map ends the life of
    // every pointer that Template has returned.
    std::map<std::string, json> templateCache;

    // A scene file parsed and checked once, kept while the file stays as it was (restarting a level
    // reloads the same scene; parsing and checking it again is most of a load).
    struct Parsed {
        fs::file_time_type written;
        uintmax_t size = 0;
        std::vector<ObjDef> roots;
        std::string skybox;
        std::vector<std::string> problems;
    };
    // Entries stay in place when other scenes are added, so a returned reference holds until the
    // same scene is parsed again.
    std::map<int, Parsed> parsed;
    std::vector<std::tuple<const CompDef*, Component*, SceneObject*>> fillStorage;   // see Build

    // Returns the cached scene while its file has the same write time and size, otherwise parses
    // and checks it anew. Problems are cached along with the tree, so a broken scene is not parsed
    // again before its file changes. The index has to be a valid one.
    const Parsed& Scene(World* world, int index) {
        std::error_code ec;
        fs::path file = fs::path(dir) / scenes[index].file;
        auto written = fs::last_write_time(file, ec);
        uintmax_t size = ec ? 0 : fs::file_size(file, ec);
        auto it = parsed.find(index);
        if (it != parsed.end() && !ec && it->second.written == written && it->second.size == size) return it->second;
        templateCache.clear();   // the scene changed: its templates may have too
        Parsed fresh{written, size, {}, {}, {}};
        ProblemList p;
        // ParseScene returns true even when it noted problems, so the fields of what could be
        // parsed are checked as well and land in the same report. Only an unreadable or shapeless
        // file skips this.
        if (ParseScene(index, &fresh.roots, &fresh.skybox, p)) CheckFields(fresh.roots, world, p);
        fresh.problems = std::move(p.list);
        if (ec) {   // unreadable: never cached, the next load tries again
            parsed.erase(index);
            scratch = std::move(fresh);
            return scratch;
        }
        return parsed[index] = std::move(fresh);
    }
    // Holds the result of an unreadable scene, because Scene returns a reference and such a result
    // must not enter the cache. The next unreadable scene overwrites it.
    Parsed scratch;

    // Reads and parses one file below the content folder. On false exactly one problem was added
    // and `out` is unchanged.
    bool ReadJson(const std::string& file, json* out, ProblemList& p) {
        const fs::path path = fs::path(dir) / file;
        std::ifstream in(path, std::ios::binary);
        if (!in) {
            p.Add(Where{file, ""}, "cannot read the file");
            return false;
        }
        // In one read when its size is known (a scene is hundreds of kilobytes).
        std::string text;
        std::error_code sizeError;
        if (uintmax_t size = fs::file_size(path, sizeError); !sizeError) {
            text.resize(size);
            in.read(text.data(), static_cast<std::streamsize>(size));
            // Fewer bytes than announced may arrive if the file shrank in between; without this
            // the text would end in zero bytes.
            text.resize(static_cast<size_t>(in.gcount()));
        }
        // Picks up what the sized read did not cover: the whole file when its size could not be
        // told, or an end added since.
        if (in.peek() != std::char_traits<char>::eof()) text.append(std::istreambuf_iterator<char>(in), {});
        // Has to run before the parse, as the functions that later walk the value, Brief among
        // them, call themselves once per level.
        if (std::string deep = NestingProblem(text); !deep.empty()) {
            p.Add(Where{file, ""}, "not accepted: " + deep);
            return false;
        }
        try {
            *out = json::parse(text);
        } catch (const json::parse_error& e) {
            p.Add(Where{file, ""}, std::string("not valid JSON (at byte ") + std::to_string(e.byte) + "): " + e.what());
            return false;
        } catch (const json::exception& e) {   // a number beyond a double, ...
            // This handler must stay below the one for parse_error, which derives from
            // json::exception and would be caught here without its byte position.
            p.Add(Where{file, ""}, std::string("not valid JSON: ") + e.what());
            return false;
        }
        return true;
    }

    // assets.json (optional): {"clips": {"click": 0.2}, "materials": {"Grass": "#6fa35a"}}.
    void ReadAssets(ProblemList& p) {
        // Content without clips and materials needs no such file, so its absence is no problem.
        if (!fs::exists(fs::path(dir) / "assets.json")) return;
        json j;
        if (!ReadJson("assets.json", &j, p)) return;
        Where w{"assets.json", ""};
        if (!j.is_object()) return p.Add(w, "expected {\"clips\": {...}, \"materials\": {...}}");
        // Goes entry by entry, so one bad colour or length is reported without hiding the others.
        for (auto& [key, v] : j.items()) {
            if (key == "clips" && v.is_object()) {
                for (auto& [name, len] : v.items())
                    if (FiniteFloat(len) && len.get<double>() > 0) SetClipLength(name, len.get<float>());
                    else p.Add(w.At(key).At(name), "expected the clip's length in seconds");
            } else if (key == "materials" && v.is_object()) {
                for (auto& [name, c] : v.items()) {
                    Color color;
                    if (ReadColor(c, &color)) DefineMaterial(name, color);
                    else p.Add(w.At(key).At(name), "expected [r, g, b], [r, g, b, a] or \"#rrggbb\"");
                }
            } else {
                p.Add(w.At(key), "expected \"clips\" or \"materials\" with an object");
            }
        }
    }

    const json* Template(const std::string& name, ProblemList& p, const Place& w) {
        // A name is a bare file stem: "Door" reads templates/Door.json.
        if (name.empty() || name.find("..") != std::string::npos || name.find('/') != std::string::npos) {
            p.Add(w, "expected a template name, got \"" + name + "\"");
            return nullptr;
        }
        auto it = templateCache.find(name);
        if (it != templateCache.end()) return &it->second;
        json j;
        ProblemList local;
        if (!fs::exists(fs::path(dir) / "templates" / (name + ".json"))) {
            p.Add(w, "no template named \"" + name + "\"");
            return nullptr;
        }
        if (!ReadJson("templates/" + name + ".json", &j, local)) {
            // Nothing is cached for a template that failed to read, so each use tries again and
            // reports the same line.
            for (auto& l : local.list) p.list.push_back(l);
            return nullptr;
        }
        // The cache owns the document. The pointer holds until Scene clears the cache, so it is
        // for use at once and not for keeping.
        return &(templateCache[name] = std::move(j));
    }

    // Parses (or, with `merge`, overlays onto `out`) one object; expands templates.
    // One expansion (a scene, or one template instantiated or checked): how deep it is and how many
    // objects it has made so far; Begin() starts the count again.
    struct Expansion {
        int depth = 0;
        size_t objects = 0;
        bool full = false;   // the cap was reported; the rest of the expansion is skipped
    } expansion;
    void BeginExpansion() { expansion = Expansion{}; }
    // While set, the values being parsed belong to a document read for this parse alone (a scene
    // file), and fields take them over instead of copying them; a cached template's are copied.
    bool ownsValues = false;
    // Sets the flag for one scope and puts the former value back on leaving it, whichever way that
    // happens. Scopes can nest: a template inside a scene file switches to copying and back.
    struct Owning {
        bool& flag;
        bool was;
        Owning(bool& f, bool now) : flag(f), was(f) { flag = now; }
        ~Owning() { flag = was; }
    };

    // Names the templates being expanded, outermost first: for Room holding Lamp it gives "
    // (templates Room > Lamp)". Empty outside templates, so it can be added to a message as it is.
    static std::string Chain(const std::vector<std::string>& stack) {
        if (stack.empty()) return "";
        std::string chain;
        for (auto& t : stack) chain += (chain.empty() ? "" : " > ") + Clip(t, 60);
        return " (templates " + Clip(chain, 300) + ")";
    }

    // With a "template" key, the template is first parsed into `out` and the object's own keys are
    // then laid over it. If Door.json sets the tag "Door" and a position, an object with that
    // template and only a new position keeps the tag. `stack` holds the templates being expanded.
    // Problems go to `p`, and a bad key leaves that part of `out` as it was.
    void ParseObject(const json& j, const Place& w, ObjDef& out, bool merge, ProblemList& p, std::vector<std::string>& stack) {
        if (expansion.full) return;
        if (!j.is_object()) return p.Add(w, "expected an object, got " + Describe(j));
        // An overlay changes an object that was counted when it was made, so only new ones count.
        if (!merge && ++expansion.objects > kMaxObjects) {
            expansion.full = true;
            return p.Add(w, "more than " + std::to_string(kMaxObjects) + " objects in one scene or template" + Chain(stack));
        }
        if (expansion.depth >= kMaxObjectDepth)
            return p.Add(w, "objects nested deeper than " + std::to_string(kMaxObjectDepth) + " levels" + Chain(stack));
        // Lowers the depth again on each way out of the function, the early returns included.
        struct Deeper {
            int& d;
            explicit Deeper(int& depth) : d(depth) { ++d; }
            ~Deeper() { --d; }
        } deeper(expansion.depth);
        // Looked up before the loop because the template must be the lower layer: json keeps keys
        // sorted, and the loop would meet "children" and "components" before "template".
        if (auto t = j.find("template"); t != j.end()) {
            if (!t->is_string()) return p.Add(Place(w, "template"), "expected a template name");
            std::string name = t->get<std::string>();
            // Catches a template inside itself directly or through others, as in Room > Lamp >
            // Room. The same template used twice side by side is fine, since its name leaves the
            // stack after each use.
            if (std::find(stack.begin(), stack.end(), name) != stack.end())
                return p.Add(Place(w, "template"), "template \"" + name + "\" contains itself");
            if (const json* tj = Template(name, p, Place(w, "template"))) {
                stack.push_back(name);
                --expansion.objects;   // the template's root is this object, counted already
                // Likewise for the depth: the nested call adds one for the same object, so a
                // template built on another does not use up levels.
                --expansion.depth;
                // The document in the cache is needed for the next use, so its values are copied
                // even while a scene file's are being moved out.
                Owning copies(ownsValues, false);
                // The Place points at the Where made in this same expression, which lives until
                // the call returns. Parsed with `merge` off, as `out` is still untouched here. The
                // template's root must bring a name of its own, even if the object gives another.
                ParseObject(*tj, Place(Where{"templates/" + name + ".json", ""}), out, false, p, stack);
                ++expansion.depth;
                stack.pop_back();
                // Set only when the template was found. Otherwise the object's own keys are still
                // parsed, as those of a plain object, so their problems show too.
                merge = true;
            }
        }
        for (auto& [key, v] : j.items()) {
            const std::string_view k = key;   // compared with many names: the length first
            if (k == "template") continue;
            // Most keys are fine: their place is spelled out only for a problem or a list below.
            auto at = [&] { return Place(w, key); };
            if (k == "name") {
                if (!v.is_string() || v.get_ref<const std::string&>().empty() || v.get_ref<const std::string&>().find('/') != std::string::npos)
                    p.Add(at(), "expected a name without \"/\"");
                else out.name = v.get_ref<const std::string&>(), out.named = true;
            } else if (k == "tag") {
                if (!v.is_string()) p.Add(at(), "expected a text");
                else out.tag = v.get_ref<const std::string&>();
            } else if (k == "active") {
                if (!v.is_boolean()) p.Add(at(), "expected true or false");
                else out.active = v.get<bool>();
            } else if (k == "position" || k == "rotation" || k == "scale") {
                float a[3];
                // Rotations are bound only by the range of a float; positions and scales stay
                // within kMaxCoordinate.
                if (!ReadVec(v, 3, a, k == "rotation" ? std::numeric_limits<float>::max() : kMaxCoordinate))
                    p.Add(at(), "expected [x, y, z] of numbers" + std::string(k == "rotation" ? "" : " within +-1000000") +
                                  ", got " + Describe(v));
                else (k == "position" ? out.position : k == "rotation" ? out.rotation : out.scale) = Vec3{a[0], a[1], a[2]};
            } else if (k == "components") {
                if (!v.is_array()) {
                    p.Add(at(), "expected a list of components");
                    continue;
                }
                // How many entries of each type this list has had so far. ParseComponent uses it
                // to pair the overrides with the template's components.
                std::map<const TypeInfo*, int> seen;
                out.comps.reserve(out.comps.size() + v.size());
                const Place list(w, key);
                for (size_t i = 0; i < v.size(); ++i) ParseComponent(v[i], Place(list, i), out, merge, seen, p);
            } else if (k == "children") {
                if (!v.is_array()) {
                    p.Add(at(), "expected a list of objects");
                    continue;
                }
                // Overrides find the child of their name (the last one of it) through an index: a long
                // list of children would otherwise be searched once per entry.
                std::unordered_map<std::string, size_t> byName;
                out.children.reserve(out.children.size() + v.size());
                const Place list(w, key);
                if (merge)
                    for (size_t k = 0; k < out.children.size(); ++k) byName[out.children[k].name] = k;
                for (size_t i = 0; i < v.size() && !expansion.full; ++i) {
                    const json& c = v[i];
                    auto existing = byName.end();
                    // Only an entry with a name and no template of its own can change an existing
                    // child. One with a template is always a new child, even if the name is taken.
                    if (merge && c.is_object() && c.contains("name") && c["name"].is_string() && !c.contains("template"))
                        existing = byName.find(c["name"].get_ref<const std::string&>());
                    if (existing != byName.end()) {
                        // The index holds positions, not pointers, so it stays right when
                        // `children` grows and moves.
                        ParseObject(c, Place(list, i), out.children[existing->second], true, p, stack);
                    } else {
                        ObjDef child;
                        ParseObject(c, Place(list, i), child, false, p, stack);
                        // Children added by this list can be found as well: a later entry of the
                        // same name changes the new child. Without `merge`, entries of one name
                        // stay separate objects.
                        if (merge) byName[child.name] = out.children.size();
                        out.children.push_back(std::move(child));
                    }
                }
            } else {
                p.Add(at(), "unknown key \"" + key + "\" (expected name, tag, active, position, rotation, scale, components, children or template)");
            }
        }
        // Tested last, when the template and the object's own keys have both had their chance to
        // give a name.
        if (!out.named) p.Add(w, "expected a \"name\"");
    }

    // Adds a component to `out` or, with `merge`, changes the one that the template made. Values
    // are stored unchecked here; that waits for CheckFields, since references may name objects not
    // parsed yet.
    void ParseComponent(const json& c, const Place& w, ObjDef& out, bool merge, std::map<const TypeInfo*, int>& seen, ProblemList& p) {
        if (!c.is_object()) return p.Add(w, "expected a component object");
        auto t = c.find("component");
        if (t == c.end() || !t->is_string()) return p.Add(w, "expected \"component\": the component's type name");
        const TypeInfo* type = FindType(t->get_ref<const std::string&>());
        if (!type) return p.Add(Place(w, "component"), "unknown component " + t->get_ref<const std::string&>());
        // Overrides name the n-th component of a type in order; one beyond those is added.
        CompDef* target = nullptr;
        if (merge) {
            // `n` only counts components of this type. If the template has one Lamp and the list
            // has three, the first entry changes it, the second asks for number 1, finds none and
            // is added, and so is the third.
            int want = seen[type]++, n = 0;
            for (auto& existing : out.comps)
                if (existing.type == type && n++ == want) target = &existing;
        }
        if (!target) {
            out.comps.push_back(CompDef{type, true, {}});
            // Points into the vector and is valid only until the next push_back, which comes with
            // the next entry at the earliest.
            target = &out.comps.back();
        }
        std::optional<Where> entry;
        for (auto& [key, v] : c.items()) {
            const std::string_view k = key;
            if (k == "component") continue;
            if (k == "enabled") {
                if (!v.is_boolean()) p.Add(Place(w, key), "expected true or false");
                else target->enabled = v.get<bool>();
                continue;
            }
            const FieldInfo* info = type->FindField(key);
            if (!info) {
                p.Add(Place(w, key), "unknown field " + key + " of " + type->name);
                continue;
            }
            // A field set again replaces the whole value, lists and maps included, and its place
            // too, so a problem points at the override and not at the template.
            auto existing = std::find_if(target->fields.begin(), target->fields.end(), [&](const FieldDef& f) { return f.name == key; });
            // The entry's place is spelled once for all its fields.
            if (!entry) entry = w.Spell();
            // The cast is sound because the scene document is not a const object. A moved value
            // leaves null behind, so nothing may read this entry of the document afterwards.
            json value = ownsValues ? std::move(const_cast<json&>(v)) : v;
            if (existing != target->fields.end()) *existing = FieldDef{key, std::move(value), entry->At(key), info, {}};
            else target->fields.push_back(FieldDef{key, std::move(value), entry->At(key), info, {}});
        }
    }

    // False only when there is no object to read from. Mistakes further inside are added to `p`,
    // and what could be parsed is still handed over.
    bool ParseScene(int index, std::vector<ObjDef>* roots, std::string* skybox, ProblemList& p) {
        json j;
        const std::string& file = scenes[index].file;
        if (!ReadJson(file, &j, p)) return false;
        Where w{file, ""};
        if (!j.is_object()) {
            p.Add(w, "expected an object with \"objects\"");
            return false;
        }
        for (auto& [key, v] : j.items()) {
            const std::string_view k = key;
            if (k == "skybox") {
                if (!v.is_string()) p.Add(w.At(key), "expected a material name");
                else *skybox = v.get<std::string>();
            } else if (k == "objects") {
                if (!v.is_array()) {
                    p.Add(w.At(key), "expected a list of objects");
                    continue;
                }
                // The counts cover the whole scene, not each root, so the object cap holds for all
                // roots together.
                BeginExpansion();
                Owning takes(ownsValues, true);   // `j` is this parse's own and is dropped after it
                const Place file(w), objects(file, key);
                for (size_t i = 0; i < v.size() && !expansion.full; ++i) {
                    ObjDef d;
                    // Fresh for each root, because a template may be used by many of them; it just
                    // may not contain itself.
                    std::vector<std::string> stack;
                    ParseObject(v[i], Place(objects, i), d, false, p, stack);
                    roots->push_back(std::move(d));
                }
            } else if (k != "name" && k != "comment") {
                p.Add(w.At(key), "unknown key \"" + key + "\" (expected skybox or objects)");
            }
        }
        return true;
    }

    // Runs every field through Apply without an address, so references and wirings are looked up
    // but nothing is written. It needs the finished tree, since a path may lead to an object
    // further down in the file.
    void CheckFields(std::vector<ObjDef>& roots, World* world, ProblemList& p) {
        // Declared before the resolver, which keeps a reference to it.
        Probes probes;
        DefResolver r(roots, world, probes);
        std::function<void(ObjDef&)> visit = [&](ObjDef& d) {
            const DefNode* node = r.NodeOf(d);
            for (auto& c : d.comps)
                for (auto& f : c.fields) {
                    // An unchanged problem count means the value passed, which is what Plain
                    // requires. A bad one gets no plain value.
                    const size_t before = p.list.size();
                    Apply(r, node, *f.info, f.value, nullptr, Place(f.where), p);
                    if (p.list.size() == before) f.plain = Plain(*f.info, f.value);
                }
            for (auto& ch : d.children) visit(ch);
        };
        for (auto& d : roots) visit(d);
    }

    // Creates the objects of `d` (inside an open build scope), then fills the fields once all exist.
    SceneObject& Create(World& world, const ObjDef& d, SceneObject* parent,
                        std::vector<std::tuple<const CompDef*, Component*, SceneObject*>>& fill) {
        // The parent comes first, as a child is created under it. References cannot be set yet,
        // because they may point to objects that this recursion has still to make.
        SceneObject& o = world.CreateObject(d.name, parent);
        o.SetTag(d.tag);
        o.SetActive(d.active);
        o.SetLocalPosition(d.position);
        o.SetLocalEulerAngles(d.rotation);
        o.SetLocalScale(d.scale);
        for (auto& c : d.comps) {
            Component& made = o.AddComponent(*c.type);
            made.SetEnabled(c.enabled);
            // Keeps the address of the CompDef, so the parsed tree must stay alive and unmoved
            // until Fill is done.
            fill.emplace_back(&c, &made, &o);
        }
        for (auto& ch : d.children) Create(world, ch, &o, fill);
        return o;
    }

    void Fill(World& world, std::vector<std::tuple<const CompDef*, Component*, SceneObject*>>& fill) {
        // Made only now that all the objects exist, because it indexes the world's roots once and
        // would miss later ones.
        WorldResolver r(world);
        ProblemList p;
        for (auto& [def, comp, obj] : fill)
            for (auto& f : def->fields) {
                void* address = f.info->address(comp);
                // Plain values are copied straight in; references, wirings, maps, lists and
                // structs go through Apply, which looks up this build's own objects.
                if (!WritePlain(f.plain, address)) Apply(r, obj, *f.info, f.value, address, Place(f.where), p);
            }
        // The objects already exist, so a problem becomes an error line and does not stop the
        // build. It can still arise here: the check accepts any path that starts at a kept object,
        // and the rest of that path may lead nowhere.
        for (auto& l : p.list) world.Error(l);
    }
};

// The base class is initialised first, so Join reads `problems` before it is moved into the
// member.
ContentError::ContentError(std::vector<std::string> problems) : std::runtime_error(Join(problems)), problems_(std::move(problems)) {}

JsonContent::JsonContent(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
// Defined here, where Impl is complete: a unique_ptr cannot delete a type that is only declared.
JsonContent::~JsonContent() = default;

// Reads build.json and assets.json and throws ContentError with the problems of both. Scene files
// are not opened here; that happens when a scene is first asked for.
std::shared_ptr<JsonContent> JsonContent::Open(const std::string& dir) {
    auto impl = std::make_unique<Impl>();
    impl->dir = dir;
    ProblemList p;
    json j;
    if (!impl->ReadJson("build.json", &j, p)) throw ContentError(p.list);
    Where w{"build.json", ""};
    if (!j.is_object() || !j.contains("scenes") || !j["scenes"].is_array()) {
        p.Add(w, "expected {\"scenes\": [{\"name\": ..., \"file\": ...}, ...]}");
        throw ContentError(p.list);
    }
    // SceneIndex finds a scene by name and returns the first match, so a second scene of that name
    // could not be reached.
    std::set<std::string> names;
    for (size_t i = 0; i < j["scenes"].size(); ++i) {
        const json& s = j["scenes"][i];
        Where at = w.At("scenes").At(i);
        if (!s.is_object() || !s.contains("name") || !s["name"].is_string() || !s.contains("file") || !s["file"].is_string()) {
            p.Add(at, "expected {\"name\": \"...\", \"file\": \"scenes/....json\"}");
            continue;
        }
        std::string name = s["name"].get<std::string>(), file = s["file"].get<std::string>();
        if (!names.insert(name).second) p.Add(at.At("name"), "scene name \"" + name + "\" is used twice");
        if (file.find("..") != std::string::npos || (!file.empty() && file[0] == '/'))
            p.Add(at.At("file"), "expected a path inside the content folder");
        impl->scenes.push_back({name, file});
    }
    impl->ReadAssets(p);
    // Thrown only after everything was looked at, so the list is as full as possible. Scenes
    // stored above in spite of a problem are never seen by a caller.
    if (!p.list.empty()) throw ContentError(p.list);
    return std::shared_ptr<JsonContent>(new JsonContent(std::move(impl)));
}

const std::string& JsonContent::Dir() const { return impl_->dir; }
int JsonContent::SceneCount() const { return static_cast<int>(impl_->scenes.size()); }
std::string JsonContent::SceneName(int index) const {
    // An index out of range gives an empty name and no error.
    return index >= 0 && index < SceneCount() ? impl_->scenes[index].name : std::string();
}
int JsonContent::SceneIndex(const std::string& name) const {
    for (int i = 0; i < SceneCount(); ++i)
        if (impl_->scenes[i].name == name) return i;
    // -1 stands for an unknown name; the result has to be tested before it is passed to Build or
    // Problems.
    return -1;
}

// Parses the scene if the cache has no current copy, so a Build that follows finds it ready.
std::vector<std::string> JsonContent::Problems(World& world, int index) { return impl_->Scene(&world, index).problems; }

void JsonContent::Build(World& world, int index) {
    const Impl::Parsed& scene = impl_->Scene(&world, index);
    // Thrown before the world is touched, so a scene with problems changes nothing in it.
    if (!scene.problems.empty()) throw ContentError(scene.problems);
    world.SetSkybox(scene.skybox);
    // The list of components to fill keeps its storage from one build to the next: a scene's
    // thousands would otherwise grow a fresh list in steps, the last of them large. Taken out while
    // in use, so a build that starts another (a hook, once the scope closes) makes its own.
    auto fill = std::move(impl_->fillStorage);
    fill.clear();
    // Open around both creating and filling, so that nothing waiting for the scope to close sees
    // an object with unfilled fields.
    World::BuildScope scope(world);
    for (auto& d : scene.roots) impl_->Create(world, d, nullptr, fill);
    impl_->Fill(world, fill);
    // Drops the pointers into this build but keeps the memory, which then goes back to Impl for
    // the next one.
    fill.clear();
    impl_->fillStorage = std::move(fill);
}

// Only the template's document is cached; it is expanded and checked anew on each call. Throws
// ContentError before any object is made if there are problems. With a null parent the object
// becomes a root.
SceneObject* JsonContent::Instantiate(World& world, const std::string& templateName, SceneObject* parent) {
    ProblemList p;
    const json* tj = impl_->Template(templateName, p, Place(Where{"(instantiate)", ""}));
    if (!tj) throw ContentError(p.list);
    std::vector<ObjDef> roots(1);
    // Starts with the template's own name, so that one nested in it that leads back here is
    // reported as containing itself.
    std::vector<std::string> stack{templateName};
    impl_->BeginExpansion();
    // ownsValues is off here, so the cached document is copied from and can be used again.
    impl_->ParseObject(*tj, Place(Where{"templates/" + templateName + ".json", ""}), roots[0], false, p, stack);
    impl_->CheckFields(roots, &world, p);
    if (!p.list.empty()) throw ContentError(p.list);
    // A list of its own, apart from the one Build reuses. It points into `roots`, which lives
    // until the function ends.
    std::vector<std::tuple<const CompDef*, Component*, SceneObject*>> fill;
    World::BuildScope scope(world);
    SceneObject& made = impl_->Create(world, roots[0], parent, fill);
    impl_->Fill(world, fill);
    return &made;
}

// Goes through the scenes and then each template file on its own, so templates that no scene uses
// are checked too. Problems are returned, not thrown.
std::vector<std::string> JsonContent::ValidateAll() {
    World scratch;   // kept objects of a real run are unknown here; paths must resolve within each scene
    std::vector<std::string> all;
    for (int i = 0; i < SceneCount(); ++i)
        for (auto& l : Problems(scratch, i)) all.push_back(l);
    std::error_code ec;
    fs::path tdir = fs::path(impl_->dir) / "templates";
    if (fs::is_directory(tdir, ec))
        for (auto& e : fs::directory_iterator(tdir, ec)) {
            if (e.path().extension() != ".json") continue;
            ProblemList p;
            std::string name = e.path().stem().string();
            json j;
            if (!impl_->ReadJson("templates/" + name + ".json", &j, p)) {
                for (auto& l : p.list) all.push_back(l);
                continue;
            }
            std::vector<ObjDef> roots(1);
            std::vector<std::string> stack{name};
            impl_->BeginExpansion();
            impl_->ParseObject(j, Place(Where{"templates/" + name + ".json", ""}), roots[0], false, p, stack);
            // With no world, a path has to resolve inside the template's own tree; one that names
            // an object of the scene around it is reported.
            impl_->CheckFields(roots, nullptr, p);
            for (auto& l : p.list) all.push_back(l);
        }
    // A problem inside a template shows once per use; once is enough in a report.
    std::vector<std::string> unique;
    // Remembers the lines already taken, while `unique` keeps them in the order they were first
    // found.
    std::set<std::string> seen;
    for (auto& l : all)
        if (seen.insert(l).second) unique.push_back(l);
    return unique;
}

// ---------------------------------------------------------------- driver helpers

namespace {
// The counterpart of Apply: references become paths and calls become their text, the forms that
// Apply reads.
json ToJson(const FieldInfo& f, void* a) {
    switch (f.kind) {
        case FieldKind::Bool: return *static_cast<bool*>(a);
        case FieldKind::Int: return *static_cast<int*>(a);
        // Stored as a double, so the text shows the float's exact neighbour: 0.1f is written as
        // 0.10000000149011612.
        case FieldKind::Float: return *static_cast<float*>(a);
        case FieldKind::Double: return *static_cast<double*>(a);
        case FieldKind::String: return *static_cast<std::string*>(a);
        case FieldKind::Vec2: { auto v = *static_cast<Vec2*>(a); return json::array({v.x, v.y}); }
        case FieldKind::Vec3: { auto v = *static_cast<Vec3*>(a); return json::array({v.x, v.y, v.z}); }
        case FieldKind::Color: { auto c = *static_cast<Color*>(a); return json::array({c.r, c.g, c.b, c.a}); }
        case FieldKind::BoolMap: return *static_cast<std::map<std::string, bool>*>(a);
        case FieldKind::FloatMap: return *static_cast<std::map<std::string, float>*>(a);
        case FieldKind::Call: return static_cast<Call*>(a)->text;
        case FieldKind::ObjectRef:
        case FieldKind::ComponentRef: {
            // A reference that is empty or whose target is gone resolves to null and is written as
            // null.
            Entity* e = static_cast<RefBase*>(a)->Resolve();
            if (!e) return nullptr;
            if (auto* o = dynamic_cast<SceneObject*>(e)) return o->Path();
            // A component is written as its object's path; which component is meant follows from
            // the field's type when it is read back.
            return static_cast<Component*>(e)->Object().Path();
        }
        case FieldKind::Struct: {
            json o = json::object();
            for (auto& sf : f.structInfo()->fields) o[sf.name] = ToJson(sf, sf.address(a));
            return o;
        }
        case FieldKind::List: {
            json l = json::array();
            for (size_t i = 0; i < f.listSize(a); ++i) l.push_back(ToJson(*f.element, f.listAt(a, i)));
            return l;
        }
    }
    return nullptr;
}
}  // namespace

std::string FieldToJson(const FieldInfo& field, void* address) { return ToJson(field, address).dump(); }

// Sets one field from JSON text. Relative paths start at `context`. Throws std::invalid_argument
// with the problems joined into one message, and the nesting is tested before the parse as it is
// for files.
void FieldFromJson(World& world, const FieldInfo& field, void* address, const std::string& text, SceneObject* context) {
    if (std::string deep = NestingProblem(text); !deep.empty()) throw std::invalid_argument("not accepted: " + deep);
    json v = json::parse(text, nullptr, false);
    if (v.is_discarded()) throw std::invalid_argument("not valid JSON: " + Clip(text, 200));
    WorldResolver r(world);
    ProblemList p;
    // A named variable because each Place made from it only points at it. Problems then read "set:
    // /field: ...".
    const Where set{"set", "/" + field.name};
    Apply(r, context, field, v, nullptr, Place(set), p);   // check first: a bad value changes nothing
    // The second pass writes. With a single pass, a list whose third entry is bad would already
    // have its first two replaced.
    if (p.list.empty()) Apply(r, context, field, v, address, Place(set), p);
    if (!p.list.empty()) throw std::invalid_argument(Join(p.list));
}

// Resolves a call against the live world as it is now, indexing the roots anew each time. Use
// `out` only after true; after false `why` tells the reason.
bool ParseCallText(World& world, const std::string& text, SceneObject* context, Call* out, std::string* why) {
    WorldResolver r(world);
    return ParseCall(r, context, text, out, why);
}

}  // namespace bd
