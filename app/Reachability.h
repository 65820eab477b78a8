#pragma once
namespace bd {
// Whether this machine has a route to the outside world (a default route on an interface that is up).
// Cheap and silent: it reads the kernel's routing table and sends nothing.
bool HasDefaultRoute();
}  // namespace bd
