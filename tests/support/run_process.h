// Runs a program to its end and collects what it wrote, without Qt: the one way every test
// starts another program.
#pragma once

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

namespace wireplot::testsupport {

struct TProcessResult {
    int Code = -1;         ///< the exit code; -1 when a signal ended the program
    int Signal = 0;        ///< the signal that ended it, if one did
    std::string Out;       ///< standard output
    std::string Err;       ///< standard error
    bool TimedOut = false; ///< killed for running past its time
};

/// Runs Program (a path, or a name looked up on PATH) with Arguments (argv[0] included) in
/// Directory (empty: this one), with the environment changed by Set (name, value) and Unset,
/// and standard input read from the file Input (empty: this process's own). A program still
/// running after Seconds is killed (TimedOut).
inline TProcessResult RunProcess(const std::string& Program,
                                 const std::vector<std::string>& Arguments,
                                 const std::vector<std::pair<std::string, std::string>>& Set = {},
                                 const std::vector<std::string>& Unset = {},
                                 const std::string& Directory = {}, const std::string& Input = {},
                                 int Seconds = 120) {
    int Out[2], Err[2];
    if (pipe(Out) != 0 || pipe(Err) != 0) return {};
    const pid_t Child = fork();
    if (Child == 0) {
        dup2(Out[1], 1);
        dup2(Err[1], 2);
        if (!Input.empty()) {
            const int In = open(Input.c_str(), O_RDONLY);
            if (In < 0 || dup2(In, 0) < 0) _exit(127);
            close(In);
        }
        close(Out[0]);
        close(Err[0]);
        for (const auto& [Name, Value] : Set)
            setenv(Name.c_str(), Value.c_str(), 1);
        for (const std::string& Name : Unset)
            unsetenv(Name.c_str());
        if (!Directory.empty() && chdir(Directory.c_str()) != 0) _exit(127);
        std::vector<char*> Argv;
        for (const std::string& A : Arguments)
            Argv.push_back(const_cast<char*>(A.c_str()));
        Argv.push_back(nullptr);
        execvp(Program.c_str(), Argv.data());
        _exit(127);
    }
    close(Out[1]);
    close(Err[1]);
    TProcessResult Result;
    if (Child < 0) {
        close(Out[0]);
        close(Err[0]);
        return Result;
    }
    pollfd Fds[2] = {{Out[0], POLLIN, 0}, {Err[0], POLLIN, 0}};
    int Open = 2;
    // Reads what is there; with Wait, waits up to Ms for it. Closes a pipe at its end.
    const auto Read = [&](int Ms) {
        if (poll(Fds, 2, Ms) <= 0) return false;
        for (int i = 0; i < 2; ++i) {
            if (Fds[i].fd < 0 || !(Fds[i].revents & (POLLIN | POLLHUP))) continue;
            char Buffer[65536];
            const ssize_t Got = read(Fds[i].fd, Buffer, sizeof Buffer);
            if (Got <= 0) {
                close(Fds[i].fd);
                Fds[i].fd = -1;
                --Open;
            } else {
                (i == 0 ? Result.Out : Result.Err).append(Buffer, static_cast<std::size_t>(Got));
            }
        }
        return true;
    };
    // Until the program ends: a daemon it started may hold the pipes open long after.
    const auto Deadline = std::chrono::steady_clock::now() + std::chrono::seconds(Seconds);
    int Status = 0;
    bool Ended = false;
    while (!Ended) {
        if (std::chrono::steady_clock::now() >= Deadline) {
            kill(Child, SIGKILL);
            Result.TimedOut = true;
            break;
        }
        Read(100);
        Ended = waitpid(Child, &Status, WNOHANG) == Child;
    }
    // What it wrote before it ended, without waiting for the pipes' other holders.
    while (Open > 0 && Read(0)) {
    }
    for (const pollfd& Fd : Fds)
        if (Fd.fd >= 0) close(Fd.fd);
    if (!Ended) waitpid(Child, &Status, 0);
    if (WIFEXITED(Status)) Result.Code = WEXITSTATUS(Status);
    if (WIFSIGNALED(Status)) Result.Signal = WTERMSIG(Status);
    return Result;
}

} // namespace wireplot::testsupport
