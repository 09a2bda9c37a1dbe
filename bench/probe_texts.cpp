// The least a window showing data.txt's questionnaire must do: one widget, as large as the answer
// window opens on this screen, that paints the questionnaire's own texts (title, description,
// name prompt, questions, choices) in the answer window's faces and sizes, and nothing else.
// Both programs show at least these texts at start-up.
#include <QApplication>
#include <QPainter>
#include <QScreen>
#include <QWidget>
#include <vector>

#include "answer/answer_layout.h"
#include "questionnaire/definition.h"
#include "startup_probe.h"
#include "window_common/fonts.h"
#include "window_common/text_codec.h"

namespace {

struct ShownLine {
    QFont Font;
    QString Text;
};

class TextsWindow : public QWidget {
  public:
    explicit TextsWindow(std::vector<ShownLine> lines) : lines_(std::move(lines)) {}

  protected:
    void paintEvent(QPaintEvent*) override {
        // The window's background is filled before this, as in every window.
        QPainter painter(this);
        constexpr int kMargin = 8;
        constexpr int kColumnWidth = 480;
        QPoint at(kMargin, kMargin);
        for (const ShownLine& line : lines_) {
            painter.setFont(line.Font);
            const int height = painter.fontMetrics().height();
            if (at.y() + height > this->height() - kMargin) {
                at = QPoint(at.x() + kColumnWidth, kMargin);
            }
            painter.drawText(QRect(at, QSize(kColumnWidth, height)), Qt::AlignLeft | Qt::AlignTop,
                             line.Text);
            at.ry() += height + kMargin;
        }
    }

  private:
    std::vector<ShownLine> lines_;
};

// What the answer window shows of the questionnaire, each in its font.
std::vector<ShownLine> ShownLines(const questionnaire::QuestionnaireDefinition& definition) {
    using window_common::ProportionalGothic;
    using window_common::ShownText;
    const QFont question = ProportionalGothic(15);
    std::vector<ShownLine> lines = {
        {ProportionalGothic(27, true), ShownText(definition.Title)},
        {ProportionalGothic(13), ShownText(definition.Description)},
        {ProportionalGothic(16), ShownText(definition.NamePrompt)},
    };
    for (const questionnaire::QuestionDefinition& defined : definition.Questions) {
        lines.push_back({question, ShownText(defined.Text)});
        for (const std::string& choice : defined.Choices) {
            lines.push_back({question, ShownText(choice)});
        }
    }
    return lines;
}

}  // namespace

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    TextsWindow window(ShownLines(questionnaire::ReadQuestionnaireDefinition()));
    // No larger than the answer window on this screen, which shrinks it to the available area.
    window.resize(answer::kWindowPlace.ClientSize().boundedTo(
        QGuiApplication::primaryScreen()->availableSize()));
    return bench::ShowAndQuitWhenShown(window);
}
