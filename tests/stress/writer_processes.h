// The answer_writer processes of a stress test, started and reaped by the test.
#pragma once

#include <fcntl.h>
#include <poll.h>
#include <sched.h>
#include <signal.h>
#include <spawn.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

extern char** environ;

namespace stress {

// The writer processes still running. Whatever still runs when this goes is killed and
// reaped, so a test that stops early leaves nothing behind.
class WriterProcesses {
  public:
    WriterProcesses() = default;
    WriterProcesses(const WriterProcesses&) = delete;
    WriterProcesses& operator=(const WriterProcesses&) = delete;
    ~WriterProcesses() {
        for (const Writer& writer : running_) {
            ::kill(writer.Pid, SIGKILL);
            ::waitpid(writer.Pid, nullptr, 0);
        }
    }

    // Returns 0, or the error number of the failed start.
    int Start(const std::string& name, int submits, std::uint64_t seed) {
        Arguments args(name, submits, seed);
        pid_t pid = 0;
        const int error =
            ::posix_spawn(&pid, ANSWER_WRITER_PATH, nullptr, nullptr, args.Argv(), environ);
        if (error == 0) {
            running_.push_back({pid, name, false, false});
        }
        return error;
    }

    // Starts a writer as the first process of a process namespace of its own: to the folder
    // it is another computer, whose process ids mean nothing here. Returns 0, or the error
    // number of the failed start (EPERM when the test may not make a namespace).
    int StartInOwnNamespace(const std::string& name, int submits, std::uint64_t seed) {
        Arguments args(name, submits, seed);
        int report[2];
        if (::pipe2(report, O_CLOEXEC) != 0) {
            return errno;
        }
        const pid_t outer = ::fork();
        if (outer < 0) {
            return errno;
        }
        if (outer == 0) {
            ::close(report[0]);
            int error = ::unshare(CLONE_NEWPID) == 0 ? 0 : errno;
            if (error == 0) {
                const pid_t writer = ::fork();
                if (writer == 0) {
                    ::prctl(PR_SET_PDEATHSIG, SIGKILL);
                    ::execv(ANSWER_WRITER_PATH, args.Argv());
                    ::_exit(127);
                }
                error = writer < 0 ? errno : 0;
                if (error == 0) {
                    (void)!::write(report[1], &error, sizeof error);
                    ::close(report[1]);
                    int status = 0;
                    ::waitpid(writer, &status, 0);
                    ::_exit(WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status));
                }
            }
            (void)!::write(report[1], &error, sizeof error);
            ::_exit(126);
        }
        ::close(report[1]);
        int error = 0;
        if (::read(report[0], &error, sizeof error) != sizeof error) {
            error = EIO;
        }
        ::close(report[0]);
        if (error != 0) {
            ::waitpid(outer, nullptr, 0);
            return error;
        }
        running_.push_back({outer, name, false, true});
        return 0;
    }

    bool AnyRunning() const { return !running_.empty(); }

    // Kills a running writer (one of this computer) at whatever point it has reached.
    // Returns its name, or nothing when no such writer runs.
    std::string KillOne(std::uint64_t choice) {
        std::vector<Writer*> candidates;
        for (Writer& writer : running_) {
            if (!writer.Killed && !writer.OwnNamespace) {
                candidates.push_back(&writer);
            }
        }
        if (candidates.empty()) {
            return {};
        }
        Writer& victim = *candidates[choice % candidates.size()];
        ::kill(victim.Pid, SIGKILL);
        victim.Killed = true;
        return victim.Name;
    }

    struct Ended {
        std::string Name;
        int Status = 0;
        bool Reaped = false;
        bool KilledByTest = false;
    };

    // The writers that have ended since the last call, with their wait status.
    std::vector<Ended> Reap() {
        std::vector<Ended> ended;
        for (auto it = running_.begin(); it != running_.end();) {
            int status = 0;
            const pid_t result = ::waitpid(it->Pid, &status, WNOHANG);
            if (result == 0) {
                ++it;
                continue;
            }
            ended.push_back({it->Name, status, result == it->Pid, it->Killed});
            it = running_.erase(it);
        }
        return ended;
    }

    // Waits for every writer to end.
    std::vector<Ended> WaitAll() {
        std::vector<Ended> ended;
        for (const Writer& writer : running_) {
            int status = 0;
            const pid_t result = ::waitpid(writer.Pid, &status, 0);
            ended.push_back({writer.Name, status, result == writer.Pid, writer.Killed});
        }
        running_.clear();
        return ended;
    }

  private:
    struct Writer {
        pid_t Pid = 0;
        std::string Name;
        bool Killed = false;
        bool OwnNamespace = false;
    };

    // answer_writer's command line, kept alive while a child starts from it.
    class Arguments {
      public:
        Arguments(const std::string& name, int submits, std::uint64_t seed)
            : args_{ANSWER_WRITER_PATH, name, std::to_string(submits), std::to_string(seed)} {
            for (std::string& arg : args_) {
                argv_.push_back(arg.data());
            }
            argv_.push_back(nullptr);
        }
        char** Argv() { return argv_.data(); }

      private:
        std::vector<std::string> args_;
        std::vector<char*> argv_;
    };

    std::vector<Writer> running_;
};

// Writers that submit only when told ("answer_writer ... paced"), so that a test knows which
// answers it asked for after a point it chose. Whatever still runs when this goes is killed
// and reaped.
class PacedWriters {
  public:
    PacedWriters() = default;
    PacedWriters(const PacedWriters&) = delete;
    PacedWriters& operator=(const PacedWriters&) = delete;
    ~PacedWriters() {
        for (Writer& writer : writers_) {
            ::kill(writer.Pid, SIGKILL);
            End(writer);
        }
    }

    // Returns 0, or the error number of the failed start.
    int Start(const std::string& name, int submits, std::uint64_t seed) {
        int command[2];
        int answer[2];
        if (::pipe2(command, O_CLOEXEC) != 0) {
            return errno;
        }
        if (::pipe2(answer, O_CLOEXEC) != 0) {
            const int error = errno;
            ::close(command[0]);
            ::close(command[1]);
            return error;
        }
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, command[0], STDIN_FILENO);
        posix_spawn_file_actions_adddup2(&actions, answer[1], STDOUT_FILENO);
        std::vector<std::string> args = {ANSWER_WRITER_PATH, name, std::to_string(submits),
                                         std::to_string(seed), "paced"};
        std::vector<char*> argv;
        for (std::string& arg : args) {
            argv.push_back(arg.data());
        }
        argv.push_back(nullptr);
        pid_t pid = 0;
        const int error =
            ::posix_spawn(&pid, ANSWER_WRITER_PATH, &actions, nullptr, argv.data(), environ);
        posix_spawn_file_actions_destroy(&actions);
        ::close(command[0]);
        ::close(answer[1]);
        if (error != 0) {
            ::close(command[1]);
            ::close(answer[0]);
            return error;
        }
        writers_.push_back({pid, command[1], answer[0], false});
        return 0;
    }

    // Tells every writer to submit once. Returns false when one has gone.
    bool SubmitAll() {
        bool all = true;
        for (const Writer& writer : writers_) {
            const char command = 's';
            all = ::write(writer.Command, &command, 1) == 1 && all;
        }
        return all;
    }

    // Waits until count more submits have been written, in whatever order the writers finish,
    // for at most the bound. Returns false when the bound passed or a writer ended instead.
    bool AwaitSubmitted(int count, int boundMilliseconds) {
        std::vector<pollfd> answers;
        for (const Writer& writer : writers_) {
            answers.push_back({writer.Answer, POLLIN, 0});
        }
        std::size_t open = answers.size();
        while (count > 0 && open > 0) {
            const int ready = ::poll(answers.data(), answers.size(), boundMilliseconds);
            if (ready < 0 && errno == EINTR) {
                continue;
            }
            if (ready <= 0) {
                return false;
            }
            for (pollfd& answer : answers) {
                if (count > 0 && (answer.revents & (POLLIN | POLLHUP)) != 0) {
                    char byte = 0;
                    if (::read(answer.fd, &byte, 1) == 1) {
                        --count;
                    } else {
                        answer.fd = -1;  // the writer has ended: poll passes over it
                        --open;
                    }
                }
                answer.revents = 0;
            }
        }
        return count == 0;
    }

    // Tells one writer (numbered in the order started) to submit once. Returns false when it
    // has gone.
    bool SubmitOne(std::size_t writer) {
        const char command = 's';
        return ::write(writers_.at(writer).Command, &command, 1) == 1;
    }

    // What one wait for the writers saw: whose submits landed (a writer once per submit), and
    // which writers ended (their output closed) instead.
    struct Landed {
        std::vector<std::size_t> Submitted;
        std::vector<std::size_t> Ended;
    };

    // Waits at most the bound for any writer's submit to land or any writer to end; a writer
    // seen to end is not waited for again.
    Landed AwaitAny(int boundMilliseconds) {
        std::vector<pollfd> answers;
        std::vector<std::size_t> numbers;
        for (std::size_t w = 0; w < writers_.size(); ++w) {
            if (writers_[w].Answer >= 0 && !writers_[w].Ended) {
                answers.push_back({writers_[w].Answer, POLLIN, 0});
                numbers.push_back(w);
            }
        }
        Landed landed;
        if (answers.empty() || ::poll(answers.data(), answers.size(), boundMilliseconds) <= 0) {
            return landed;
        }
        for (std::size_t i = 0; i < answers.size(); ++i) {
            if ((answers[i].revents & (POLLIN | POLLHUP | POLLERR)) == 0) {
                continue;
            }
            char bytes[16];
            const ssize_t count = ::read(answers[i].fd, bytes, sizeof bytes);
            if (count > 0) {
                landed.Submitted.insert(landed.Submitted.end(), static_cast<std::size_t>(count),
                                        numbers[i]);
            } else {
                writers_[numbers[i]].Ended = true;
                landed.Ended.push_back(numbers[i]);
            }
        }
        return landed;
    }

    // Ends every writer's input and waits for each; returns how many ended cleanly.
    int FinishAll() {
        int clean = 0;
        for (Writer& writer : writers_) {
            const int status = End(writer);
            clean += WIFEXITED(status) && WEXITSTATUS(status) == 0 ? 1 : 0;
        }
        writers_.clear();
        return clean;
    }

  private:
    struct Writer {
        pid_t Pid = 0;
        int Command = -1;
        int Answer = -1;
        bool Ended = false;
    };

    static int End(Writer& writer) {
        int status = 0;
        if (writer.Pid > 0) {
            ::close(writer.Command);
            ::close(writer.Answer);
            ::waitpid(writer.Pid, &status, 0);
            writer.Pid = 0;
        }
        return status;
    }

    std::vector<Writer> writers_;
};

}  // namespace stress
