/*
 * Mirrors one communication's desktop share from the service's reports and turns user actions into
 * requests. apply() copies the keys present into members, emitting change signals on the way, and
 * ends in setState() or updateContent(), which derive the open content from state, presenter and
 * ownership. User actions check the mirrored state and go through ask(); they leave that state
 * alone, so their effect shows only with a later apply(). The view size is the exception: it is
 * kept locally and sends no request.
 */
#include "vorn/webcollab/session_share.h"

#include "vorn/requests/request_channel.h"
#include "zu/core/logging/logging.h"

namespace Vorn {
namespace Webcollab {

namespace {

// The states in which someone's desktop is up: the first back end's content exists.
bool contentUp(int state)
{
    return state == WebcollabBase::ViewingShare || state == WebcollabBase::Sharing
        || state == WebcollabBase::SharePaused;
}

} // namespace

SessionShare::SessionShare(Requests::RequestChannel* requests, int sessionId, bool newLibrary, QObject* parent)
    : WebcollabBase(parent)
    , m_Requests(requests)
    , m_SessionId(sessionId)
    , m_NewLibrary(newLibrary)
{
}

// The order matters: owner and presenter are taken before the state, because updateContent()
// builds the content item from them and must not see values of the previous report.
void SessionShare::apply(const QVariantMap& share)
{
    if (share.contains(QStringLiteral("mismatched"))) {
        const bool mismatched = share.value(QStringLiteral("mismatched")).toBool();
        if (mismatched != m_Mismatched) {
            m_Mismatched = mismatched;
            emit mismatchChanged();
        }
    }
    if (share.contains(QStringLiteral("floorHolder"))) {
        const bool floor = share.value(QStringLiteral("floorHolder")).toBool();
        if (floor != m_FloorHolder) {
            m_FloorHolder = floor;
            emit isFloorHolderChanged();
        }
    }
    if (share.contains(QStringLiteral("owner")))
        m_Owner = share.value(QStringLiteral("owner")).toBool();
    if (share.contains(QStringLiteral("activeContent"))) {
        const QString active = share.value(QStringLiteral("activeContent")).toString();
        if (active != m_ActiveContent) {
            m_ActiveContent = active;
            emit activeContentChanged();
        }
    }
    if (share.contains(QStringLiteral("participants"))) {
        const QStringList participants = share.value(QStringLiteral("participants")).toStringList();
        if (participants != m_Participants) {
            m_Participants = participants;
            emit participantsChanged();
        }
    }
    // Either key may come alone; the missing one falls back to the stored value, so a report with
    // only "presenterId" keeps the name.
    if (share.contains(QStringLiteral("presenter")) || share.contains(QStringLiteral("presenterId")))
        setPresenter(share.value(QStringLiteral("presenterId"), m_PresenterId).toString(),
            share.value(QStringLiteral("presenter"), m_PresenterName).toString());
    if (share.contains(QStringLiteral("state")))
        setState(share.value(QStringLiteral("state")).toInt());
    else
        updateContent();
}

void SessionShare::showFrame(const QImage& frame)
{
    m_Frame = frame;
    emit frameChanged(frame);
}

void SessionShare::userJoined(const QString& name, bool joined)
{
    if (!m_Owner)
        return;
    if (joined)
        emit notifyUserJoined(name);
    else
        emit notifyUserLeft(name);
}

void SessionShare::setPresenter(const QString& id, const QString& name)
{
    if (id == m_PresenterId && name == m_PresenterName)
        return;
    m_PresenterId = id;
    m_PresenterName = name;
    emit presenterChanged();
    emit currentSharerChanged(id, name);
}

void SessionShare::setState(int state)
{
    // The same state can still come with a new presenter or owner, so the content is checked even
    // though stateChanged() is not emitted.
    if (state == m_State) {
        updateContent();
        return;
    }
    // Every state but None and Error counts as up, so going from ConfirmingJoin to None also emits
    // shareStopped(), while None to Error does not.
    const bool wasUp = m_State != None && m_State != Error;
    m_State = state;
    if (state == None || state == Error)
        m_Frame = QImage();
    // Listeners hear contentClosed() first, then shareStopped(), then stateChanged(); getState()
    // already returns the new state in all three.
    updateContent();
    // The views hear of the end before the panes that hold them go.
    if (wasUp && (state == None || state == Error))
        emit shareStopped();
    emit stateChanged();
}

void SessionShare::updateContent()
{
    ContentItem content;
    // Content needs both a state with a desktop and a known presenter; Presenting and Joined have
    // none.
    if (contentUp(m_State) && !m_PresenterId.isEmpty())
        content = ContentItem {ContentItem::idOf(m_SessionId, m_PresenterId), m_PresenterId, m_Owner};
    if (content == m_Content)
        return;
    // The new item is stored before the signals, so currentContent() is up to date inside their
    // handlers. When one valid item replaces another, the old one closes before the new one opens.
    const ContentItem old = m_Content;
    m_Content = content;
    if (old.isValid())
        emit contentClosed(old);
    if (content.isValid())
        emit contentOpened(content);
}

// Sends a request with the session id added to the payload. The failure argument also decides the
// reporting: InitiateError means a refusal is only logged, and JoinShare is the one request here
// that passes something else.
void SessionShare::ask(int kind, DXVClient::ErrorType failure, const QVariantMap& payload)
{
    if (!m_Requests)
        return;
    QVariantMap sent = payload;
    sent.insert(QStringLiteral("session"), m_SessionId);
    const auto requestKind = Backend::Request::Kind(kind);
    // The answer can come after the share is gone; the guarded pointer then reads null and the
    // refusal is still logged, but no signal is emitted.
    QPointer<SessionShare> guarded(this);
    m_Requests->send(
        requestKind, sent, this, nullptr, [guarded, requestKind, failure](const Backend::RequestError& error) {
            ZU_LOG_WARNING << "The service refused " << Backend::Request::kindName(requestKind) << " with code "
                           << error.code;
            // The enum has int as its fixed underlying type, so a code without an enumerator, such
            // as 500, passes through unchanged. A refused join with code 409 arrives as
            // AlreadyInShare with JoinError.
            if (guarded && guarded->m_NewLibrary && failure != DXVClient::InitiateError)
                emit guarded->dxvError(DXVClient::DXVLIBERROR(error.code), failure);
        });
}

void SessionShare::acceptParticipantSession()
{
    if (m_State == ConfirmingJoin)
        ask(Backend::Request::JoinShare, DXVClient::JoinError);
}

void SessionShare::rejectParticipantSession()
{
    if (m_State == ConfirmingJoin)
        ask(Backend::Request::DeclineShare, DXVClient::InitiateError);
}

void SessionShare::stopShare()
{
    if (m_State == Sharing)
        ask(Backend::Request::StopPresenting, DXVClient::InitiateError);
}

void SessionShare::stop()
{
    // Leaving is possible from any running state, an unanswered invitation included.
    if (m_State != None && m_State != Error)
        ask(Backend::Request::LeaveShare, DXVClient::InitiateError);
}

void SessionShare::setViewSize(const QSize& size)
{
    if (size == m_ViewSize)
        return;
    m_ViewSize = size;
    emit viewSizeChanged();
}

void SessionShare::removeParticipant(const QString& chatAddress)
{
    if ((m_Owner || m_FloorHolder) && m_State != None && !chatAddress.isEmpty())
        ask(Backend::Request::RemoveShareParticipant, DXVClient::InitiateError,
            {{QStringLiteral("address"), chatAddress}});
}

void SessionShare::setActiveContent(const QString& contentId)
{
    // m_ActiveContent is not set here; it follows when the service reports "activeContent".
    if (m_FloorHolder && contentUp(m_State) && !contentId.isEmpty())
        ask(Backend::Request::SetActiveContent, DXVClient::InitiateError, {{QStringLiteral("content"), contentId}});
}

void SessionShare::requestBaseline()
{
    if (contentUp(m_State))
        ask(Backend::Request::RequestBaseline, DXVClient::InitiateError);
}

} // namespace Webcollab
} // namespace Vorn
