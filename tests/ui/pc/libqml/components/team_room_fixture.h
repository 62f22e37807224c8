#pragma once

#include "libqml/components/communications/communications_window.h"
#include "support/comms_window_rig.h"
#include "support/sim_fixtures.h"
#include "vorn/controllers/comms_session_controller.h"
#include "vorn/controllers/communication_session.h"
#include "vorn/controllers/xmpp_chat_controller.h"
#include "vorn/models/comms_session_participants.h"

#include <QByteArray>
#include <QString>
#include <QtTest>

// The user's own room with two occupants besides the user, Ada (a moderator) and Bo, on the
// simulated service, and its communications window with the room's participants.
namespace TeamRoom {

inline QString address()
{
    return QStringLiteral("team@rooms.example.net");
}

// The user's account, owner of the room.
inline QByteArray accounts()
{
    return SimFixtures::oneAccount(SimFixtures::json(
        "'displayName': 'Xena', 'rooms': [{'jid': 'team@rooms.example.net', 'name': 'Team Room', 'owner': true,"
        " 'occupants': [{'address': 'ada@example.net', 'name': 'Ada', 'moderator': true},"
        "               {'address': 'bo@example.net', 'name': 'Bo'}]}]"));
}

// Signs the user in on the rig with the room's account, the service's rooms offered.
inline void signIn(CommsWindowRig& rig)
{
    rig.signIn(accounts(), {{361, QStringLiteral("true")}});
}

// The user joins the room; its window, showing the session's participants, once exposed; null when
// the room's occupants or the window did not come.
inline QML::CommunicationsWindow* open(CommsWindowRig& rig)
{
    const int before = rig.controller()->commsList().size();
    rig.sim.session->getXmppChatController()->joinRoom(address());
    Vorn::Controllers::CommunicationSession* session = nullptr;
    const bool joined = QTest::qWaitFor([&] {
        if (rig.controller()->commsList().size() <= before)
            return false;
        session = rig.controller()->commsList().last();
        return session->getParticipants() && session->getParticipants()->rowCount() >= 3;
    });
    if (!joined)
        return nullptr;
    rig.open(session);
    rig.window->setParticipants(session->getParticipants());
    rig.window->resize(700, 500);
    rig.window->showAndActivate();
    return QTest::qWaitForWindowExposed(rig.window.data()) ? rig.window.data() : nullptr;
}

} // namespace TeamRoom
