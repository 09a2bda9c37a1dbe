// The fixture of both programs' window tests: a fresh working folder, message boxes that record
// what they would have shown, the program's window opened over them as the program opens it,
// its controls found by name, and clicks, keys, typing and the wheel given to it as a user
// gives them.
#pragma once

#include <gtest/gtest.h>

#include <QLabel>
#include <QListWidget>
#include <QPoint>
#include <QRect>
#include <QScreen>
#include <QScrollArea>
#include <QString>
#include <QWidget>
#include <Qt>
#include <memory>
#include <stdexcept>

#include "support/recording_message_boxes.h"
#include "support/test_support.h"
#include "support/widget_input.h"
#include "support/window_test_support.h"
#include "window_common/message_boxes.h"

namespace test_support {

// `Window` is a program's main window, made over the message boxes it shows; `Boxes` is the
// recording kind the tests read.
template <typename Window, typename Boxes = RecordingMessageBoxes>
class WindowTest : public ::testing::Test {
  protected:
    // Creates the window over the recording boxes and shows it, as the program does; on the
    // given screen, or the primary.
    Window& Open(QScreen* screen = nullptr) { return OpenOver(messages, screen); }

    // Creates and shows the window over the real boxes, modal over it as in the program.
    Window& OpenOverRealBoxes() {
        Window& window = OpenOver(realBoxes_, nullptr);
        realBoxes_.SetParent(&window);
        return window;
    }

    // The window the test opened.
    Window& Opened() const {
        if (window_ == nullptr) {
            throw std::logic_error("no window opened");
        }
        return *window_;
    }

    // The window's control of that name (the window itself for its own name).
    template <typename Control = QWidget>
    Control* Get(const QString& name) const {
        return Find<Control>(Opened(), name);
    }
    QString Text(const QString& labelName) const { return Get<QLabel>(labelName)->text(); }
    bool Shown(const QString& name) const { return Get(name)->isVisible(); }
    QRect PlaceInWindow(const QString& name) const {
        return test_support::PlaceInWindow(Opened(), *Get(name));
    }

    // A click on the middle of the control where the window shows it, as a person clicks: it
    // presses nothing and fails when the control is hidden, disabled, out of the window's view
    // or covered.
    [[nodiscard]] ::testing::AssertionResult Click(const QString& name) {
        return ClickWhereShown(Opened(), Get(name));
    }
    // A click on the point `at` of the control (by default its middle) once the window is
    // scrolled to show it, as ClickInView does.
    [[nodiscard]] ::testing::AssertionResult ClickInView(const QString& name, QPoint at = {}) {
        return test_support::ClickInView(Opened(), Get(name), at);
    }
    // A key pressed on the keyboard: it goes to whatever has the window's focus, as PressKey
    // in widget_input.h says.
    [[nodiscard]] ::testing::AssertionResult PressKey(
        Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        return test_support::PressKey(Opened(), key, modifiers);
    }
    // Tab pressed until the control has the focus.
    [[nodiscard]] ::testing::AssertionResult TabTo(const QString& name) {
        return test_support::TabTo(Opened(), Get(name));
    }
    // The control clicked and the text typed into it, added to what it holds or typed over
    // all of it (an empty text deleting it), as TypeInto and ReplaceText do.
    [[nodiscard]] ::testing::AssertionResult TypeInto(const QString& name, const QString& text) {
        return test_support::TypeInto(Opened(), Get(name), text);
    }
    [[nodiscard]] ::testing::AssertionResult ReplaceText(const QString& name, const QString& text) {
        return test_support::ReplaceText(Opened(), Get(name), text);
    }
    // A row of the list clicked: ticked or unticked on a check list, and the current row.
    [[nodiscard]] ::testing::AssertionResult ClickListRow(const QString& name, int row) {
        return test_support::ClickListRow(Opened(), Get<QListWidget>(name), row);
    }
    // The mouse wheel turned over the window's question area, towards its end for positive
    // notches.
    [[nodiscard]] ::testing::AssertionResult TurnWheelOverQuestions(
        int notches, Qt::Orientation orientation = Qt::Vertical) {
        return test_support::TurnWheel(Opened(), Get<QScrollArea>("QuestionArea")->viewport(),
                                       notches, orientation);
    }

    TemporaryWorkingFolder folder;
    Boxes messages;

  private:
    Window& OpenOver(window_common::MessageBoxes& boxes, QScreen* screen) {
        window_ = std::make_unique<Window>(boxes);
        if (screen != nullptr) {
            // A window opens on the screen its position lies on: its place on that screen.
            window_->setScreen(screen);
            window_->move(screen->geometry().topLeft() + window_->pos());
        }
        window_->show();
        EXPECT_TRUE(WaitForExposed(window_.get()));
        // The window a pupil opens is the one the keyboard's keys go to.
        window_->activateWindow();
        EXPECT_TRUE(WaitForActive(window_.get()));
        return *window_;
    }

    window_common::QtMessageBoxes realBoxes_;
    std::unique_ptr<Window> window_;
};

}  // namespace test_support
