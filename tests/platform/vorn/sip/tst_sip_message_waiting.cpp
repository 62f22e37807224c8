// The voice messages not yet heard over SIP: the back end subscribes to the account's
// message-summary events at the private Kamailio's presence server, where a voice-mail agent
// publishes the summary; and the reading of a summary's body.

#include "kamailio_users.h"
#include "support/backend_signing.h"
#include "support/log_capture.h"
#include "vorn/sip/message_summary.h"
#include "vorn/sip/service.h"

#include <QtTest>

#include <memory>

using Transport = PrivateKamailio::Transport;
using Vorn::Backend::Connection;
using namespace kamailio_users;
using BackendTest::Signing;

namespace {

// Bob's publications and Carol's stray NOTIFY carry the same event name and body type, so the two
// differ in how they reach Alice and not in what they look like.
const QByteArray SummaryEvent = "message-summary";
const QByteArray SummaryType = "application/simple-message-summary";

// Puts the voice counts in as they are given, so a row can pass a malformed value: summary("3")
// ends in "Voice-Message: 3" with no slash. The body says "yes" in every case, so bodies that say
// "no" are written out where they are used.
QByteArray summary(const QByteArray& voice)
{
    return "Messages-Waiting: yes\r\nMessage-Account: sip:alice@localhost\r\nVoice-Message: " + voice + "\r\n";
}

} // namespace

// Each test builds up the members in a fixed order: init() makes the server, the test starts it
// with startWithUsers(), and signInAlice() then makes the service, the signing and the spy. The
// reading rows use none of them beyond the server object.
class TestSipMessageWaiting : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void summaryReading_data();
    void summaryReading();
    void countFollowsThePublishedSummary();
    void notificationOutsideTheSubscriptionCountsNothing();
    void withoutPresenceServerNothingIsCounted();

private:
    // Alice signed in through the back end, with a spy on her counts.
    bool signInAlice(PrivateKamailio& server);
    // The counts signalled so far, oldest first. A comparison with this list checks how many
    // signals came as well as their values.
    QList<int> counts() const;

    std::unique_ptr<PrivateKamailio> m_Server;
    std::unique_ptr<Vorn::Sip::Service> m_Service;
    std::unique_ptr<Signing> m_Alice;
    std::unique_ptr<QSignalSpy> m_Counts;
};

// Runs before every test function and every data row, so no published summary or registration
// passes from one test to the next. Presence is set before the server starts; a test that wants it
// off changes it before its own start.
void TestSipMessageWaiting::init()
{
    m_Server = std::make_unique<PrivateKamailio>();
    m_Server->setPresence(true);
}

void TestSipMessageWaiting::cleanup()
{
    // Taken down in the reverse order of their making: the spy watches the connection held by
    // m_Alice, and m_Alice was built on *m_Service. Resetting an empty pointer does nothing, so
    // this also works after a test that stopped before signing in.
    m_Counts.reset();
    m_Alice.reset();
    m_Service.reset();
    if (m_Server)
        m_Server->printLogIfFailed();
    // Only now, since the log printed above is read from the server.
    m_Server.reset();
}

// Call it after startWithUsers(), on a running server. True means that the sign-in ended and that
// it ended without a failure code; callers wrap it in QVERIFY to stop there otherwise.
bool TestSipMessageWaiting::signInAlice(PrivateKamailio& server)
{
    m_Service = std::make_unique<Vorn::Sip::Service>();
    Vorn::Sip::Service::Options options;
    options.core.bindAddress = QLatin1String(PrivateKamailio::Host);
    options.core.mediaFiles = true;
    m_Service->setOptions(options);
    m_Alice = std::make_unique<Signing>(
        *m_Service, QStringLiteral("sip://localhost:%1").arg(server.port(Transport::Udp)), QStringLiteral("SIP"));
    // The spy is attached before signIn(), so a count that arrives while the sign-in is still
    // going on is recorded too.
    m_Counts = std::make_unique<QSignalSpy>(m_Alice->connection.get(), &Connection::messageWaitingChanged);
    return m_Alice->signIn(Alice, AlicePassword) && m_Alice->failure() == 0;
}

QList<int> TestSipMessageWaiting::counts() const
{
    QList<int> result;
    // A unique_ptr in a const method still gives a non-const object, and the spy is itself a list:
    // qAsConst keeps the loop from detaching it.
    for (const QList<QVariant>& signal : qAsConst(*m_Counts))
        result.append(signal.at(0).toInt());
    return result;
}

// A count comes out in two cases: "yes" with a well-formed voice count, or "no". The remaining
// rows must give an empty optional, so a broken body is not mistaken for zero messages.
void TestSipMessageWaiting::summaryReading_data()
{
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<int>("count"); // -1: tells nothing

    QTest::newRow("new and old") << summary("3/1") << 3;
    // The new messages are the number before the first slash, 2; the urgent ones in parentheses
    // are already part of it and are not added.
    QTest::newRow("with urgent counts") << summary("2/8 (1/2)") << 2;
    QTest::newRow("line ends of LF, other case, spaces")
        << QByteArray("messages-waiting:YES\nvoice-message:  4 / 0 \n") << 4;
    // "no" is enough for zero by itself, without a Voice-Message line.
    QTest::newRow("none waiting") << QByteArray("Messages-Waiting: no\r\n") << 0;
    QTest::newRow("none waiting with counts") << QByteArray("Messages-Waiting: no\r\nVoice-Message: 0/5\r\n") << 0;
    // The fax count must not stand in for the missing voice count, though it has the same form.
    QTest::newRow("waiting without a voice count") << QByteArray("Messages-Waiting: yes\r\nFax-Message: 1/0\r\n") << -1;
    QTest::newRow("no Messages-Waiting line") << QByteArray("Voice-Message: 3/1\r\n") << -1;
    QTest::newRow("neither yes nor no") << QByteArray("Messages-Waiting: maybe\r\nVoice-Message: 3/1\r\n") << -1;
    QTest::newRow("count not a number") << summary("three/1") << -1;
    // A signed reading would give -3, which differs from the -1 marker and so fails the row.
    QTest::newRow("negative count") << summary("-3/1") << -1;
    // Eleven digits: 12345678901 is above 2147483647, the largest 32-bit int, and must give
    // nothing instead of a wrapped number.
    QTest::newRow("count too long") << summary("12345678901/0") << -1;
    QTest::newRow("count without old") << summary("3") << -1;
    QTest::newRow("trailing words") << summary("3/1 and more") << -1;
    QTest::newRow("empty") << QByteArray() << -1;
    // The length is given because the data starts with a NUL byte; without it the array would end
    // there and repeat the empty row.
    QTest::newRow("binary") << QByteArray("\x00\xff\xfe:\x01\n\x00", 7) << -1;
    QTest::newRow("a megabyte of lines") << QByteArray("Messages-Waiting: yes\r\n").repeated(1 << 15) << -1;
    // One run of 1048576 digits, where the row above has many short lines; neither may yield a
    // count.
    QTest::newRow("a megabyte in one value")
        << QByteArray("Messages-Waiting: yes\r\nVoice-Message: " + QByteArray(1 << 20, '7') + "/0\r\n") << -1;
}

void TestSipMessageWaiting::summaryReading()
{
    QFETCH(QByteArray, body);
    QFETCH(int, count);
    const std::optional<int> read = Vorn::Sip::newVoiceMessages(body);
    QCOMPARE(read.value_or(-1), count);
}

// The first count is awaited before the second publication, so each summary has to produce its own
// signal. The end state {3, 0} shows that the count also falls back to zero when nothing is
// waiting.
void TestSipMessageWaiting::countFollowsThePublishedSummary()
{
    QString error;
    QVERIFY2(startWithUsers(*m_Server, &error), qPrintable(error));
    QVERIFY(signInAlice(*m_Server));
    // Bob plays the voice-mail system that publishes Alice's summary.
    auto voiceMail = registeredPeer(*m_Server, Bob, BobPassword, Transport::Udp);
    QVERIFY(voiceMail);
    const QString alice = m_Server->addressOf(Alice);
    QVERIFY(voiceMail->publish(alice, SummaryEvent, SummaryType, summary("3/1 (0/0)")));
    QTRY_COMPARE_WITH_TIMEOUT(counts(), QList<int> {3}, Timeout);
    QVERIFY(voiceMail->publish(alice, SummaryEvent, SummaryType, "Messages-Waiting: no\r\nVoice-Message: 0/4\r\n"));
    // The extra parentheses keep the comma inside the braces from splitting the macro's arguments.
    QTRY_COMPARE_WITH_TIMEOUT(counts(), (QList<int> {3, 0}), Timeout);
}

// That something does not arrive can't be waited for, so a genuine summary follows the stray one
// as a marker. Had the 9 been counted, the list would hold it ahead of the 2 and never equal {2}.
void TestSipMessageWaiting::notificationOutsideTheSubscriptionCountsNothing()
{
    QString error;
    QVERIFY2(startWithUsers(*m_Server, &error), qPrintable(error));
    QVERIFY(signInAlice(*m_Server));
    auto forger = registeredPeer(*m_Server, Carol, CarolPassword, Transport::Udp);
    auto voiceMail = registeredPeer(*m_Server, Bob, BobPassword, Transport::Udp);
    QVERIFY(forger && voiceMail);
    const QString alice = m_Server->addressOf(Alice);
    // Carol's NOTIFY reaches Alice's agent through the proxy, in no dialog of Alice's.
    QVERIFY(forger->notifyUnasked(alice, SummaryEvent, SummaryType, summary("9/0")));
    // Fixes the order: without this wait the genuine 2 could be counted, and the comparison pass,
    // before Carol's NOTIFY had gone through the proxy.
    QVERIFY(QTest::qWaitFor([&] { return m_Server->log().contains("NOTIFY from carol relayed"); }, Timeout));
    // The summary the server tells within the subscription comes after it, and alone.
    QVERIFY(voiceMail->publish(alice, SummaryEvent, SummaryType, summary("2/0")));
    QTRY_COMPARE_WITH_TIMEOUT(counts(), QList<int> {2}, Timeout);
}

void TestSipMessageWaiting::withoutPresenceServerNothingIsCounted()
{
    // Overrides what init() set, and must come before startWithUsers().
    m_Server->setPresence(false);
    LogCapture log;
    // Reads the captured messages afresh on every call, as qWaitFor polls it until the refusal
    // shows up.
    const auto refused = [&] {
        for (const QString& message : log.messages()) {
            if (message.contains(QLatin1String("refused the message-summary subscription")))
                return true;
        }
        return false;
    };
    QString error;
    QVERIFY2(startWithUsers(*m_Server, &error), qPrintable(error));
    QVERIFY(signInAlice(*m_Server));
    // The server turns the subscription down: the count stays as it was, the session signed in.
    QVERIFY(QTest::qWaitFor(refused, Timeout));
    // Means something only after the refusal was seen; before that the list would be empty just
    // because no answer had come yet.
    QVERIFY(counts().isEmpty());
    QCOMPARE(m_Alice->connection->phase(), Connection::SignedIn);
}

QTEST_GUILESS_MAIN(TestSipMessageWaiting)
#include "tst_sip_message_waiting.moc"
