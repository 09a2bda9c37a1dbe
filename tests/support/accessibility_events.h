// The accessibility events a window sends, as a screen reader's bridge receives them. On the
// offscreen platform nobody asks for accessibility, so Qt thinks it off and sends nothing: while
// a recorder lives, the platform's accessibility is on and each event goes to the recorder in
// place of the bridge, with what the bridge would read of its object at that moment.
#pragma once

#include <QAccessible>
#include <QPointer>
#include <vector>

namespace test_support {

struct AccessibilityEvent {
    QAccessible::Event Type;
    QPointer<QObject> Object;
    int Child;                   // -1: the object itself
    QAccessible::State Changed;  // for StateChanged: which states changed
    // The event's interface (the object's, or its child's) as it was when the event was sent.
    QAccessible::Role Role;
    QAccessible::State State;
};

class RecordedAccessibilityEvents {
  public:
    RecordedAccessibilityEvents();
    ~RecordedAccessibilityEvents();
    RecordedAccessibilityEvents(const RecordedAccessibilityEvents&) = delete;
    RecordedAccessibilityEvents& operator=(const RecordedAccessibilityEvents&) = delete;

    // The events of this type sent for the object (any child), in order.
    std::vector<AccessibilityEvent> Of(QAccessible::Event type, const QObject* object) const;

    std::vector<AccessibilityEvent> Events;

  private:
    static void Record(QAccessibleEvent* event);

    QAccessible::UpdateHandler previousHandler_;
};

}  // namespace test_support
