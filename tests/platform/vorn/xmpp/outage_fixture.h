#pragma once

// What the outage tests share: the user's session, through a relay, against a private server.

#include "backend_user.h"
#include "support/private_prosody.h"
#include "support/private_xmpp_server.h"
#include "support/sim_fixtures.h"
#include "support/tcp_relay.h"
#include "support/xmpp_peer.h"
#include "vorn/controllers/comms_session_controller.h"
#include "vorn/controllers/communication_session.h"
#include "vorn/controllers/xmpp_chat.h"
#include "vorn/data/message_data.h"
#include "vorn/models/chat_model.h"
#include "vorn/sessions/session_manager.h"
#include "vorn/sessions/sub_session.h"
#include "vorn/xmpp/connection.h"
#include "vorn/xmpp/service.h"

#include <QSignalSpy>
#include <QtTest>

#include <functional>
#include <memory>

using Vorn::Sessions::SessionManager;
using Vorn::Sessions::SessionManagerBase;
using Vorn::Sessions::SubSession;

namespace OutageFigures {

const QString Password = QStringLiteral("outage-secret");
const QStringList Users = {QStringLiteral("alice"), QStringLiteral("bob")};

// Back-off figures small enough for several tries in a few seconds.
const int FirstDelay = 100;
const int LongestDelay = 400;
const double Jitter = 0.25;

// The chat's messages of that text, as many times as it shows them.
inline QList<Vorn::Data::Message::Data> chatMessages(Vorn::Controllers::XmppChat* chat, const QString& text)
{
    QList<Vorn::Data::Message::Data> found;
    for (const Vorn::Data::Message::Data& message : chat->getChatModel()->getMessages()) {
        if (message.text() == text)
            found.append(message);
    }
    return found;
}

// For a failure's message: the text, and the id and status of each time the chat shows it.
inline QString shownWithIds(Vorn::Controllers::XmppChat* chat, const QString& text)
{
    QStringList shown;
    for (const Vorn::Data::Message::Data& message : chatMessages(chat, text))
        shown << QStringLiteral("%1 (%2)").arg(message.id()).arg(message.status());
    return QStringLiteral("%1 shown %2 times: %3").arg(text).arg(shown.size()).arg(shown.join(QStringLiteral(", ")));
}

inline bool chatShows(Vorn::Controllers::XmppChat* chat, const QString& text)
{
    return !chatMessages(chat, text).isEmpty();
}

} // namespace OutageFigures

using namespace OutageFigures;

// The XMPP back end, which hands each connection it makes to the test first (to watch its stream).
class WatchedService : public Vorn::Xmpp::Service
{
public:
    std::function<void(Vorn::Xmpp::Connection&)> onConnection;

    Vorn::Xmpp::Connection* connectTo(const QString& address, QObject* parent) override
    {
        Vorn::Xmpp::Connection* connection = Service::connectTo(address, parent);
        if (onConnection)
            onConnection(*connection);
        return connection;
    }
};

// The user's session against a private server (one that offers stream management) reached through a
// relay that plays the network: a server that goes away and comes back, a link cut for a moment, a
// stream gone silent, a password or a certificate that changed meanwhile.
class OutageFixture : public QObject
{
protected:
    void initFixture();
    void initSession();
    void cleanupSession();
    void cleanupFixture();

    // Signs alice in through the relay, and opens a chat with bob, who writes first.
    // whileSigningIn runs once the session has begun to sign in; false stops there.
    bool signInWithChat(const std::function<bool()>& whileSigningIn = {});
    bool waitForState(SessionManagerBase::State state);

    // The server ZARN_XMPP_SERVER names.
    const std::unique_ptr<PrivateXmppServer> m_OwnServer = PrivateXmppServer::make();
    PrivateXmppServer& m_Server = *m_OwnServer;
    std::unique_ptr<TcpRelay> m_Relay;
    std::unique_ptr<WatchedService> m_Service;
    std::unique_ptr<Vorn::Configuration::Config> m_Config;
    std::unique_ptr<SessionManager> m_Session;
    std::unique_ptr<XmppPeer> m_Bob;
    Vorn::Controllers::XmppChat* m_Chat = nullptr;
    QString m_AliceJid;
    QString m_BobJid;
};

inline void OutageFixture::initFixture()
{
    qRegisterMetaType<SessionManagerBase::State>();
    qRegisterMetaType<SessionManagerBase::Error>();
    // ejabberd offers stream management as it comes; Prosody with a module.
    if (auto* prosody = dynamic_cast<PrivateProsody*>(&m_Server))
        prosody->addModule("smacks");
    QString error;
    m_AliceJid = m_Server.jid(QStringLiteral("alice"));
    m_BobJid = m_Server.jid(QStringLiteral("bob"));
    // Contacts of each other, so that each confirms the other's messages.
    for (const QString& user : Users)
        QVERIFY2(m_Server.createAccount(user, Password, &error), qPrintable(error));
    QVERIFY2(m_Server.writeRoster(QStringLiteral("alice"), {{m_BobJid, QStringLiteral("Bob"), {}}}, &error),
        qPrintable(error));
    QVERIFY2(m_Server.writeRoster(QStringLiteral("bob"), {{m_AliceJid, QStringLiteral("Alice"), {}}}, &error),
        qPrintable(error));
    QVERIFY2(m_Server.start(&error), qPrintable(error));
    m_Server.trustCaCertificate();
}

inline void OutageFixture::initSession()
{
    QString error;
    if (!m_Server.isRunning())
        QVERIFY2(m_Server.start(&error), qPrintable(error));
    m_Server.trustCaCertificate();
    m_Relay = std::make_unique<TcpRelay>(m_Server.host(), quint16(m_Server.port()));
    QVERIFY(m_Relay->listen());
    m_Service = std::make_unique<WatchedService>();
    // The stream is pinged every two seconds; a ping unanswered for a second gives it up.
    m_Service->setOptions({2, 1});
    m_Config = SimFixtures::config(QStringLiteral("XMPP"));
    m_Bob = std::make_unique<XmppPeer>();
    QVERIFY2(m_Bob->signIn(m_Server, QStringLiteral("bob"), Password, &error), qPrintable(error));
}

inline void OutageFixture::cleanupSession()
{
    m_Server.printLogIfFailed();
    m_Chat = nullptr;
    m_Session.reset();
    m_Bob.reset();
    m_Relay.reset();
    m_Service.reset();
}

inline void OutageFixture::cleanupFixture()
{
    m_Server.distrustCaCertificate();
}

inline bool OutageFixture::signInWithChat(const std::function<bool()>& whileSigningIn)
{
    SessionManager::Options options;
    options.reconnectDelay = FirstDelay;
    options.reconnectDelayMax = LongestDelay;
    options.reconnectJitter = Jitter;
    m_Session = std::make_unique<SessionManager>(m_Service.get(), SimFixtures::credentials(m_AliceJid, Password),
        m_Config.get(), m_Relay->address(), nullptr, options, nullptr);
    QSignalSpy opened(m_Session.get(), &SessionManager::opened);
    m_Session->start();
    if (whileSigningIn && !whileSigningIn())
        return false;
    if (opened.isEmpty() && !opened.wait(XmppPeer::Timeout))
        return false;
    m_Bob->sendChat(m_AliceJid, QStringLiteral("Hello"));
    Vorn::Controllers::CommsSessionController* comms = m_Session->getCommsSessionController();
    if (!QTest::qWaitFor([comms] { return comms->commsList().size() == 1; }, XmppPeer::Timeout))
        return false;
    m_Chat = qobject_cast<Vorn::Controllers::XmppChat*>(comms->commsList().first()->getChatInterface());
    return m_Chat && QTest::qWaitFor([this] { return chatShows(m_Chat, QStringLiteral("Hello")); }, XmppPeer::Timeout);
}

inline bool OutageFixture::waitForState(SessionManagerBase::State state)
{
    return QTest::qWaitFor([this, state] { return m_Session->getState() == state; }, XmppPeer::Timeout);
}
