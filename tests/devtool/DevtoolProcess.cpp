/*
 * Runs the built devtool as a child process and collects its exit status and both output streams.
 * The streams go to two files in a fresh temporary folder, which are read after the child has
 * ended and then removed. When the folder or the child cannot be created, the result keeps its
 * defaults: status -1 and empty texts.
 */
#include "devtool/DevtoolProcess.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

#ifndef CORVANE_DEVTOOL_PATH
#error "CORVANE_DEVTOOL_PATH must name the built corvane-devtool"
#endif

namespace corvane::testing {
namespace {

std::string slurp(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The pointers lead into the given strings, which must stay alive and unchanged until the spawn.
// The closing null marks the end of the list, as posix_spawn requires.
std::vector<char*> pointers(std::vector<std::string>& texts) {
    std::vector<char*> result;
    for (auto& text : texts) {
        result.push_back(text.data());
    }
    result.push_back(nullptr);
    return result;
}

}  // namespace

ProcessResult runDevtool(const std::vector<std::string>& arguments,
                         const std::vector<std::string>& environment) {
    // Output goes to files rather than pipes, so a chatty child can never block on a full pipe.
    std::string folder = (std::filesystem::temp_directory_path() / "corvane-devtool-out-XXXXXX");
    // mkdtemp replaces the XXXXXX in place, so folder holds the real name from here on.
    if (::mkdtemp(folder.data()) == nullptr) {
        return {};
    }
    const std::string outPath = folder + "/out";
    const std::string errPath = folder + "/err";

    std::vector<std::string> argv{CORVANE_DEVTOOL_PATH};
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    std::vector<std::string> envp = environment;
    auto argvPointers = pointers(argv);
    auto envPointers = pointers(envp);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                     0644);
    posix_spawn_file_actions_addopen(&actions, 2, errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                     0644);
    pid_t child = 0;
    const int spawned = posix_spawn(&child, argv[0].c_str(), &actions, nullptr, argvPointers.data(),
                                    envPointers.data());
    posix_spawn_file_actions_destroy(&actions);

    ProcessResult result;
    if (spawned == 0) {
        int status = 0;
        // A signal can interrupt the wait, which is then repeated; otherwise the files could be
        // read too early.
        while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
        }
        // A child ended by a signal has no exit status and is reported as -1.
        result.exitStatus = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        result.out = slurp(outPath);
        result.err = slurp(errPath);
    }
    std::error_code ignored;
    // The error_code form does not throw, so a failed cleanup leaves the result intact.
    std::filesystem::remove_all(folder, ignored);
    return result;
}

}  // namespace corvane::testing
