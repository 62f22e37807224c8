/*
 * Lets objects that are not widgets react to a change of language. The first registration creates
 * the relay and its hidden widget; the widget's changeEvent() then calls event() on each
 * registered object. An object leaves the list through its destroyed signal, and destroy() ends
 * the relay.
 */
#include "Utils/text/qobject_language_change.h"

#include "zu/core/logging/logging.h"

#include <QEvent>
#include <QPointer>

namespace Utils {

PocketWidget::PocketWidget(const QObjectLanguageChange* relay)
    : QWidget(nullptr)
    , m_Relay(relay)
{
}

void PocketWidget::changeEvent(QEvent* event)
{
    if (event->type() != QEvent::LanguageChange)
        return;
    // A receiver may delete another registered object while handling the event.
    QList<QPointer<QObject>> receivers;
    // Working on a copy also lets a handler register or remove objects without disturbing the
    // loop; one added now waits for the next event.
    for (QObject* object : m_Relay->m_Objects)
        receivers.append(object);
    for (const QPointer<QObject>& receiver : qAsConst(receivers)) {
        if (receiver)
            receiver->event(event);
    }
}

QObjectLanguageChange::QObjectLanguageChange()
    : m_PocketWidget(new PocketWidget(this))
{
}

QObjectLanguageChange::~QObjectLanguageChange()
{
    // The widget has no parent, so nothing else deletes it.
    delete m_PocketWidget;
}

QObjectLanguageChange*& QObjectLanguageChange::instance()
{
    static QObjectLanguageChange* relay = nullptr;
    return relay;
}

void QObjectLanguageChange::registerObject(QObject* object)
{
    if (!object)
        return;
    QObjectLanguageChange*& relay = instance();
    // Creating the relay creates a QWidget, so the application object must already exist.
    if (!relay)
        relay = new QObjectLanguageChange;
    if (relay->m_Objects.contains(object))
        return;
    relay->m_Objects.append(object);
    ZU_CONNECT(object, &QObject::destroyed, relay, &QObjectLanguageChange::objectDestroyed);
}

void QObjectLanguageChange::destroy()
{
    QObjectLanguageChange*& relay = instance();
    delete relay;
    relay = nullptr;
}

void QObjectLanguageChange::objectDestroyed(QObject* obj)
{
    m_Objects.removeAll(obj);
}

} // namespace Utils
