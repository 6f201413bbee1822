#pragma once

#include <string>
#include <vector>

namespace corvane::host {

// What the command line asks of the host before anything starts. Only the two requests below
// are the host's own; every other argument goes on to the App, which reads its own and ignores
// the rest.
enum class CommandLineRequest {
    start,    // start the board
    usage,    // "--help" or "-h": print usageText() and exit
    version,  // "--version": print versionText() and exit
};

// The first of "--help", "-h" and "--version" among `arguments` (the program's name left out)
// decides; none of them, or only after "--", starts the board.
CommandLineRequest commandLineRequest(const std::vector<std::string>& arguments);

// The options and the environment variables the program reads, for standard output.
std::string usageText();
// "corvane-board " and the version, for standard output.
std::string versionText();

}  // namespace corvane::host
