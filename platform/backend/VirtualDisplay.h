#pragma once
// A private X display for window tests, screenshots and benchmarks on machines without a screen:
// starts the virtual frame buffer server on a display number it picks itself, and stops it again.
#include <memory>
#include <string>

namespace bd {

class VirtualDisplay {
public:
    // Starts one `width` x `height` x 24 display; nullptr with the reason when the server is not
    // installed or does not come up within a few seconds.
    static std::unique_ptr<VirtualDisplay> Start(int width, int height, std::string* why);
    ~VirtualDisplay();
    VirtualDisplay(const VirtualDisplay&) = delete;
    VirtualDisplay& operator=(const VirtualDisplay&) = delete;

    const std::string& Name() const { return name_; }   // ":NN", for DISPLAY
    // Points this process's DISPLAY at it (windows opened afterwards appear there).
    void Use() const;

private:
    VirtualDisplay(int pid, std::string name) : pid_(pid), name_(std::move(name)) {}
    int pid_;
    std::string name_;
};

}  // namespace bd
