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
    // Each time its object is shown, types out again what the text element on it holds by the next
    // frame (a panel's text, filled in by its screen on the panel's first frame).
    bool typeOnShow = false;

    // Empties `txt` now and writes the first character of `messg` at once; the rest follow.
    void typeText(Ref<Text> txt, const std::string& messg);
    // typeText into the text element on this object (for buttons and tools).
    void Type(const std::string& messg);

    void OnEnable() override;

private:
    Routine TypeText(Ref<Text> txt);
    Routine TypeOwnText();
    std::string message;   // of the last request
};

}  // namespace bd
