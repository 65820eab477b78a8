/*
 * Turns networks into log text and registers the rotation's settings with the engine. The run-time
 * count and first-request flag are left out of the registration, so they start at 0 and true.
 */
#include "ads/AdSequence.h"

namespace bd {

std::string AdNetworkName(AdNetwork n) {
    switch (n) {
        case AdNetwork::EMPTY: return "EMPTY";
        case AdNetwork::ADMOBINTERSTITIAL: return "ADMOBINTERSTITIAL";
        case AdNetwork::ORVANEINTERSTITIAL: return "ORVANEINTERSTITIAL";
        case AdNetwork::ADMOBREWARDEDVIDEO: return "ADMOBREWARDEDVIDEO";
        case AdNetwork::APPLOVIN: return "APPLOVIN";
        case AdNetwork::CORVELADS: return "CORVELADS";
    }
    return std::to_string(static_cast<int32_t>(n));
}

REGISTER_STRUCT(AdSequence, BD_FIELDS(adSequence, failOver, skipFirst));

}  // namespace bd
