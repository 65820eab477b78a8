#pragma once
// One stretch of the stones course where rocks come down: a closed interval of the player's z.
// The course tables were laid out in single precision, except one bound pair that was measured in
// double; `wide` keeps that pair's comparison in double so the edges fall where they were measured.
#include <limits>

namespace bd {

struct RockStretch {
    double from;          // lowest z inside
    double to;            // highest z inside
    bool wide = false;    // compare in double (the player's z widened)

    static constexpr double kOpenEnd = -std::numeric_limits<double>::infinity();

    bool Holds(float z) const {
        if (wide) return static_cast<double>(z) >= from && static_cast<double>(z) <= to;
        return z >= static_cast<float>(from) && z <= static_cast<float>(to);
    }
};

}  // namespace bd
