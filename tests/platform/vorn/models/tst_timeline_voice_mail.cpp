// A voice mail of the history and its recording, against the simulated service and the real media
// plugin: fetching, playing, pausing, seeking, the end, each failure, saving a copy, and the video
// area. The media stack is loaded by the first voice mail played, not before.
#include "support/media_files.h"
#include "support/sim_session.h"
#include "vorn/contacts/contacts.h"
#include "vorn/controllers/comms_session_controller.h"
#include "vorn/models/timeline.h"
#include "vorn/models/timeline_entry_voice_mail.h"
#include "vorn/requests/request_channel.h"
#include "vorn/sim/calls_domain.h"

#include <QLibraryInfo>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

using Vorn::Backend::Request;
using Vorn::Backend::RequestError;
using Vorn::Models::Timeline;
using Vorn::Models::TimelineEntryVoiceMail;

namespace {

const QString User = QStringLiteral("x@example.net");
// Long enough for the player's steps; the tone of the demo's second voice mail is 6 s.
const int kPlayTimeout = 20000;

// A file that cannot be opened reads as empty. init() checks that the demo tone exists, so that a
// missing one is not taken for two equal empty files.
QByteArray readAll(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

// Each test gets a fresh simulated service, a signed-in session and a timeline of six entries,
// five of them voice mails that differ in what the service holds for them. A test picks one by its
// id and drives it through its media states.
class TestTimelineVoiceMail : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    // Must stay the first test. Qt Test runs the slots in the order declared, and one before it
    // that played something would already have mapped the libraries it expects to be absent.
    void mediaStackWaitsForTheFirstVoiceMail();
    void onlyVoiceMailsGetMedia();
    void fetchesTheRecordingIntoATemporaryFile();
    void fetchFailures_data();
    void fetchFailures();
    void playsPausesSeeksAndEnds();
    void aCallPausesThePlayingVoiceMail_data();
    void aCallPausesThePlayingVoiceMail();
    void brokenMediaFailsToPlay_data();
    void brokenMediaFailsToPlay();
    void savesACopy();
    void videoGoesToTheAreaGiven();

private:
    TimelineEntryVoiceMail* voiceMail(const QString& id) const;
    void waitForState(TimelineEntryVoiceMail* entry, int state);

    // Stands for the service's own disk. It lasts for the whole run, while the session and the
    // timeline are made anew for each test.
    QTemporaryDir m_ServerFiles;
    SimSession m_Sim;
    // Held by pointer so that a test can drop the history early and look at what remains;
    // cleanup() then finds nothing left to delete.
    std::unique_ptr<Timeline> m_Timeline;
};

void TestTimelineVoiceMail::initTestCase()
{
    MediaFiles::usePlugin();
    QVERIFY(m_ServerFiles.isValid());
    QFile corrupt(m_ServerFiles.filePath(QStringLiteral("corrupt.wav")));
    QVERIFY(corrupt.open(QIODevice::WriteOnly));
    // Begins like a WAV file and goes on with filler, so it can be fetched but not played. The
    // length 16 is given because the text holds zero bytes, at which a plain C string would end:
    // four groups of four bytes.
    corrupt.write(QByteArray("RIFF\x10\x00\x00\x00WAVEjunk", 16) + QByteArray(4000, '\x5a'));
}

void TestTimelineVoiceMail::init()
{
    const QString tone = MediaFiles::demoMedia(QStringLiteral("voicemail_2.wav"));
    const QString video = MediaFiles::demoMedia(QStringLiteral("videomail_1.ogv"));
    QVERIFY2(QFile::exists(tone), qPrintable(tone));
    // The order of the voice mails must match the id list in voiceMail(), which turns an id into a
    // row. Each entry is one minute newer than the one before. 'none' names no recording at all,
    // while 'gone' names one that is never written to the service's directory.
    const QString history
        = QStringLiteral("'history': ["
                         "{'type': 'voicemail', 'id': 'tone', 'address': '+1 1', 'time': '2026-12-01T09:30:00Z', "
                         " 'duration': 6, 'media': '%1'},"
                         "{'type': 'voicemail', 'id': 'corrupt', 'address': '+1 2', 'time': '2026-12-01T09:31:00Z', "
                         " 'media': 'corrupt.wav'},"
                         "{'type': 'voicemail', 'id': 'none', 'address': '+1 3', 'time': '2026-12-01T09:32:00Z'},"
                         "{'type': 'voicemail', 'id': 'gone', 'address': '+1 4', 'time': '2026-12-01T09:33:00Z', "
                         " 'media': 'not-there.wav'},"
                         "{'type': 'voicemail', 'id': 'video', 'address': '+1 5', 'time': '2026-12-01T09:34:00Z', "
                         " 'video': true, 'media': '%2'},"
                         "{'type': 'chat', 'id': 'chat', 'address': 'a@example.net', 'time': '2026-12-01T09:35:00Z'}]")
              .arg(tone, video);
    m_Sim.load(SimFixtures::oneAccount(SimFixtures::json(history.toUtf8().constData())));
    // Recordings given by a bare name, such as corrupt.wav, are found here.
    m_Sim.service->voiceMailMedia().setDirectory(m_ServerFiles.path());
    m_Sim.signIn(User, QStringLiteral("p"));
    // Only a signed-in session has the contacts and the records the timeline is built from.
    m_Timeline = std::make_unique<Timeline>(m_Sim.session->contactsManager(), m_Sim.session->historyRecords());
}

void TestTimelineVoiceMail::cleanup()
{
    // The timeline was built on the session's contacts, so it goes before the session does.
    m_Timeline.reset();
    m_Sim.reset();
}

// The row is the id's place in this list: "gone" is fourth and gives row 3. The result is null if
// the entry there is not a voice mail.
TimelineEntryVoiceMail* TestTimelineVoiceMail::voiceMail(const QString& id) const
{
    const QStringList ids {"tone", "corrupt", "none", "gone", "video"};
    return qobject_cast<TimelineEntryVoiceMail*>(m_Timeline->entryAt(ids.indexOf(id)));
}

// Polls while the event loop runs, so it sees the state at intervals and not each change. On a
// timeout the macro fails the test but returns from this helper alone; the caller still runs on.
void TestTimelineVoiceMail::waitForState(TimelineEntryVoiceMail* entry, int state)
{
    QTRY_COMPARE_WITH_TIMEOUT(entry->getMediaState(), state, kPlayTimeout);
}

void TestTimelineVoiceMail::mediaStackWaitsForTheFirstVoiceMail()
{
    // Runs first: nothing before it in this process has played anything.
    TimelineEntryVoiceMail* entry = voiceMail(QStringLiteral("tone"));
    QVERIFY(!MediaFiles::libraryMapped("libQt5Multimedia"));
    entry->downloadMedia();
    waitForState(entry, TimelineEntryVoiceMail::MediaReady);
    QVERIFY(!MediaFiles::libraryMapped("libQt5Multimedia"));
    // GStreamer's core library comes mapped with QXmpp; the media stack is Qt Multimedia with its
    // GStreamer player, which start with the first voice mail only.
    QVERIFY(!MediaFiles::libraryMapped("libgstmediaplayer"));
    // Loading prepares the player without starting it, and is the first step that needs the media
    // stack. Fetching above did without.
    entry->loadMedia();
    waitForState(entry, TimelineEntryVoiceMail::MediaReadyToPlay);
    QVERIFY(MediaFiles::libraryMapped("libQt5Multimedia"));
    QVERIFY(MediaFiles::libraryMapped("libgstmediaplayer"));
}

void TestTimelineVoiceMail::onlyVoiceMailsGetMedia()
{
    QCOMPARE(m_Timeline->count(), 6);
    for (int row = 0; row < 5; ++row)
        QVERIFY(qobject_cast<TimelineEntryVoiceMail*>(m_Timeline->entryAt(row)));
    QVERIFY(!qobject_cast<TimelineEntryVoiceMail*>(m_Timeline->entryAt(5)));
    TimelineEntryVoiceMail* entry = voiceMail(QStringLiteral("tone"));
    QCOMPARE(entry->getMediaState(), int(TimelineEntryVoiceMail::MediaNone));
    // Before anything is fetched the length comes from the history record, 6 s given as 6000 ms.
    QCOMPARE(entry->getMediaDuration(), 6000);
    QCOMPARE(entry->getMediaFileSize(), 0);
    QCOMPARE(entry->timeAt(0.5), 3000);
    // A position is a share of the length, held between start and end: 0.5 gives 3000, while 1.5
    // stops at 6000 and -1 at 0.
    QCOMPARE(entry->timeAt(1.5), 6000);
    QCOMPARE(entry->timeAt(-1), 0);
}

void TestTimelineVoiceMail::fetchesTheRecordingIntoATemporaryFile()
{
    TimelineEntryVoiceMail* entry = voiceMail(QStringLiteral("tone"));
    QSignalSpy states(entry, &TimelineEntryVoiceMail::mediaStateChanged);
    entry->downloadMedia();
    entry->downloadMedia(); // one request however often it is asked
    QCOMPARE(entry->getMediaState(), int(TimelineEntryVoiceMail::MediaLoading));
    waitForState(entry, TimelineEntryVoiceMail::MediaReady);
    // None to loading and loading to ready. The second downloadMedia() came while loading and
    // caused neither a change nor a request.
    QCOMPARE(states.count(), 2);

    const QList<Request> asked = m_Sim.service->requests(Request::FetchVoiceMailMedia);
    QCOMPARE(asked.size(), 1);
    QCOMPARE(asked.first().payload.value("id").toString(), QStringLiteral("tone"));
    const QByteArray original = readAll(MediaFiles::demoMedia(QStringLiteral("voicemail_2.wav")));
    // The path has to be kept now, since the entry is deleted with the timeline below.
    const QString copy = entry->mediaPath();
    QVERIFY(copy.startsWith(QDir::tempPath()));
    QVERIFY(copy.endsWith(QLatin1String(".wav")));
    QCOMPARE(readAll(copy), original);
    QCOMPARE(entry->getMediaFileSize(), original.size());

    // The copy goes with the history.
    m_Timeline.reset();
    QVERIFY(!QFile::exists(copy));
}

// Three rows fail on the service's side and one on this side, where the recording arrives but
// cannot be written. The two kinds end in different states.
void TestTimelineVoiceMail::fetchFailures_data()
{
    QTest::addColumn<QString>("id");
    QTest::addColumn<bool>("refuse");
    QTest::addColumn<bool>("unwritable");
    QTest::addColumn<int>("state");

    QTest::newRow("refused") << "tone" << true << false << int(TimelineEntryVoiceMail::MediaDownloadFailed);
    QTest::newRow("no recording") << "none" << false << false << int(TimelineEntryVoiceMail::MediaDownloadFailed);
    QTest::newRow("server file missing") << "gone" << false << false
                                         << int(TimelineEntryVoiceMail::MediaDownloadFailed);
    QTest::newRow("local copy not written") << "tone" << false << true << int(TimelineEntryVoiceMail::MediaSaveFailed);
}

void TestTimelineVoiceMail::fetchFailures()
{
    QFETCH(QString, id);
    QFETCH(bool, refuse);
    QFETCH(bool, unwritable);
    QFETCH(int, state);

    // Applies to the next request of this type only, which is why the second try below succeeds.
    if (refuse)
        m_Sim.service->failNext(Request::FetchVoiceMailMedia, RequestError(RequestError::Refused));
    // Qt takes the temporary directory from this variable on Unix, so pointing it at a path that
    // does not exist makes writing the local copy fail.
    const QByteArray tmp = qgetenv("TMPDIR");
    if (unwritable)
        qputenv("TMPDIR", QDir(m_ServerFiles.path()).filePath(QStringLiteral("no/such/dir")).toLocal8Bit());
    TimelineEntryVoiceMail* entry = voiceMail(id);
    // Playing an entry that has no recording yet fetches it first, so the failure shows without a
    // call to downloadMedia().
    entry->playMedia();
    waitForState(entry, state);
    // Put back before the checks, since a failing check leaves the function and would let the
    // broken value reach later tests. A null value means the variable was not set.
    if (unwritable)
        tmp.isNull() ? qunsetenv("TMPDIR") : qputenv("TMPDIR", tmp);
    QVERIFY(entry->mediaPath().isEmpty());
    QCOMPARE(entry->getMediaFileSize(), 0);

    // Playing again asks again.
    if (id == QLatin1String("tone")) {
        entry->playMedia();
        waitForState(entry, TimelineEntryVoiceMail::MediaPlaying);
        QCOMPARE(m_Sim.service->requests(Request::FetchVoiceMailMedia).size(), 2);
    }
}

void TestTimelineVoiceMail::playsPausesSeeksAndEnds()
{
    TimelineEntryVoiceMail* entry = voiceMail(QStringLiteral("tone"));
    QSignalSpy ended(entry, &TimelineEntryVoiceMail::mediaPlaybackEnded);
    entry->playMedia();
    // A desktop without Qt Multimedia's GStreamer service is told the player is missing, and nothing plays.
    const QDir services(QLibraryInfo::location(QLibraryInfo::PluginsPath) + QStringLiteral("/mediaservice"));
    // Which way the test goes depends on the plugins installed. Without the player, the missing
    // state is the whole expected result.
    if (services.entryList({QStringLiteral("libgstmediaplayer*")}).isEmpty()) {
        waitForState(entry, TimelineEntryVoiceMail::MediaPlayerMissing);
        return;
    }
    waitForState(entry, TimelineEntryVoiceMail::MediaPlaying);
    QVERIFY(entry->isMediaSeekable());
    // The length now comes from the player, which need not match the record's 6000 ms exactly, so
    // up to 200 ms either way is allowed.
    QVERIFY(qAbs(entry->getMediaDuration() - 6000) < 200);
    QTRY_VERIFY_WITH_TIMEOUT(entry->getMediaPosition() > 0, kPlayTimeout);

    entry->pauseMedia();
    waitForState(entry, TimelineEntryVoiceMail::MediaPaused);
    // Leaves about one second of the six, so the end comes soon after playing resumes.
    entry->setMediaPosition(5000);
    QCOMPARE(entry->getMediaPosition(), 5000);

    entry->playMedia();
    waitForState(entry, TimelineEntryVoiceMail::MediaPlaying);
    QVERIFY(ended.wait(kPlayTimeout));
    QCOMPARE(ended.count(), 1);
    // At the end the entry is wound back and ready again, not left at the last position, so the
    // next playMedia() starts from the beginning.
    QCOMPARE(entry->getMediaState(), int(TimelineEntryVoiceMail::MediaReadyToPlay));
    QCOMPARE(entry->getMediaPosition(), 0);

    // Stopping while playing goes back to the start.
    entry->playMedia();
    waitForState(entry, TimelineEntryVoiceMail::MediaPlaying);
    entry->stopMedia();
    QCOMPARE(entry->getMediaState(), int(TimelineEntryVoiceMail::MediaReadyToPlay));
    QCOMPARE(entry->getMediaPosition(), 0);
    // Playing three times used one fetch: the local copy is kept between them.
    QCOMPARE(m_Sim.service->requests(Request::FetchVoiceMailMedia).size(), 1);
}

void TestTimelineVoiceMail::aCallPausesThePlayingVoiceMail_data()
{
    QTest::addColumn<bool>("incoming");
    QTest::newRow("placed") << false;
    QTest::newRow("ringing in") << true;
}

// The recording does not talk over a call: one placed or ringing in pauses it.
void TestTimelineVoiceMail::aCallPausesThePlayingVoiceMail()
{
    QFETCH(bool, incoming);
    // The timeline pauses for calls only once it has been given the call controller to watch.
    m_Timeline->followCalls(m_Sim.session->getCallController());
    TimelineEntryVoiceMail* entry = voiceMail(QStringLiteral("tone"));
    entry->playMedia();
    // Both outcomes end the wait, so a desktop without the player is skipped at once and does not
    // run into the timeout.
    QTRY_VERIFY_WITH_TIMEOUT(entry->getMediaState() == TimelineEntryVoiceMail::MediaPlaying
            || entry->getMediaState() == TimelineEntryVoiceMail::MediaPlayerMissing,
        kPlayTimeout);
    if (entry->getMediaState() == TimelineEntryVoiceMail::MediaPlayerMissing)
        QSKIP("No media player on this desktop");
    Vorn::Controllers::CommsSessionController* controller = m_Sim.session->getCommsSessionController();
    if (incoming) {
        QVERIFY(m_Sim.service->calls().ringIn(User, QStringLiteral("+1 9")));
    } else {
        // Sent as a bare request with no handlers for an answer, so the pause has to come from the
        // call itself appearing in the session.
        controller->getRequestChannel()->send(Request::StartCall,
            {{QStringLiteral("addresses"), QStringList {QStringLiteral("+1 9")}},
                {QStringLiteral("media"), QStringLiteral("audio")}},
            controller, nullptr, nullptr);
    }
    waitForState(entry, TimelineEntryVoiceMail::MediaPaused);
    // Shows that there was a call to pause for, and just one.
    QCOMPARE(controller->commsList().size(), 1);
}

void TestTimelineVoiceMail::brokenMediaFailsToPlay_data()
{
    QTest::addColumn<QString>("id");
    QTest::addColumn<bool>("removeLocalCopy");

    QTest::newRow("corrupt recording") << "corrupt" << false;
    QTest::newRow("local copy removed") << "tone" << true;
}

// The fetch succeeds in both rows, and the damage shows only when the player opens the local copy.
// A removed copy is not fetched again; it ends in the same failed state as a corrupt one.
void TestTimelineVoiceMail::brokenMediaFailsToPlay()
{
    QFETCH(QString, id);
    QFETCH(bool, removeLocalCopy);

    TimelineEntryVoiceMail* entry = voiceMail(id);
    entry->downloadMedia();
    waitForState(entry, TimelineEntryVoiceMail::MediaReady);
    if (removeLocalCopy)
        QVERIFY(QFile::remove(entry->mediaPath()));
    entry->playMedia();
    waitForState(entry, TimelineEntryVoiceMail::MediaPlayBackFailed);
    QCOMPARE(entry->getMediaPosition(), 0);
}

void TestTimelineVoiceMail::savesACopy()
{
    QTemporaryDir target;
    TimelineEntryVoiceMail* entry = voiceMail(QStringLiteral("tone"));
    QSignalSpy saved(entry, &TimelineEntryVoiceMail::mediaSaved);
    const QString path = target.filePath(QStringLiteral("kept.wav"));
    // An older file stands at the target, so saving has to replace its content and not refuse or
    // append.
    QFile existing(path);
    QVERIFY(existing.open(QIODevice::WriteOnly));
    existing.write("old");
    existing.close();

    // Not fetched yet: fetched first, then written over the old file.
    entry->saveMedia(path);
    QVERIFY(saved.wait());
    QCOMPARE(saved.first().first().toString(), path);
    QCOMPARE(readAll(path), readAll(MediaFiles::demoMedia(QStringLiteral("voicemail_2.wav"))));
    // No partly written file may stay beside the finished one.
    QVERIFY(!QFile::exists(path + QStringLiteral(".part")));
    QCOMPARE(entry->getMediaState(), int(TimelineEntryVoiceMail::MediaReady));

    entry->saveMedia(target.filePath(QStringLiteral("no/such/dir/kept.wav")));
    // Checked without waiting, because the recording is already here and the save fails within the
    // call. The signal count stays at the one from the first save.
    QCOMPARE(entry->getMediaState(), int(TimelineEntryVoiceMail::MediaSaveFailed));
    QCOMPARE(saved.count(), 1);
}

void TestTimelineVoiceMail::videoGoesToTheAreaGiven()
{
    // Stands for a QML VideoOutput: the player sets its source.
    QObject listArea;
    // A plain QObject has no such property, so this adds one at run time, holding a null object,
    // for the player to overwrite.
    listArea.setProperty("source", QVariant::fromValue<QObject*>(nullptr));
    TimelineEntryVoiceMail* entry = voiceMail(QStringLiteral("video"));
    QCOMPARE(entry->getItemSubType(), int(TimelineEntryVoiceMail::Video));
    entry->setVideoArea(&listArea);
    entry->loadMedia();
    waitForState(entry, TimelineEntryVoiceMail::MediaReadyToPlay);
    auto* source = listArea.property("source").value<QObject*>();
    QVERIFY(source);
    // A QML VideoOutput attaches through this property of its source, so an object without it
    // could show nothing.
    QVERIFY(source->metaObject()->indexOfProperty("videoSurface") >= 0);

    // The full-screen widget takes over; the list's area is let go.
    std::unique_ptr<QWidget> fullScreen(Vorn::Media::backend()->createFullScreenVideo());
    QVERIFY(fullScreen->inherits("QVideoWidget"));
    entry->setFullScreenVideoArea(fullScreen.get());
    QVERIFY(!listArea.property("source").value<QObject*>());

    entry->setVideoArea(&listArea);
    // The area gets the same object back: moving the picture between areas does not make a new
    // player.
    QCOMPARE(listArea.property("source").value<QObject*>(), source);
    // Both areas are destroyed when the test ends, while the entry lives until cleanup(), so it
    // lets go of them here.
    entry->setVideoArea(nullptr);
    QVERIFY(!listArea.property("source").value<QObject*>());
}

// A full application with widgets, as the full-screen video area is a QWidget.
QTEST_MAIN(TestTimelineVoiceMail)
#include "tst_timeline_voice_mail.moc"
