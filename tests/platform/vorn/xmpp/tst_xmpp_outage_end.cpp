#include "outage_fixture.h"

#include "vorn/backend/presence_state.h"
#include "vorn/contacts/contacts.h"
#include "vorn/presence/presence_data.h"

using Vorn::Backend::PresenceState;

// What still ends the session during an outage: a changed password, an untrusted certificate, the
// user's sign-out; each time the kept password goes with it. And what the session shows of
// everyone's presence meanwhile.
class TestXmppOutageEnd : public OutageFixture
{
    Q_OBJECT
private slots:
    void initTestCase() { initFixture(); }
    void init() { initSession(); }
    void cleanup() { cleanupSession(); }
    void cleanupTestCase() { cleanupFixture(); }
    // First: a test below makes alice's account anew, without her roster.
    void presenceIsUnknownWhileTheStreamIsDown();
    void changedPasswordEndsTheSession();
    void untrustedCertificateEndsTheSession();
    void signOutWhileReconnectingForgetsThePassword();
};

void TestXmppOutageEnd::changedPasswordEndsTheSession()
{
    QVERIFY(signInWithChat());
    QSignalSpy refused(m_Session.get(), &SessionManagerBase::ivqAuthorizationFailed);
    QSignalSpy closed(m_Session.get(), &SessionManager::closed);
    m_Relay->setMode(TcpRelay::Mode::Refusing);
    m_Relay->cutAll();
    QVERIFY(waitForState(SessionManagerBase::Reconnecting));
    QVERIFY(m_Service->keepsPasswordOf(m_AliceJid));

    // The password changed on the server meanwhile.
    QString error;
    QVERIFY2(m_Server.deleteAccount(QStringLiteral("alice"), &error), qPrintable(error));
    QVERIFY2(m_Server.createAccount(QStringLiteral("alice"), QStringLiteral("changed"), &error), qPrintable(error));
    m_Relay->setMode(TcpRelay::Mode::Forwarding);
    QVERIFY(closed.wait(XmppPeer::Timeout));
    QCOMPARE(refused.size(), 1);
    QCOMPARE(m_Session->getState(), SessionManagerBase::SignedOut);
    QVERIFY(!m_Service->keepsPasswordOf(m_AliceJid));

    QVERIFY2(m_Server.deleteAccount(QStringLiteral("alice"), &error), qPrintable(error));
    QVERIFY2(m_Server.createAccount(QStringLiteral("alice"), Password, &error), qPrintable(error));
}

void TestXmppOutageEnd::untrustedCertificateEndsTheSession()
{
    QVERIFY(signInWithChat());
    QSignalSpy failed(m_Session.get(), &SessionManager::failed);
    m_Relay->setMode(TcpRelay::Mode::Refusing);
    m_Relay->cutAll();
    QVERIFY(waitForState(SessionManagerBase::Reconnecting));

    // The server's certificate no longer verifies: the first try that reaches it ends the session.
    m_Server.distrustCaCertificate();
    const int before = m_Relay->arrivals().size();
    m_Relay->setMode(TcpRelay::Mode::Forwarding);
    QVERIFY(failed.wait(XmppPeer::Timeout));
    QCOMPARE(failed.first().at(1).value<SessionManagerBase::Error>(), SessionManagerBase::CertificateNotTrusted);
    QCOMPARE(m_Relay->arrivals().size(), before + 1);
    QCOMPARE(m_Session->getState(), SessionManagerBase::Failed);
    QVERIFY(!m_Service->keepsPasswordOf(m_AliceJid));
}

void TestXmppOutageEnd::signOutWhileReconnectingForgetsThePassword()
{
    QVERIFY(signInWithChat());
    QSignalSpy closed(m_Session.get(), &SessionManager::closed);
    m_Relay->setMode(TcpRelay::Mode::Refusing);
    m_Relay->cutAll();
    QVERIFY(waitForState(SessionManagerBase::Reconnecting));
    QVERIFY(m_Service->keepsPasswordOf(m_AliceJid));

    m_Session->signOut();
    QVERIFY(closed.wait(XmppPeer::Timeout));
    QVERIFY(!m_Service->keepsPasswordOf(m_AliceJid));
    // No try after the end.
    const int tries = m_Relay->arrivals().size();
    m_Relay->setMode(TcpRelay::Mode::Forwarding);
    QTest::qWait(2 * LongestDelay);
    QCOMPARE(m_Relay->arrivals().size(), tries);
}

void TestXmppOutageEnd::presenceIsUnknownWhileTheStreamIsDown()
{
    QVERIFY(signInWithChat());
    const Vorn::Utils::SharedPointer<Vorn::Contacts::Contacts> contacts = m_Session->contactsManager();
    QVERIFY(contacts);
    Vorn::Presence::PresenceData* own = contacts->getOwnContact()->getPresence();
    QVERIFY(own);
    const auto bobState = [&contacts, this] {
        Vorn::Contacts::IContact* bob = contacts ? contacts->getContactByBareJid(m_BobJid) : nullptr;
        return bob && bob->getPresence() ? bob->getPresence()->getInternalPresence() : -1;
    };
    QTRY_VERIFY_WITH_TIMEOUT(PresenceState::isOnline(bobState()), XmppPeer::Timeout);
    const int chosen = own->getInternalPresence();
    QVERIFY2(PresenceState::isOnline(chosen), qPrintable(QString::number(chosen)));

    // While the stream is down nothing tells anyone's presence.
    m_Relay->setMode(TcpRelay::Mode::Refusing);
    m_Relay->cutAll();
    QVERIFY(waitForState(SessionManagerBase::Reconnecting));
    QCOMPARE(own->getInternalPresence(), int(PresenceState::Offline));
    QCOMPARE(bobState(), int(PresenceState::Unknown));

    // Back with the stream: the user's chosen state, and what the server tells of Bob.
    m_Relay->setMode(TcpRelay::Mode::Forwarding);
    QVERIFY(waitForState(SessionManagerBase::SignedIn));
    QTRY_COMPARE_WITH_TIMEOUT(own->getInternalPresence(), chosen, XmppPeer::Timeout);
    QTRY_VERIFY_WITH_TIMEOUT(PresenceState::isOnline(bobState()), XmppPeer::Timeout);
}

QTEST_GUILESS_MAIN(TestXmppOutageEnd)
#include "tst_xmpp_outage_end.moc"
