#include "startup_probe.h"

#include <QApplication>
#include <QEvent>
#include <QTimer>
#include <QWidget>
#include <QWindow>

namespace bench {

namespace {

// Watches every event of the application for the window's first expose. The expose
// handler paints the window before it returns, so quitting from a zero timer ends the loop
// right after the first frame.
class FirstExposeWatcher : public QObject {
  public:
    explicit FirstExposeWatcher(QWidget& window) : window_(window) {}

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (!quitting_ && event->type() == QEvent::Expose && watched == window_.windowHandle()) {
            quitting_ = true;
            QTimer::singleShot(0, qApp, [] { QCoreApplication::exit(0); });
        }
        return false;
    }

  private:
    QWidget& window_;
    bool quitting_ = false;
};

}  // namespace

int ShowAndQuitWhenShown(QWidget& window) {
    FirstExposeWatcher watcher(window);
    qApp->installEventFilter(&watcher);
    QTimer::singleShot(10000, qApp, [] { QCoreApplication::exit(2); });
    window.show();
    return QApplication::exec();
}

}  // namespace bench
