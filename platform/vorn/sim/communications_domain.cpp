/*
 * Answers requests that start communications or act on one under way, and hands the real work to
 * the calls, chat and contacts domains. handle() sorts them: requests on a session go through
 * handleSessionRequest() for their form and then handleCallRequest() for their effect, while the
 * others need addresses and get a session id. The lists of unreachable parties and the desk phone
 * refusals are kept per account and consulted before anything starts.
 */
#include "vorn/sim/communications_domain.h"

#include "vorn/backend/contacts/properties.h"
#include "vorn/sim/calls_domain.h"
#include "vorn/sim/chat_domain.h"
#include "vorn/sim/contacts_domain.h"
#include "vorn/sim/domain_host.h"

#include <QJsonArray>
#include <QJsonObject>

namespace Vorn {
namespace Sim {

namespace {

const QStringList CallMedia = {QStringLiteral("audio"), QStringLiteral("video"), QStringLiteral("deskphone")};
const QStringList EndMedia = {QStringLiteral("calls"), QStringLiteral("chats")};

} // namespace

CommunicationsDomain::CommunicationsDomain(DomainHost& host)
    : Domain(host)
{
}

QList<Request::Kind> CommunicationsDomain::kinds() const
{
    return {Request::StartCall, Request::StartChat, Request::StartShare, Request::StartConference,
        Request::TransferCall, Request::EndCommunications, Request::PullCall, Request::AddParticipants,
        Request::CloseChat};
}

bool CommunicationsDomain::readAccount(const QString& user, const QJsonObject& account, QString* error)
{
    const QJsonValue section = account.value(QLatin1String("communications"));
    if (section.isUndefined())
        return true;
    // toObject() gives an empty object for a section of another type, so this is harmless before
    // the type check below. The list may be missing, but if present it must be an array.
    const QJsonValue unreachable = section.toObject().value(QLatin1String("unreachable"));
    if (!section.isObject() || (!unreachable.isUndefined() && !unreachable.isArray())) {
        if (error)
            *error = QStringLiteral("account %1: \"communications\" is not an object with a list").arg(user);
        return false;
    }
    QStringList addresses;
    for (const QJsonValue& address : unreachable.toArray())
        addresses.append(address.toString());
    m_Unreachable.insert(user, addresses);
    return true;
}

// The checks run from general to specific and the first that fails decides the error. Nothing is
// placed, and no session id is taken, until all of them have passed.
Domain::Answer CommunicationsDomain::handle(const QString& user, const Request& request)
{
    if (request.kind == Request::EndCommunications) {
        if (!EndMedia.contains(request.payload.value(QStringLiteral("media")).toString()))
            return {QVariant(), RequestError(RequestError::Refused, QStringLiteral("unknown media"))};
        // Only the media is checked here; the answer is 0 because the request names no single
        // session.
        return {0, RequestError()};
    }
    // A TransferCall without a session member is not about a session under way, so it goes on to
    // the checks for starting one and needs addresses.
    if (request.kind == Request::AddParticipants || request.kind == Request::CloseChat
        || (request.kind == Request::TransferCall && request.payload.contains(QStringLiteral("session")))) {
        const Answer answer = handleSessionRequest(request);
        // The chat is closed only after the session id has passed its check. The request then
        // still goes through handleCallRequest(), which has no action for CloseChat and returns
        // the session.
        if (!answer.error.isError() && request.kind == Request::CloseChat)
            host().chat().closeChat(
                user, answer.result.toInt(), request.payload.value(QStringLiteral("unread")).toBool());
        return answer.error.isError() ? answer : handleCallRequest(user, request);
    }
    if (!kinds().contains(request.kind))
        return Domain::handle(user, request);
    const QStringList addresses = request.payload.value(QStringLiteral("addresses")).toStringList();
    if (addresses.isEmpty())
        return {QVariant(), RequestError(RequestError::Refused, QStringLiteral("no party"))};
    if (request.kind == Request::StartCall
        && !CallMedia.contains(request.payload.value(QStringLiteral("media")).toString()))
        return {QVariant(), RequestError(RequestError::Refused, QStringLiteral("unknown media"))};
    // Looked up for all the kinds that get this far but applied only to a call on the desk phone.
    // It comes before the party checks, so its error wins over an unreachable party.
    const auto deskPhone = m_DeskPhoneRefusals.constFind(accountUser(user));
    if (request.kind == Request::StartCall && deskPhone != m_DeskPhoneRefusals.cend()
        && request.payload.value(QStringLiteral("media")).toString() == QLatin1String("deskphone"))
        return {QVariant(), RequestError(*deskPhone, QStringLiteral("the desk phone's service refused"))};
    const QStringList unreachableNow = unreachable(user);
    // One bad address refuses the whole request, even if the others could be reached. For the same
    // address, unreachable is reported before emergency, and emergency numbers matter only to
    // calls.
    for (const QString& address : addresses) {
        if (unreachableNow.contains(address, Qt::CaseInsensitive))
            return {QVariant(), RequestError(RequestError::Refused, QStringLiteral("unreachable party"))};
        if (request.kind == Request::StartCall && host().calls().isEmergency(user, address))
            return {QVariant(), RequestError(RequestError::Emergency, QStringLiteral("emergency number"))};
    }
    // A communication under way without a call may take the new call.
    const int asked = request.payload.value(QStringLiteral("session")).toInt();
    if (request.kind == Request::StartChat) {
        // The chat domain finds the chat under way with the party, or starts one.
        const int chat = host().chat().startChat(user, addresses, asked > 0 && asked <= m_LastSessionId ? asked : 0,
            request.payload.value(QStringLiteral("group")).toBool());
        if (chat <= 0)
            return {QVariant(), RequestError(RequestError::Refused, QStringLiteral("no chat"))};
        return {chat, RequestError()};
    }
    // With m_LastSessionId at 5, asking for session 3 puts the call there if 3 has no call. If it
    // has one, or if 9 is asked for, the call gets a new session.
    const bool reuse = request.kind == Request::StartCall && asked > 0 && asked <= m_LastSessionId
        && !host().calls().call(user, asked);
    const int session = reuse ? asked : nextSessionId();
    // The call goes to the first address; any others have only been checked. The remaining kinds
    // get a session id and nothing more from here.
    if (request.kind == Request::StartCall)
        host().calls().placeCall(user, session, addresses.first(),
            request.payload.value(QStringLiteral("media")).toString(),
            request.payload.value(QStringLiteral("onBehalfOf")).toString(),
            request.payload.value(QStringLiteral("consultFor")).toInt());
    return {session, RequestError()};
}

// Looks only at the request itself, not at the user or at existing sessions, so a session that
// passes may still have no call.
Domain::Answer CommunicationsDomain::handleSessionRequest(const Request& request)
{
    const QVariantMap& payload = request.payload;
    const int session = payload.value(QStringLiteral("session")).toInt();
    const Answer refused = {QVariant(), RequestError(RequestError::Refused)};
    if (session <= 0)
        return refused;
    if (request.kind == Request::AddParticipants && payload.value(QStringLiteral("contactIds")).toList().isEmpty()
        && payload.value(QStringLiteral("uri")).toString().isEmpty())
        return refused;
    if (request.kind == Request::TransferCall) {
        const int target = payload.value(QStringLiteral("toSession")).toInt();
        // Handing session 3 to session 3 is refused even with an address. A toSession of 0 or less
        // counts as not given and needs an address instead.
        if (target == session || (target <= 0 && payload.value(QStringLiteral("address")).toString().isEmpty()))
            return refused;
    }
    return {session, RequestError()};
}

Domain::Answer CommunicationsDomain::handleCallRequest(const QString& user, const Request& request)
{
    const QVariantMap& payload = request.payload;
    const int session = payload.value(QStringLiteral("session")).toInt();
    CallsDomain& calls = host().calls();
    // A communication without a call keeps its parties to itself (its chat is not simulated).
    if (!calls.call(user, session))
        return {session, RequestError()};
    // Starts without an error, so a kind with no branch below is answered with its session.
    RequestError error;
    if (request.kind == Request::TransferCall) {
        error = calls.transferCall(user, session, payload.value(QStringLiteral("address")).toString(),
            payload.value(QStringLiteral("toSession")).toInt());
    } else if (request.kind == Request::AddParticipants) {
        // The uri comes first, then the contacts in the order of their ids. Ids not in the user's
        // contacts are skipped and do not fail the request.
        QStringList parties;
        const QString uri = payload.value(QStringLiteral("uri")).toString().trimmed();
        if (!uri.isEmpty())
            parties.append(uri);
        const ContactsDomain::UserContacts list = host().contacts().of(user);
        for (const QVariant& id : payload.value(QStringLiteral("contactIds")).toList()) {
            const int index = list.indexOf(id.toInt());
            if (index < 0)
                continue;
            const Contacts::ContactRecord& contact = list.contacts.at(index);
            QString address;
            // The first phone number that is not empty wins, in the order of phoneKeys(); a
            // contact without one is added by its IM address.
            for (int key : Contacts::Properties::phoneKeys()) {
                address = contact.properties.value(key).toString();
                if (!address.isEmpty())
                    break;
            }
            parties.append(address.isEmpty() ? contact.imAddress() : address);
        }
        parties.removeAll(QString());
        // A list holding only unknown ids passes handleSessionRequest(), which just sees that it
        // is not empty, and is refused here.
        if (parties.isEmpty())
            return {QVariant(), RequestError(RequestError::Refused, QStringLiteral("no party"))};
        error = calls.addParticipants(user, session, parties);
    }
    if (error.isError())
        return {QVariant(), error};
    return {session, RequestError()};
}

void CommunicationsDomain::fillSignIn(const QString&, SignInResult&) const { }

// Replaces the account's list, including the one read from the fixture, and does not add to it.
// False means the host knows no such user.
bool CommunicationsDomain::setUnreachable(const QString& user, const QStringList& addresses)
{
    const QString name = accountUser(user);
    if (name.isEmpty())
        return false;
    m_Unreachable.insert(name, addresses);
    return true;
}

bool CommunicationsDomain::setDeskPhoneRefusal(const QString& user, RequestError::Code code)
{
    const QString name = accountUser(user);
    if (name.isEmpty())
        return false;
    // handle() takes a stored entry of whatever code as a refusal, so NoError has to remove the
    // entry and must not be stored.
    if (code == RequestError::NoError)
        m_DeskPhoneRefusals.remove(name);
    else
        m_DeskPhoneRefusals.insert(name, code);
    return true;
}

} // namespace Sim
} // namespace Vorn
