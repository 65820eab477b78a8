#pragma once
// The line-oriented headless driver: one command per line, one JSON answer per line. Its commands
// are one table (name, arguments, a handler, a line of help); --help and the README list them.
#include <istream>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

namespace bd {

class World;

class Driver {
public:
    Driver(World& world, double fixedDt, std::ostream& out);
    ~Driver();
    // Runs commands until the input ends or `quit`; returns the process exit code. Whatever the
    // input, it answers (an error answer for a bad line) and never aborts.
    int Run(std::istream& in);

    // "name ARGS" and its help, one line per command, in the table's order.
    static std::string HelpText();
    static std::vector<std::string> CommandNames();

    struct Session;   // what the commands share: the world, the frame time, the output, what was read

private:
    std::unique_ptr<Session> s_;
};

}  // namespace bd
