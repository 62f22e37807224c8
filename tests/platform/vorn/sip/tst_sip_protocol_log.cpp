/*
 * Checks that secrets stay out of the SIP log, first on single lines and then on live traffic. The
 * table rows go straight through LogRedaction::redactSip and are compared whole, without a running
 * server. The registration test starts the private Kamailio, signs Alice in through the service
 * and gathers what the connection's protocolLogged signal and the program's log say. Both
 * listeners have to be in place before the sign-in, since the digest exchange happens during it.
 * The gathered lines are then searched for the password and for an unredacted digest response.
 */
#include "kamailio_users.h"
#include "support/backend_signing.h"
#include "support/log_capture.h"
#include "vorn/backend/log_redaction.h"
#include "vorn/backend/sub_session_type.h"
#include "vorn/sip/service.h"

#include <QRegularExpression>
#include <QtTest>

using Transport = PrivateKamailio::Transport;
using Vorn::Backend::Connection;
using Vorn::Backend::LogRedaction;
using namespace kamailio_users;
using BackendTest::Signing;

namespace {

// A digest response as it travels: 32 hexadecimal digits (MD5), quoted or not.
const QRegularExpression DigestResponse(
    QStringLiteral("response\\s*=\\s*\"?[0-9a-f]{32}"), QRegularExpression::CaseInsensitiveOption);

// A message with digest credentials, as the library writes it.
const QRegularExpression Credentials(QStringLiteral("^\\s*Authorization:\\s*Digest"),
    QRegularExpression::MultilineOption | QRegularExpression::CaseInsensitiveOption);

} // namespace

// The SIP sub-session's protocol log: what its redaction takes out of a line, and a real
// registration's digest exchange as the log tells it.
class TestSipProtocolLog : public QObject
{
    Q_OBJECT
private slots:
    void redactsTheSecrets_data();
    void redactsTheSecrets();
    void registrationShowsItsDigestRedacted();
    void cleanup();

private:
    // One object for all slots of the class; only the registration test starts it.
    PrivateKamailio m_Server;
};

// Each row pairs a line with the exact text expected back. The mark replaces a value together with
// its quotes, while the name, the equals sign and the spaces around it stay as written.
void TestSipProtocolLog::redactsTheSecrets_data()
{
    QTest::addColumn<QString>("line");
    QTest::addColumn<QString>("redacted");
    const QString mark = LogRedaction::RedactedText;
    QTest::newRow("authorization") << "REGISTER sip:localhost SIP/2.0\r\nAuthorization: Digest realm=\"localhost\", "
                                      "nonce=\"abc\", username=\"alice\", uri=\"sip:localhost\", "
                                      "response=\"0123456789abcdef0123456789abcdef\"\r\nCSeq: 21 REGISTER"
                                   << "REGISTER sip:localhost SIP/2.0\r\nAuthorization: Digest realm=\"localhost\", "
                                      "nonce=\"abc\", username=\"alice\", uri=\"sip:localhost\", response="
            + mark + "\r\nCSeq: 21 REGISTER";
    // An unquoted value ends at the comma, so the algorithm after it survives.
    QTest::newRow("proxy authorization, any case, unquoted")
        << "proxy-AUTHORIZATION:Digest username=bob,RESPONSE = feedface,algorithm=MD5"
        << "proxy-AUTHORIZATION:Digest username=bob,RESPONSE = " + mark + ",algorithm=MD5";
    // A line that starts with a space continues the header above it, so the response on the second
    // line still belongs to Authorization.
    QTest::newRow("folded header") << "Authorization: Digest username=\"alice\",\r\n response=\"00ff\", cnonce=\"x\""
                                   << "Authorization: Digest username=\"alice\",\r\n response=" + mark
            + ", cnonce=\"x\"";
    // With no closing quote the value runs to the end of the text, and all of it goes.
    QTest::newRow("quote left open") << "Authorization: Digest response=\"0123456789abcdef"
                                     << "Authorization: Digest response=" + mark;
    // The same parameter name under WWW-Authenticate is left alone: the header decides, not the
    // word "response" by itself.
    QTest::newRow("challenge only") << "WWW-Authenticate: Digest realm=\"localhost\", nonce=\"n\", response=\"r\""
                                    << "WWW-Authenticate: Digest realm=\"localhost\", nonce=\"n\", response=\"r\"";
    // The key pressed is hidden, its duration is not.
    QTest::newRow("a tone in an INFO") << "INFO sip:bob@localhost SIP/2.0\r\n\r\nSignal=7\r\nDuration=160"
                                       << "INFO sip:bob@localhost SIP/2.0\r\n\r\nSignal=" + mark + "\r\nDuration=160";
    // A key ends at "|", ";" or the line end. The lifetime and index "|2^20|1:4" therefore stay,
    // and both keys of the second crypto line are replaced separately.
    QTest::newRow("SRTP keys of an offer") << "m=audio 7078 RTP/AVP 0\r\na=crypto:1 AES_CM_128_HMAC_SHA1_80 "
                                              "inline:WVNfX19zZW1jdGwgKCkgewkyMjA7fQp9CnVubGVz|2^20|1:4\r\n"
                                              "a=crypto:2 AES_256_CM_HMAC_SHA1_80 INLINE:c2VjcmV0c2VjcmV0c2VjcmV0;"
                                              "inline:bW9yZQ==\r\na=rtpmap:0 PCMU/8000"
                                           << "m=audio 7078 RTP/AVP 0\r\na=crypto:1 AES_CM_128_HMAC_SHA1_80 inline:"
            + mark + "|2^20|1:4\r\na=crypto:2 AES_256_CM_HMAC_SHA1_80 INLINE:" + mark + ";inline:" + mark
            + "\r\na=rtpmap:0 PCMU/8000";
    // Here the crypto attribute is wrapped in another one, so the line doesn't begin with
    // "a=crypto".
    QTest::newRow("SRTP keys offered as a capability")
        << "a=acap:1 crypto:1 AES_CM_128_HMAC_SHA1_32 inline:Zm9vYmFyZm9vYmFyZm9vYmFyZm9vYmFy"
        << "a=acap:1 crypto:1 AES_CM_128_HMAC_SHA1_32 inline:" + mark;
    // Quoted values go whole, with single or double quotes and with the space inside "a b";
    // unquoted ones stop at the semicolon or comma.
    QTest::newRow("named secrets") << "auth info: passwd=hunter2; ha1: 'abcdef'; pin=1234, Password = \"a b\""
                                   << "auth info: passwd=" + mark + "; ha1: " + mark + "; pin=" + mark
            + ", Password = " + mark;
    // Half a surrogate pair is not valid text and comes back as the replacement character; it must
    // not keep the password after it from being found.
    QTest::newRow("a lone surrogate") << QString(QChar(0xd800)) + " password=secret"
                                      << QString(QChar::ReplacementCharacter) + " password=" + mark;
    QTest::newRow("nothing secret") << "SIP/2.0 200 Ok\r\nContact: <sip:alice@127.0.0.1:5070>;expires=600"
                                    << "SIP/2.0 200 Ok\r\nContact: <sip:alice@127.0.0.1:5070>;expires=600";
}

// Equality catches both kinds of error: a secret left in, and harmless text taken out.
void TestSipProtocolLog::redactsTheSecrets()
{
    QFETCH(QString, line);
    QFETCH(QString, redacted);
    QCOMPARE(LogRedaction::redactSip(line), redacted);
}

void TestSipProtocolLog::registrationShowsItsDigestRedacted()
{
    QString error;
    QVERIFY2(startWithUsers(m_Server, &error), qPrintable(error));
    Vorn::Sip::Service service;
    Vorn::Sip::Service::Options options;
    options.core.bindAddress = QLatin1String(PrivateKamailio::Host);
    options.core.mediaFiles = true;
    service.setOptions(options);
    LogCapture programLog;
    Signing alice(
        service, QStringLiteral("sip://localhost:%1").arg(m_Server.port(Transport::Udp)), QStringLiteral("SIP"));
    // Attached before signIn(), or the first REGISTER and its challenge could be missed.
    QSignalSpy lines(alice.connection.get(), &Connection::protocolLogged);
    QVERIFY(alice.signIn(Alice, AlicePassword));
    QCOMPARE(alice.failure(), 0);

    // The registration the registrar challenged, sent again with the user's credentials.
    const auto told = [&] {
        QStringList texts;
        for (const QList<QVariant>& arguments : lines) {
            // The first argument names the sub-session the line comes from and the second holds
            // its text; lines of other sub-sessions are passed over.
            if (arguments.at(0).toInt() == Vorn::Backend::SubSessionType::Sip)
                texts.append(arguments.at(1).toString());
        }
        return texts;
    };
    // The three waits follow the exchange: challenge, credentials, acceptance. Each poll calls
    // told() again, so lines logged after signIn() returned are found as well.
    QTRY_VERIFY_WITH_TIMEOUT(!told().filter(QStringLiteral("401 Unauthorized")).isEmpty(), Timeout);
    QTRY_VERIFY_WITH_TIMEOUT(!told().filter(Credentials).isEmpty(), Timeout);
    QTRY_VERIFY_WITH_TIMEOUT(!told().filter(QStringLiteral("200 Ok"), Qt::CaseInsensitive).isEmpty(), Timeout);
    // Known to be non-empty after the waits above, so the loop below really checks something.
    const QStringList credentials = told().filter(Credentials);
    for (const QString& line : credentials)
        QVERIFY2(line.contains(QStringLiteral("response=") + LogRedaction::RedactedText), qPrintable(line));
    // The loop above proves that the mark is there; this one proves that no SIP line, with
    // credentials or without, still carries the password or 32 hexadecimal digits after
    // "response=".
    for (const QString& line : told()) {
        QVERIFY2(!line.contains(AlicePassword), qPrintable(line));
        QVERIFY2(!DigestResponse.match(line).hasMatch(), qPrintable(line));
    }
    // The program's own log gets the same search. An empty log passes, as no particular message is
    // required of it.
    for (const QString& line : programLog.messages()) {
        QVERIFY2(!line.contains(AlicePassword), qPrintable(line));
        QVERIFY2(!DigestResponse.match(line).hasMatch(), qPrintable(line));
    }
}

// Done here and not at the end of a test, because a failed QVERIFY returns from the test at once.
// By then the test's service and signing are gone, while the server member is still there.
void TestSipProtocolLog::cleanup()
{
    m_Server.printLogIfFailed();
}

QTEST_GUILESS_MAIN(TestSipProtocolLog)
#include "tst_sip_protocol_log.moc"
