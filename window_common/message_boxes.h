// The message boxes both programs show. Windows receive a MessageBoxes object, so tests
// can put a recording one in its place and read what would have been shown.
#pragma once

#include <QString>

class QWidget;

namespace window_common {

class MessageBoxes {
  public:
    virtual ~MessageBoxes() = default;
    // The application's standard error box: stop icon, the application title, one OK button.
    virtual void ShowError(const QString& title, const QString& text) = 0;
    // A plain box: no icon, one OK button, centred on the screen.
    virtual void ShowMessage(const QString& title, const QString& text) = 0;
    // A confirmation box: question icon, "はい(&Y)" (default) and "いいえ(&N)"; Escape answers No.
    // Returns true only for Yes.
    virtual bool Confirm(const QString& title, const QString& text) = 0;
};

// The real boxes, modal over the given window.
class QtMessageBoxes : public MessageBoxes {
  public:
    explicit QtMessageBoxes(QWidget* parent = nullptr) : parent_(parent) {}
    void SetParent(QWidget* parent) { parent_ = parent; }

    void ShowError(const QString& title, const QString& text) override;
    void ShowMessage(const QString& title, const QString& text) override;
    bool Confirm(const QString& title, const QString& text) override;

  private:
    QWidget* parent_;
};

}  // namespace window_common
