// The call pane alone over a signed-in session of the simulated service, without a window: a file
// handed to it plays into the session's call through a copy of its own that lives while the call can
// play it and goes with the pane, the dial pad opens beside the cursor, and the call's debug window
// is for calls whose media this program carries and goes with the pane.
#include "libqml/components/call_debug_window.h"
#include "libqml/components/communications/call_pane.h"
#include "libqml/components/communications/communication_window_dialpad.h"
#include "support/comms_window_rig.h"
#include "support/qml_test_main.h"
#include "vorn/backend/call_record.h"
#include "vorn/media_engine/call_base_ptr.h"

#include <QApplication>
#include <QCursor>
#include <QFile>
#include <QScreen>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QWidget>
#include <QtTest>

#include <memory>

using QML::Communications::CallPane;
using Vorn::Controllers::CommunicationSession;
using Vorn::MediaEngine::CallBasePtr;

namespace {

const QByteArray Contacts
    = SimFixtures::json("'contacts': [{'id': 1, 'name': 'Ada Lovelace', 'numbers': {'work': '+49 30 1'}}]");

// A file of that name and content in the folder.
QString soundFile(const QTemporaryDir& dir, const QString& name, const QByteArray& content)
{
    const QString path = dir.filePath(name);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(content) != content.size())
        return QString();
    return path;
}

int shownDebugWindows()
{
    int count = 0;
    for (QWidget* widget : QApplication::topLevelWidgets())
        count += qobject_cast<QML::CallDebugWindow*>(widget) && widget->isVisible() ? 1 : 0;
    return count;
}

} // namespace

class TestCallPane : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void fileHandedToItPlaysIntoTheCall();
    void soundCopyLivesWhileItCanPlay();
    void soundCopyGoesWithThePane();
    void dialpadOpensBesideTheCursor_data();
    void dialpadOpensBesideTheCursor();
    void debugWindowForCallsCarriedHere_data();
    void debugWindowForCallsCarriedHere();

private:
    // The pane over a connected call of that type (CallBasePtr::Type).
    std::unique_ptr<CallPane> paneOnCall(int type = CallBasePtr::AudioCall);

    std::unique_ptr<CommsWindowRig> m_Rig;
    std::unique_ptr<QWidget> m_Window;
    QPointer<CommunicationSession> m_Session;
};

void TestCallPane::init()
{
    m_Rig = std::make_unique<CommsWindowRig>();
    m_Rig->signIn(SimFixtures::oneAccount(Contacts));
    m_Window = std::make_unique<QWidget>();
}

void TestCallPane::cleanup()
{
    m_Window.reset();
    m_Rig.reset();
}

std::unique_ptr<CallPane> TestCallPane::paneOnCall(int type)
{
    m_Session = m_Rig->connectedCall(type);
    if (!m_Session)
        return nullptr;
    return std::make_unique<CallPane>(m_Rig->paneContext(m_Session, m_Window.get()), nullptr);
}

void TestCallPane::fileHandedToItPlaysIntoTheCall()
{
    std::unique_ptr<CallPane> pane = paneOnCall();
    QVERIFY(pane);
    QSignalSpy started(pane.get(), &CallPane::startPlayingFileIntoCall);
    QTemporaryDir dir;
    const QString source = soundFile(dir, QStringLiteral("greeting.wav"), "RIFF....WAVE");
    QVERIFY(!source.isEmpty());

    pane->insertFileIntoCall(source);
    const auto played = [this] { return m_Rig->sim.service->calls().playedFiles(CommsWindowRig::user()); };
    QTRY_COMPARE(played().size(), 1);
    QCOMPARE(played().last().session, m_Session->getId());
    QVERIFY(played().last().name.startsWith(QLatin1String("sound_")));
    QCOMPARE(played().last().data, QByteArray("RIFF....WAVE"));
    QCOMPARE(started.count(), 1);
    // It played from the copy, not the user's file.
    QVERIFY(started.first().first().toString() != source);
}

void TestCallPane::soundCopyLivesWhileItCanPlay()
{
    std::unique_ptr<CallPane> pane = paneOnCall();
    QVERIFY(pane);
    QTemporaryDir dir;
    const QString source = soundFile(dir, QStringLiteral("greeting.wav"), "RIFF....WAVE");
    QVERIFY(!source.isEmpty());
    QSignalSpy playing(pane.get(), &CallPane::startPlayingFileIntoCall);
    pane->insertFileIntoCall(source);
    QCOMPARE(playing.count(), 1);
    const QString copy = playing.at(0).at(0).toString();
    QVERIFY(copy != source);
    QVERIFY(copy.endsWith(QLatin1String(".wav")));
    // The player opens the copy after the operation returned.
    QTest::qWait(50);
    QFile played(copy);
    QVERIFY(played.open(QIODevice::ReadOnly));
    QCOMPARE(played.readAll(), QByteArray("RIFF....WAVE"));
    played.close();
    // The call ends: nothing plays into it any more.
    QVERIFY(m_Rig->calls().endCall(CommsWindowRig::user(), m_Session->getId()));
    QTRY_VERIFY(!QFile::exists(copy));
    QVERIFY(QFile::exists(source));
}

void TestCallPane::soundCopyGoesWithThePane()
{
    std::unique_ptr<CallPane> pane = paneOnCall();
    QVERIFY(pane);
    QTemporaryDir dir;
    const QString source = soundFile(dir, QStringLiteral("hold.amr"), "#!AMR");
    QVERIFY(!source.isEmpty());
    QSignalSpy playing(pane.get(), &CallPane::startPlayingFileIntoCall);
    pane->insertFileIntoCall(source);
    QCOMPARE(playing.count(), 1);
    const QString copy = playing.at(0).at(0).toString();
    QVERIFY(QFile::exists(copy));
    pane.reset();
    QVERIFY(!QFile::exists(copy));

    // A file that cannot be read is not played.
    pane = std::make_unique<CallPane>(m_Rig->paneContext(m_Session, m_Window.get()), nullptr);
    QSignalSpy none(pane.get(), &CallPane::startPlayingFileIntoCall);
    pane->insertFileIntoCall(dir.filePath(QStringLiteral("missing.wav")));
    QCOMPARE(none.count(), 0);
}

void TestCallPane::dialpadOpensBesideTheCursor_data()
{
    QTest::addColumn<QPoint>("cursor");
    QTest::addColumn<bool>("left");
    QTest::addColumn<bool>("above");

    QTest::newRow("room to the right and below") << QPoint(10, 10) << false << false;
    QTest::newRow("near the right edge") << QPoint(-10, 10) << true << false;
    QTest::newRow("near the bottom edge") << QPoint(10, -10) << false << true;
    QTest::newRow("near the corner") << QPoint(-10, -10) << true << true;
}

void TestCallPane::dialpadOpensBesideTheCursor()
{
    QFETCH(QPoint, cursor);
    QFETCH(bool, left);
    QFETCH(bool, above);
    std::unique_ptr<CallPane> pane = paneOnCall();
    QVERIFY(pane);
    QML::CommunicationWindowDialpad* dialpad = pane->dialpadWindow();
    QVERIFY(dialpad);
    dialpad->resize(200, 260);
    const QRect available = QGuiApplication::primaryScreen()->availableGeometry();
    // Negative coordinates count from the far edge.
    const QPoint at(cursor.x() < 0 ? available.width() + cursor.x() : cursor.x(),
        cursor.y() < 0 ? available.height() + cursor.y() : cursor.y());
    QCursor::setPos(at);
    if (QCursor::pos() != at)
        QSKIP("The platform does not move the cursor");
    QSignalSpy changed(pane.get(), &CallPane::dialpadVisibleChanged);
    pane->setDialpadVisible(true);
    QVERIFY(changed.count() >= 1);
    QVERIFY(pane->dialpadVisible());
    QCOMPARE(dialpad->pos(), QPoint(left ? at.x() - 200 : at.x(), above ? at.y() - 260 : at.y()));
    pane->setDialpadVisible(false);
    QVERIFY(!pane->dialpadVisible());
}

void TestCallPane::debugWindowForCallsCarriedHere_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<int>("windows");

    QTest::newRow("audio") << int(CallBasePtr::AudioCall) << 1;
    QTest::newRow("video") << int(CallBasePtr::VideoCall) << 1;
    // The desk phone carries the media: nothing here to debug.
    QTest::newRow("desk phone") << int(CallBasePtr::PhoneCall) << 0;
    QTest::newRow("desk phone conference") << int(CallBasePtr::ConferencePhoneCall) << 0;
}

void TestCallPane::debugWindowForCallsCarriedHere()
{
    QFETCH(int, type);
    QFETCH(int, windows);
    std::unique_ptr<CallPane> pane = paneOnCall(type);
    QVERIFY(pane);
    pane->showDebugWindow();
    QTRY_COMPARE(shownDebugWindows(), windows);
    // It goes with its pane.
    pane.reset();
    QTRY_COMPARE(shownDebugWindows(), 0);
}

ZARN_QML_TEST_MAIN(TestCallPane)
#include "tst_call_pane.moc"
