/*
 * Holds the table of component types by name, which registration fills and lookups read, along
 * with the helpers that shorten type names and check argument counts.
 */
#include "platform/engine/Registry.h"

#include <cxxabi.h>

#include <cstdlib>
#include <map>
#include <stdexcept>

namespace bd {
namespace {
std::map<std::string, TypeInfo*>& Types() {
    // Built on first call because registrations run during static initialisation, where the order
    // between source files is not fixed.
    static std::map<std::string, TypeInfo*> types;
    return types;
}
}  // namespace

const FieldInfo* TypeInfo::FindField(const std::string& n) const {
    for (auto& f : fields)
        if (f.name == n) return &f;
    return nullptr;
}

const MethodInfo* TypeInfo::FindMethod(const std::string& n) const {
    for (auto& m : methods)
        if (m.name == n) return &m;
    return nullptr;
}

const TypeInfo* FindType(const std::string& name) {
    auto it = Types().find(name);
    return it == Types().end() ? nullptr : it->second;
}

std::vector<const TypeInfo*> AllTypes() {
    std::vector<const TypeInfo*> out;
    for (auto& [_, t] : Types()) out.push_back(t);
    return out;
}

void RegisterTypeInfo(TypeInfo& info) {
    info.registered = true;
    // Only the address is kept, so info must outlive the table; a second type with the same name
    // replaces the first.
    Types()[info.name] = &info;
}

std::string DemangledName(const std::type_info& t) {
    int status = 0;
    char* raw = abi::__cxa_demangle(t.name(), nullptr, nullptr, &status);
    std::string n = status == 0 && raw ? raw : t.name();
    std::free(raw);
    // Drop namespaces and template noise: messages and scene files use the plain class name.
    if (auto lt = n.find('<'); lt != std::string::npos) n = n.substr(0, lt);
    // Runs after the template cut, since arguments may hold "::" too: "bd::Ref<bd::Canvas>"
    // becomes "bd::Ref", then "Ref", where the reverse order would leave "Canvas>".
    if (auto colon = n.rfind("::"); colon != std::string::npos) n = n.substr(colon + 2);
    return n;
}

void CheckArity(const std::string& method, size_t expected, size_t given) {
    if (expected != given)
        throw std::invalid_argument(method + " takes " + std::to_string(expected) + " argument(s), got " +
                                    std::to_string(given));
}

}  // namespace bd
