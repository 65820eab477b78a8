/*
 * Vets a URL by its text alone, then records the ones that pass and hands them on. With no backend
 * set, an accepted URL still counts as opened.
 */
#include "platform/engine/Device.h"

#include <algorithm>
#include <cctype>

#include "platform/engine/Backend.h"

namespace bd {

bool IsWebUrl(const std::string& url) {
    std::string lower = url.substr(0, 8);
    std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return std::tolower(c); });
    bool scheme = lower.rfind("http://", 0) == 0 || lower.rfind("https://", 0) == 0;
    // Control characters and spaces never belong in a URL we hand to another program.
    bool clean = std::none_of(url.begin(), url.end(), [](unsigned char c) { return c <= 0x20 || c == 0x7f; });
    size_t hostStart = url.find("://") + 3;
    return scheme && clean && url.size() > hostStart;
}

bool Device::OpenUrl(const std::string& url) {
    if (!IsWebUrl(url)) {
        if (errors) errors->push_back("refused to open a URL that is not http or https: " + url);
        return false;
    }
    openedUrls.push_back(url);
    return backend ? backend->OpenUrl(url) : true;
}

}  // namespace bd
