// What a screen reader on Linux hears: the real answer window on an X display with the
// accessibility bus, and a listener registered with the AT-SPI registry as Orca registers, which
// records every object:state-changed:checked event the window's AT-SPI bridge sends.
#include <gtest/gtest.h>

#include <QAccessible>
#include <QApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusReply>
#include <QDeadlineTimer>
#include <QListWidget>
#include <QRadioButton>
#include <QString>
#include <functional>
#include <vector>

#include "answer/answer_window.h"
#include "support/test_support.h"
#include "support/widget_input.h"
#include "support/window_test_fixture.h"

namespace {

// An AT-SPI client listening for changes of "checked".
class CheckedListener : public QObject {
    Q_OBJECT
  public:
    struct Heard {
        QString Path;
        bool Checked;
    };

    // Connects to the accessibility bus and registers; false, with Fault set, when it cannot.
    bool Start() {
        QDBusMessage ask = QDBusMessage::createMethodCall("org.a11y.Bus", "/org/a11y/bus",
                                                          "org.a11y.Bus", "GetAddress");
        const QDBusReply<QString> address = QDBusConnection::sessionBus().call(ask);
        if (!address.isValid()) {
            Fault = "no accessibility bus: " + address.error().message();
            return false;
        }
        bus_ = QDBusConnection::connectToBus(address.value(), QStringLiteral("listener"));
        if (!bus_.isConnected()) {
            Fault = "cannot reach the accessibility bus at " + address.value();
            return false;
        }
        bus_.connect(QString(), QString(), QStringLiteral("org.a11y.atspi.Event.Object"),
                     QStringLiteral("StateChanged"), this, SLOT(Record(QDBusMessage)));
        QDBusMessage registration =
            QDBusMessage::createMethodCall("org.a11y.atspi.Registry", "/org/a11y/atspi/registry",
                                           "org.a11y.atspi.Registry", "RegisterEvent");
        registration << QStringLiteral("object:state-changed:checked");
        const QDBusMessage registered = bus_.call(registration);
        if (registered.type() == QDBusMessage::ErrorMessage) {
            Fault = "the registry refused the listener: " + registered.errorMessage();
            return false;
        }
        return true;
    }

    ~CheckedListener() override { QDBusConnection::disconnectFromBus(QStringLiteral("listener")); }

    std::vector<Heard> Events;
    QString Fault;

  private slots:
    void Record(const QDBusMessage& message) {
        const QList<QVariant> arguments = message.arguments();
        if (arguments.value(0).toString() == QLatin1String("checked")) {
            Events.push_back({message.path(), arguments.value(1).toInt() != 0});
        }
    }

  private:
    QDBusConnection bus_{QString()};
};

// The object path under which the AT-SPI bridge sends an object's events.
QString AtSpiPath(QAccessibleInterface* accessible) {
    return QStringLiteral("/org/a11y/atspi/accessible/") +
           QString::number(QAccessible::uniqueId(accessible));
}

class ScreenReaderTest : public test_support::WindowTest<TForm1> {
  protected:
    // Does `act` until the listener hears that the object's "checked" became `checked`: the
    // bridge sends events once it has heard of the listener from the registry, a moment after
    // the registration. Every act must leave the state it makes; a bounded wait.
    ::testing::AssertionResult Hears(CheckedListener& listener, QAccessibleInterface* object,
                                     bool checked, const std::function<void()>& act) {
        const QString path = AtSpiPath(object);
        QDeadlineTimer deadline(20'000);
        while (!deadline.hasExpired()) {
            listener.Events.clear();
            act();
            QDeadlineTimer round(500);
            while (!round.hasExpired()) {
                QApplication::processEvents(QEventLoop::AllEvents, 50);
                for (const CheckedListener::Heard& heard : listener.Events) {
                    if (heard.Path == path && heard.Checked == checked) {
                        return ::testing::AssertionSuccess();
                    }
                }
            }
        }
        return ::testing::AssertionFailure()
               << "no object:state-changed:checked " << checked << " for " << path.toStdString();
    }
};

TEST_F(ScreenReaderTest, TickingAnItemAndChoosingAButtonAreHeard) {
    if (QGuiApplication::platformName() == QLatin1String("offscreen")) {
        GTEST_SKIP() << "needs an X display and the accessibility bus (run through CTest)";
    }
    test_support::WriteBytes(
        "data.txt", test_support::ReadBytes(test_support::TestData("worked_example_data.txt")));
    TForm1& window = Open();
    CheckedListener listener;
    ASSERT_TRUE(listener.Start()) << listener.Fault.toStdString();

    auto* list = Get<QListWidget>("CheckListBox2");
    QAccessibleInterface* listAccessible = QAccessible::queryAccessibleInterface(list);
    ASSERT_NE(listAccessible, nullptr);
    const auto setTick = [&](int row, bool ticked) {
        return [&, row, ticked] {
            // A click toggles; the state is made, as the helper asks, by clicking until it holds.
            if ((list->item(row)->checkState() == Qt::Checked) == ticked) {
                ASSERT_TRUE(test_support::ClickWhereShown(
                    window, list->viewport(), list->visualItemRect(list->item(row)).center()));
            }
            ASSERT_TRUE(test_support::ClickWhereShown(
                window, list->viewport(), list->visualItemRect(list->item(row)).center()));
            EXPECT_EQ(list->item(row)->checkState() == Qt::Checked, ticked);
        };
    };
    EXPECT_TRUE(Hears(listener, listAccessible->child(1), true, setTick(1, true)));
    EXPECT_TRUE(Hears(listener, listAccessible->child(1), false, setTick(1, false)));
    EXPECT_TRUE(Hears(listener, listAccessible->child(3), true, setTick(3, true)));

    // Choosing a radio button was heard before; it still is.
    const auto buttons =
        Get("RadioGroup1")->findChildren<QRadioButton*>(Qt::FindDirectChildrenOnly);
    ASSERT_GE(buttons.size(), 2);
    QRadioButton* chosen = buttons[1];
    EXPECT_TRUE(Hears(listener, QAccessible::queryAccessibleInterface(chosen), true, [&] {
        buttons[0]->setChecked(true);
        ASSERT_TRUE(test_support::ClickWhereShown(window, chosen, QPoint(8, chosen->height() / 2)));
    }));
}

}  // namespace

#include "screen_reader_test.moc"
