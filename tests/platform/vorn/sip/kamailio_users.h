#pragma once

#include "support/private_kamailio.h"
#include "support/sip_peer.h"

#include <QTest>

#include <memory>

Q_DECLARE_METATYPE(PrivateKamailio::Transport)

// The private Kamailio's users of the SIP tests, and peers that sign in as them.
namespace kamailio_users {

constexpr int Timeout = 20000;
const QString Alice = QStringLiteral("alice");
const QString Bob = QStringLiteral("bob");
const QString Carol = QStringLiteral("carol");
const QString Dave = QStringLiteral("dave");
const QString AlicePassword = QStringLiteral("alice-secret");
const QString BobPassword = QStringLiteral("bob-secret");
const QString CarolPassword = QStringLiteral("carol-secret");
const QString DavePassword = QStringLiteral("dave-secret");

inline bool startWithUsers(PrivateKamailio& server, QString* error)
{
    return server.addUser(Alice, AlicePassword) && server.addUser(Bob, BobPassword)
        && server.addUser(Carol, CarolPassword) && server.addUser(Dave, DavePassword) && server.start(error);
}

inline SipPeer::Account account(
    const PrivateKamailio& server, const QString& user, const QString& password, PrivateKamailio::Transport transport)
{
    return {user, password, QLatin1String(PrivateKamailio::Domain), server.registrarUri(transport),
        server.caCertificateFile()};
}

// A peer registered as the user over the transport, or none; its calls play and record the files
// (SipPeer).
inline std::unique_ptr<SipPeer> registeredPeer(const PrivateKamailio& server, const QString& user,
    const QString& password, PrivateKamailio::Transport transport, const QString& playFile = QString(),
    const QString& recordFile = QString())
{
    auto peer = std::make_unique<SipPeer>(playFile, recordFile);
    peer->signIn(account(server, user, password, transport));
    if (!QTest::qWaitFor([&] { return peer->registration() == SipPeer::Registration::Ok; }, Timeout))
        return nullptr;
    return peer;
}

} // namespace kamailio_users
