// The sound players against a device the test reads: what they play, once or in a loop, at
// which volume; their settings read at each play; the ring-signal list and the defaults taken from
// it; the ringer after a call-waiting period; the previews; and the silent cases (no media back
// end, a device that refuses, no audio handler, no list).
#include "Utils/sounds/ring_signals.h"
#include "Utils/sounds/sounds_player.h"
#include "support/log_capture.h"
#include "support/media_files.h"
#include "support/settings_store_fixture.h"
#include "support/test_audio.h"
#include "support/vorn_test_tuning.h"
#include "vorn/media_engine/sound.h"
#include "vorn/settings/settings.h"
#include "vorn/settings/settings_catalogue.h"
#include "zu/bytes.h"

#include <QPointer>
#include <QSignalSpy>
#include <QtTest>

#include <memory>

using Vorn::SettingsCatalogue;
using Vorn::Media::SoundKind;
using namespace Utils::Sounds;

namespace {

const QString StandardRing = QStringLiteral(":/sounds/ring_standard.wav");
const QString SoftRing = QStringLiteral(":/sounds/ring_soft.wav");
const QString TeamTelephony = QStringLiteral(":/sounds/team_telephony.wav");
const QString NoDevice = QStringLiteral("Error playing audio; probably no audio output device available");

Zu::Bytes bytes(const QByteArray& text)
{
    return Zu::Bytes::Copy(text.constData(), size_t(text.size()));
}

} // namespace

// Each test has its own user settings and its own recording device, so exact counts such as one
// play or one stop refer to that test alone.
class TestSoundsPlayer : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void themeListGivesTheDefaults();
    void markedEntries_data();
    void markedEntries();
    void playsOnceOrLoops_data();
    void playsOnceOrLoops();
    void settingsAreReadAtEachPlay();
    void volumeStaysWithinRange_data();
    void volumeStaysWithinRange();
    void finishedOnlyWhenThePlayEnds();
    void silentWithoutDevice_data();
    void silentWithoutDevice();
    void callWaitingComesAndGoes();
    void ringerAfterCallWaiting_data();
    void ringerAfterCallWaiting();
    void busyLampAlertFollowsItsSetting();
    void previewsReplaceFinishedOnes();
    void previewWithStopOthersStopsAll();
    void pluginPlaysWithoutBlocking();

private:
    // Needs m_Audio, which one row of silentWithoutDevice() resets; there it must be checked
    // before this is called.
    RecordingMediaBackend& device() { return m_Audio->device; }

    std::unique_ptr<SettingsStoreFixture> m_Stores;
    std::unique_ptr<TestAudio> m_Audio;
};

void TestSoundsPlayer::init()
{
    m_Stores.reset(new SettingsStoreFixture({Vorn::Settings::User}));
    m_Audio = std::make_unique<TestAudio>();
    // The ring-signal list and the sounds come from the theme's resources. A failure here skips
    // the test function, so a missing resource file is reported at its source.
    QVERIFY(m_Audio->registered);
}

void TestSoundsPlayer::cleanup()
{
    // Taken down in the reverse order of init(), so the settings stores outlive the audio objects.
    m_Audio.reset();
    m_Stores.reset();
}

void TestSoundsPlayer::themeListGivesTheDefaults()
{
    // The setting has to be empty at first, otherwise the player would use the stored file and the
    // list would not come into play.
    QVERIFY(Vorn::readSetting(SettingsCatalogue::DefaultRinger).isEmpty());
    IncomingCallPlayer ringer(nullptr);
    QCOMPARE(ringer.file(), StandardRing);
    // The first start stores what it took from the list.
    QCOMPARE(Vorn::readSetting(SettingsCatalogue::DefaultRinger), StandardRing);
    BlfRingPlayer alert(nullptr);
    QCOMPARE(alert.file(), TeamTelephony);
    // The team telephony default has a setting of its own and is stored in the same way.
    QCOMPARE(Vorn::readSetting(SettingsCatalogue::DefaultTeamTelephonyRinger), TeamTelephony);
    // The theme holds every file the list and the players name.
    for (const QString& file : {StandardRing, SoftRing, TeamTelephony, SoundFiles::Calling, SoundFiles::CallWaiting,
             SoundFiles::IncomingMessage, SoundFiles::ContactOnline})
        QVERIFY2(QFile(file).size() > 44, qPrintable(file));
}

void TestSoundsPlayer::markedEntries_data()
{
    QTest::addColumn<QByteArray>("document");
    QTest::addColumn<QString>("ringer");
    QTest::addColumn<QString>("teamTelephony");
    // The value is compared exactly: "TRUE" does not mark "a", so "b" is the default.
    QTest::newRow("capitals do not count") << QByteArray("<l><ringer file='a' default='TRUE'/>"
                                                         "<ringer file='b' default='true'/></l>")
                                           << "b"
                                           << "";
    // Each attribute is looked up independently. "b" comes too late for the ringer but is the
    // first one marked for team telephony, ahead of "c".
    QTest::newRow("the first marked wins") << QByteArray("<l><ringer file='a' default='true'/>"
                                                         "<ringer file='b' default='true' defaultTeamTelephony='true'/>"
                                                         "<ringer file='c' defaultTeamTelephony='true'/></l>")
                                           << "a"
                                           << "b";
    QTest::newRow("other elements are skipped") << QByteArray("<l><tone file='a' default='true'/>"
                                                              "<ringer file='b' default='true'/></l>")
                                                << "b"
                                                << "";
    // The marked entry sits inside a group element, one level too deep, and is passed over.
    QTest::newRow("only direct children") << QByteArray("<l><g><ringer file='a' default='true'/></g></l>") << ""
                                          << "";
    // The leading space is not trimmed, so the value differs from "true".
    QTest::newRow("space around true") << QByteArray("<l><ringer file='a' default=' true'/></l>") << ""
                                       << "";
    // The elements are never closed. The marked entry stands before the error, yet the result is
    // empty, so a document counts only if it parses to its end.
    QTest::newRow("not a document") << QByteArray("<l><ringer file='a' default='true'>") << ""
                                    << "";
    QTest::newRow("empty") << QByteArray() << ""
                           << "";
}

void TestSoundsPlayer::markedEntries()
{
    QFETCH(QByteArray, document);
    QFETCH(QString, ringer);
    QFETCH(QString, teamTelephony);
    QCOMPARE(RingSignals::markedFile(bytes(document), "default"), ringer);
    // The attribute name is an argument, so one document answers for both kinds of default.
    QCOMPARE(RingSignals::markedFile(bytes(document), "defaultTeamTelephony"), teamTelephony);
}

void TestSoundsPlayer::playsOnceOrLoops_data()
{
    QTest::addColumn<int>("loops");
    QTest::addColumn<bool>("looped");
    QTest::newRow("once") << 1 << false;
    QTest::newRow("the program's loop") << -1 << true;
    // The device is given only a flag, not a number, so 3 means "until stopped" and not three
    // times.
    QTest::newRow("any other count loops") << 3 << true;
    // Only the value 1 means a single play; 0 neither mutes the player nor plays once.
    QTest::newRow("zero loops") << 0 << true;
}

void TestSoundsPlayer::playsOnceOrLoops()
{
    QFETCH(int, loops);
    QFETCH(bool, looped);
    // A value other than 0 or 100 shows that the handler's volume really reaches the device.
    m_Audio->handler.setOutputVolume(35);
    TemporaryFilePlayer player(SoundFiles::Calling, nullptr);
    // A player that was given no count plays once.
    QCOMPARE(player.loops(), 1);
    player.setLoops(loops);
    QVERIFY(player.isStopped());
    player.play();
    QVERIFY(!player.isStopped());
    QCOMPARE(device().plays.size(), 1);
    QCOMPARE(device().plays.last().path, SoundFiles::Calling);
    QCOMPARE(device().plays.last().kind, SoundKind::Effect);
    QCOMPARE(device().plays.last().loop, looped);
    QCOMPARE(device().plays.last().volume, 35);
    // A second play starts again from the beginning: one sound, stopped first.
    player.play();
    // Both plays are recorded, but the one stop between them leaves a single sound playing.
    QCOMPARE(device().plays.size(), 2);
    QCOMPARE(device().stops, 1);
    QCOMPARE(device().playing(SoundFiles::Calling), 1);
    player.stop();
    QVERIFY(player.isStopped());
    QCOMPARE(device().playing(SoundFiles::Calling), 0);
}

void TestSoundsPlayer::settingsAreReadAtEachPlay()
{
    IncomingMessagePlayer message(nullptr);
    IncomingCallPlayer ringer(nullptr);
    ringer.setLoops(-1);
    // The switch is turned off after the player was created, so a value read only in the
    // constructor would let the message sound.
    Vorn::writeSetting(SettingsCatalogue::IncomingMessageSoundEnabled, false);
    message.play();
    ringer.play();
    QVERIFY(message.isStopped());
    QVERIFY(!ringer.isStopped());
    // The one play is the ringer's: play() on the disabled message player did not reach the
    // device.
    QCOMPARE(device().plays.size(), 1);
    QCOMPARE(device().plays.first().path, StandardRing);
    QCOMPARE(device().plays.first().kind, SoundKind::RingSignal);
    QVERIFY(device().plays.first().loop);

    // Turned on again: the same player plays at its next play().
    Vorn::writeSetting(SettingsCatalogue::IncomingMessageSoundEnabled, true);
    message.play();
    QVERIFY(!message.isStopped());
    QCOMPARE(device().plays.last().path, SoundFiles::IncomingMessage);
    QCOMPARE(device().plays.last().kind, SoundKind::Effect);
    QVERIFY(!device().plays.last().loop);

    Vorn::writeSetting(SettingsCatalogue::IncomingCallSoundEnabled, false);
    // Stopped first, so that the check after play() shows a refused start and not a ring signal
    // left over from before.
    ringer.stop();
    ringer.play();
    QVERIFY(ringer.isStopped());
    // The two plays are the first ring and the message; the disabled ringer added none.
    QCOMPARE(device().plays.size(), 2);
}

void TestSoundsPlayer::volumeStaysWithinRange_data()
{
    QTest::addColumn<int>("volume");
    QTest::addColumn<int>("played");
    QTest::newRow("silent") << 0 << 0;
    QTest::newRow("middle") << 55 << 55;
    QTest::newRow("full") << 100 << 100;
    // Values outside 0 to 100 are brought to the nearer end: -20 plays at 0 and 250 at 100.
    QTest::newRow("below") << -20 << 0;
    QTest::newRow("above") << 250 << 100;
}

void TestSoundsPlayer::volumeStaysWithinRange()
{
    QFETCH(int, volume);
    QFETCH(int, played);
    m_Audio->handler.setOutputVolume(volume);
    // A call's mute leaves the alerts audible.
    m_Audio->handler.setOutputMute(true);
    IncomingMessagePlayer message(nullptr);
    message.play();
    // Volume 0 still counts as a play; the sound is started silently, not skipped.
    QCOMPARE(device().plays.size(), 1);
    QCOMPARE(device().plays.first().volume, played);
}

void TestSoundsPlayer::finishedOnlyWhenThePlayEnds()
{
    TemporaryFilePlayer player(SoundFiles::IncomingMessage, nullptr);
    QSignalSpy finished(&player, &TemporaryFilePlayer::finished);
    player.play();
    // Stopping by hand is not an end of the sound, so finished() must stay quiet.
    player.stop();
    QCOMPARE(finished.size(), 0);
    player.play();
    // After two plays the device still has one sound, so first() is certain to be the one playing
    // now.
    QCOMPARE(device().sounds().size(), 1);
    // Stands for the sound reaching its end on the device.
    device().sounds().first()->finish();
    QCOMPARE(finished.size(), 1);
    QVERIFY(player.isStopped());
}

void TestSoundsPlayer::silentWithoutDevice_data()
{
    QTest::addColumn<QString>("machine");
    QTest::newRow("no media back end") << "missing";
    QTest::newRow("the device refuses") << "refuses";
    QTest::newRow("no audio handler") << "no handler";
}

void TestSoundsPlayer::silentWithoutDevice()
{
    QFETCH(QString, machine);
    std::unique_ptr<Vorn::MediaEngine::AudioHandler> spare;
    // A null back end is a machine without media support. The handler still exists, so the player
    // still gets a sound and fails only when it plays.
    if (machine == QLatin1String("missing"))
        Vorn::Media::TestTuning::setBackend(nullptr);
    else if (machine == QLatin1String("refuses"))
        device().refuse = true;
    else
        m_Audio.reset();
    LogCapture log;
    IncomingCallPlayer ringer(nullptr);
    ringer.setLoops(-1);
    // A refusing device shows up only at play(); hasSound() is false just where there is no
    // handler to create a sound.
    QCOMPARE(ringer.hasSound(), machine != QLatin1String("no handler"));
    ringer.play();
    QVERIFY(ringer.isStopped());
    // Stopping a ringer that never started must change nothing.
    ringer.stop();
    QVERIFY(ringer.isStopped());
    // A sound that does not start is logged as a warning; without a handler there is nothing to start.
    QCOMPARE(log.count(Zu::Core::Logging::Warning, NoDevice), machine == QLatin1String("no handler") ? 0 : 1);
    // device() goes through m_Audio, which is null in the row without a handler.
    if (m_Audio)
        QVERIFY(device().plays.isEmpty());
}

void TestSoundsPlayer::callWaitingComesAndGoes()
{
    IncomingCallPlayer ringer(nullptr);
    ringer.setLoops(-1);
    // The argument tells whether another call is going on; true switches the ringer to the
    // call-waiting sound.
    ringer.onPreferencesChanged(true);
    QCOMPARE(ringer.file(), SoundFiles::CallWaiting);
    ringer.play();
    QVERIFY(!ringer.isStopped());
    // The same file again reloads nothing: the ringer keeps playing.
    ringer.onPreferencesChanged(true);
    QVERIFY(!ringer.isStopped());
    QCOMPARE(device().plays.size(), 1);
    QCOMPARE(device().plays.first().path, SoundFiles::CallWaiting);
    // The other call ended: back to the user's ring signal, the call-waiting sound stopped.
    Vorn::writeSetting(SettingsCatalogue::DefaultRinger, SoftRing);
    // The ring signal written just before differs from the one the ringer started with, so the
    // setting is read anew here instead of going back to a remembered file.
    ringer.onPreferencesChanged(false);
    QCOMPARE(ringer.file(), SoftRing);
    QCOMPARE(device().playing(SoundFiles::CallWaiting), 0);
    ringer.play();
    QCOMPARE(device().plays.last().path, SoftRing);
}

void TestSoundsPlayer::ringerAfterCallWaiting_data()
{
    QTest::addColumn<QString>("stored");
    QTest::addColumn<bool>("listReadable");
    QTest::addColumn<QString>("ringsWith");
    QTest::newRow("the user's ring signal") << SoftRing << true << SoftRing;
    // An empty setting falls back to the default marked in the list, as at the first start.
    QTest::newRow("emptied: the list's default") << "" << true << StandardRing;
    QTest::newRow("emptied without a list: silent") << "" << false << "";
    // A stored file does not depend on the list, so it is still handed to the device.
    QTest::newRow("stored without a list") << SoftRing << false << SoftRing;
}

void TestSoundsPlayer::ringerAfterCallWaiting()
{
    QFETCH(QString, stored);
    QFETCH(bool, listReadable);
    QFETCH(QString, ringsWith);
    IncomingCallPlayer ringer(nullptr);
    ringer.onPreferencesChanged(true);
    // Written after the ringer was created, because its start fills an empty setting from the list
    // and would overwrite the "" of two rows.
    Vorn::writeSetting(SettingsCatalogue::DefaultRinger, stored);
    if (!listReadable)
        QVERIFY(QResource::unregisterResource(m_Audio->themeResources));
    // Keeps the flag in step with the resources, which were just unregistered in the rows without
    // a list.
    m_Audio->registered = listReadable;
    ringer.onPreferencesChanged(false);
    ringer.play();
    if (ringsWith.isEmpty()) {
        // With neither a setting nor a list there is no file to load, so play() has nothing to
        // start.
        QVERIFY(!ringer.hasSound());
        QVERIFY(device().plays.isEmpty());
    } else {
        QCOMPARE(device().plays.size(), 1);
        QCOMPARE(device().plays.first().path, ringsWith);
    }
    // Never the call-waiting sound once the other call is gone.
    QVERIFY(ringer.file() != SoundFiles::CallWaiting);
}

void TestSoundsPlayer::busyLampAlertFollowsItsSetting()
{
    BlfRingPlayer alert(nullptr);
    QCOMPARE(alert.loops(), 1);
    alert.play();
    QCOMPARE(device().plays.last().path, TeamTelephony);
    QVERIFY(!device().plays.last().loop);
    // Unchanged settings keep the sound that plays.
    alert.onPreferencesChanged();
    QVERIFY(!alert.isStopped());
    Vorn::writeSetting(SettingsCatalogue::DefaultTeamTelephonyRinger, SoftRing);
    alert.onPreferencesChanged();
    // Changing the file stops the alert that was playing; the new one is heard only at the next
    // play().
    QVERIFY(alert.isStopped());
    QCOMPARE(alert.file(), SoftRing);
    // This fits one load at the start and one for the new file, with none for the call that found
    // the settings unchanged.
    QCOMPARE(alert.reloadCount(), 2);
    alert.play();
    QCOMPARE(device().plays.last().path, SoftRing);
}

void TestSoundsPlayer::previewsReplaceFinishedOnes()
{
    QObject owner;
    // QPointer shows when a player is deleted: it turns null, where a plain pointer would dangle.
    QPointer<TemporaryFilePlayer> first = TemporaryFilePlayer::playFile(StandardRing, &owner, false);
    QPointer<TemporaryFilePlayer> second = TemporaryFilePlayer::playFile(SoftRing, &owner, false);
    QVERIFY(first && second);
    QVERIFY(!first->isStopped() && !second->isStopped());
    QCOMPARE(device().plays.size(), 2);
    // Two at once while the first still plays; once it has finished, the third takes its place.
    for (RecordingMediaBackend::RecordedSound* sound : device().sounds()) {
        // Only the first preview ends; the second goes on playing and must survive the next
        // playFile().
        if (sound->path() == StandardRing)
            sound->finish();
    }
    QPointer<TemporaryFilePlayer> third = TemporaryFilePlayer::playFile(TeamTelephony, &owner, false);
    // No event loop has run since the sound ended, so a player left to deleteLater() would still
    // exist here.
    QVERIFY(!first);
    QVERIFY(second && third);
    QCOMPARE(device().plays.last().path, TeamTelephony);
    // The caller's object is the parent and deletes the player if no later preview has done so.
    QCOMPARE(third->parent(), &owner);
}

void TestSoundsPlayer::previewWithStopOthersStopsAll()
{
    QObject owner;
    QPointer<TemporaryFilePlayer> first = TemporaryFilePlayer::playFile(StandardRing, &owner, false);
    QPointer<TemporaryFilePlayer> second = TemporaryFilePlayer::playFile(SoftRing, &owner, false);
    // With the last argument true, previews that are still playing are removed too, not just
    // finished ones.
    QPointer<TemporaryFilePlayer> only = TemporaryFilePlayer::playFile(TeamTelephony, &owner, true);
    QVERIFY(!first && !second);
    QVERIFY(only && !only->isStopped());
    // Deleting the players must also silence their sounds on the device.
    QCOMPARE(device().playing(StandardRing) + device().playing(SoftRing), 0);
    QCOMPARE(device().playing(TeamTelephony), 1);
}

void TestSoundsPlayer::pluginPlaysWithoutBlocking()
{
    // The real media stack, on whatever this machine has: a sound that cannot be read ends by
    // itself, and a theme sound starts and stops without waiting for a device.
    Vorn::Media::TestTuning::resetBackend();
    MediaFiles::usePlugin();
    QVERIFY(Vorn::Media::backend());
    std::unique_ptr<Vorn::MediaEngine::Sound> missing
        = m_Audio->handler.createSound(QStringLiteral("/nonexistent/ring.wav"), SoundKind::Effect);
    std::unique_ptr<Vorn::MediaEngine::Sound> ring = m_Audio->handler.createSound(StandardRing, SoundKind::RingSignal);
    QElapsedTimer timer;
    // Started after both sounds were created, so the limit covers the two play() calls alone.
    timer.start();
    missing->play(false);
    ring->play(true);
    QVERIFY(timer.elapsed() < 2000);
    // The failure to read the file is reported through the event loop, which this macro keeps
    // running while it waits.
    QTRY_VERIFY_WITH_TIMEOUT(!missing->isPlaying(), 10000);
    // This sound was started as a loop and is not expected to end by itself, so it is stopped
    // explicitly.
    ring->stop();
    QVERIFY(!ring->isPlaying());
}

QTEST_GUILESS_MAIN(TestSoundsPlayer)
#include "tst_sounds_player.moc"
