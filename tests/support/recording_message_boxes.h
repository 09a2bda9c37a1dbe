// A MessageBoxes that shows nothing and records what would have been shown.
#pragma once

#include <QString>
#include <vector>

#include "window_common/message_boxes.h"

namespace test_support {

struct ShownMessage {
    enum class Kind { Error, Message, Confirmation } BoxKind;
    QString Title;
    QString Text;
};

class RecordingMessageBoxes : public window_common::MessageBoxes {
  public:
    void ShowError(const QString& title, const QString& text) override {
        Shown.push_back({ShownMessage::Kind::Error, title, text});
    }
    void ShowMessage(const QString& title, const QString& text) override {
        Shown.push_back({ShownMessage::Kind::Message, title, text});
    }
    bool Confirm(const QString& title, const QString& text) override {
        Shown.push_back({ShownMessage::Kind::Confirmation, title, text});
        return NextConfirmation;
    }

    std::vector<ShownMessage> Shown;
    bool NextConfirmation = false;  // the answer the next confirmation gets
};

}  // namespace test_support
