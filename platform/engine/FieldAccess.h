#pragma once
// Generic work on declared fields: copying (for object copies), used by the world and the loader.
#include <functional>

#include "platform/engine/Registry.h"

namespace bd {

// Copies one field's value; handles go through `remap` (a copy's references into itself).
void CopyField(const FieldInfo& f, void* from, void* to, const std::function<RefBase(const RefBase&)>& remap);

}  // namespace bd
