#pragma once

#include "Providers/factory.h"
#include "application_steps.h"
#include "libqml/components/communications/communications_window.h"
#include "libqml/components/communications/communications_window_manager.h"
#include "vorn/actions/action.h"
#include "vorn/actions/provider.h"
#include "vorn/contacts/contacts.h"
#include "vorn/contacts/icontact.h"
#include "vorn/controllers/chat_interface.h"
#include "vorn/controllers/comms_session_controller.h"
#include "vorn/controllers/communication_session.h"
#include "vorn/controllers/xmpp_chat_controller.h"
#include "vorn/data/message_data.h"
#include "vorn/media_engine/call_base_ptr.h"
#include "vorn/models/chat_model.h"
#include "vorn/sessions/session_manager_base.h"

#include <QPointer>
#include <QtTest>

#include <memory>

// What the soak tests do over and over in a signed-in application: a call, a chat, a room, each
// started as the user starts it and ended again, so that nothing of it should stay behind.
namespace SoakSteps {

using ApplicationSteps::app;
using Vorn::Controllers::CommunicationSession;

inline Vorn::Controllers::CommsSessionController* controller()
{
    return app()->session()->getCommsSessionController();
}

// The first of the sessions that matches, once one does; null when none came.
template <typename Match> CommunicationSession* waitForSession(Match match)
{
    CommunicationSession* found = nullptr;
    (void)QTest::qWaitFor([&] {
        for (CommunicationSession* session : controller()->commsList())
            if (match(session))
                found = session;
        return found != nullptr;
    });
    return found;
}

// Starts the action on the contact, as the contact list's buttons do.
inline void actOnContact(Vorn::Actions::Action::Id action, int contactId)
{
    std::unique_ptr<Vorn::Actions::Provider> actions(app()->factory()->createActionsProvider(nullptr, false));
    actions->setAcceptedActions({action}, false);
    actions->setActionSource(app()->session()->contactsManager()->getContact(contactId));
    QVERIFY(actions->trigger(action));
}

// Closes the session's window, as the user does, and waits until the session is gone.
inline void closeSession(CommunicationSession* session)
{
    QPointer<CommunicationSession> guard(session);
    if (QML::CommunicationsWindow* window = app()->communicationsWindowManager()->getCommsWindow(session))
        window->close();
    QTRY_VERIFY(!guard || !controller()->commsList().contains(guard.data()));
}

// Calls the contact, who answers; the user hangs up.
inline void answeredCall(int contactId)
{
    actOnContact(Vorn::Actions::Action::Call, contactId);
    CommunicationSession* session
        = waitForSession([](CommunicationSession* each) { return each->getCall() && !each->isIncoming(); });
    QVERIFY(session);
    QPointer<CommunicationSession> guard(session);
    QTRY_COMPARE(session->callState(), int(Vorn::MediaEngine::CallBasePtr::Connected));
    session->getCall()->close();
    QTRY_VERIFY(!guard || !controller()->commsList().contains(guard.data()));
}

inline bool hasMessage(const Vorn::Controllers::ChatInterface* chat, const QString& sender, const QString& text)
{
    if (!chat || !chat->getChatModel())
        return false;
    for (const Vorn::Data::Message::Data& message : chat->getChatModel()->getMessages())
        if (message.senderId() == sender && message.text() == text)
            return true;
    return false;
}

// Writes to the contact, a bot that repeats what it hears, waits for the echo and closes the chat.
inline void echoedChat(int contactId, const QString& botAddress, const QString& text)
{
    actOnContact(Vorn::Actions::Action::Chat, contactId);
    CommunicationSession* session = waitForSession([contactId](CommunicationSession* each) {
        return each->getChatInterface() && !each->getChatInterface()->isGroupChat() && each->getContact()
            && each->getContact()->getId() == contactId;
    });
    QVERIFY(session);
    Vorn::Controllers::ChatInterface* chat = session->getChatInterface();
    chat->sendMessage(text);
    QTRY_VERIFY(hasMessage(chat, botAddress, text));
    closeSession(session);
}

// Joins the room, waits for a line of its talk if asked, then leaves it by closing its window.
inline void roomVisit(const QString& roomJid, bool hearTalk)
{
    Vorn::Controllers::XmppChatController* rooms = app()->session()->getXmppChatController();
    rooms->joinRoom(roomJid);
    QTRY_VERIFY(rooms->roomChat(roomJid));
    CommunicationSession* session = waitForSession([&roomJid](CommunicationSession* each) {
        return each->getChatInterface() && each->getChatInterface()->isGroupChat()
            && each->getChatInterface()->getRoomAddress().compare(roomJid, Qt::CaseInsensitive) == 0;
    });
    QVERIFY(session);
    if (hearTalk) {
        Vorn::Controllers::ChatInterface* chat = session->getChatInterface();
        QTRY_VERIFY(chat->getChatModel() && !chat->getChatModel()->getMessages().isEmpty());
    }
    // Closing the room's window leaves the room.
    closeSession(session);
    QTRY_VERIFY(!rooms->roomChat(roomJid));
}

} // namespace SoakSteps
