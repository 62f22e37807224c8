#include "vorn/sip/socket_wake.h"

#include <QScopeGuard>
#include <QTemporaryDir>
#include <QUdpSocket>
#include <QtTest>

#include <linphone/core.h>
#include <linphone/factory.h>
#include <linphone/logging.h>

// The core's UDP socket wakes it: a core nothing else iterates still answers a request that comes.
class TestSipSocketWake : public QObject
{
    Q_OBJECT
private slots:
    void requestIsTakenUpAsItArrives();
};

namespace {

// A started core on loopback with a UDP port only, driven by nothing.
LinphoneCore* bareCore(const QTemporaryDir& dir)
{
    LinphoneFactory* factory = linphone_factory_get();
    linphone_logging_service_set_log_level(linphone_logging_service_get(), LinphoneLogLevelError);
    const QByteArray path = (dir.path() + QLatin1Char('/')).toUtf8();
    linphone_factory_set_config_dir(factory, path.constData());
    linphone_factory_set_data_dir(factory, path.constData());
    const QString configuration = dir.filePath(QStringLiteral("linphonerc"));
    QFile file(configuration);
    if (!file.open(QIODevice::WriteOnly)
        || file.write("[sip]\nbind_address=127.0.0.1\n[storage]\nuri=null\ncall_logs_db_uri=null\n"
                      "zrtp_secrets_db_uri=null\n")
            < 0)
        return nullptr;
    file.close();
    LinphoneCore* core = linphone_factory_create_core_3(factory, configuration.toUtf8().constData(), nullptr, nullptr);
    if (!core)
        return nullptr;
    LinphoneTransports* transports = linphone_factory_create_transports(factory);
    linphone_transports_set_udp_port(transports, LC_SIP_TRANSPORT_RANDOM);
    linphone_transports_set_tcp_port(transports, LC_SIP_TRANSPORT_DISABLED);
    linphone_transports_set_tls_port(transports, LC_SIP_TRANSPORT_DISABLED);
    linphone_core_set_transports(core, transports);
    linphone_transports_unref(transports);
    linphone_core_start(core);
    return core;
}

} // namespace

void TestSipSocketWake::requestIsTakenUpAsItArrives()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    LinphoneCore* core = bareCore(dir);
    QVERIFY(core);
    const auto release = qScopeGuard([core] {
        linphone_core_stop(core);
        linphone_core_unref(core);
    });
    LinphoneTransports* used = linphone_core_get_transports_used(core);
    const int port = linphone_transports_get_udp_port(used);
    linphone_transports_unref(used);
    QVERIFY(port > 0);
    // Gone before the core.
    Vorn::Sip::SocketWake wake(core);
    QVERIFY(wake.watching());

    QUdpSocket asker;
    QVERIFY(asker.bind(QHostAddress(QHostAddress::LocalHost), 0));
    const QByteArray request = QStringLiteral("OPTIONS sip:probe@127.0.0.1:%1 SIP/2.0\r\n"
                                              "Via: SIP/2.0/UDP 127.0.0.1:%2;branch=z9hG4bK-wake-1;rport\r\n"
                                              "Max-Forwards: 70\r\n"
                                              "From: <sip:asker@127.0.0.1>;tag=asker\r\n"
                                              "To: <sip:probe@127.0.0.1>\r\n"
                                              "Call-ID: socket-wake-probe\r\n"
                                              "CSeq: 1 OPTIONS\r\n"
                                              "Content-Length: 0\r\n\r\n")
                                   .arg(port)
                                   .arg(asker.localPort())
                                   .toUtf8();
    QCOMPARE(asker.writeDatagram(request, QHostAddress::LocalHost, quint16(port)), qint64(request.size()));
    // Nothing iterates the core but the wake.
    QTRY_VERIFY_WITH_TIMEOUT(asker.hasPendingDatagrams(), 20000);
    QByteArray answer(int(asker.pendingDatagramSize()), '\0');
    asker.readDatagram(answer.data(), answer.size());
    QVERIFY2(answer.startsWith("SIP/2.0 "), answer.constData());
    QVERIFY2(answer.contains("socket-wake-probe"), answer.constData());
}

QTEST_GUILESS_MAIN(TestSipSocketWake)
#include "tst_sip_socket_wake.moc"
