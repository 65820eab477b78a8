/*
 * Looks for a default route in the kernel's IPv4 table; an unreadable file yields no lines and so
 * answers false.
 */
#include "app/Reachability.h"

#include <fstream>
#include <sstream>
#include <string>

namespace bd {

bool HasDefaultRoute() {
    std::ifstream routes("/proc/net/route");
    std::string line;
    std::getline(routes, line);   // header
    while (std::getline(routes, line)) {
        std::istringstream in(line);
        std::string iface, destination, gateway;
        unsigned flags = 0;
        in >> iface >> destination >> gateway >> std::hex >> flags;
        constexpr unsigned kRouteUp = 0x1;
        // A destination of all zeros is the default route; flags 0003 pass, 0002 do not.
        if (destination == "00000000" && (flags & kRouteUp) && iface != "lo") return true;
    }
    return false;
}

}  // namespace bd
