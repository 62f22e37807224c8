/*
 * Hands made-up requests to Admission::screen and compares the SIP status it returns, where 0
 * means the request is let in. The limits on new calls are tested with a clock passed in as a
 * lambda over a local variable, so a minute goes by through an assignment and no test waits. Each
 * test, and each data row, makes its own Admission, so no counted call carries over to another.
 */
#include "vorn/sip/admission.h"

#include <QtTest>

using Vorn::Sip::Admission;
using Request = Vorn::Sip::RequestGate::Request;

namespace {

// Requests made without a sender all come from Bob, so they add up against the same per-sender
// limit.
Request request(const QByteArray& method, bool withinDialog, const QByteArray& sender = "bob@example.org",
    const QByteArray& contentType = {})
{
    Request made;
    made.method = method;
    made.withinDialog = withinDialog;
    made.sender = sender;
    made.contentType = contentType;
    return made;
}

} // namespace

// What the back end takes of the requests that reach it: by method and dialog, and new calls counted
// per sender and in all over a minute.
class TestSipAdmission : public QObject
{
    Q_OBJECT
private slots:
    void byMethod_data();
    void byMethod();
    void callsPerSenderAndMinute();
    void callsOfAllSenders();
    void transfersWithinACallPassTheirScreen();
};

void TestSipAdmission::byMethod_data()
{
    QTest::addColumn<QByteArray>("method");
    QTest::addColumn<bool>("withinDialog");
    QTest::addColumn<QByteArray>("contentType");
    QTest::addColumn<int>("status");
    QTest::newRow("a new call") << QByteArray("INVITE") << false << QByteArray() << 0;
    QTest::newRow("a call's re-INVITE") << QByteArray("INVITE") << true << QByteArray() << 0;
    for (const char* method : {"ACK", "BYE", "CANCEL", "UPDATE", "PRACK"})
        QTest::addRow("%s", method) << QByteArray(method) << true << QByteArray() << 0;
    QTest::newRow("OPTIONS") << QByteArray("OPTIONS") << false << QByteArray() << 0;
    QTest::newRow("a subscription's NOTIFY") << QByteArray("NOTIFY") << true << QByteArray() << 0;
    // Outside a dialog the refusal differs by method: 481 for a NOTIFY that belongs to no
    // subscription, 489 for a SUBSCRIBE, 405 for the others refused here.
    QTest::newRow("a NOTIFY of nothing") << QByteArray("NOTIFY") << false << QByteArray() << 481;
    QTest::newRow("a transfer within a call") << QByteArray("REFER") << true << QByteArray() << 0;
    QTest::newRow("a transfer outside a call") << QByteArray("REFER") << false << QByteArray() << 405;
    QTest::newRow("a picture request") << QByteArray("INFO") << true << QByteArray("application/media_control+xml")
                                       << 0;
    // Within a dialog an INFO is judged by its content type: the same method passes as media
    // control and is refused as a tone.
    QTest::newRow("a tone as INFO") << QByteArray("INFO") << true << QByteArray("application/dtmf-relay") << 405;
    QTest::newRow("an INFO outside a call")
        << QByteArray("INFO") << false << QByteArray("application/media_control+xml") << 405;
    QTest::newRow("a subscription") << QByteArray("SUBSCRIBE") << false << QByteArray() << 489;
    QTest::newRow("a chat message") << QByteArray("MESSAGE") << false << QByteArray("text/plain") << 405;
    QTest::newRow("a chat message within a call") << QByteArray("MESSAGE") << true << QByteArray("text/plain") << 405;
    QTest::newRow("a publication") << QByteArray("PUBLISH") << false << QByteArray() << 405;
    QTest::newRow("a method of its own") << QByteArray("FROBNICATE") << false << QByteArray() << 405;
}

void TestSipAdmission::byMethod()
{
    QFETCH(QByteArray, method);
    QFETCH(bool, withinDialog);
    QFETCH(QByteArray, contentType);
    QFETCH(int, status);
    // No REFER screen is set here, which is why the transfer within a call is expected to pass
    // with 0.
    Admission admission;
    QCOMPARE(admission.screen(request(method, withinDialog, "bob@example.org", contentType)), status);
}

void TestSipAdmission::callsPerSenderAndMinute()
{
    qint64 now = 0;
    Admission admission([&now] { return now; });
    // The calls are spaced 100 apart, at 0, 100, 200 and so on, so that they leave the one-minute
    // window one at a time.
    for (int i = 0; i < Admission::CallsPerSender; ++i, now += 100)
        QCOMPARE(admission.screen(request("INVITE", false)), 0);
    // Bob's next call is turned away busy; Carol's and Bob's calls within a dialog are not.
    QCOMPARE(admission.screen(request("INVITE", false)), 486);
    QCOMPARE(admission.screen(request("INVITE", false, "carol@example.org")), 0);
    // Asked while Bob is at his limit: a re-INVITE is no new call and must get through.
    QCOMPARE(admission.screen(request("INVITE", true)), 0);
    // A minute after his first, one more.
    now = Admission::Minute;
    // At exactly Minute the call made at 0 no longer counts while the one made at 100 still does,
    // so one place is free and the next call is refused again. The call refused earlier must not
    // have been counted, or it would fill that place.
    QCOMPARE(admission.screen(request("INVITE", false)), 0);
    QCOMPARE(admission.screen(request("INVITE", false)), 486);
}

void TestSipAdmission::callsOfAllSenders()
{
    qint64 now = 0;
    Admission admission([&now] { return now; });
    // A different sender for each call keeps everyone below the per-sender limit, so only the
    // overall limit can refuse the next one.
    for (int i = 0; i < Admission::CallsPerMinute; ++i)
        QCOMPARE(admission.screen(request("INVITE", false, "caller" + QByteArray::number(i) + "@example.org")), 0);
    QCOMPARE(admission.screen(request("INVITE", false, "another@example.org")), 486);
    // All calls were made at 0, so the whole window empties at once.
    now = Admission::Minute;
    QCOMPARE(admission.screen(request("INVITE", false, "another@example.org")), 0);
}

void TestSipAdmission::transfersWithinACallPassTheirScreen()
{
    Admission admission;
    QByteArray screened;
    // The screen's return value becomes the status of the REFER; 403 is told apart from the 405
    // that the method rules give.
    admission.setReferScreen([&screened](const Request& refer) {
        screened = refer.sender;
        return 403;
    });
    QCOMPARE(admission.screen(request("REFER", true)), 403);
    QCOMPARE(screened, QByteArray("bob@example.org"));
    // Outside a call the method rule decides: the result is 405, not the screen's 403.
    QCOMPARE(admission.screen(request("REFER", false)), 405);
}

QTEST_GUILESS_MAIN(TestSipAdmission)
#include "tst_sip_admission.moc"
