// The push button both windows use: Enter clicks it, its focus ring inside the bevel.
#pragma once

#include <QFont>
#include <QPushButton>
#include <QRect>
#include <QString>

namespace window_common {

// A push button as on Windows: Space or Enter (either Enter key) clicks it while it has the
// focus; the focus ring lies inside the button's bevel.
class PushButton : public QPushButton {
    Q_OBJECT
  public:
    PushButton(const QString& caption, QWidget* parent);

    static constexpr int kFocusInset = 3;

  protected:
    void keyPressEvent(QKeyEvent* event) override;
};

// A named push button. Enter presses only the button that has the focus: the windows have no
// default button.
QPushButton* MakeButton(QWidget* parent, const QString& name, const QString& caption,
                        const QFont& font, const QRect& place);

}  // namespace window_common
