#pragma once

#include "kamailio_users.h"
#include "support/backend_signing.h"
#include "vorn/sip/service.h"

#include <QtTest>

#include <memory>

using Transport = PrivateKamailio::Transport;
using Vorn::Backend::CallRecord;
using Vorn::Backend::Connection;
using Vorn::Backend::Request;
using Vorn::Backend::RequestError;
using namespace kamailio_users;
using BackendTest::Signing;

// The client's call states (MediaEngine::CallBasePtr::CallState).
enum SipCallState { Calling = 1, Incoming = 2, Connected = 3, Held = 7, HeldByPeer = 8 };

// What each party plays into its calls (Hz), a tone of its own, so that a recording tells whose sound
// it holds.
constexpr int AlicesTone = 600;
constexpr int BobsTone = 1000;
// The sizes each party's camera takes pictures at, when it has one (the library's names): different,
// so that a picture tells whose camera took it.
constexpr const char* AlicesCamera = "cif"; // 352 x 288
constexpr const char* BobsCamera = "qvga"; // 320 x 240

// Alice signed in through the SIP back end for each test, with a liblinphone agent as Bob, the other
// party, both playing their tones into calls and recording what they hear (file()).
class SipCallsFixture : public QObject
{
    Q_OBJECT
protected slots:
    void initTestCase();
    void init();
    void cleanup();

protected:
    // Whether Alice's core has a camera (a synthetic one) in each test; none unless a test says so.
    virtual bool aliceHasCamera() const { return false; }
    // Signs Alice in anew, with a camera or without; Bob stays.
    void startAlice(bool camera);
    // Ends Alice's connection, and signs her in again through the same service (its media settings kept).
    void signAliceOut();
    void signAliceIn();
    QString file(const QString& name) const { return m_Files.filePath(name); }
    // The last record told of the session, or one with session 0.
    CallRecord lastRecord(int session) const;
    bool waitForState(int session, int state);
    // Alice places a call to the address; its session, 0 when refused.
    int place(const QString& address, int consultFor = 0);
    // Alice's call with Bob, connected with its streams running at Bob's; its session.
    int connectedCall();
    // Bob's call to Alice, answered, with Alice's audio reaching Bob; its session.
    int answeredCall();
    int ask(Request::Kind kind, QVariantMap payload, int session);

    PrivateKamailio m_Server;
    QTemporaryDir m_Files;
    std::unique_ptr<Vorn::Sip::Service> m_Service;
    std::unique_ptr<Signing> m_Alice;
    std::unique_ptr<QSignalSpy> m_Changed;
    std::unique_ptr<QSignalSpy> m_Failed;
    std::unique_ptr<QSignalSpy> m_Ended;
    std::unique_ptr<QSignalSpy> m_Logged;
    std::unique_ptr<SipPeer> m_Bob;
};
