/*
 * Cuts a function signature down to the bare name, dropping the parameters first, then scopes and
 * return type; a null signature gives an empty text.
 */
#include "platform/engine/Routine.h"

namespace bd {

std::string Routine::NameOf(const char* signature) {
    std::string s = signature ? signature : "";
    // "bd::Routine Manager::pickbox_co()" -> "pickbox_co"
    auto paren = s.find('(');
    if (paren != std::string::npos) s = s.substr(0, paren);
    auto colon = s.rfind("::");
    if (colon != std::string::npos) s = s.substr(colon + 2);
    auto space = s.rfind(' ');
    if (space != std::string::npos) s = s.substr(space + 1);
    return s;
}

}  // namespace bd
