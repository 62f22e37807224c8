/*
 * Carries one event subscription from SUBSCRIBE to its end on top of the core's signals. The
 * constructor connects to the core, start() creates the library's event, and from then on the
 * handlers turn state changes and NOTIFY bodies for that event into this object's own signals. The
 * event pointer is the key: it tells this subscription's signals from others', and its reference
 * is held until the destructor.
 */
#include "vorn/sip/subscription.h"

#include "vorn/sip/core.h"
#include "zu/core/logging/logging.h"

#include <linphone/core.h>
#include <linphone/event.h>

namespace Vorn::Sip {

Subscription::Subscription(Core& core, const QString& resource, const QByteArray& event, QObject* parent)
    : QObject(parent)
    , m_Core(core)
    , m_Resource(resource)
    , m_EventName(event)
{
    connect(&m_Core, &Core::subscriptionStateChanged, this, &Subscription::onStateChanged);
    connect(&m_Core, &Core::notifyReceived, this, &Subscription::onNotify);
}

Subscription::~Subscription()
{
    if (!m_Event)
        return;
    const int state = int(linphone_event_get_subscription_state(m_Event));
    // Only a subscription that is not over yet is ended at the server.
    if (state != LinphoneSubscriptionTerminated && state != LinphoneSubscriptionError)
        linphone_event_terminate(m_Event);
    // The library may hold the event longer than we do, so it must not keep a pointer to this
    // object.
    linphone_event_set_user_data(m_Event, nullptr);
    linphone_event_unref(m_Event);
}

bool Subscription::start()
{
    // One event per object: a second start() is refused, also after a SUBSCRIBE that was not sent,
    // whose event stays until the destructor.
    if (m_Event || !m_Core.core())
        return false;
    LinphoneAddress* resource = linphone_core_create_address(m_Core.core(), m_Resource.toUtf8().constData());
    if (!resource) {
        ZU_LOG_WARNING << "SIP: no address to subscribe to: " << m_Resource;
        return false;
    }
    m_Event = linphone_core_create_subscribe(m_Core.core(), resource, m_EventName.constData(), Expiry);
    linphone_address_unref(resource);
    if (!m_Event)
        return false;
    linphone_event_set_user_data(m_Event, this);
    if (linphone_event_send_subscribe(m_Event, nullptr) != 0) {
        ZU_LOG_WARNING << "SIP: the " << m_EventName.constData() << " subscription to " << m_Resource
                       << " was not sent";
        return false;
    }
    return true;
}

void Subscription::onStateChanged(LinphoneEvent* event, int state)
{
    if (!m_Event || event != m_Event)
        return;
    switch (state) {
    case LinphoneSubscriptionActive:
        // Active may be reported again, so accepted() goes out only on the change; the flag is set
        // first, so that slots see isActive() as true.
        if (!m_Active) {
            m_Active = true;
            emit accepted();
        }
        break;
    case LinphoneSubscriptionError:
        m_Active = false;
        ZU_LOG_INFO << "SIP: the server refused the " << m_EventName.constData() << " subscription to " << m_Resource
                    << ": " << linphone_reason_to_string(linphone_event_get_reason(event));
        emit refused();
        break;
    case LinphoneSubscriptionTerminated:
        m_Active = false;
        emit ended();
        break;
    default:
        break;
    }
}

void Subscription::onNotify(LinphoneEvent* event, const QByteArray& body)
{
    // The library hands over NOTIFYs outside any dialog with an event of its own making.
    if (!m_Event || event != m_Event)
        return;
    // A body of exactly 65536 bytes still passes; one of 65537 is dropped.
    if (body.size() > MaxBody) {
        if (!m_OversizeLogged)
            ZU_LOG_WARNING << "SIP: dropped a " << m_EventName.constData() << " notification of " << body.size()
                           << " bytes";
        m_OversizeLogged = true;
        return;
    }
    emit notified(body);
}

} // namespace Vorn::Sip
