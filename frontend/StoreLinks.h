#pragma once
// Store and social page addresses built from the app's settings (content/app.json "settings"):
//   googlePlayPrefix scheme and host of the platform store, e.g. "https://play.google.com"
//   developerName    the publisher's name on the store
//   socialPageUrl    the publisher's page on a social network, used as it is
//   rateAppBundleId  the app the rate-us dialog asks to rate
// Values from the settings are percent-encoded into the query, so they cannot change the address's shape.
#include <string>

namespace bd {

// googlePlayPrefix + "/store/apps/developer?id=<developerName>", with "&hl=en" when `english`.
std::string DeveloperPageUrl(bool english);
// googlePlayPrefix + "/store/apps/details?id=<bundleId>", with "&hl=en" when `english`.
std::string AppPageUrl(const std::string& bundleId, bool english);
std::string SocialPageUrl();

// Percent-encodes everything but unreserved characters (letters, digits, "-._~").
std::string EncodeQueryValue(const std::string& value);

}  // namespace bd
