#include "vorn/controllers/comms_session_controller.h"

#include "vorn/actions/action.h"
#include "vorn/actions/source_composite.h"
#include "vorn/contacts/icontact.h"
#include "vorn/models/timeline_entry.h"
#include "vorn/sessions/request_channel.h"
#include "zu/core/logging/logging.h"

namespace Vorn {
namespace Controllers {

namespace {

using Actions::Action;
using Sim::Request;

QString contactAddress(const Contacts::IContact& contact, bool imOnly)
{
    if (imOnly || contact.getCallableNumber().isEmpty())
        return contact.getJid();
    return contact.getCallableNumber();
}

void collectParties(const Actions::Source* source, bool imOnly, QStringList& parties)
{
    QString address;
    if (const auto* composite = qobject_cast<const Actions::SourceComposite*>(source)) {
        for (const Actions::Source* member : composite->getSources())
            collectParties(member, imOnly, parties);
        return;
    }
    if (const auto* contact = qobject_cast<const Contacts::IContact*>(source)) {
        address = contactAddress(*contact, imOnly);
    } else if (const auto* entry = qobject_cast<const Models::TimelineEntry*>(source)) {
        address = entry->getContact() ? contactAddress(*entry->getContact(), imOnly) : entry->getAddress();
    }
    if (!address.isEmpty() && !parties.contains(address, Qt::CaseInsensitive))
        parties.append(address);
}

QString callMedia(int actionId)
{
    switch (actionId) {
    case Action::VideoCall:
        return QStringLiteral("video");
    case Action::CallFromPhone:
    case Action::AnswerCallFromPhone:
    case Action::RetrieveParkedCallFromPhone:
        return QStringLiteral("deskphone");
    default:
        return QStringLiteral("audio");
    }
}

} // namespace

CommsSessionController::CommsSessionController(Sessions::RequestChannel* requests, QObject* parent)
    : QObject(parent)
    , m_Requests(requests)
{
}

Sessions::RequestChannel* CommsSessionController::getRequestChannel() const
{
    return m_Requests;
}

bool CommsSessionController::needsConfirmation(int actionId) const
{
    return actionId == Action::ShareDesktop && m_Sharing;
}

Request::Kind CommsSessionController::requestKind(int actionId)
{
    switch (actionId) {
    case Action::Call:
    case Action::CallFromPhone:
    case Action::VideoCall:
    case Action::TestCall:
    case Action::RetrieveParkedCall:
    case Action::RetrieveParkedCallFromPhone:
        return Request::StartCall;
    case Action::Chat:
        return Request::StartChat;
    case Action::ShareDesktop:
        return Request::StartShare;
    case Action::Conference:
        return Request::StartConference;
    case Action::Transfer:
        return Request::TransferCall;
    case Action::EndAllCalls:
    case Action::EndAllChats:
        return Request::EndCommunications;
    case Action::JoinRoom:
    case Action::JoinHangout:
        return Request::JoinRoom;
    case Action::PullCall:
        return Request::PullCall;
    default:
        // Answering belongs to the incoming session, which is not simulated yet.
        return Request::SignIn;
    }
}

void CommsSessionController::actionTriggered(Actions::ActionData& data, Actions::Source& source)
{
    const int id = data.getId();
    const Request::Kind kind = requestKind(id);
    if (kind == Request::SignIn)
        return;
    if (kind == Request::EndCommunications) {
        send(kind,
            {{QStringLiteral("media"), id == Action::EndAllCalls ? QStringLiteral("calls") : QStringLiteral("chats")}});
        return;
    }
    const bool imOnly = kind == Request::StartChat || kind == Request::StartShare || kind == Request::JoinRoom;
    QStringList parties;
    collectParties(&source, imOnly, parties);
    if (parties.isEmpty()) {
        ZU_LOG_WARNING << "A communication action without a party: " << Request::kindName(kind);
        return;
    }
    if (parties.size() > m_GroupLimit) {
        emit groupCommunicationError(m_GroupLimit, false);
        return;
    }
    QVariantMap payload {{QStringLiteral("addresses"), parties}};
    if (kind == Request::StartCall)
        payload.insert(QStringLiteral("media"), callMedia(id));
    send(kind, payload);
}

void CommsSessionController::send(Request::Kind kind, const QVariantMap& payload)
{
    if (!m_Requests) {
        emit communicationFailed(kind, Sim::RequestError(Sim::RequestError::Unavailable));
        return;
    }
    m_Requests->send(
        kind, payload, this,
        [this, kind](const QVariant& result) {
            if (kind == Request::StartShare)
                m_Sharing = true;
            emit communicationAccepted(kind, result.toInt());
        },
        [this, kind](const Sim::RequestError& error) { emit communicationFailed(kind, error); });
}

} // namespace Controllers
} // namespace Vorn
