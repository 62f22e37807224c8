#pragma once

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>

// An OpenLDAP server of the test's own: a database made from an LDIF in a temporary directory,
// served by slapd as the test user on a free loopback port, stopped when this goes. With TLS it
// also offers StartTLS there and ldaps on a second port, with a self-signed certificate for
// 127.0.0.1 (certificateFile(), which a client trusts through LDAPTLS_CACERT).
class PrivateSlapd
{
public:
    static constexpr const char* Binary = "/usr/sbin/slapd";
    static constexpr const char* Suffix = "dc=zarn,dc=example";

    static bool available() { return QFile::exists(QLatin1String(Binary)); }

    ~PrivateSlapd() { stop(); }

    // entries: LDIF below the suffix (the suffix's own entry is added here). False with the reason.
    bool start(const QByteArray& entries, QString* error, bool tls = false)
    {
        if (!m_Dir.isValid() || !QDir(m_Dir.path()).mkpath(QStringLiteral("db"))) {
            *error = QStringLiteral("no temporary directory");
            return false;
        }
        const QString conf = m_Dir.filePath(QStringLiteral("slapd.conf"));
        const QByteArray config = QByteArrayLiteral("include /etc/ldap/schema/core.schema\n"
                                                    "include /etc/ldap/schema/cosine.schema\n"
                                                    "include /etc/ldap/schema/inetorgperson.schema\n"
                                                    "modulepath /usr/lib/ldap\n"
                                                    "moduleload back_mdb\n"
                                                    "pidfile ")
            + m_Dir.filePath(QStringLiteral("slapd.pid")).toUtf8() + "\ndatabase mdb\nmaxsize 10485760\nsuffix \""
            + Suffix + "\"\nrootdn \"cn=admin," + Suffix + "\"\ndirectory "
            + m_Dir.filePath(QStringLiteral("db")).toUtf8() + "\n";
        QByteArray tlsConfig;
        if (tls) {
            if (!makeCertificate(error))
                return false;
            tlsConfig = "TLSCertificateFile " + certificateFile().toUtf8() + "\nTLSCertificateKeyFile "
                + m_Dir.filePath(QStringLiteral("key.pem")).toUtf8() + "\n";
        }
        const QByteArray ldif = QByteArrayLiteral("dn: ") + Suffix
            + "\nobjectClass: dcObject\nobjectClass: organization\no: Zarn\ndc: zarn\n\n" + entries;
        if (!write(conf, tlsConfig + config) || !write(m_Dir.filePath(QStringLiteral("data.ldif")), ldif)) {
            *error = QStringLiteral("cannot write the server's files");
            return false;
        }
        QProcess add;
        add.start(QStringLiteral("/usr/sbin/slapadd"),
            {QStringLiteral("-f"), conf, QStringLiteral("-l"), m_Dir.filePath(QStringLiteral("data.ldif"))});
        if (!add.waitForFinished(20000) || add.exitCode() != 0) {
            *error = QStringLiteral("slapadd failed: ") + QString::fromUtf8(add.readAllStandardError());
            return false;
        }
        m_Port = freePort();
        QString listen = QStringLiteral("ldap://127.0.0.1:%1/").arg(m_Port);
        if (tls) {
            m_TlsPort = freePort();
            listen += QStringLiteral(" ldaps://127.0.0.1:%1/").arg(m_TlsPort);
        }
        m_Server.setStandardOutputFile(QProcess::nullDevice());
        m_Server.setStandardErrorFile(QProcess::nullDevice());
        // -d keeps it in the foreground, so that it ends with the test.
        m_Server.start(QLatin1String(Binary),
            {QStringLiteral("-d"), QStringLiteral("0"), QStringLiteral("-h"), listen, QStringLiteral("-f"), conf});
        if (!m_Server.waitForStarted(10000)) {
            *error = QStringLiteral("slapd did not start");
            return false;
        }
        // Until it takes a connection, or gives up.
        const bool settled = QTest::qWaitFor(
            [this] {
                QTcpSocket probe;
                probe.connectToHost(QStringLiteral("127.0.0.1"), quint16(m_Port));
                return probe.waitForConnected(100) || m_Server.state() == QProcess::NotRunning;
            },
            15000);
        if (settled && m_Server.state() != QProcess::NotRunning)
            return true;
        *error = QStringLiteral("slapd does not answer");
        return false;
    }

    void stop()
    {
        if (m_Server.state() == QProcess::NotRunning)
            return;
        m_Server.terminate();
        if (!m_Server.waitForFinished(10000))
            m_Server.kill();
        m_Server.waitForFinished(5000);
    }

    int port() const { return m_Port; }
    QString certificateFile() const { return m_Dir.filePath(QStringLiteral("cert.pem")); }
    // The ldaps URL with the suffix as its base (a server started with TLS).
    QString ldapsUrl() const
    {
        return QStringLiteral("ldaps://127.0.0.1:%1/%2").arg(m_TlsPort).arg(QLatin1String(Suffix));
    }
    // The directory's URL with the suffix as its base.
    QString url() const { return QStringLiteral("ldap://127.0.0.1:%1/%2").arg(m_Port).arg(QLatin1String(Suffix)); }

    // A loopback port nothing listens on now.
    static int freePort()
    {
        QTcpServer server;
        server.listen(QHostAddress::LocalHost, 0);
        return server.serverPort();
    }

private:
    bool makeCertificate(QString* error)
    {
        QProcess openssl;
        openssl.start(QStringLiteral("openssl"),
            {QStringLiteral("req"), QStringLiteral("-x509"), QStringLiteral("-newkey"), QStringLiteral("rsa:2048"),
                QStringLiteral("-nodes"), QStringLiteral("-days"), QStringLiteral("2"), QStringLiteral("-subj"),
                QStringLiteral("/CN=127.0.0.1"), QStringLiteral("-addext"),
                QStringLiteral("subjectAltName=IP:127.0.0.1"), QStringLiteral("-keyout"),
                m_Dir.filePath(QStringLiteral("key.pem")), QStringLiteral("-out"), certificateFile()});
        if (!openssl.waitForFinished(30000) || openssl.exitCode() != 0) {
            *error = QStringLiteral("openssl failed: ") + QString::fromUtf8(openssl.readAllStandardError());
            return false;
        }
        return true;
    }

    static bool write(const QString& path, const QByteArray& data)
    {
        QFile file(path);
        return file.open(QIODevice::WriteOnly) && file.write(data) == data.size();
    }

    QTemporaryDir m_Dir;
    QProcess m_Server;
    int m_Port = 0;
    int m_TlsPort = 0;
};
