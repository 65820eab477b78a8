/*
 * Builds web addresses by joining fixed paths to app settings, percent-encoding the values that go
 * into the query.
 */
#include "frontend/StoreLinks.h"

#include "platform/engine/AppConfig.h"

namespace bd {

std::string EncodeQueryValue(const std::string& value) {
    static const char* hex = "0123456789ABCDEF";
    std::string out;
    // Unsigned, so a byte above 127 still gives a table index of 0 to 15 after the shift, not a
    // negative one.
    for (unsigned char c : value) {
        bool unreserved = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
                          c == '.' || c == '_' || c == '~';
        if (unreserved) {
            out += static_cast<char>(c);
        } else {
            // High half first: a space (0x20) becomes "%20" and '&' (0x26) becomes "%26".
            out += '%';
            out += hex[c >> 4];
            out += hex[c & 0xF];
        }
    }
    return out;
}

std::string DeveloperPageUrl(bool english) {
    return AppSetting("googlePlayPrefix") + "/store/apps/developer?id=" + EncodeQueryValue(AppSetting("developerName")) +
           (english ? "&hl=en" : "");
}

std::string AppPageUrl(const std::string& bundleId, bool english) {
    return AppSetting("googlePlayPrefix") + "/store/apps/details?id=" + EncodeQueryValue(bundleId) + (english ? "&hl=en" : "");
}

std::string SocialPageUrl() { return AppSetting("socialPageUrl"); }

}  // namespace bd
