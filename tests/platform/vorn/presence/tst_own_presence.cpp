// The user's own presence against the simulated service: the locations a session reports after
// signing in, the status text, and the picture, which is sent only for a local file that loads as
// an image.
#include "support/sim_session.h"
#include "vorn/backend/presence/picture_decoder.h"
#include "vorn/contacts/contacts.h"
#include "vorn/presence/location_service.h"
#include "vorn/presence/presence_data.h"

#include <QBuffer>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTimer>
#include <QUrl>
#include <QtTest>

using Vorn::Backend::Request;
using Vorn::Presence::PresenceData;
using Vorn::Utils::Location::Info;

namespace {

const QString User = QStringLiteral("x@example.net");

} // namespace

// There is no common init(): each test loads an account with the settings it needs and signs in
// itself. Most changes then travel the same way, from the own presence to the service and back,
// and are checked at both ends.
class TestOwnPresence : public QObject
{
    Q_OBJECT

private slots:
    void cleanup();

    void signInReportsBothLocations();
    void withoutXmppThereIsNoLocationService();
    void publishedLocationComesBack();
    void statusTextReachesTheService();
    void avatar_data();
    void avatar();
    void avatarRefusedByTheService();
    void avatarFromTheServiceIsBounded_data();
    void avatarFromTheServiceIsBounded();
    void avatarFromTheServiceIsDecodedBesideTheGuiThread();

private:
    // Asked from the session each time, so it can be used only after signIn().
    Vorn::Presence::PresenceData* ownPresence() const
    {
        return m_Sim.session->contactsManager()->getOwnContact()->getPresence();
    }

    SimSession m_Sim;
};

void TestOwnPresence::cleanup()
{
    m_Sim.reset();
}

void TestOwnPresence::signInReportsBothLocations()
{
    m_Sim.load(SimFixtures::oneAccount(
        SimFixtures::json("'location': {'manualLocation': 'Lab', 'timeZone': '+02:00'},"
                          "'networkLocation': {'ipAddress': '10.0.0.1', 'city': 'Oslo', 'country': 'NORWAY'}")));
    m_Sim.signIn(User, QStringLiteral("p"));
    Vorn::Presence::LocationService* service = m_Sim.session->getLocationService();
    QVERIFY(service);
    // Reported once the session has opened, so that what its opening built hears them.
    QSignalSpy network(service, &Vorn::Presence::LocationService::soapActionLocationReceived);
    QSignalSpy published(service, &Vorn::Presence::LocationService::pubsubLocationReceived);
    QTRY_COMPARE(network.count(), 1);
    QTRY_COMPARE(published.count(), 1);
    QCOMPARE(network.at(0).at(0).value<Info>().getIpAddress(), QStringLiteral("10.0.0.1"));
    QCOMPARE(network.at(0).at(0).value<Info>().getCity(), QStringLiteral("Oslo"));
    QCOMPARE(published.at(0).at(0).value<Info>().getManualLocation(), QStringLiteral("Lab"));
    // The own presence shows the published place and the time there.
    QCOMPARE(ownPresence()->getLocation(), QStringLiteral("Lab"));
    // The account's zone is +02:00, so two hours are added to UTC: 10:00 UTC is 12:00 there.
    const QDateTime there = QDateTime::currentDateTimeUtc().addSecs(2 * 3600);
    // getDate() holds the clock reading of that place without its zone. The expected time is
    // rebuilt from its date and time alone, so that both sides are compared as plain readings,
    // with a minute allowed for the run.
    QVERIFY(qAbs(ownPresence()->getDate().secsTo(QDateTime(there.date(), there.time()))) < 60);
    QCOMPARE(ownPresence()->getLocationInfo().getTimeZone(), QStringLiteral("+02:00"));
    // The clock there goes on from the time given.
    const QDateTime given = ownPresence()->getDate();
    QTRY_VERIFY(ownPresence()->currentDate() > given);
    QVERIFY(given.msecsTo(ownPresence()->currentDate()) < 60000);

    // After uninitialize() nothing more is reported.
    service->uninitialize();
    // The service accepts the change, so the silence that follows is due to uninitialize() and not
    // to a refused location.
    QVERIFY(m_Sim.service->presence().setNetworkLocation(User, {{QStringLiteral("city"), QStringLiteral("Rome")}}));
    // Nothing can be waited for when no signal is expected, so the event loop is given a fixed
    // time in which a late report would show.
    QTest::qWait(30);
    QCOMPARE(network.count(), 1);
}

void TestOwnPresence::withoutXmppThereIsNoLocationService()
{
    // The services listed leave out XMPP, and the session then has a null location service, which
    // callers must expect.
    m_Sim.load(SimFixtures::oneAccount("\"services\": [\"sip\", \"ivq\"]"));
    m_Sim.signIn(User, QStringLiteral("p"));
    QVERIFY(!m_Sim.session->getLocationService());
}

void TestOwnPresence::publishedLocationComesBack()
{
    m_Sim.load(SimFixtures::oneAccount("\"presence\": \"available\""));
    m_Sim.signIn(User, QStringLiteral("p"));
    Vorn::Presence::LocationService* service = m_Sim.session->getLocationService();
    QSignalSpy published(service, &Vorn::Presence::LocationService::pubsubLocationReceived);
    Info info;
    info.setCity(QStringLiteral("Austin"));
    info.setState(QStringLiteral("TX"));
    info.setCountry(QStringLiteral("UNITED STATES"));
    ownPresence()->setLocation(info);
    // Nothing goes out until the location service is told.
    QTest::qWait(20);
    QVERIFY(m_Sim.service->requests(Request::PublishLocation).isEmpty());
    service->ownLocationChanged();
    // The request goes out first and the location comes back as the service's report, which is
    // what changes the text shown.
    QTRY_COMPARE(m_Sim.service->requests(Request::PublishLocation).size(), 1);
    // City and state make up the text; the country is left out of it, though the comparison below
    // shows that it came back too.
    QTRY_COMPARE(ownPresence()->getLocation(), QStringLiteral("Austin, TX"));
    QCOMPARE(published.count(), 1);
    QCOMPARE(published.at(0).at(0).value<Info>(), info);
}

void TestOwnPresence::statusTextReachesTheService()
{
    m_Sim.load(SimFixtures::oneAccount("\"presence\": \"busy\", \"status\": \"Old\""));
    m_Sim.signIn(User, QStringLiteral("p"));
    QCOMPARE(ownPresence()->getStatusText(), QStringLiteral("Old"));
    // Set by name, as QML would. The result is true only if the class declares the property and
    // takes the value; an undeclared name would give false.
    QVERIFY(ownPresence()->setProperty("statusText", QStringLiteral("Writing <b>docs</b>")));
    // Asked, not applied: the text changes when the service reports it.
    QCOMPARE(ownPresence()->getStatusText(), QStringLiteral("Old"));
    // The markup comes back as it was typed, neither removed nor escaped.
    QTRY_COMPARE(ownPresence()->getStatusText(), QStringLiteral("Writing <b>docs</b>"));
    QCOMPARE(m_Sim.service->presence().own(User).statusText, QStringLiteral("Writing <b>docs</b>"));
    // Changing the text leaves the busy state as it was.
    QCOMPARE(ownPresence()->getInternalPresence(), int(PresenceData::Busy));
}

// The accepted rows differ in how the file is named or how large it is. The refused ones fail for
// different reasons: not local, not an image despite its name, not there, not a file.
void TestOwnPresence::avatar_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<bool>("accepted");
    QTest::newRow("local path") << "path" << true;
    QTest::newRow("file URL") << "fileUrl" << true;
    QTest::newRow("large image is scaled") << "large" << true;
    QTest::newRow("web address") << "http" << false;
    QTest::newRow("text named .png") << "text" << false;
    QTest::newRow("missing file") << "missing" << false;
    QTest::newRow("directory") << "directory" << false;
}

void TestOwnPresence::avatar()
{
    QFETCH(QString, kind);
    QFETCH(bool, accepted);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    // The large image is 400 wide, more than may be shown, and 30 high; the others are 40 by 30.
    QImage image(kind == QLatin1String("large") ? 400 : 40, 30, QImage::Format_ARGB32);
    image.fill(Qt::darkCyan);
    const QString png = dir.filePath(QStringLiteral("me.png"));
    QVERIFY(image.save(png));
    QFile text(dir.filePath(QStringLiteral("notes.png")));
    QVERIFY(text.open(QIODevice::WriteOnly));
    text.write("not an image");
    text.close();
    const QMap<QString, QString> paths = {{"path", png}, {"large", png},
        {"fileUrl", QUrl::fromLocalFile(png).toString()}, {"http", QStringLiteral("http://example.net/me.png")},
        {"text", text.fileName()}, {"missing", dir.filePath(QStringLiteral("gone.png"))}, {"directory", dir.path()}};

    m_Sim.load(SimFixtures::oneAccount("\"presence\": \"available\""));
    m_Sim.signIn(User, QStringLiteral("p"));
    QSignalSpy changed(ownPresence(), &Vorn::Presence::PresenceData::avatarChanged);
    // Whether the file will do is known at once from the return value. What the service makes of
    // it comes later.
    QCOMPARE(ownPresence()->setAvatarPath(paths.value(kind)), accepted);
    // Gives a request that should not be sent the time to show up before it is counted.
    QTest::qWait(20);
    QCOMPARE(m_Sim.service->requests(Request::SetAvatar).size(), accepted ? 1 : 0);
    if (!accepted) {
        QCOMPARE(changed.count(), 0);
        return;
    }
    // The picture changes when the service reports it back, not when it is set.
    QTRY_COMPARE(changed.count(), 1);
    const QImage shown = ownPresence()->avatarImage();
    QVERIFY(shown.width() <= Vorn::Presence::PresenceData::AvatarSize);
    // One colour fills the whole image and PNG loses nothing, so the colour survives scaling and
    // can be compared exactly.
    QCOMPARE(shown.pixelColor(0, 0), QColor(Qt::darkCyan));

    // Clearing sends an empty picture, which comes back as none.
    QVERIFY(ownPresence()->setAvatarPath(QString()));
    QTRY_COMPARE(changed.count(), 2);
    QVERIFY(ownPresence()->avatarImage().isNull());
    QVERIFY(m_Sim.service->presence().own(User).avatar.isEmpty());
}

void TestOwnPresence::avatarRefusedByTheService()
{
    m_Sim.load(SimFixtures::oneAccount("\"presence\": \"available\""));
    m_Sim.signIn(User, QStringLiteral("p"));
    m_Sim.service->failNext(Request::SetAvatar, Vorn::Backend::RequestError(Vorn::Backend::RequestError::Refused));
    QTemporaryDir dir;
    QImage image(10, 10, QImage::Format_RGB32);
    image.fill(Qt::red);
    QVERIFY(image.save(dir.filePath(QStringLiteral("a.png"))));
    QSignalSpy changed(ownPresence(), &Vorn::Presence::PresenceData::avatarChanged);
    // True although the service will refuse: the result speaks for the local file alone.
    QVERIFY(ownPresence()->setAvatarPath(dir.filePath(QStringLiteral("a.png"))));
    // A refused request is still recorded, so this waits until the service has seen it. The
    // picture must then stay as it was, which is none.
    QTRY_COMPARE(m_Sim.service->requests(Request::SetAvatar).size(), 1);
    QTest::qWait(20);
    QCOMPARE(changed.count(), 0);
    QVERIFY(ownPresence()->avatarImage().isNull());
}

namespace {

// Encodes in memory, giving the bytes as the service would hold them.
QByteArray pngOf(const QImage& image)
{
    QByteArray data;
    QBuffer buffer(&data);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return data;
}

} // namespace

void TestOwnPresence::avatarFromTheServiceIsBounded_data()
{
    QTest::addColumn<QByteArray>("picture");
    QTest::addColumn<QSize>("shown");
    QImage small(60, 40, QImage::Format_RGB32);
    small.fill(Qt::darkCyan);
    QImage wide(400, 100, QImage::Format_RGB32);
    wide.fill(Qt::darkCyan);
    // A few kilobytes that decode to 18 MB: the service's word is not taken for a picture's size.
    QImage huge(12000, 12000, QImage::Format_Mono);
    huge.fill(1);
    QByteArray padded = pngOf(small);
    // Still a readable PNG, since a reader stops at the end mark before the added zeros. With the
    // limit's worth of zeros on top of the picture it is over the limit, so its size in bytes is
    // the one reason to refuse it.
    padded.append(QByteArray(Vorn::Presence::PresenceData::MaxServiceAvatarBytes, '\0'));
    QTest::newRow("small") << pngOf(small) << QSize(60, 40);
    // The longer side is brought to 96 and the shape is kept: 96 / 400 is 0.24, and 100 times 0.24
    // gives 24. The small picture above is not enlarged.
    QTest::newRow("large is scaled") << pngOf(wide) << QSize(96, 24);
    QTest::newRow("too many pixels") << pngOf(huge) << QSize();
    QTest::newRow("too many bytes") << padded << QSize();
    QTest::newRow("not a picture") << QByteArray("not an image") << QSize();
}

void TestOwnPresence::avatarFromTheServiceIsBounded()
{
    QFETCH(QByteArray, picture);
    QFETCH(QSize, shown);
    m_Sim.load(SimFixtures::oneAccount("\"presence\": \"available\""));
    m_Sim.signIn(User, QStringLiteral("p"));
    // A picture first, which a refused one replaces by none.
    QImage first(20, 20, QImage::Format_RGB32);
    first.fill(Qt::red);
    QVERIFY(m_Sim.service->presence().setOwnAvatar(User, pngOf(first)));
    QTRY_COMPARE(ownPresence()->avatarImage().size(), QSize(20, 20));

    QVERIFY(m_Sim.service->presence().setOwnAvatar(User, picture));
    // An invalid size in the data row stands for a refused picture. The red one shown before must
    // be gone, not kept.
    if (!shown.isValid()) {
        QTRY_VERIFY(ownPresence()->avatarImage().isNull());
        return;
    }
    QTRY_COMPARE(ownPresence()->avatarImage().size(), shown);
    QCOMPARE(ownPresence()->avatarImage().pixelColor(0, 0), QColor(Qt::darkCyan));
}

// Times how long the GUI thread is held up while four large pictures come in, and compares that
// with the time one of them takes to decode.
void TestOwnPresence::avatarFromTheServiceIsDecodedBesideTheGuiThread()
{
    m_Sim.load(SimFixtures::oneAccount("\"presence\": \"available\""));
    m_Sim.signIn(User, QStringLiteral("p"));
    // Pictures that take a while to decode, the last of another colour.
    const auto pictureOf = [](const QColor& colour) {
        // The largest side the decoder takes, so that decoding is as slow as an accepted picture
        // allows.
        QImage image(
            Vorn::Presence::PictureDecoder::MaxSide, Vorn::Presence::PictureDecoder::MaxSide, QImage::Format_RGB32);
        image.fill(colour);
        return pngOf(image);
    };
    const QByteArray slow = pictureOf(Qt::darkCyan);
    const QByteArray last = pictureOf(Qt::darkRed);
    // Over the byte limit the picture would be refused and the wait below could not end well. One
    // flat colour keeps it small.
    QVERIFY(last.size() <= PresenceData::MaxServiceAvatarBytes);
    QElapsedTimer decoding;
    decoding.start();
    // Decoded once on this thread to learn how long it takes on this machine, so the limit below
    // needs no fixed number of milliseconds.
    QVERIFY(!Vorn::Presence::PictureDecoder::toImage(last).isNull());
    const qint64 decodeMs = decoding.elapsed();

    // The longest the GUI thread goes without running a timer that asks to run every 10 ms.
    QElapsedTimer since;
    qint64 longest = 0;
    QTimer pulse;
    pulse.setInterval(10);
    // The lambda refers to locals by reference. The timer is declared after them and so is
    // destroyed first, and cannot fire into values that are gone.
    connect(&pulse, &QTimer::timeout, [&] { longest = qMax(longest, since.restart()); });
    since.start();
    pulse.start();
    // Three of one colour and then another: the last colour can remain only if the results are
    // applied in the order sent.
    for (int i = 0; i < 3; ++i)
        QVERIFY(m_Sim.service->presence().setOwnAvatar(User, slow));
    QVERIFY(m_Sim.service->presence().setOwnAvatar(User, last));
    // In the order they came.
    QTRY_COMPARE_WITH_TIMEOUT(ownPresence()->avatarImage().pixelColor(0, 0), QColor(Qt::darkRed), 30000);
    // Adds the stretch still running when the wait ended, which no timer tick has closed.
    longest = qMax(longest, since.elapsed());
    QCOMPARE(ownPresence()->avatarImage().size(), QSize(PresenceData::AvatarSize, PresenceData::AvatarSize));
    // Decoding on the GUI thread would hold the timer back for at least about one whole decode.
    // With 200 ms to decode, a gap of 100 ms or more fails.
    QVERIFY2(longest < decodeMs / 2,
        qPrintable(QStringLiteral("%1 ms without the timer, %2 ms to decode one").arg(longest).arg(decodeMs)));
}

QTEST_MAIN(TestOwnPresence)
#include "tst_own_presence.moc"
