// Runs a piece of a test in a child process with a bound on its time, for calls that could
// hang (a FIFO opened for reading) or that change the process for good (a namespace of its own).
#pragma once

#ifndef _WIN32
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <functional>
#include <optional>

namespace test_support {

// The child's exit code (128 + signal when killed by one), or nothing when it has not ended
// within the bound; it is killed then. An exception out of body exits with 99.
inline std::optional<int> ExitCodeOfChild(const std::function<int()>& body,
                                          int boundMilliseconds = 30000) {
    int ends[2];
    if (::pipe(ends) != 0) {
        return 98;
    }
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(ends[0]);
        int code = 99;
        try {
            code = body();
        } catch (...) {
        }
        ::_exit(code);
    }
    ::close(ends[1]);
    // The pipe's write end closes when the child ends: that is the event waited for.
    pollfd end{ends[0], POLLIN, 0};
    int ready = 0;
    do {
        ready = ::poll(&end, 1, boundMilliseconds);
    } while (ready < 0 && errno == EINTR);
    ::close(ends[0]);
    if (ready == 0) {
        ::kill(child, SIGKILL);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    if (ready == 0) {
        return std::nullopt;
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

}  // namespace test_support
#endif
