#pragma once
// The line-oriented headless driver: one command per line, one JSON answer per line.
#include <istream>
#include <ostream>
#include <string>

namespace bd {

class World;

class Driver {
public:
    Driver(World& world, double fixedDt, std::ostream& out) : world_(world), dt_(fixedDt), out_(out) {}
    // Runs commands until the input ends or `quit`; returns the process exit code.
    int Run(std::istream& in);

private:
    bool Execute(const std::string& line);   // false: stop with a failure
    World& world_;
    double dt_;
    std::ostream& out_;
    size_t logSeen_ = 0, errorsSeen_ = 0, openedSeen_ = 0;
    bool quit_ = false;
    int lineNo_ = 0;
};

}  // namespace bd
