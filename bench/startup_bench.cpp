// Start-up of Dovrel and Sumvik against a bare Qt window: each probe is started as a real
// process on the offscreen platform, in a working folder holding the classroom data.txt,
// and timed from its start to its exit right after the first shown window.
#include <fcntl.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <numeric>
#include <stdexcept>
#include <string>
#include <system_error>
#include <vector>

// POSIX leaves this declaration to the program. RunOnce hands it to each probe, which is how the
// QT_QPA_PLATFORM set in main reaches them.
extern char** environ;

namespace {

namespace fs = std::filesystem;

constexpr double kGoal = 1.3;
// A relative name, so it lands in the working folder main has entered and goes away with it.
constexpr const char* kProbeOutput = "probe-output.txt";

// Milliseconds gains one entry per measured round; the warm-up runs are not recorded.
struct Probe {
    const char* Name;
    const char* Path;
    std::vector<double> Milliseconds;
};

// A fresh working folder under /tmp, removed when the object goes.
class StartupFolder {
  public:
    StartupFolder() {
        // mkdtemp replaces the XXXXXX in place, so the pattern has to be a writable string;
        // afterwards it holds the real folder name.
        std::string pattern = (fs::temp_directory_path() / "questionnaire-startup-XXXXXX").string();
        if (::mkdtemp(pattern.data()) == nullptr) {
            throw std::system_error(errno, std::generic_category(), pattern);
        }
        path_ = pattern;
    }
    ~StartupFolder() {
        std::error_code ignored;
        // Step out first, since the folder being removed is normally the process's current one.
        // Failures of the move and the removal are ignored, as a destructor must not throw them.
        fs::current_path(fs::temp_directory_path(), ignored);
        fs::remove_all(path_, ignored);
    }
    // A copy would remove the same folder a second time, possibly while the other object still
    // uses it.
    StartupFolder(const StartupFolder&) = delete;
    StartupFolder& operator=(const StartupFolder&) = delete;
    const fs::path& Path() const { return path_; }

  private:
    fs::path path_;
};

// Starts the probe with its output going to a file (Qt's platform notes would drown the
// figures) and waits for it. Throws, showing that output, when it did not show its window.
double RunOnce(const Probe& probe) {
    // The child carries out these actions in the order added: stdout is opened on the file, then
    // stderr becomes a duplicate of it. Sharing one file offset keeps the two streams from
    // overwriting each other.
    posix_spawn_file_actions_t actions;
    ::posix_spawn_file_actions_init(&actions);
    ::posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, kProbeOutput,
                                       O_WRONLY | O_CREAT | O_TRUNC, 0644);
    ::posix_spawn_file_actions_adddup2(&actions, STDOUT_FILENO, STDERR_FILENO);
    char* const arguments[] = {const_cast<char*>(probe.Path), nullptr};

    // The clock starts before the spawn, so process creation and library loading count as
    // start-up.
    const auto start = std::chrono::steady_clock::now();
    pid_t child = 0;
    // posix_spawn returns its error number instead of setting errno, hence the different source
    // for the exception below.
    const int error = ::posix_spawn(&child, probe.Path, &actions, nullptr, arguments, environ);
    ::posix_spawn_file_actions_destroy(&actions);
    if (error != 0) {
        throw std::system_error(error, std::generic_category(), probe.Path);
    }
    int status = 0;
    // A signal can interrupt the wait without the child having ended, so EINTR just waits again.
    while (::waitpid(child, &status, 0) < 0) {
        if (errno != EINTR) {
            throw std::system_error(errno, std::generic_category(), "waitpid");
        }
    }
    const auto end = std::chrono::steady_clock::now();

    // Death by a signal fails the first test, and the exit code 2 of ShowAndQuitWhenShown's
    // timeout fails the second. The message prints the raw wait status, so on Linux that exit code
    // 2 appears as 512.
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        std::cerr << std::ifstream(kProbeOutput).rdbuf();
        throw std::runtime_error(std::string(probe.Name) + " did not show its window (status " +
                                 std::to_string(status) + ")");
    }
    return std::chrono::duration<double, std::milli>(end - start).count();
}

// Needs at least one value; main ensures this by refusing fewer than one run.
double Mean(const std::vector<double>& values) {
    return std::accumulate(values.begin(), values.end(), 0.0) / static_cast<double>(values.size());
}

double StandardDeviation(const std::vector<double>& values) {
    if (values.size() < 2) {
        return 0.0;
    }
    const double mean = Mean(values);
    double sum = 0;
    for (const double value : values) {
        sum += (value - mean) * (value - mean);
    }
    // Dividing by n - 1 gives the sample deviation: 10, 12 and 14 have mean 12 and squares summing
    // to 8, so the result is sqrt(8 / 2) = 2.
    return std::sqrt(sum / static_cast<double>(values.size() - 1));
}

// Takes a copy so that sorting leaves the caller's order alone. For 4, 1, 3, 2 the middle index is
// 2 and the result (2 + 3) / 2 = 2.5. The list must not be empty.
double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    const std::size_t middle = values.size() / 2;
    return values.size() % 2 == 1 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

}  // namespace

int main(int argc, char** argv) {
    const int runs = argc > 1 ? std::atoi(argv[1]) : 20;
    if (runs < 1) {
        std::fprintf(stderr, "usage: startup_bench [runs per program, default 20]\n");
        return 1;
    }
    try {
        const StartupFolder folder;
        fs::copy_file(EXAMPLE_DEFINITION, folder.Path() / "data.txt");
        fs::current_path(folder.Path());
        ::setenv("QT_QPA_PLATFORM", "offscreen", 1);

        std::vector<Probe> probes = {
            {"bare Qt window", PROBE_MINIMAL, {}}, {"one-label window", PROBE_LABEL, {}},
            {"texts alone", PROBE_TEXTS, {}},      {"Dovrel", PROBE_DOVREL, {}},
            {"Sumvik", PROBE_SUMVIK, {}},
        };
        // Libraries and font caches into memory first, so that no program pays for that alone.
        for (int warmUp = 0; warmUp < 2; ++warmUp) {
            for (const Probe& probe : probes) {
                RunOnce(probe);
            }
        }
        // Rounds in turn, the order rotating, so that a slow moment of the machine falls on all.
        for (int round = 0; round < runs; ++round) {
            for (std::size_t i = 0; i < probes.size(); ++i) {
                Probe& probe = probes[(static_cast<std::size_t>(round) + i) % probes.size()];
                probe.Milliseconds.push_back(RunOnce(probe));
            }
        }

        std::printf("start-up to the first shown window, offscreen, %d runs each:\n", runs);
        for (const Probe& probe : probes) {
            std::printf("  %-16s mean %7.2f ms  sd %6.2f  median %7.2f  min %7.2f\n", probe.Name,
                        Mean(probe.Milliseconds), StandardDeviation(probe.Milliseconds),
                        Median(probe.Milliseconds),
                        *std::min_element(probe.Milliseconds.begin(), probe.Milliseconds.end()));
        }
        const double bare = Mean(probes[0].Milliseconds);
        const double label = Mean(probes[1].Milliseconds);
        const double texts = Mean(probes[2].Milliseconds);
        std::printf(
            "start-up texts alone / bare Qt window: %.2f (the least any window showing "
            "the questionnaire's texts can reach)\n",
            texts / bare);
        for (std::size_t i = 3; i < probes.size(); ++i) {
            const double mean = Mean(probes[i].Milliseconds);
            std::printf("start-up %s / one-label window: %.2f\n", probes[i].Name, mean / label);
            std::printf("start-up %s / texts alone: %.2f\n", probes[i].Name, mean / texts);
        }
        for (std::size_t i = 3; i < probes.size(); ++i) {
            const double ratio = Mean(probes[i].Milliseconds) / bare;
            std::printf("start-up %s / bare Qt window: %.2f (goal at most %.2f: %s)\n",
                        probes[i].Name, ratio, kGoal, ratio <= kGoal ? "met" : "MISSED");
        }
    } catch (const std::exception& error) {
        std::fprintf(stderr, "startup_bench: %s\n", error.what());
        return 1;
    }
    return 0;
}
