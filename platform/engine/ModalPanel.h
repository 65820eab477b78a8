#pragma once
// Marks a UI panel as modal (pause, complete, failed, dialogs, settings): while it is up and
// enabled it is drawn above every other element of every canvas, and it takes every touch, so
// nothing under it or beside it can be pressed.
#include "platform/engine/Component.h"

namespace bd {

class ModalPanel : public Component {};

}  // namespace bd
