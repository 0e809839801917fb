// Runs the built zelvo-deck in the current folder and captures what it prints.
#pragma once

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

// Runs the tool in a child process with standard output and error sent to two files in the current
// folder, then returns both texts with the exit code, or -1 if the child did not exit normally.
struct ToolRun {
    int exitCode = -1;
    std::string out, err;
};

inline std::string slurp(const char* name)
{
    std::ifstream in(name, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline ToolRun runDeckTool(const std::vector<std::string>& args)
{
    ToolRun run;
    const char* outName = ".tool-out";
    const char* errName = ".tool-err";
    pid_t child = fork();
    if (child == 0) {
        int out = open(outName, O_WRONLY | O_CREAT | O_TRUNC, 0600);
        int err = open(errName, O_WRONLY | O_CREAT | O_TRUNC, 0600);
        dup2(out, 1);
        dup2(err, 2);
        std::vector<char*> argv{const_cast<char*>(ZELVO_DECK_BIN)};
        for (const std::string& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
        argv.push_back(nullptr);
        execv(ZELVO_DECK_BIN, argv.data());
        // Reached only if execv fails; _exit leaves the test program's exit handlers and unflushed
        // buffers to the parent.
        _exit(127);
    }
    int status = 0;
    if (child > 0 && waitpid(child, &status, 0) == child && WIFEXITED(status))
        run.exitCode = WEXITSTATUS(status);
    run.out = slurp(outName);
    run.err = slurp(errName);
    // Deleted so that a test listing the folder does not find them.
    unlink(outName);
    unlink(errName);
    return run;
}
