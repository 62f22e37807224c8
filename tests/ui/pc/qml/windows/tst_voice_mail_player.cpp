// The voice-mail player under a history row, the voice-mail line above the tabs and the video item,
// driven as a user would against the simulated service and the real media plugin: the buttons and
// the progress bar follow the media state, a click seeks, the video goes to the list or to full
// screen and back.
#include "libqml/components/voice_mail_video.h"
#include "libqml/utils/style.h"
#include "support/media_files.h"
#include "support/qml_scene.h"
#include "support/sim_session.h"
#include "support/temp_xdg_dirs.h"
#include "vorn/contacts/contacts.h"
#include "vorn/models/timeline.h"
#include "vorn/models/timeline_entry_voice_mail.h"

#include <QApplication>
#include <QQuickItem>
#include <QSignalSpy>
#include <QtTest>

#include <memory>

using Vorn::Backend::Request;
using Vorn::Backend::RequestError;
using Vorn::Models::TimelineEntryVoiceMail;

namespace {

// Milliseconds. The waits return as soon as their condition holds, so only a failing run spends
// all 20 seconds. It has to stay longer than the longest stretch of playback waited for: the tone
// lasts 6 seconds and the video 4.
const int kMediaTimeout = 20000;

// The scene reads testEntry while it is being created, so loadPlayer() has to set that context
// property before the text is loaded. The outer item's width of 400 is the player's width, from
// which the video's natural height follows.
const QByteArray kPlayerScene = "import QtQuick 2.15\n"
                                "import windows.MainWindow.History 1.0\n"
                                "Item { width: 400; height: 300\n"
                                "  VoiceMailMediaPlayer { objectName: \"player\"; width: parent.width;"
                                " entry: testEntry; selected: true }\n"
                                "}\n";

} // namespace

// Each test gets its own signed-in session and timeline from init(), then loads whichever scene it
// needs. Entries belong to the timeline and the scene points at an entry, so things are taken down
// in the reverse order of their making.
class TestVoiceMailPlayer : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void cleanupTestCase();

    void controlsFollowTheMediaState();
    void failuresLeaveNoControls_data();
    void failuresLeaveNoControls();
    void openedWhilePlayingStops();
    void videoGoesToFullScreenAndBack();
    void videoHeightFollowsTheRoomGiven();
    void videoItemReportsItsShape_data();
    void videoItemReportsItsShape();
    void fullScreenKeys_data();
    void fullScreenKeys();
    void voiceMailLineShowsTheCount_data();
    void voiceMailLineShowsTheCount();

private:
    // Row 0 is the tone and row 1 the video, matching the order of the history in init(). The
    // result is null if the row holds another kind of entry.
    TimelineEntryVoiceMail* entry(int row) const;
    bool loadPlayer(TimelineEntryVoiceMail* entry);
    bool visible(const char* name) const;
    // Takes an int because getMediaState() returns one and the compare macro needs both sides to
    // be of the same type.
    void waitForState(TimelineEntryVoiceMail* entry, int state);

    // Gives the expected background colours by name, so the voice-mail line is compared with the
    // style and not with fixed colour values.
    QML::Style m_Style;
    std::unique_ptr<TempXdgDirs> m_Dirs;
    SimSession m_Sim;
    std::unique_ptr<Vorn::Models::Timeline> m_Timeline;
    // Declared last, so it is destroyed before the timeline and the session that its entry depends
    // on, the same order cleanup() keeps.
    std::unique_ptr<QmlScene> m_Scene;
};

void TestVoiceMailPlayer::initTestCase()
{
    // Made before the plugin is set up and kept for the whole run; the tests share it, and
    // cleanupTestCase() drops it after the last one.
    m_Dirs = std::make_unique<TempXdgDirs>();
    MediaFiles::usePlugin();
}

void TestVoiceMailPlayer::init()
{
    // Both paths go into a single arg() call, which fills %1 and %2 in one pass, so a percent sign
    // in the first path can't be taken for the second placeholder.
    const QString history
        = QStringLiteral("'history': ["
                         "{'type': 'voicemail', 'id': 'tone', 'address': '+1 1', 'time': '2026-12-01T09:30:00Z', "
                         " 'duration': 6, 'media': '%1'},"
                         "{'type': 'voicemail', 'id': 'video', 'address': '+1 2', 'time': '2026-12-01T09:31:00Z', "
                         " 'video': true, 'duration': 4, 'media': '%2'}]")
              .arg(MediaFiles::demoMedia(QStringLiteral("voicemail_2.wav")),
                  MediaFiles::demoMedia(QStringLiteral("videomail_1.ogv")));
    m_Sim.load(SimFixtures::oneAccount(SimFixtures::json(history.toUtf8().constData())));
    m_Sim.signIn(QStringLiteral("x@example.net"), QStringLiteral("p"));
    // Built after signing in, because it takes the contacts and the history records from the
    // session.
    m_Timeline
        = std::make_unique<Vorn::Models::Timeline>(m_Sim.session->contactsManager(), m_Sim.session->historyRecords());
}

void TestVoiceMailPlayer::cleanup()
{
    // The order matters: the scene uses an entry of the timeline, and the timeline was given
    // objects of the session, so each goes before what it refers to.
    m_Scene.reset();
    m_Timeline.reset();
    m_Sim.reset();
}

void TestVoiceMailPlayer::cleanupTestCase()
{
    m_Dirs.reset();
}

TimelineEntryVoiceMail* TestVoiceMailPlayer::entry(int row) const
{
    return qobject_cast<TimelineEntryVoiceMail*>(m_Timeline->entryAt(row));
}

// Replaces any earlier scene. On failure the QML errors are printed here and the caller's QVERIFY
// ends the test.
bool TestVoiceMailPlayer::loadPlayer(TimelineEntryVoiceMail* entry)
{
    m_Scene = std::make_unique<QmlScene>();
    m_Scene->setContextProperty(QStringLiteral("testEntry"), entry);
    const bool loaded = m_Scene->loadText(kPlayerScene);
    if (!loaded)
        qWarning() << m_Scene->errors();
    return loaded;
}

// Asks for effective visibility, so an item inside a hidden parent counts as hidden. So does a
// name that isn't in the scene, which means a "not visible" check also passes for a control that
// was not created.
bool TestVoiceMailPlayer::visible(const char* name) const
{
    QQuickItem* item = m_Scene->item(QString::fromLatin1(name));
    return item && item->isVisible();
}

void TestVoiceMailPlayer::waitForState(TimelineEntryVoiceMail* entry, int state)
{
    // On a timeout the macro records the failure and returns from this helper only; the lines
    // after the call in the test still run.
    QTRY_COMPARE_WITH_TIMEOUT(entry->getMediaState(), state, kMediaTimeout);
}

void TestVoiceMailPlayer::controlsFollowTheMediaState()
{
    TimelineEntryVoiceMail* tone = entry(0);
    QVERIFY(loadPlayer(tone));
    // Opening the player fetches the recording.
    QCOMPARE(m_Sim.service->requests(Request::FetchVoiceMailMedia).size(), 1);
    // The tone has no 'video' flag in the history, so its player shows the controls alone.
    QVERIFY(!visible("videoArea"));
    waitForState(tone, TimelineEntryVoiceMail::MediaReady);
    QVERIFY(visible("playButton"));
    QVERIFY(!visible("pauseButton"));
    QVERIFY(!visible("progressBar"));
    QVERIFY(!visible("loading"));

    // In Ready a click loads; then it plays.
    m_Scene->click(QStringLiteral("playButton"));
    waitForState(tone, TimelineEntryVoiceMail::MediaReadyToPlay);
    QVERIFY(visible("progressBar"));
    QVERIFY(visible("playButton"));
    m_Scene->click(QStringLiteral("playButton"));
    waitForState(tone, TimelineEntryVoiceMail::MediaPlaying);
    QVERIFY(visible("pauseButton"));
    QVERIFY(!visible("playButton"));
    // Both texts can be read here although the play button is hidden, since a property doesn't
    // depend on visibility.
    QCOMPARE(m_Scene->property("playButton", "toolTip").toString(), QStringLiteral("Play Voicemail"));
    QCOMPARE(m_Scene->property("pauseButton", "toolTip").toString(), QStringLiteral("Pause Voicemail"));

    m_Scene->click(QStringLiteral("pauseButton"));
    waitForState(tone, TimelineEntryVoiceMail::MediaPaused);
    QVERIFY(visible("playButton"));
    QVERIFY(visible("progressBar"));

    // Pointing at the bar tells the time there; a click goes there.
    QQuickItem* bar = m_Scene->item(QStringLiteral("progressArea"));
    QVERIFY(bar);
    // The signal is declared in QML, so there is no C++ member to point at and it has to be named
    // by its text signature.
    QSignalSpy tips(m_Scene->item(QStringLiteral("player")), SIGNAL(showTooltip(QString)));
    // Halfway along the bar of a 6 second recording is 3 seconds, hence "00:03 / 00:06" below.
    m_Scene->hover(QStringLiteral("progressArea"), QPointF(bar->width() / 2, bar->height() / 2));
    QVERIFY(!tips.isEmpty());
    QCOMPARE(tips.last().first().toString(), QStringLiteral("00:03 / 00:06"));
    m_Scene->click(QStringLiteral("progressArea"), Qt::LeftButton, Qt::NoModifier,
        QPointF(bar->width() * 3 / 4, bar->height() / 2));
    // Playback is paused, so the position holds still while it is compared. It is read without
    // waiting: the click itself has to move it. With a duration of 6000 the target is 4500, and
    // 4401 to 4599 pass.
    QVERIFY(qAbs(tone->getMediaPosition() - tone->getMediaDuration() * 3 / 4) < 100);
    // The fill may follow the position later, so this one is polled. At three quarters it is well
    // past the half it is compared with.
    QTRY_VERIFY(m_Scene->item(QStringLiteral("progressFill"))->width() > bar->width() / 2);

    // Playing on to the end leaves it ready to play again.
    QSignalSpy ended(tone, &TimelineEntryVoiceMail::mediaPlaybackEnded);
    // The spy already listens before playing resumes. Playback goes on from three quarters,
    // leaving about a quarter of the recording to wait for.
    m_Scene->click(QStringLiteral("playButton"));
    QVERIFY(ended.wait(kMediaTimeout));
    QCOMPARE(tone->getMediaState(), int(TimelineEntryVoiceMail::MediaReadyToPlay));
    QVERIFY(visible("playButton"));
}

void TestVoiceMailPlayer::failuresLeaveNoControls_data()
{
    // "refuse" picks how the failure is caused, and "state" is where the entry has to end up.
    QTest::addColumn<bool>("refuse");
    QTest::addColumn<int>("state");

    QTest::newRow("download refused") << true << int(TimelineEntryVoiceMail::MediaDownloadFailed);
    QTest::newRow("recording broken") << false << int(TimelineEntryVoiceMail::MediaPlayBackFailed);
}

void TestVoiceMailPlayer::failuresLeaveNoControls()
{
    QFETCH(bool, refuse);
    QFETCH(int, state);

    TimelineEntryVoiceMail* tone = entry(0);
    if (refuse) {
        // Armed before the player is loaded, because opening it sends the request that has to
        // fail.
        m_Sim.service->failNext(Request::FetchVoiceMailMedia, RequestError(RequestError::Refused));
    } else {
        // The recording is fetched in full first, so that there is a local file to spoil and
        // opening the player finds the entry already in Ready.
        tone->downloadMedia();
        waitForState(tone, TimelineEntryVoiceMail::MediaReady);
        // The file object goes out of scope at the end of this block, which flushes and closes it
        // before the player reads the 2000 bytes of junk.
        QFile copy(tone->mediaPath());
        QVERIFY(copy.open(QIODevice::WriteOnly | QIODevice::Truncate));
        copy.write(QByteArray(2000, 'x'));
    }
    QVERIFY(loadPlayer(tone));
    // Nothing is clicked in either case: opening the player alone brings the entry to its failed
    // state.
    waitForState(tone, state);
    for (const char* name : {"playButton", "pauseButton", "progressBar", "loading"})
        QVERIFY2(!visible(name), name);
}

void TestVoiceMailPlayer::openedWhilePlayingStops()
{
    TimelineEntryVoiceMail* tone = entry(0);
    // Played straight from the entry with no player open and no separate download call, so the
    // entry is already running when the scene appears.
    tone->playMedia();
    waitForState(tone, TimelineEntryVoiceMail::MediaPlaying);
    QVERIFY(loadPlayer(tone));
    // Compared without waiting, so the stop and the rewind have to happen while the player is
    // being loaded.
    QCOMPARE(tone->getMediaState(), int(TimelineEntryVoiceMail::MediaReadyToPlay));
    QCOMPARE(tone->getMediaPosition(), 0);
    QVERIFY(visible("playButton"));
}

// The video takes its shape's height while the room allows, and leaves the controls in view when the
// room is small.
void TestVoiceMailPlayer::videoHeightFollowsTheRoomGiven()
{
    TimelineEntryVoiceMail* video = entry(1);
    QVERIFY(loadPlayer(video));
    auto* area = qobject_cast<QML::VoiceMailVideo*>(m_Scene->item(QStringLiteral("videoArea")));
    QVERIFY(area);
    waitForState(video, TimelineEntryVoiceMail::MediaReady);
    m_Scene->click(QStringLiteral("playButton"));
    // The shape is -1 until the video reports its size, which happens only after the click has
    // loaded it.
    QTRY_VERIFY_WITH_TIMEOUT(area->aspectRatio() > 0, kMediaTimeout);
    QQuickItem* player = m_Scene->item(QStringLiteral("player"));
    // Width divided by shape: a 4:3 video in the 400 wide player would be 300 high. With 200 more
    // than that allowed, the limit doesn't touch the video.
    const qreal natural = player->width() / area->aspectRatio();
    player->setProperty("maximumHeight", natural + 200);
    QCOMPARE(area->height(), natural);
    player->setProperty("maximumHeight", 150);
    // The controls keep 33 of the 150, which leaves 117 for the video, and the player as a whole
    // then comes to exactly 150.
    QCOMPARE(area->height(), 150.0 - 33);
    QTRY_COMPARE(player->property("implicitHeight").toReal(), 150.0);
}

void TestVoiceMailPlayer::videoGoesToFullScreenAndBack()
{
    TimelineEntryVoiceMail* video = entry(1);
    QVERIFY(loadPlayer(video));
    QVERIFY(visible("videoArea"));
    auto* area = qobject_cast<QML::VoiceMailVideo*>(m_Scene->item(QStringLiteral("videoArea")));
    QVERIFY(area);
    QVERIFY(area->video());
    waitForState(video, TimelineEntryVoiceMail::MediaReady);
    m_Scene->click(QStringLiteral("playButton"));
    waitForState(video, TimelineEntryVoiceMail::MediaReadyToPlay);
    // The list's surface plays the video.
    QVERIFY(area->video()->property("source").value<QObject*>());
    m_Scene->click(QStringLiteral("playButton"));
    waitForState(video, TimelineEntryVoiceMail::MediaPlaying);

    // A double click: the full-screen widget takes over, and playing goes on.
    m_Scene->doubleClick(QStringLiteral("videoArea"));
    // The full-screen view is a widget of its own and not an item of the scene, so keys are sent
    // to it directly.
    auto* fullScreen = qobject_cast<QWidget*>(area->fullScreenVideo());
    QVERIFY(fullScreen);
    QVERIFY(fullScreen->isVisible());
    // The list's surface loses its source while the widget shows the video, and gets it back on
    // return.
    QVERIFY(!area->video()->property("source").value<QObject*>());
    waitForState(video, TimelineEntryVoiceMail::MediaPlaying);

    // Escape brings it back to the list, still playing.
    QTest::keyClick(fullScreen, Qt::Key_Escape);
    QVERIFY(!fullScreen->isVisible());
    QVERIFY(area->video()->property("source").value<QObject*>());
    waitForState(video, TimelineEntryVoiceMail::MediaPlaying);

    // Playback ending forgets the video's shape.
    QSignalSpy ended(video, &TimelineEntryVoiceMail::mediaPlaybackEnded);
    QVERIFY(ended.wait(kMediaTimeout));
    QCOMPARE(area->aspectRatio(), -1.0);
}

void TestVoiceMailPlayer::videoItemReportsItsShape_data()
{
    QTest::addColumn<QSizeF>("size");
    QTest::addColumn<double>("ratio");

    QTest::newRow("640 x 480") << QSizeF(640, 480) << 640.0 / 480.0;
    // A default QSizeF is -1 by -1, so plain division would give a shape of 1. Like a zero height,
    // it has to give -1, which stands for no known shape.
    QTest::newRow("empty") << QSizeF() << -1.0;
    QTest::newRow("no height") << QSizeF(640, 0) << -1.0;
}

void TestVoiceMailPlayer::videoItemReportsItsShape()
{
    QFETCH(QSizeF, size);
    QFETCH(double, ratio);

    // The item works without a scene or a player here; the size is handed to it directly.
    QML::VoiceMailVideo video;
    QSignalSpy changed(&video, &QML::VoiceMailVideo::aspectRatioChanged);
    QCOMPARE(video.aspectRatio(), -1.0);
    video.videoSizeChanged(size);
    QCOMPARE(video.aspectRatio(), ratio);
    QCOMPARE(changed.count(), 1);
    // Reported every time, even unchanged.
    video.videoSizeChanged(size);
    QCOMPARE(changed.count(), 2);
}

void TestVoiceMailPlayer::fullScreenKeys_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<bool>("leaves");

    QTest::newRow("Escape") << int(Qt::Key_Escape) << true;
    QTest::newRow("F11") << int(Qt::Key_F11) << true;
    // Key 0 stands for no key and makes the test double-click instead.
    QTest::newRow("double click") << 0 << true;
    // Space doesn't leave full screen but is passed on through spacePressed.
    QTest::newRow("Space") << int(Qt::Key_Space) << false;
    QTest::newRow("other key") << int(Qt::Key_A) << false;
}

void TestVoiceMailPlayer::fullScreenKeys()
{
    QFETCH(int, key);
    QFETCH(bool, leaves);

    QML::VoiceMailVideo video;
    QSignalSpy exits(&video, &QML::VoiceMailVideo::exitFullScreen);
    QSignalSpy spaces(&video, &QML::VoiceMailVideo::spacePressed);
    video.enterFullScreen();
    auto* widget = qobject_cast<QWidget*>(video.fullScreenVideo());
    QVERIFY(widget);
    QVERIFY(widget->isVisible());
    if (key)
        QTest::keyClick(widget, Qt::Key(key));
    else
        QTest::mouseDClick(widget, Qt::LeftButton);
    QCOMPARE(exits.count(), leaves ? 1 : 0);
    // Leaving hides the widget and doesn't delete it, so the pointer taken before the key press is
    // still good here.
    QCOMPARE(widget->isVisible(), !leaves);
    QCOMPARE(spaces.count(), key == Qt::Key_Space ? 1 : 0);

    // Playback ending in full screen leaves it too.
    if (!leaves) {
        video.videoPlaybackEnded();
        // The key left the count at 0, so this one exit comes from playback ending.
        QCOMPARE(exits.count(), 1);
        QVERIFY(!widget->isVisible());
        QCOMPARE(video.aspectRatio(), -1.0);
    }
}

void TestVoiceMailPlayer::voiceMailLineShowsTheCount_data()
{
    QTest::addColumn<int>("count");
    QTest::addColumn<QString>("text");
    // The name of a colour in the style, looked up when the test runs.
    QTest::addColumn<QString>("background");

    // Zero has a wording of its own in place of "New messages: 0", and the lighter background.
    QTest::newRow("none") << 0 << QStringLiteral("No new messages") << QStringLiteral("lightBackground");
    QTest::newRow("two") << 2 << QStringLiteral("New messages: 2") << QStringLiteral("darkBackground");
}

void TestVoiceMailPlayer::voiceMailLineShowsTheCount()
{
    QFETCH(int, count);
    QFETCH(QString, text);
    QFETCH(QString, background);

    // The line needs no history entry, only a number, so this test loads a scene of its own and
    // doesn't use loadPlayer().
    m_Scene = std::make_unique<QmlScene>();
    QVERIFY(m_Scene->loadText(QStringLiteral("import QtQuick 2.15\n"
                                             "import windows.MainWindow.History 1.0\n"
                                             "Item { width: 300; height: 100\n"
                                             "  VoiceMailInfo { objectName: \"info\"; width: parent.width;"
                                             " messagesCount: %1; historyShown: true }\n"
                                             "}\n")
                                  .arg(count)
                                  .toUtf8()));
    QCOMPARE(m_Scene->property("title", "text").toString(), QStringLiteral("Voice Mail"));
    QCOMPARE(m_Scene->property("count", "text").toString(), text);
    const QColor expected = m_Style.colors().value(background).value<QColor>();
    QCOMPARE(m_Scene->property("info", "color").value<QColor>(), expected);
    // Declared in QML as well, hence the text signature. One click has to ask exactly once.
    QSignalSpy asked(m_Scene->item(QStringLiteral("info")), SIGNAL(checkVoiceMails()));
    m_Scene->click(QStringLiteral("info"));
    QCOMPARE(asked.count(), 1);
}

int main(int argc, char** argv)
{
    // A widgets application, because the full-screen video is a QWidget. It has to exist before
    // the test object, whose members are built with it, and outlive it.
    QApplication app(argc, argv);
    TestVoiceMailPlayer test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_voice_mail_player.moc"
