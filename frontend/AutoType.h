#pragma once
// Types a message into a UI text one character at a time. Each request runs its own routine and
// appends to the text's current content, so two requests on one text interleave.
#include <string>

#include "platform/engine/Component.h"
#include "platform/engine/Ref.h"
#include "platform/engine/Routine.h"
#include "platform/engine/Text.h"

namespace bd {

class AutoType : public Script {
public:
    float letterPause = 0.2f;   // seconds of game time after each character (plus one frame)

    // Empties `txt` now and writes the first character of `messg` at once; the rest follow.
    void typeText(Ref<Text> txt, const std::string& messg);

private:
    Routine TypeText(Ref<Text> txt);
    std::string message;   // of the last request
};

}  // namespace bd
