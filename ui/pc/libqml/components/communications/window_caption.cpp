/*
 * Composes a communications window's caption and help topic from the state of its session. A
 * change of the contact's name or presence leads to update(), which picks either the room title or
 * the contact's caption and sends it out through captionChanged(); nothing is stored here, so each
 * update works the words out afresh. The session is held weakly and checked at the public entry
 * points, and the private helpers rely on those checks.
 */
#include "libqml/components/communications/window_caption.h"

#include "Providers/factory.h"
#include "Utils/comms/communication_session_ui_helper.h"
#include "Utils/comms/executive_caption.h"
#include "Utils/presence/presence_helper.h"
#include "Utils/text/string_helper.h"
#include "vorn/configuration/config.h"
#include "vorn/contacts/contacts.h"
#include "vorn/contacts/icontact.h"
#include "vorn/controllers/communication_session.h"
#include "vorn/controllers/executive_handler.h"
#include "vorn/media_engine/call_base_ptr.h"
#include "vorn/presence/presence_data.h"
#include "vorn/sessions/session_manager_base.h"
#include "zu/core/logging/logging.h"
#include "zu/sip/uri.h"

namespace QML {
namespace Communications {

WindowCaption::WindowCaption(Vorn::Controllers::CommunicationSession* session,
    Vorn::Sessions::SessionManagerBase* sessionManager, Providers::Factory* factory,
    Utils::CommunicationSessionUiHelper* uiHelper, QObject* parent)
    : QObject(parent)
    , m_Session(session)
    , m_SessionManager(sessionManager)
    , m_Factory(factory)
    , m_UiHelper(uiHelper)
{
}

void WindowCaption::watchContact()
{
    if (!m_Session)
        return;
    if (Vorn::Contacts::IContact* contact = m_Session->getContact()) {
        // The unique connection lets watchContact() run again for the same contact without
        // doubling the updates.
        connect(contact, &Vorn::Contacts::IContact::nameChanged, this, &WindowCaption::update, Qt::UniqueConnection);
        if (!m_Session->isGroup() && contact->getPresence()) {
            connect(contact->getPresence(), &Vorn::Presence::PresenceData::presenceStateChanged, this,
                &WindowCaption::update, Qt::UniqueConnection);
        }
    }
    update();
}

// Needs a session with a contact, which update() has checked. The caption grows in steps: the
// name, then the presence or the executive, then the transfer prefix. A contact Ann with the
// presence text Away becomes "Ann (Away)", and on a consultation call "Transfer Call: Ann (Away)".
QString WindowCaption::contactCaption() const
{
    Vorn::Contacts::IContact* contact = m_Session->getContact();
    const Vorn::MediaEngine::CallBasePtr* call = m_Session->getCall();
    const bool executive = call && call->isExecutiveCall();
    QString caption = contact->getUiName();
    // Set once the name has been isolated inside a larger text, so that the transfer prefix does
    // not isolate the whole again.
    bool composed = false;
    if (executive && call->isIncoming()) {
        // The caller, as the call names it.
        const Zu::Sip::UriPtr fromPtr = call->getFromUri();
        if (const Zu::Sip::Uri* from = fromPtr.Raw())
            caption = from->displayName().isNull() ? from->user() : from->displayName();
    }
    // An executive call shows no presence, since its caption names the caller and the executive
    // instead.
    if (!contact->getJid().isEmpty() && contact->getPresence() && !executive && presenceCarried()) {
        QString presence;
        if (m_Factory && m_Factory->presenceHelper())
            presence = m_Factory->presenceHelper()->availabilityText(contact->getPresence()->getInternalPresence());
        caption
            = tr("%1 (%2)").arg(Utils::StringHelper::isolated(caption), presence.isEmpty() ? tr("Unknown") : presence);
        composed = true;
    }
    if (executive)
        caption = executiveCaption(caption);
    // The party's name is its own words: set apart from the text added to it.
    if (m_Session->getHasAssociatedFirstCall())
        caption = tr("%1: %2").arg(tr("Transfer Call"), composed ? caption : Utils::StringHelper::isolated(caption));
    return caption;
}

bool WindowCaption::presenceCarried() const
{
    // Presence comes over XMPP: where the configuration sets it off (SIP alone) a party's address is
    // the call's, with no presence to tell.
    const Vorn::Configuration::Config* config = m_SessionManager ? m_SessionManager->getConfig() : nullptr;
    // A configuration that is absent or has no value for the setting counts as carrying presence;
    // it takes a value that is set and false to turn it off.
    return !config || !config->value(Vorn::Configuration::Id::XmppChatAndPresence).isValid()
        || config->flag(Vorn::Configuration::Id::XmppChatAndPresence);
}

QString WindowCaption::executiveCaption(const QString& caption) const
{
    const Vorn::Controllers::ExecutiveHandler* handler
        = m_SessionManager ? m_SessionManager->getExecutiveHandler() : nullptr;
    if (!handler)
        return caption;
    // The call is not checked here: contactCaption() comes this way only for an executive call, so
    // there is one.
    const Vorn::MediaEngine::CallBasePtr* call = m_Session->getCall();
    if (call->isIncoming())
        return Utils::ExecutiveCaption::incoming(caption, *call, handler, m_SessionManager->contactsManager().data());
    const Vorn::Contacts::IContact* executive = handler->getExecutiveCallContact();
    return executive
        ? tr("%1 on behalf of %2")
              .arg(Utils::StringHelper::isolated(caption), Utils::StringHelper::isolated(executive->getUiName()))
        : caption;
}

void WindowCaption::update()
{
    if (!m_Session) {
        ZU_LOG_ERROR << "No session!";
        return;
    }
    if (m_Session->isMyRoomSession() || m_Session->isGroup()) {
        showRoomTitle();
        return;
    }
    // A one-to-one session may have no contact yet; the window then keeps the caption it has.
    if (!m_Session->getContact())
        return;
    const QString caption = contactCaption();
    ZU_LOG_INFO << "session" << m_Session->getId();
    emit captionChanged(caption);
}

void WindowCaption::showRoomTitle()
{
    if (!m_Session)
        return;
    ZU_LOG_INFO << "session" << m_Session->getId();
    emit captionChanged(m_UiHelper->formCommunicationTitle(m_Session));
}

// Parts are added in a fixed order, so equal states give equal topics. A visible video replaces
// the call part: a session with chat and a call gives "comm|chat|call", and "comm|chat|video" once
// its video shows.
QString WindowCaption::helpTopic(bool videoVisible) const
{
    QString context = QStringLiteral("comm");
    if (!m_Session)
        return context;
    if (m_Session->chatActive())
        context += QLatin1String("|chat");
    if (m_Session->callActive() && !videoVisible)
        context += QLatin1String("|call");
    if (m_Session->webCollabActive())
        context += QLatin1String("|share");
    if (m_Session->isMyRoomSession())
        context += QLatin1String("|myroom");
    if (videoVisible)
        context += QLatin1String("|video");
    return context;
}

} // namespace Communications
} // namespace QML
