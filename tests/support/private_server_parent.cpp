// A stand-in for a test program that runs a private server (tst_private_server_processes):
//
//   private_server_parent <prosody|ejabberd|kamailio>
//
// It starts the server named, writes "started" on stdout once the server answers ("failed: <why>"
// and exits when it does not) and then waits, with the server running, until it is killed.
#include "support/private_kamailio.h"
#include "support/private_xmpp_server.h"

#include <QCoreApplication>

#include <cstdio>
#include <memory>

namespace {

void say(const QByteArray& line)
{
    std::fwrite(line.constData(), 1, size_t(line.size()), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}

} // namespace

int main(int argc, char* argv[])
{
    QCoreApplication application(argc, argv);
    const QString name = application.arguments().value(1);
    PrivateKamailio kamailio;
    std::unique_ptr<PrivateXmppServer> xmpp;
    QString error;
    bool started = false;
    if (name == QLatin1String("kamailio")) {
        // Its configuration needs a user.
        started = kamailio.addUser(QStringLiteral("alice"), QStringLiteral("alice-secret")) && kamailio.start(&error);
    } else if (name == QLatin1String("prosody") || name == QLatin1String("ejabberd")) {
        xmpp = PrivateXmppServer::make(
            name == QLatin1String("ejabberd") ? PrivateXmppServer::Kind::Ejabberd : PrivateXmppServer::Kind::Prosody);
        started = xmpp->start(&error);
    } else {
        error = QStringLiteral("no such server: ") + name;
    }
    if (!started) {
        say("failed: " + error.toUtf8());
        return 1;
    }
    say("started");
    return application.exec();
}
