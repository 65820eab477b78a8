#pragma once
// The ad facade's vocabulary: the networks a placement can rotate through, the banner sizes, the
// stores, and one placement's rotation (AdSequence). Scene files write the enumerations as numbers.
#include <cstdint>
#include <string>
#include <vector>

#include "platform/engine/Registry.h"

namespace bd {

enum class AdNetwork : int32_t {
    EMPTY = 0,
    ADMOBINTERSTITIAL = 1,
    ORVANEINTERSTITIAL = 2,
    ADMOBREWARDEDVIDEO = 3,
    APPLOVIN = 4,
    CORVELADS = 5,
};
// The member's name, which is also its log text; a value outside the enumeration reads as its number.
std::string AdNetworkName(AdNetwork n);

enum class BannerSize : int32_t { Banner = 0, MediumRectangle = 1, IABBanner = 2, Leaderboard = 3, SmartBanner = 4 };

enum class AndroidStore : int32_t { Google = 0, Amazon = 1 };

// One placement: its rotation, the network tried when the chosen one has nothing to show, and
// whether its first request of a run shows nothing. `count` and `isFirst` live for the run only.
struct AdSequence {
    std::vector<AdNetwork> adSequence;
    AdNetwork failOver = AdNetwork::EMPTY;
    bool skipFirst = true;

    int Count() const { return count; }
    void SetCount(int c) { count = c; }
    // Read once: true the first time, false afterwards.
    bool IsFirst() {
        bool was = isFirst;
        isFirst = false;
        return was;
    }

private:
    int count = 0;
    bool isFirst = true;
};
BD_DECLARE_STRUCT(AdSequence);

}  // namespace bd
