// A second program for the tests: started in a folder with pipes on its standard input and
// output, fed and read line by line, and ended by closing its input or by a kill. Every wait is
// bounded, so a child that hangs fails the test instead of stopping it.
#pragma once

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <vector>

class ChildProcess {
public:
    ChildProcess(const std::vector<std::string>& argv, const std::string& folder)
    {
        int in[2], out[2];
        if (pipe2(in, O_CLOEXEC) != 0 || pipe2(out, O_CLOEXEC) != 0) return;
        pid = fork();
        if (pid == 0) {
            dup2(in[0], STDIN_FILENO);
            dup2(out[1], STDOUT_FILENO);
            std::vector<char*> args;
            for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
            args.push_back(nullptr);
            if (chdir(folder.c_str()) == 0) execv(args[0], args.data());
            _exit(127);
        }
        close(in[0]);
        close(out[1]);
        input = in[1];
        output = out[0];
    }

    ~ChildProcess()
    {
        if (pid > 0) {
            kill(pid, SIGKILL);
            waitpid(pid, nullptr, 0);
        }
        closeInput();
        if (output >= 0) close(output);
    }

    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    bool started() const { return pid > 0; }

    void send(const std::string& lines)
    {
        if (input >= 0 && write(input, lines.data(), lines.size()) < 0) closeInput();
    }

    void closeInput()
    {
        if (input >= 0) close(input);
        input = -1;
    }

    // Reads lines until one starts with `prefix`, which it returns; "" when the output ends or
    // nothing comes for five seconds. Every line read is kept in `transcript`.
    std::string waitForLine(const std::string& prefix)
    {
        for (;;) {
            size_t end;
            while ((end = pending.find('\n')) != std::string::npos) {
                std::string line = pending.substr(0, end);
                pending.erase(0, end + 1);
                transcript.push_back(line);
                if (line.compare(0, prefix.size(), prefix) == 0) return line;
            }
            pollfd p{output, POLLIN, 0};
            char buffer[4096];
            ssize_t n = poll(&p, 1, 5000) == 1 ? read(output, buffer, sizeof buffer) : 0;
            if (n <= 0) return "";
            pending.append(buffer, static_cast<size_t>(n));
        }
    }

    // Kills the child with `signal` (or waits for it when 0); returns its exit code, 128 + the
    // signal when a signal ended it, -1 when it did not end within five seconds.
    int finish(int signal = 0)
    {
        if (pid <= 0) return -1;
        if (signal != 0) kill(pid, signal);
        for (int i = 0; i < 500; ++i) {
            int status = 0;
            if (waitpid(pid, &status, WNOHANG) == pid) {
                pid = -1;
                return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
            }
            usleep(10000);
        }
        return -1;
    }

    std::vector<std::string> transcript;

private:
    pid_t pid = -1;
    int input = -1;
    int output = -1;
    std::string pending;
};
