// Reconnection after the user's XMPP server is back: a session signed in to a private Prosody
// (stream management on) through a relay, with a chat open. Each round the server restarts while
// the relay turns the session's tries away; then the relay lets them through, and the round is
// timed until the chat is usable again: the user's message has reached the other party and the
// other party's answer is in the chat. back_ms counts from the moment the relay lets connections
// through (the server accepting them), so it includes the rest of the back-off's wait, which
// the session's figures here keep under 250 ms; accepted_ms counts from the session's first
// connection that got through. A last figure, cut_ms, times a link cut for a moment: the relay
// holds the session's tries until it lets them through, and the time counts from then.

#include "samples.h"
#include "support/private_prosody.h"
#include "support/sim_fixtures.h"
#include "support/tcp_relay.h"
#include "support/xmpp_peer.h"
#include "vorn/controllers/comms_session_controller.h"
#include "vorn/controllers/communication_session.h"
#include "vorn/controllers/xmpp_chat.h"
#include "vorn/data/message_data.h"
#include "vorn/models/chat_model.h"
#include "vorn/sessions/session_manager.h"
#include "vorn/xmpp/service.h"
#include "wait_for.h"

#include <QCommandLineParser>
#include <QCoreApplication>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <vector>

namespace {

constexpr int DefaultRounds = 5;
constexpr int TimeoutMs = 60000;
const QString Password = QStringLiteral("bench-secret");

bool waitFor(const std::function<bool()>& done)
{
    return Bench::waitFor(done, TimeoutMs);
}

bool chatShows(Vorn::Controllers::XmppChat* chat, const QString& text)
{
    for (const Vorn::Data::Message::Data& message : chat->getChatModel()->getMessages()) {
        if (message.text() == text)
            return true;
    }
    return false;
}

int fail(const char* what)
{
    std::fprintf(stderr, "bench_xmpp_reconnect: %s\n", what);
    return 1;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    parser.addHelpOption();
    parser.addOption({QStringLiteral("rounds"), QStringLiteral("Server restarts."), QStringLiteral("n"),
        QString::number(DefaultRounds)});
    parser.process(app);
    const int rounds = std::max(1, parser.value(QStringLiteral("rounds")).toInt());

    PrivateProsody server;
    server.addModule("smacks");
    QString error;
    if (!server.createAccount(QStringLiteral("bench"), Password, &error)
        || !server.createAccount(QStringLiteral("ada"), Password, &error) || !server.start(&error)) {
        std::fprintf(stderr, "bench_xmpp_reconnect: no server: %s\n", qPrintable(error));
        return 1;
    }
    server.trustCaCertificate();
    const QString benchJid = server.jid(QStringLiteral("bench"));
    TcpRelay relay(server.host(), quint16(server.port()));
    if (!relay.listen())
        return fail("the relay cannot listen");

    Vorn::Xmpp::Service service;
    Vorn::Sessions::SessionManager::Options options;
    options.reconnectDelay = 100;
    options.reconnectDelayMax = 250;
    const auto config = SimFixtures::config(QStringLiteral("XMPP"));
    Vorn::Sessions::SessionManager session(&service, SimFixtures::credentials(benchJid, Password), config.get(),
        relay.address(), nullptr, options, nullptr);
    session.start();
    auto ada = std::make_unique<XmppPeer>();
    if (!waitFor([&session] { return session.isOpened(); })
        || !ada->signIn(server, QStringLiteral("ada"), Password, &error))
        return fail("no session");
    ada->sendChat(benchJid, QStringLiteral("Hello"));
    Vorn::Controllers::CommsSessionController* comms = session.getCommsSessionController();
    if (!waitFor([comms] { return comms->commsList().size() == 1; }))
        return fail("no chat");
    auto* chat = qobject_cast<Vorn::Controllers::XmppChat*>(comms->commsList().first()->getChatInterface());
    if (!chat)
        return fail("no chat");

    const auto usable = [&](int round) {
        const QString mine = QStringLiteral("Mine %1").arg(round);
        const QString theirs = QStringLiteral("Theirs %1").arg(round);
        if (!waitFor([&session] { return session.getState() == Vorn::Sessions::SessionManagerBase::SignedIn; }))
            return false;
        chat->sendMessage(mine);
        if (!ada->waitForMessage(benchJid, mine))
            return false;
        ada->sendChat(benchJid, theirs);
        return waitFor([&] { return chatShows(chat, theirs); });
    };

    std::vector<double> back;
    std::vector<double> accepted;
    for (int round = 1; round <= rounds; ++round) {
        relay.setMode(TcpRelay::Mode::Refusing);
        server.stop();
        if (!waitFor([&session] { return session.getState() == Vorn::Sessions::SessionManagerBase::Reconnecting; })
            || !server.start(&error))
            return fail("the server did not restart");
        ada = std::make_unique<XmppPeer>();
        if (!ada->signIn(server, QStringLiteral("ada"), Password, &error))
            return fail("the other party cannot sign in again");
        const int triesBefore = relay.arrivals().size();
        const qint64 opened = relay.now();
        relay.setMode(TcpRelay::Mode::Forwarding);
        if (!usable(round))
            return fail("the chat did not come back");
        const qint64 done = relay.now();
        back.push_back(double(done - opened));
        // From the session's first connection let through.
        accepted.push_back(double(done - relay.arrivals().value(triesBefore, opened)));
    }

    // A cut link: the session signs in again as soon as its try gets through.
    relay.setMode(TcpRelay::Mode::Holding);
    relay.cutAll();
    if (!waitFor([&session] { return session.getState() == Vorn::Sessions::SessionManagerBase::Reconnecting; }))
        return fail("the cut went unnoticed");
    const qint64 cutOpened = relay.now();
    relay.setMode(TcpRelay::Mode::Forwarding);
    if (!usable(rounds + 1))
        return fail("the session did not come back after the cut");
    const double cut = double(relay.now() - cutOpened);

    std::printf("bench_xmpp_reconnect: rounds=%d back_median_ms=%.0f back_max_ms=%.0f accepted_median_ms=%.0f "
                "accepted_max_ms=%.0f cut_ms=%.0f\n",
        rounds, Bench::percentile(back, 0.5), Bench::percentile(back, 1.0), Bench::percentile(accepted, 0.5),
        Bench::percentile(accepted, 1.0), cut);
    server.distrustCaCertificate();
    return 0;
}
