// What the tests of the wait cursor share: whether it is shown, and message boxes that record,
// with each box, whether the wait cursor was shown over it.
#pragma once

#include <QCursor>
#include <QGuiApplication>
#include <QString>
#include <vector>

#include "support/recording_message_boxes.h"

namespace test_support {

inline bool WaitCursorShown() {
    const QCursor* cursor = QGuiApplication::overrideCursor();
    return cursor != nullptr && cursor->shape() == Qt::WaitCursor;
}

class CursorRecordingBoxes : public RecordingMessageBoxes {
  public:
    void ShowError(const QString& title, const QString& text) override {
        WaitCursorOverBoxes.push_back(WaitCursorShown());
        RecordingMessageBoxes::ShowError(title, text);
    }
    void ShowMessage(const QString& title, const QString& text) override {
        WaitCursorOverBoxes.push_back(WaitCursorShown());
        RecordingMessageBoxes::ShowMessage(title, text);
    }
    bool Confirm(const QString& title, const QString& text) override {
        WaitCursorOverBoxes.push_back(WaitCursorShown());
        return RecordingMessageBoxes::Confirm(title, text);
    }
    std::vector<bool> WaitCursorOverBoxes;
};

}  // namespace test_support
