// The whole tally button of the shown tally window against the tally core alone, on the
// same folder of answer files: what the window adds (the refreshes after every choice
// section, the free-text lists, the repaint) on top of the run itself.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <QApplication>
#include <QPushButton>
#include <cstdio>
#include <exception>
#include <string>

#include "answer_folder.h"
#include "questionnaire/definition.h"
#include "ratio_report.h"
#include "tally/core/no_display.h"
#include "tally/core/tally_run.h"
#include "tally/core/tally_tables.h"
#include "tally/window/tally_window.h"
#include "window_common/message_boxes.h"

namespace {

constexpr std::size_t kAnswerFiles = 1000;

// Shows nothing; counts the boxes a run would have shown, since any box means a failed run.
class CountingMessageBoxes : public window_common::MessageBoxes {
  public:
    void ShowError(const QString&, const QString&) override { ++Shown; }
    void ShowMessage(const QString&, const QString&) override { ++Shown; }
    bool Confirm(const QString&, const QString&) override {
        ++Shown;
        return false;
    }
    int Shown = 0;
};

void TallyCore(benchmark::State& state, const bench::AnswerFolder* folder) {
    const test_support::WorkingFolderScope scope(folder->Path());
    tally::TallyTables tables;
    tally::FillFromDefinition(tables, questionnaire::ReadQuestionnaireDefinition());
    tally::NoDisplay display;
    for (auto _ : state) {
        if (tally::RunTally(tables, display) != folder->AnswerFiles()) {
            state.SkipWithError("the tally run missed answer files");
            break;
        }
    }
}

// A click of Button1 as the teacher makes it; with paint, also until the window has drawn
// the new counts and bars.
void TallyButton(benchmark::State& state, const bench::AnswerFolder* folder, bool paint) {
    const test_support::WorkingFolderScope scope(folder->Path());
    CountingMessageBoxes messages;
    tally::TForm1 window(messages);
    window.show();
    QApplication::processEvents();
    auto* button = window.findChild<QPushButton*>(QStringLiteral("Button1"));
    if (button == nullptr) {
        state.SkipWithError("the tally window has no Button1");
        return;
    }
    for (auto _ : state) {
        button->click();
        if (paint) {
            QApplication::processEvents();
        }
    }
    if (messages.Shown != 0 || window.Tables().AnswerTable.size() != folder->AnswerFiles()) {
        state.SkipWithError("the tally button failed");
    }
}

}  // namespace

int main(int argc, char** argv) {
    ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    QApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Sumvik"));
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) {
        return 1;
    }
    try {
        const bench::AnswerFolder folder(kAnswerFiles);
        const std::string n = std::to_string(kAnswerFiles);
        bench::MeasureInMilliseconds(
            benchmark::RegisterBenchmark(("TallyCore/" + n).c_str(), TallyCore, &folder));
        bench::MeasureInMilliseconds(benchmark::RegisterBenchmark(
            ("TallyButton/ClickOnly/" + n).c_str(), TallyButton, &folder, false));
        bench::MeasureInMilliseconds(benchmark::RegisterBenchmark(
            ("TallyButton/ClickAndPaint/" + n).c_str(), TallyButton, &folder, true));

        bench::RatioReporter reporter;
        benchmark::RunSpecifiedBenchmarks(&reporter);
        benchmark::Shutdown();

        const double core = reporter.Milliseconds("TallyCore/" + n);
        const double click = reporter.Milliseconds("TallyButton/ClickOnly/" + n);
        const double whole = reporter.Milliseconds("TallyButton/ClickAndPaint/" + n);
        std::printf("\n");
        bench::PrintFigure("tally core at " + n + " files", core, "ms");
        bench::PrintFigure("tally button, click handler only, at " + n + " files", click, "ms");
        bench::PrintFigure("tally button, click and repaint, at " + n + " files", whole, "ms");
        std::printf("tally button handler only / tally core at %s files: %.2f\n", n.c_str(),
                    click / core);
        bench::PrintRatio("tally button / tally core at " + n + " files", whole / core, 2.0);
    } catch (const std::exception& error) {
        std::fprintf(stderr, "tally_button_bench: %s\n", error.what());
        return 1;
    }
    return 0;
}
