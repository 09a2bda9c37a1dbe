// The tally run against the least any tally must do: list the folder and read every file.
// Also the result file on its own, since it is written durably (fsync) at every run.
#include <benchmark/benchmark.h>
#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <exception>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "answer_folder.h"
#include "questionnaire/definition.h"
#include "questionnaire/platform/platform.h"
#include "ratio_report.h"
#include "tally/core/answer_listing.h"
#include "tally/core/no_display.h"
#include "tally/core/result_file.h"
#include "tally/core/tally_run.h"
#include "tally/core/tally_tables.h"

namespace {

// The definition is read from the current folder, so callers must enter the answer folder through
// a WorkingFolderScope first.
tally::TallyTables TablesOfWorkingFolder() {
    tally::TallyTables tables;
    tally::FillFromDefinition(tables, questionnaire::ReadQuestionnaireDefinition());
    return tables;
}

bool IsAnswerFileName(std::string_view name) {
    // The length test comes first so that the subtraction cannot wrap. It also demands a stem:
    // "a.ans" passes, while ".ans" alone does not. The comparison is case-sensitive.
    return name.size() > 4 && name.substr(name.size() - 4) == ".ans";
}

// List the working folder and read each answer file whole into one reused buffer.
std::size_t ReadEveryAnswerFile(std::vector<char>& buffer) {
    std::size_t total = 0;
    DIR* folder = ::opendir(".");
    if (folder == nullptr) {
        return 0;
    }
    // Entries come in whatever order the file system gives; the floor does no sorting. The bare
    // names can be opened directly because the folder listed is the current one.
    while (const dirent* entry = ::readdir(folder)) {
        if (!IsAnswerFileName(entry->d_name)) {
            continue;
        }
        const int fd = ::open(entry->d_name, O_RDONLY | O_CLOEXEC);
        if (fd < 0) {
            continue;
        }
        ssize_t count;
        // Each read overwrites the buffer from its start, since just the byte count is kept. A
        // 300-byte file takes two calls, one returning 300 and one returning 0 for the end.
        while ((count = ::read(fd, buffer.data(), buffer.size())) > 0) {
            total += static_cast<std::size_t>(count);
        }
        ::close(fd);
    }
    ::closedir(folder);
    return total;
}

// Writes a file as a durable writer must at least: a new file, its bytes, then rename it
// over the old one; with or without waiting for the disk.
void WriteAndRename(const std::string& bytes, bool sync) {
    const int fd = ::open("result.tmp", O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    // The conditions run left to right and stop at the first failure, so the rename happens only
    // after everything before it succeeded. The fsync must precede the rename, so that the new
    // name never stands for bytes not yet flushed. With sync false it is skipped, and a short
    // write counts as a failure.
    if (fd < 0 || ::write(fd, bytes.data(), bytes.size()) != static_cast<ssize_t>(bytes.size()) ||
        (sync && ::fsync(fd) != 0) || ::close(fd) != 0 ||
        ::rename("result.tmp", "floor-result.csv") != 0) {
        throw std::runtime_error("cannot write floor-result.csv");
    }
}

void TallyCore(benchmark::State& state, const bench::AnswerFolder* folder) {
    const test_support::WorkingFolderScope scope(folder->Path());
    // Set up before the loop and therefore not timed; every iteration runs on these same tables.
    tally::TallyTables tables = TablesOfWorkingFolder();
    tally::NoDisplay display;
    for (auto _ : state) {
        if (tally::RunTally(tables, display) != folder->AnswerFiles()) {
            // An error also keeps this benchmark out of RatioReporter's figures, so main's later
            // lookup throws instead of printing a ratio from an incomplete run. The library
            // requires leaving the loop after this call.
            state.SkipWithError("the tally run missed answer files");
            break;
        }
    }
}

void Floor(benchmark::State& state, const bench::AnswerFolder* folder) {
    const test_support::WorkingFolderScope scope(folder->Path());
    // Allocated once outside the loop, so the floor does not pay for memory at every iteration.
    std::vector<char> buffer(65536);
    for (auto _ : state) {
        // Using the total keeps the compiler from dropping work whose result nobody reads.
        benchmark::DoNotOptimize(ReadEveryAnswerFile(buffer));
        benchmark::ClobberMemory();
    }
}

// The parts of a run one at a time, to show where its time goes.
enum class Step {
    // The steps overlap: ReadFiles makes the listing again, for one. Their times therefore do not
    // add up to the time of a whole run.
    FolderScan,
    Listing,
    ReadFiles,
    Scan,
    AnswerTable,
    ResultFormat,
    ResultWrite,
    FloorWrite,
    FloorWriteFsync
};

void RunStep(benchmark::State& state, const bench::AnswerFolder* folder, Step step) {
    const test_support::WorkingFolderScope scope(folder->Path());
    tally::TallyTables tables = TablesOfWorkingFolder();
    tally::NoDisplay display;
    // One complete untimed run prepares what the single steps need: the filled tables, the file
    // count and the bytes of the result file.
    const std::size_t count = tally::RunTally(tables, display);
    const std::string resultBytes = tally::FormatResultFile(tables, count);
    std::vector<std::string> fileBytes;
    // Loading the files here leaves the Scan step with memory work alone. The listing's order
    // decides which row of the answer table each file is scanned into.
    for (const std::string& name : tally::ListAnswerFiles()) {
        fileBytes.push_back(questionnaire::platform::ReadWholeFile(name));
    }
    for (auto _ : state) {
        switch (step) {
            case Step::FolderScan:
                benchmark::DoNotOptimize(questionnaire::platform::ListWorkingFolder());
                break;
            case Step::Listing:
                benchmark::DoNotOptimize(tally::ListAnswerFiles());
                break;
            case Step::ReadFiles:
                for (const std::string& name : tally::ListAnswerFiles()) {
                    benchmark::DoNotOptimize(questionnaire::platform::ReadWholeFile(name));
                }
                break;
            case Step::Scan: {
                // Fresh totals for each iteration, so that counts do not pile up from one pass to
                // the next.
                tally::TallyTotals totals;
                for (std::size_t f = 0; f < count; ++f) {
                    tally::TallyAnswerFile(fileBytes[f], tables.AnswerTable[f], totals, display);
                }
                benchmark::DoNotOptimize(totals);
                break;
            }
            case Step::AnswerTable:
                // Replaces the whole table with default rows; the clobber makes the compiler treat
                // those writes as needed.
                tables.AnswerTable.assign(count, tally::AnswerRow{});
                benchmark::ClobberMemory();
                break;
            case Step::ResultFormat:
                benchmark::DoNotOptimize(tally::FormatResultFile(tables, count));
                break;
            case Step::ResultWrite:
                tally::WriteResultFile(tables, count);
                break;
            case Step::FloorWrite:
                // The bytes were formatted before the loop, so this times the file operations
                // alone. The gap between this step and the next is the cost of waiting for the
                // disk.
                WriteAndRename(resultBytes, false);
                break;
            case Step::FloorWriteFsync:
                WriteAndRename(resultBytes, true);
                break;
        }
    }
}

// Builds the key used both to register a benchmark and to look up its figure, such as
// "Floor/1000"; the two uses must agree exactly.
std::string Named(const char* what, std::size_t files) {
    return std::string(what) + "/" + std::to_string(files);
}

}  // namespace

int main(int argc, char** argv) {
    // --small-only: the 1,000 files alone, where making 10,000 takes long (a network share).
    const bool smallOnly = argc > 1 && std::string_view(argv[argc - 1]) == "--small-only";
    argc -= smallOnly ? 1 : 0;
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) {
        return 1;
    }
    try {
        constexpr std::size_t kSmall = 1000;
        constexpr std::size_t kLarge = 10000;
        std::printf("Making the answer folders (%zu%s files)...\n", kSmall,
                    smallOnly ? "" : " and 10000");
        std::fflush(stdout);
        std::vector<std::unique_ptr<bench::AnswerFolder>> folders;
        for (const std::size_t n : {kSmall, kLarge}) {
            if (n == kSmall || !smallOnly) {
                folders.push_back(std::make_unique<bench::AnswerFolder>(n));
                std::printf("  %s\n", folders.back()->Path().c_str());
            }
        }

        for (const auto& folder : folders) {
            const std::size_t n = folder->AnswerFiles();
            bench::MeasureInMilliseconds(benchmark::RegisterBenchmark(Named("TallyCore", n).c_str(),
                                                                      TallyCore, folder.get()));
            bench::MeasureInMilliseconds(
                benchmark::RegisterBenchmark(Named("Floor", n).c_str(), Floor, folder.get()));
        }
        const std::pair<const char*, Step> steps[] = {
            {"Step/FolderScan", Step::FolderScan},
            {"Step/Listing", Step::Listing},
            {"Step/ReadFiles", Step::ReadFiles},
            {"Step/Scan", Step::Scan},
            {"Step/AnswerTable", Step::AnswerTable},
            {"Step/ResultFormat", Step::ResultFormat},
            {"Step/ResultWrite", Step::ResultWrite},
            {"Step/FloorWrite", Step::FloorWrite},
            {"Step/FloorWriteFsync", Step::FloorWriteFsync},
        };
        for (const auto& folder : folders) {
            for (const auto& [name, step] : steps) {
                bench::MeasureInMilliseconds(benchmark::RegisterBenchmark(
                    Named(name, folder->AnswerFiles()).c_str(), RunStep, folder.get(), step));
            }
        }

        bench::RatioReporter reporter;
        benchmark::RunSpecifiedBenchmarks(&reporter);
        benchmark::Shutdown();

        const auto ms = [&](const char* what, std::size_t n) {
            return reporter.Milliseconds(Named(what, n));
        };
        std::printf("\n");
        for (const auto& folder : folders) {
            const std::size_t n = folder->AnswerFiles();
            const std::string at = " at " + std::to_string(n) + " files";
            bench::PrintFigure("tally core" + at, ms("TallyCore", n), "ms");
            bench::PrintFigure("  floor (list, open/read/close)" + at, ms("Floor", n), "ms");
            bench::PrintFigure("  folder entries, unsorted (also the atomic writer's scan)" + at,
                               ms("Step/FolderScan", n), "ms");
            bench::PrintFigure("  listing, sorted" + at, ms("Step/Listing", n), "ms");
            bench::PrintFigure("  listing + reading every file" + at, ms("Step/ReadFiles", n),
                               "ms");
            bench::PrintFigure("  scanning the files' bytes" + at, ms("Step/Scan", n), "ms");
            bench::PrintFigure("  making the answer table" + at, ms("Step/AnswerTable", n), "ms");
            bench::PrintFigure("  result file, formatting" + at, ms("Step/ResultFormat", n), "ms");
            bench::PrintFigure("  result file, formatting + durable write" + at,
                               ms("Step/ResultWrite", n), "ms");
            bench::PrintFigure("  bare write + rename of the same bytes" + at,
                               ms("Step/FloorWrite", n), "ms");
            bench::PrintFigure("  bare write + fsync + rename of the same bytes" + at,
                               ms("Step/FloorWriteFsync", n), "ms");
        }
        bench::PrintRatio("tally core / floor at 1000 files",
                          ms("TallyCore", kSmall) / ms("Floor", kSmall), 1.5);
        if (smallOnly) {
            return 0;
        }
        std::printf("growth 10000 vs 1000 files (10.00 is linear): tally core %.2f, floor %.2f\n",
                    ms("TallyCore", kLarge) / ms("TallyCore", kSmall),
                    ms("Floor", kLarge) / ms("Floor", kSmall));
        bench::PrintRatio("tally core / floor at 10000 files",
                          ms("TallyCore", kLarge) / ms("Floor", kLarge), 1.5);
        std::printf(
            "tally core without the result file / floor at 10000 files: %.2f\n",
            (ms("TallyCore", kLarge) - ms("Step/ResultWrite", kLarge)) / ms("Floor", kLarge));
    } catch (const std::exception& error) {
        std::fprintf(stderr, "tally_core_bench: %s\n", error.what());
        return 1;
    }
    return 0;
}
