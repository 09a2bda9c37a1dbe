// Peak memory against input size: data.txt padded with empty lines, one answer file whose bulk
// the tally passes over or keeps, and sparse files of 8 GB. Each measurement runs in a child
// process of its own, so its peak (getrusage ru_maxrss) is its own; the figures are printed with
// the time taken.
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <fstream>
#include <functional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "answer_folder.h"
#include "questionnaire/definition.h"
#include "tally/core/no_display.h"
#include "tally/core/tally_run.h"
#include "tally/core/tally_tables.h"

namespace {

constexpr std::size_t kMegabyte = 1u << 20;

struct Measurement {
    double PeakMegabytes;
    double Seconds;
};

// Runs work in a child process and returns the child's peak resident memory and time.
Measurement MeasureInChild(const std::function<void()>& work) {
    // The clock starts before the fork, so the time includes starting the child and waiting for
    // it.
    const auto start = std::chrono::steady_clock::now();
    const pid_t child = ::fork();
    if (child < 0) {
        throw std::runtime_error("fork failed");
    }
    // The child leaves by _exit. Returning into main would destroy its copy of the AnswerFolder
    // and remove the folder the parent still uses, and a normal exit would print buffered output a
    // second time.
    if (child == 0) {
        try {
            work();
        } catch (const std::exception& error) {
            std::fprintf(stderr, "memory_bench: %s\n", error.what());
            ::_exit(1);
        }
        ::_exit(0);
    }
    int status = 0;
    rusage usage{};
    // wait4 reports the usage of this one child, where getrusage for children would give the
    // largest of all so far. A child ended by a signal, as when memory runs out, also counts as
    // failed.
    if (::wait4(child, &status, 0, &usage) != child || !WIFEXITED(status) ||
        WEXITSTATUS(status) != 0) {
        throw std::runtime_error("the measured child failed");
    }
    const std::chrono::duration<double> seconds = std::chrono::steady_clock::now() - start;
    // Linux gives ru_maxrss in kilobytes, so 51200 becomes 50 MB.
    return {static_cast<double>(usage.ru_maxrss) / 1024.0, seconds.count()};
}

// Writes a file in pieces: head, then size bytes made of the repeated filler, then tail.
void WriteFile(const std::string& name, const std::string& head, std::size_t size,
               const std::string& filler, const std::string& tail) {
    std::ofstream out(name, std::ios::binary | std::ios::trunc);
    out << head;
    std::string block;
    // The block holds whole fillers up to one megabyte: 65536 copies of a 16-byte line fill it
    // exactly. An empty filler gives an empty block, and the loop below then writes nothing.
    while (!filler.empty() && block.size() < kMegabyte) {
        block += filler;
    }
    for (std::size_t written = 0; written < size && !block.empty();) {
        // The last piece is cut to what is left, so the filler takes exactly size bytes; with size
        // 0 only head and tail are written.
        const std::size_t count = std::min(block.size(), size - written);
        out.write(block.data(), static_cast<std::streamsize>(count));
        written += count;
    }
    out << tail;
    if (!out) {
        throw std::runtime_error("cannot write " + name);
    }
}

// The count shows that the padding did not make the reader stop early, which would give a low but
// meaningless peak.
void ReadDefinition() {
    if (questionnaire::ReadQuestionnaireDefinition().Questions.size() != 10) {
        throw std::runtime_error("the definition lost its questions");
    }
}

// For a definition without questions, where the count in ReadDefinition would throw.
void ReadAnyDefinition() {
    questionnaire::ReadQuestionnaireDefinition();
}

// Throws unless exactly one answer file was tallied, so a file that was skipped cannot pass as a
// cheap measurement.
void Tally() {
    tally::TallyTables tables;
    tally::FillFromDefinition(tables, questionnaire::ReadQuestionnaireDefinition());
    tally::NoDisplay display;
    if (tally::RunTally(tables, display) != 1) {
        throw std::runtime_error("the tally missed the answer file");
    }
}

// The sections of an answer file up to question 3's free-text header, as Dovrel writes them.
const std::string kSectionsBeforeFreeText =
    "PC-01\r\nname\r\n[Q1R]\r\n1\r\n0\r\n0\r\n0\r\n0\r\n[Q2C]\r\n1\r\n0\r\n1\r\n0\r\n0\r\n[Q3T]"
    "\r\n";

void Print(const char* what, std::size_t megabytes, const Measurement& measured) {
    std::printf("peak memory, %s, %zu MB: %.1f MB (%.2f s)\n", what, megabytes,
                measured.PeakMegabytes, measured.Seconds);
    // Flushed so that each figure appears as soon as it is measured, even when the output goes to
    // a pipe.
    std::fflush(stdout);
}

}  // namespace

int main(int argc, char** argv) {
    try {
        std::vector<std::size_t> sizes;
        for (int i = 1; i < argc; ++i) {
            // Sizes are in megabytes. An argument that is not a number becomes 0 and measures the
            // files without filler.
            sizes.push_back(std::strtoul(argv[i], nullptr, 10));
        }
        if (sizes.empty()) {
            sizes = {10, 100, 1000};
        }
        const bench::AnswerFolder folder(0);
        // Declared after the folder, so it ends first, before the folder is removed.
        const test_support::WorkingFolderScope scope(folder.Path());
        const std::string definition = bench::TenQuestionDefinition();
        const std::size_t headerEnd = definition.find("[R]");

        // A forked child starts with the parent's memory, so this figure is the base contained in
        // all the others.
        std::printf("peak memory of an empty child: %.1f MB\n",
                    MeasureInChild([] {}).PeakMegabytes);
        for (const std::size_t megabytes : sizes) {
            const std::size_t bytes = megabytes * kMegabyte;
            // The header lines stay in front and the empty lines go between them and the first
            // question.
            WriteFile("data.txt", definition.substr(0, headerEnd), bytes, "\r\n",
                      definition.substr(headerEnd));
            Print("data.txt with empty lines before its questions", megabytes,
                  MeasureInChild(ReadDefinition));
            WriteFile("data.txt", definition, bytes, "\r\n", "");
            Print("data.txt with empty lines after its questions", megabytes,
                  MeasureInChild(ReadDefinition));

            // Puts the plain definition back, so that only the answer file grows in the two
            // tallies below.
            WriteFile("data.txt", definition, 0, "", "");
            // The sheet is complete up to [END] and the filler lines follow it.
            WriteFile("PC-01.ans", kSectionsBeforeFreeText + "text\r\n[END]\r\n", bytes,
                      "0123456789abcd\r\n", "");
            Print("tally, answer file of lines it passes over", megabytes, MeasureInChild(Tally));
            // The filler has no line end, so question 3's answer is one line of the full size; the
            // tail then ends the line and closes the sheet.
            WriteFile("PC-01.ans", kSectionsBeforeFreeText, bytes, "x", "\r\n[END]\r\n");
            Print("tally, answer file of one free-text answer it keeps", megabytes,
                  MeasureInChild(Tally));
            std::remove("PC-01.ans");
        }

        // Sparse files: no disk space, and zeros as far as they claim to reach.
        constexpr std::uintmax_t kSparseBytes = std::uintmax_t{8} << 30;
        const auto sparse = [&](const char* name, const std::string& start) {
            WriteFile(name, start, 0, "", "");
            // Growing the file this way leaves a hole that reads as zeros up to 8 GB, printed
            // below as 8192 MB.
            std::filesystem::resize_file(name, kSparseBytes);
        };
        WriteFile("data.txt", definition, 0, "", "");
        for (const auto& [what, start] :
             {std::pair{"tally, 8 GB sparse answer file, two lines then the hole",
                        std::string("PC-01\r\nname\r\n")},
              std::pair{"tally, 8 GB sparse answer file without a line end",
                        std::string("PC-01")}}) {
            sparse("PC-01.ans", start);
            // Either file still has to count as one answer file, or Tally throws and the run ends
            // here.
            Print(what, kSparseBytes / kMegabyte, MeasureInChild(Tally));
        }
        std::remove("PC-01.ans");
        // Only the header lines are kept, so there are no questions to count and ReadAnyDefinition
        // does the reading.
        sparse("data.txt", definition.substr(0, headerEnd));
        Print("data.txt, its header lines then an 8 GB sparse hole", kSparseBytes / kMegabyte,
              MeasureInChild(ReadAnyDefinition));
    } catch (const std::exception& error) {
        // The first measurement that fails ends the run; figures already printed stay.
        std::fprintf(stderr, "memory_bench: %s\n", error.what());
        return 1;
    }
    return 0;
}
