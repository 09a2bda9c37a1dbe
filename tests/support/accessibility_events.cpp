#include "accessibility_events.h"

#include <QtGui/private/qguiapplication_p.h>
#include <qpa/qplatformaccessibility.h>
#include <qpa/qplatformintegration.h>

#include <stdexcept>

namespace test_support {

namespace {

RecordedAccessibilityEvents* recorder = nullptr;

QPlatformAccessibility* PlatformAccessibility() {
    QPlatformIntegration* integration = QGuiApplicationPrivate::platformIntegration();
    QPlatformAccessibility* accessibility =
        integration != nullptr ? integration->accessibility() : nullptr;
    if (accessibility == nullptr) {
        throw std::runtime_error("the platform has no accessibility");
    }
    return accessibility;
}

}  // namespace

RecordedAccessibilityEvents::RecordedAccessibilityEvents() {
    if (recorder != nullptr) {
        throw std::logic_error("one accessibility recorder at a time");
    }
    recorder = this;
    previousHandler_ = QAccessible::installUpdateHandler(&Record);
    PlatformAccessibility()->setActive(true);
}

RecordedAccessibilityEvents::~RecordedAccessibilityEvents() {
    PlatformAccessibility()->setActive(false);
    QAccessible::installUpdateHandler(previousHandler_);
    recorder = nullptr;
}

std::vector<AccessibilityEvent> RecordedAccessibilityEvents::Of(QAccessible::Event type,
                                                                const QObject* object) const {
    std::vector<AccessibilityEvent> found;
    for (const AccessibilityEvent& event : Events) {
        if (event.Type == type && event.Object == object) {
            found.push_back(event);
        }
    }
    return found;
}

void RecordedAccessibilityEvents::Record(QAccessibleEvent* event) {
    AccessibilityEvent recorded{
        event->type(), event->object(), event->child(), {}, QAccessible::NoRole, {}};
    if (event->type() == QAccessible::StateChanged) {
        recorded.Changed = static_cast<QAccessibleStateChangeEvent*>(event)->changedStates();
    }
    if (QAccessibleInterface* accessible = event->accessibleInterface()) {
        recorded.Role = accessible->role();
        recorded.State = accessible->state();
    }
    recorder->Events.push_back(recorded);
}

}  // namespace test_support
