#pragma once
// The small value type that crosses the edge between content and code: button and driver
// arguments, method results. Scene files and the driver convert JSON to and from it.
#include <cstdint>
#include <string>
#include <variant>

namespace bd {

struct Value {
    std::variant<std::monostate, bool, int64_t, double, std::string> v;

    Value() = default;
    Value(bool b) : v(b) {}
    Value(int i) : v(int64_t{i}) {}
    Value(int64_t i) : v(i) {}
    Value(float f) : v(double{f}) {}
    Value(double d) : v(d) {}
    Value(std::string s) : v(std::move(s)) {}
    Value(const char* s) : v(std::string(s)) {}

    bool IsNull() const { return v.index() == 0; }
    bool IsNumber() const { return v.index() == 2 || v.index() == 3; }
    bool IsBool() const { return v.index() == 1; }
    bool IsString() const { return v.index() == 4; }
    double AsNumber() const;             // throws std::invalid_argument when not a number
    bool AsBool() const;                 // bools, and numbers (non-zero)
    const std::string& AsString() const; // throws when not a string
    std::string ToJson() const;          // a JSON literal
};

}  // namespace bd
