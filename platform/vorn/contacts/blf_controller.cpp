/*
 * Mirrors the service's line reports into busy-lamp contacts and sends pick-up requests for
 * ringing ones. The full list given to load() and the single reports connected in attach() both
 * end in applyLine and removeLine, so they follow the same rules. Contact ids and line ids differ
 * by kContactIdBase, which is added on the way in and subtracted on the way out. The caller names
 * are kept here by contact id, in step with each line's state.
 */
#include "vorn/contacts/blf_controller.h"

#include "vorn/backend/connection.h"
#include "vorn/backend/contacts/properties.h"
#include "vorn/configuration/config.h"
#include "vorn/configuration/config_id.h"
#include "vorn/contacts/contacts.h"
#include "vorn/requests/request_channel.h"
#include "zu/core/logging/logging.h"

#include <QSet>
#include <QTimer>

namespace Vorn {
namespace Contacts {

BlfController::BlfController(
    Contacts* contacts, Requests::RequestChannel* requests, const Configuration::Config* config, QObject* parent)
    : QObject(parent)
    , m_Contacts(contacts)
    , m_Requests(requests)
    , m_PickupAllowed(Configuration::flag(config, Configuration::Id::TeamTelephonyPickup))
{
}

bool BlfController::isMonitoredUserListEmpty(const Utils::SharedPointer<Contacts>& contacts) const
{
    return !contacts || contacts->getBusyLampContacts().isEmpty();
}

QString BlfController::getBlfRemoteCallerName(int blfContactId) const
{
    return m_Callers.value(blfContactId);
}

void BlfController::attach(Backend::Connection* connection)
{
    ZU_CONNECT(connection, &Backend::Connection::busyLampLineChanged, this, &BlfController::applyLine);
    ZU_CONNECT(connection, &Backend::Connection::busyLampLineRemoved, this, &BlfController::removeLine);
}

void BlfController::load(const QVariantList& lines)
{
    // Holds contact ids, not line ids, so it can be compared directly with getId() below.
    QSet<int> listed;
    for (const QVariant& line : lines) {
        applyLine(line.toMap());
        listed.insert(kContactIdBase + line.toMap().value(QStringLiteral("id")).toInt());
    }
    // Lines dropped while the session was away.
    if (m_Contacts) {
        // A list of its own, since removeLine changes the manager's contacts while the loop runs.
        const QList<IContact*> held = m_Contacts->getBusyLampContacts();
        for (const IContact* contact : held) {
            if (!listed.contains(contact->getId()))
                removeLine(contact->getId() - kContactIdBase);
        }
    }
    // The ready signal is scheduled by the first load only; later loads just update the lines.
    if (m_ReadyScheduled)
        return;
    m_ReadyScheduled = true;
    // Ready once the session has opened and those who follow it have connected.
    QTimer::singleShot(0, this, [this] {
        m_Ready = true;
        emit blfControllerReady();
    });
}

void BlfController::applyLine(const QVariantMap& line)
{
    const int lineId = line.value(QStringLiteral("id")).toInt();
    // A missing or non-numeric id reads as 0 and is dropped here, so no contact is made with the
    // bare kContactIdBase as its id.
    if (!m_Contacts || lineId < 1)
        return;
    IContact* contact = m_Contacts->addBusyLampContact(kContactIdBase + lineId);
    QMap<int, QVariant> properties;
    const QString name = line.value(QStringLiteral("name")).toString().trimmed();
    properties.insert(Properties::DisplayName, name);
    // The list sorts by first or last name: the last word of the name is the last name.
    const int split = name.lastIndexOf(QLatin1Char(' '));
    // "Anna Maria Berg" splits at index 10 into "Anna Maria" and "Berg". A single word gives split
    // -1: it becomes the first name whole, and the last name stays empty.
    properties.insert(Properties::FirstName, split > 0 ? name.left(split) : name);
    properties.insert(Properties::LastName, split > 0 ? name.mid(split + 1) : QString());
    properties.insert(Properties::WorkPhone, line.value(QStringLiteral("number")));
    properties.insert(Properties::ImAddress, line.value(QStringLiteral("jid")));
    // Empty values are taken out before the contact sees them. erase() returns the next entry, so
    // the iterator advances by itself only when an entry is kept.
    for (auto it = properties.begin(); it != properties.end();) {
        if (it.value().toString().isEmpty())
            it = properties.erase(it);
        else
            ++it;
    }
    contact->setProperties(properties);
    const auto state = IContact::BlfState(line.value(QStringLiteral("state")).toInt());
    // The caller is stored or dropped before setBlfState runs, so code reacting to the new state
    // already gets the matching name from getBlfRemoteCallerName. Any state but an incoming call
    // forgets the caller.
    if (state == IContact::BlfIncomingCall)
        m_Callers.insert(contact->getId(), line.value(QStringLiteral("caller")).toString());
    else
        m_Callers.remove(contact->getId());
    contact->setBlfState(state, m_PickupAllowed);
}

void BlfController::removeLine(int lineId)
{
    // Done even when the contacts manager is gone, so no caller name outlives its line.
    m_Callers.remove(kContactIdBase + lineId);
    if (m_Contacts)
        m_Contacts->removeBusyLampContact(kContactIdBase + lineId);
}

bool BlfController::pickupCall(IContact* contact, bool deskphone)
{
    if (!m_PickupAllowed) {
        ZU_LOG_INFO << "Pick-up of a colleague's call is not allowed";
        return false;
    }
    // Membership in the list is tested before the contact's state is read, so a pointer the
    // manager no longer holds is not dereferenced. m_Contacts and m_Requests are QPointers and
    // read null once their objects are destroyed.
    if (!contact || !m_Contacts || !m_Contacts->getBusyLampContacts().contains(contact)
        || contact->getBlfState() != IContact::BlfIncomingCall || !m_Requests) {
        ZU_LOG_WARNING << "No ringing colleague's line to pick up";
        return false;
    }
    const QVariantMap payload = {{QStringLiteral("id"), contact->getId() - kContactIdBase},
        {QStringLiteral("media"), deskphone ? QStringLiteral("deskphone") : QStringLiteral("audio")}};
    m_Requests->send(
        Backend::Request::PickUpCall, payload, this,
        [this](const QVariant& result) { emit pickupAccepted(result.toInt()); },
        [this](const Backend::RequestError& error) {
            ZU_LOG_WARNING << "Pick-up refused with code " << int(error.code);
            emit pickupFailed(error);
        });
    // True says only that the request was handed over; the outcome arrives through pickupAccepted
    // or pickupFailed.
    return true;
}

} // namespace Contacts
} // namespace Vorn
