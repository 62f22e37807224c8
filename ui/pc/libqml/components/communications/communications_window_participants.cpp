// The window's participants: their menus, the hover card, a participant's contact actions, and
// the conference owner's controls.
#include "Providers/factory.h"
#include "libqml/components/communications/communications_window.h"
#include "libqml/components/communications/participant_menu_actions.h"
#include "libqml/components/contact_mouse_over.h"
#include "vorn/actions/provider.h"
#include "vorn/configuration/config.h"
#include "vorn/contacts/icontact.h"
#include "vorn/controllers/communication_session.h"
#include "vorn/data/comms_session_participant.h"
#include "vorn/models/comms_session_participants.h"
#include "vorn/my_room/meet_me_ivq_actions_handler.h"
#include "vorn/sessions/session_manager_base.h"
#include "zu/core/logging/logging.h"

#include <QApplication>
#include <QCursor>
#include <QGuiApplication>
#include <QMenu>
#include <QQmlContext>
#include <QScreen>

namespace QML {

namespace {

using Participant = Vorn::Data::CommsSessionParticipant;

// Gives null when the value holds no QObject or one of another type, so callers must check the
// result before using it.
Participant* participantOf(const QVariant& value)
{
    return qobject_cast<Participant*>(value.value<QObject*>());
}

} // namespace

// Has to run before the menus are opened or a participants model is connected, since those methods
// use m_ParticipantActions without a null check. The window is passed as the last argument, next
// to the session manager and the contact actions provider.
void CommunicationsWindow::createParticipantActions()
{
    m_ParticipantActions = new Utils::Actions::ParticipantMenuActions(m_SessionManager, m_ContactActionsProvider, this);
}

void CommunicationsWindow::connectConferenceOwner(QObject* participants)
{
    auto* model = qobject_cast<Vorn::Models::CommsSessionParticipants*>(participants);
    if (!model || !m_Session)
        return;
    // The user's own room session is enough by itself. Any other session needs both the conference
    // bridge setting and session ownership: with the setting off, a session owner still doesn't
    // count as owner here.
    const bool owner = m_Session->isOwnMyRoomSession()
        || (Vorn::Configuration::flag(m_SessionManager ? m_SessionManager->getConfig() : nullptr,
                Vorn::Configuration::Id::RoomsUseConferenceBridge)
            && m_Session->isSessionOwner());
    if (owner) {
        // Unique connections keep a repeated call with the same model from delivering each error
        // or handler change twice.
        connect(model, &Vorn::Models::CommsSessionParticipants::errorReceived, this,
            &CommunicationsWindow::onMeetMeErrorReceived, Qt::UniqueConnection);
        // The present handler is set directly because the signal connected below reports only
        // later changes.
        m_ParticipantActions->setMeetMeIvqActionsHandler(model->getMeetMeIvqActionsHandler());
        connect(model, &Vorn::Models::CommsSessionParticipants::ivqActionsHandlerChanged, m_ParticipantActions,
            &Utils::Actions::ParticipantMenuActions::setMeetMeIvqActionsHandler, Qt::UniqueConnection);
    }
    // The model is set for everyone, owner or not; only the error reports and the handler depend
    // on ownership.
    m_ParticipantActions->setParticipantsModel(model);
}

// The menu is created without a parent and remembered in m_OwnParticipantMenu. The visibility
// signal goes out twice for it, once before it opens and once after it is destroyed.
void CommunicationsWindow::showOwnParticipantPopupMenu(QString selectedText)
{
    auto* menu = new QMenu();
    m_OwnParticipantMenu = menu;
    m_ParticipantActions->addOwnParticipantMenuActions(menu, m_Session, selectedText);
    // Queued, so listeners hear of the closing from the event loop and not in the middle of the
    // menu's destruction.
    if (!connect(menu, &QObject::destroyed, this, &CommunicationsWindow::ownParticipantMenuVisibleChanged,
            Qt::QueuedConnection))
        ZU_LOG_ERROR << "___connect5_check___"
                     << " failed";
    emit ownParticipantMenuVisibleChanged();
    openMenu(menu);
}

// Objects that aren't participants are dropped, so the list handed on can be shorter than the one
// received, or empty.
void CommunicationsWindow::showParticipantPopupMenu(QList<QObject*> objects)
{
    QList<Participant*> participants;
    for (QObject* object : objects)
        if (auto* participant = qobject_cast<Participant*>(object))
            participants << participant;
    openMenu(m_ParticipantActions->createParticipantMenu(m_Session, participants));
}

void CommunicationsWindow::triggerParticipantAction(QVariant participant, int actionId)
{
    Participant* target = participantOf(participant);
    if (!target || !m_ContactActionsProvider || !target->getContact())
        return;
    // The contact must be set first, because trigger() receives only the action's id and no
    // contact.
    m_ContactActionsProvider->setActionSource(target->getContact());
    m_ContactActionsProvider->trigger(actionId);
}

void CommunicationsWindow::showParticipantMouseOver(QVariant participant)
{
    Participant* target = participantOf(participant);
    // No card appears while another window, or none of the application's windows, is active.
    if (!target || QApplication::activeWindow() != this)
        return;
    // The previous card is deleted later from the event loop, and m_HoverCard moves on to the new
    // one at once.
    if (m_HoverCard)
        m_HoverCard->deleteLater();
    auto* card = new ContactMouseOver(m_Factory);
    m_HoverCard = card;
    card->activate();
    if (m_Factory)
        card->viewContext()->setContextProperty(
            QStringLiteral("profilePictureHelper"), reinterpret_cast<QObject*>(m_Factory->profilePictureHelper()));
    card->setContact(target->getContact());
    // The affiliation is set once for the present value; the connection then keeps an open card up
    // to date.
    card->setAffiliation(target->getChatAffiliation());
    ZU_CONNECT(target, &Participant::chatAffiliationChanged, card, &ContactMouseOver::setAffiliation);
    const QPoint cursor = QCursor::pos();
    QScreen* screen = QGuiApplication::screenAt(cursor);
    const QRect available = screen ? screen->availableGeometry() : QRect(QPoint(0, 0), QSize(1 << 20, 1 << 20));
    // Placement needs the card's size, so it follows the filling in of the contact, and moving
    // before show() keeps the card from appearing elsewhere first.
    card->move(ContactMouseOver::placement(cursor, available, card->size()));
    card->show();
}

} // namespace QML
