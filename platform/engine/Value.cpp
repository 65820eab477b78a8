/*
 * Reads a Value as a number, bool or text and writes it as a JSON literal. A reader that cannot
 * accept the held alternative throws, with ToJson putting the offending value in the message.
 */
#include "platform/engine/Value.h"

#include <cmath>
#include <cstdio>
#include <stdexcept>

namespace bd {

double Value::AsNumber() const {
    // Integers beyond 2^53 in magnitude may be rounded by the cast.
    if (auto* i = std::get_if<int64_t>(&v)) return static_cast<double>(*i);
    if (auto* d = std::get_if<double>(&v)) return *d;
    throw std::invalid_argument("expected a number, got " + ToJson());
}

bool Value::AsBool() const {
    if (auto* b = std::get_if<bool>(&v)) return *b;
    // NaN differs from 0, so it reads as true.
    if (IsNumber()) return AsNumber() != 0;
    throw std::invalid_argument("expected true or false, got " + ToJson());
}

const std::string& Value::AsString() const {
    if (auto* s = std::get_if<std::string>(&v)) return *s;
    throw std::invalid_argument("expected a text, got " + ToJson());
}

std::string Value::ToJson() const {
    // Case numbers follow the order of the variant's alternatives in Value.h; change both
    // together.
    switch (v.index()) {
        case 0: return "null";
        case 1: return std::get<bool>(v) ? "true" : "false";
        case 2: return std::to_string(std::get<int64_t>(v));
        case 3: {
            double d = std::get<double>(v);
            // JSON has no NaN or infinity.
            if (!std::isfinite(d)) return "null";
            char buf[40];
            // Nine digits restore any float: 0.1f gives 0.100000001. A double may lose digits.
            std::snprintf(buf, sizeof buf, "%.9g", d);
            return buf;
        }
        default: {
            std::string out = "\"";
            // Unsigned, or UTF-8 bytes from 0x80 up could be negative and be escaped as control
            // characters below.
            for (unsigned char c : std::get<std::string>(v)) {
                switch (c) {
                    case '"': out += "\\\""; break;
                    case '\\': out += "\\\\"; break;
                    case '\n': out += "\\n"; break;
                    case '\t': out += "\\t"; break;
                    case '\r': out += "\\r"; break;
                    default:
                        if (c < 0x20) {
                            char buf[8];
                            std::snprintf(buf, sizeof buf, "\\u%04x", c);
                            out += buf;
                        } else {
                            out += static_cast<char>(c);
                        }
                }
            }
            return out + "\"";
        }
    }
}

}  // namespace bd
