#include "message_boxes.h"

#include <QGuiApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>

namespace window_common {

namespace {

void CentreOnScreen(QMessageBox& box) {
    box.adjustSize();
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        QRect frame = box.frameGeometry();
        frame.moveCenter(screen->availableGeometry().center());
        box.move(frame.topLeft());
    }
}

// Texts may break lines with a lone carriage return, as the system's boxes allow.
QString Displayed(const QString& text) {
    QString shown = text;
    shown.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    shown.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return shown;
}

}  // namespace

void QtMessageBoxes::ShowError(const QString& title, const QString& text) {
    QMessageBox box(QMessageBox::Critical, title, Displayed(text), QMessageBox::Ok, parent_);
    box.setTextFormat(Qt::PlainText);  // an error may quote a line of an answer file
    box.exec();
}

void QtMessageBoxes::ShowMessage(const QString& title, const QString& text) {
    // No parent: the box is centred on the screen, not on the window.
    QMessageBox box(QMessageBox::NoIcon, title, Displayed(text), QMessageBox::Ok);
    box.setTextFormat(Qt::PlainText);
    box.setWindowModality(Qt::ApplicationModal);
    CentreOnScreen(box);
    box.exec();
}

bool QtMessageBoxes::Confirm(const QString& title, const QString& text) {
    QMessageBox box(QMessageBox::Question, title, Displayed(text), QMessageBox::NoButton, parent_);
    box.setTextFormat(Qt::PlainText);
    QPushButton* yes = box.addButton(QStringLiteral("はい(&Y)"), QMessageBox::YesRole);
    QPushButton* no = box.addButton(QStringLiteral("いいえ(&N)"), QMessageBox::NoRole);
    box.setDefaultButton(yes);
    box.setEscapeButton(no);
    box.exec();
    return box.clickedButton() == yes;
}

}  // namespace window_common
