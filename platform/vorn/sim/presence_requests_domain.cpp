/*
 * Holds, for each account user, the requests waiting for an answer, the blocked addresses and the
 * requests held back until later. readAccount sorts the fixture's requests into waiting and held
 * back; fillSignIn hands over the waiting ones and, the first time, starts a timer for each of the
 * others. When a timer fires, deliverLater passes its request to addRequest, which refuses blocked
 * and repeated addresses. handle takes an answered request off the list and, if it was accepted,
 * adds the asker to the contacts domain.
 */
#include "vorn/sim/presence_requests_domain.h"

#include "vorn/backend/contacts/properties.h"
#include "vorn/backend/sign_in_result.h"
#include "vorn/sim/connection.h"
#include "vorn/sim/contacts_domain.h"
#include "vorn/sim/domain_host.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QTimer>

namespace Vorn {
namespace Sim {

namespace {

const QString Section = QStringLiteral("presenceRequests");
const QString JidKey = QStringLiteral("jid");
const QString NameKey = QStringLiteral("name");

} // namespace

PresenceRequestsDomain::PresenceRequestsDomain(DomainHost& host)
    : Domain(host)
{
}

QList<Request::Kind> PresenceRequestsDomain::kinds() const
{
    return {Request::AcceptPresenceRequest, Request::DenyPresenceRequest, Request::BlockPresenceRequest};
}

// The user's entry is replaced only once the whole list has been read, so one request without an
// address leaves the earlier entry in place.
bool PresenceRequestsDomain::readAccount(const QString& user, const QJsonObject& account, QString* error)
{
    UserRequests requests;
    const QJsonArray list = account.value(Section).toArray();
    for (const QJsonValue& value : list) {
        const QJsonObject object = value.toObject();
        const QString jid = object.value(QStringLiteral("im")).toString().trimmed();
        if (jid.isEmpty()) {
            if (error)
                *error = QStringLiteral("account %1, %2: a request without \"im\"").arg(user, Section);
            return false;
        }
        Later later {jid, object.value(NameKey).toString(), object.value(QStringLiteral("afterMs")).toInt()};
        // A missing, zero or negative time puts the request among those waiting at sign-in; 4000
        // holds it back.
        if (later.afterMs > 0)
            requests.later.append(later);
        else
            requests.pending.append({{JidKey, jid}, {NameKey, later.name}});
    }
    m_Users.insert(user, requests);
    // Lets the next sign-in schedule the held-back requests just read; otherwise scheduleLater
    // would return at once for a user it has served before.
    m_Scheduled.remove(user);
    return true;
}

Domain::Answer PresenceRequestsDomain::handle(const QString& user, const Request& request)
{
    const QString name = accountUser(user);
    const QString jid = request.payload.value(JidKey).toString();
    const int index = indexOf(name, jid);
    // A user without requests ends here too, so m_Users[name] below finds an existing entry and
    // never creates one.
    if (index < 0)
        return {QVariant(), RequestError(RequestError::NotFound, QStringLiteral("no such presence request"))};
    UserRequests& requests = m_Users[name];
    // The request is kept after it leaves the list because accepting it still needs the asker's
    // name.
    const QVariantMap asked = requests.pending.takeAt(index);
    if (request.kind == Request::BlockPresenceRequest)
        requests.blocked.insert(jid.toLower());
    tell(name, [jid](Connection* connection) { emit connection->presenceRequestRemoved(jid); });
    if (request.kind == Request::AcceptPresenceRequest) {
        bool listed = false;
        // Compared without regard to case, as in indexOf, so that an address written differently
        // does not add the same contact twice.
        for (const Vorn::Contacts::ContactRecord& contact : host().contacts().of(name).contacts)
            listed = listed || contact.imAddress().compare(jid, Qt::CaseInsensitive) == 0;
        if (!listed) {
            Vorn::Contacts::ContactRecord record;
            record.properties.insert(Vorn::Contacts::Properties::ImAddress, jid);
            if (!asked.value(NameKey).toString().isEmpty())
                record.properties.insert(Vorn::Contacts::Properties::DisplayName, asked.value(NameKey));
            host().contacts().addContact(name, record);
        }
    }
    return {jid, RequestError()};
}

void PresenceRequestsDomain::fillSignIn(const QString& user, SignInResult& result) const
{
    const QString name = accountUser(user);
    for (const QVariantMap& request : m_Users.value(name).pending)
        result.presenceRequests.append(request);
    // Comes after the waiting requests are copied: those held back are not part of this result and
    // reach the client through presenceRequestAdded.
    scheduleLater(name);
}

bool PresenceRequestsDomain::isBlocked(const QString& user, const QString& jid) const
{
    return m_Users.value(accountUser(user)).blocked.contains(jid.toLower());
}

bool PresenceRequestsDomain::addRequest(const QString& user, const QString& jid, const QString& displayName)
{
    const QString name = accountUser(user);
    if (name.isEmpty() || jid.trimmed().isEmpty() || isBlocked(name, jid) || indexOf(name, jid) >= 0)
        return false;
    const QVariantMap request {{JidKey, jid.trimmed()}, {NameKey, displayName}};
    m_Users[name].pending.append(request);
    tell(name, [request](Connection* connection) { emit connection->presenceRequestAdded(request); });
    return true;
}

// Timers already started keep running; deliverLater then finds no entry for its address and does
// nothing.
void PresenceRequestsDomain::cancelHeldBack()
{
    for (UserRequests& requests : m_Users)
        requests.later.clear();
}

// Looks the request up by address, because a position noted at scheduling shifts as other requests
// are delivered. It leaves the held-back list even if addRequest refuses it, so it is not tried
// again.
void PresenceRequestsDomain::deliverLater(const QString& name, const QString& jid)
{
    QList<Later>& held = m_Users[name].later;
    for (int i = 0; i < held.size(); ++i) {
        if (held.at(i).jid == jid) {
            const Later later = held.takeAt(i);
            addRequest(name, later.jid, later.name);
            return;
        }
    }
}

// The index is good only until the pending list changes; handle uses it at once.
int PresenceRequestsDomain::indexOf(const QString& name, const QString& jid) const
{
    const QList<QVariantMap> pending = m_Users.value(name).pending;
    for (int i = 0; i < pending.size(); ++i) {
        if (pending.at(i).value(JidKey).toString().compare(jid, Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

void PresenceRequestsDomain::scheduleLater(const QString& name) const
{
    if (m_Scheduled.contains(name))
        return;
    // Marked before the timers start and never unmarked by delivery, so a second sign-in does not
    // schedule the same requests again.
    m_Scheduled.insert(name);
    // fillSignIn is const, yet the timers must change the domain later, hence the cast. Within
    // this call only the mutable m_Scheduled changes.
    auto* self = const_cast<PresenceRequestsDomain*>(this);
    for (const Later& later : m_Users.value(name).later) {
        // The service outlives no domain, so the service is the timer's context.
        QTimer::singleShot(host().realMs(later.afterMs), host().timerContext(),
            [self, name, jid = later.jid] { self->deliverLater(name, jid); });
    }
}

} // namespace Sim
} // namespace Vorn
