// The speaker volume for QML: what the audio handler says, the volume kept in the data directory
// from one helper to the next, and a handler gone before the helper.
#include "Providers/factory.h"
#include "Providers/media_volume_helper.h"
#include "support/configured_session.h"
#include "support/settings_store_fixture.h"
#include "vorn/media_engine/audio_handler.h"
#include "vorn/settings/settings.h"

#include <QSignalSpy>
#include <QtTest>

#include <memory>

using Providers::MediaVolumeHelper;
using Vorn::MediaEngine::AudioHandler;

namespace {

// Opens a new Settings object for each call, so the result is what the store holds at that moment.
// A missing key gives an invalid QVariant, which lets a test tell "nothing stored" from a stored
// 0.
QVariant storedVolume()
{
    return Vorn::Settings(Vorn::Settings::Data).value(QStringLiteral("mediaVolume/volumelevel"));
}

} // namespace

class TestMediaVolumeHelper : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void withNothingStoredTheHandlerKeepsItsVolume();
    void theStoredVolumeIsPutOnTheHandler();
    void followsTheHandler();
    void handlerGoneFirst();
    void factoryMakesOneForCalls_data();
    void factoryMakesOneForCalls();

private:
    // Renewed by init and dropped by cleanup, so a volume stored by one test does not reach the
    // next.
    std::unique_ptr<SettingsStoreFixture> m_Settings;
};

void TestMediaVolumeHelper::init()
{
    m_Settings.reset(new SettingsStoreFixture({Vorn::Settings::Data, Vorn::Settings::User}));
}

void TestMediaVolumeHelper::cleanup()
{
    m_Settings.reset();
}

void TestMediaVolumeHelper::withNothingStoredTheHandlerKeepsItsVolume()
{
    AudioHandler speaker;
    // Set before the helper exists, so 62 can only reach the helper by being read from the
    // handler.
    speaker.setOutputVolume(62);
    {
        MediaVolumeHelper helper(&speaker, nullptr);
        QCOMPARE(helper.systemVolume(), 62);
        QCOMPARE(speaker.outputVolume(), 62);
        // Constructing the helper writes nothing. The value is in the store only after the inner
        // scope has destroyed the helper, which is why the last check stands outside it.
        QVERIFY(!storedVolume().isValid());
    }
    QCOMPARE(storedVolume().toInt(), 62);
}

void TestMediaVolumeHelper::theStoredVolumeIsPutOnTheHandler()
{
    AudioHandler speaker;
    {
        MediaVolumeHelper first(&speaker, nullptr);
        first.setSystemVolume(20);
    }
    AudioHandler another;
    // A stored 20 does not touch a new handler by itself; it is put there when the second helper
    // is constructed.
    QCOMPARE(another.outputVolume(), int(AudioHandler::DefaultVolume));
    MediaVolumeHelper second(&another, nullptr);
    QCOMPARE(another.outputVolume(), 20);
    QCOMPARE(second.systemVolume(), 20);
}

void TestMediaVolumeHelper::followsTheHandler()
{
    AudioHandler speaker;
    MediaVolumeHelper helper(&speaker, nullptr);
    // The spies start after construction, so a change made by the constructor would not count.
    QSignalSpy volume(&helper, &MediaVolumeHelper::systemVolumeChanged);
    QSignalSpy mute(&helper, &MediaVolumeHelper::systemMuteChanged);

    // From QML, and from elsewhere.
    QVERIFY(helper.setProperty("systemVolume", 40));
    // Out of range on purpose: 140 is held at 100, and the signal carries the 100 that took
    // effect, not the 140 asked for.
    speaker.setOutputVolume(140);
    helper.setSystemMute(true);
    QCOMPARE(speaker.outputVolume(), 100);
    QVERIFY(speaker.isOutputMuted());
    QCOMPARE(volume.count(), 2);
    QCOMPARE(volume.at(0).first().toInt(), 40);
    QCOMPARE(volume.at(1).first().toInt(), 100);
    QCOMPARE(mute.count(), 1);
    QCOMPARE(mute.first().first().toBool(), true);
    QVERIFY(helper.systemMute());

    // The same again changes nothing.
    helper.setSystemVolume(100);
    helper.setSystemMute(true);
    QCOMPARE(volume.count(), 2);
    QCOMPARE(mute.count(), 1);
}

void TestMediaVolumeHelper::handlerGoneFirst()
{
    // Three values are in play. The helper starts from 15, the handler then moves to 70, and
    // without a handler the helper reads 0. The final check shows that destroying the helper then
    // writes neither 70 nor 0 over the 15.
    Vorn::Settings(Vorn::Settings::Data).setValue(QStringLiteral("mediaVolume/volumelevel"), 15);
    auto speaker = std::make_unique<AudioHandler>();
    {
        MediaVolumeHelper helper(speaker.get(), nullptr);
        speaker->setOutputMute(true);
        speaker->setOutputVolume(70);
        speaker.reset();
        QCOMPARE(helper.systemVolume(), 0);
        QVERIFY(!helper.systemMute());
        // Made after the handler is gone, so it counts only what the two setters below cause: with
        // no handler they change nothing and report nothing.
        QSignalSpy volume(&helper, &MediaVolumeHelper::systemVolumeChanged);
        helper.setSystemVolume(50);
        helper.setSystemMute(true);
        QCOMPARE(volume.count(), 0);
        QVERIFY(!helper.systemMute());
    }
    // What was stored stays.
    QCOMPARE(storedVolume().toInt(), 15);
}

void TestMediaVolumeHelper::factoryMakesOneForCalls_data()
{
    QTest::addColumn<QString>("values");
    QTest::addColumn<bool>("withSpeaker");
    QTest::addColumn<bool>("expected");

    const QString audio = QStringLiteral("<value id=\"85\">true</value>");
    const QString video = QStringLiteral("<value id=\"100\">true</value>");
    QTest::newRow("calls") << audio << true << true;
    QTest::newRow("video calls") << video << true << true;
    QTest::newRow("neither") << QStringLiteral("<value id=\"85\">false</value>") << true << false;
    // Both values are true here, so the missing audio handler alone is what makes the factory
    // return null.
    QTest::newRow("calls but no speaker") << audio + video << false << false;
}

void TestMediaVolumeHelper::factoryMakesOneForCalls()
{
    QFETCH(QString, values);
    QFETCH(bool, withSpeaker);
    QFETCH(bool, expected);

    // Declared before the session and the factory, so it is destroyed after both and outlives the
    // helper that the factory owns.
    AudioHandler speaker;
    speaker.setOutputVolume(33);
    ConfiguredSession session(values);
    if (withSpeaker)
        session.setAudioHandler(&speaker);
    Providers::Factory factory(&session, {}, nullptr, nullptr);
    MediaVolumeHelper* helper = factory.mediaVolumeHelper();
    QCOMPARE(helper != nullptr, expected);
    if (helper) {
        // The factory is the parent and deletes the helper with itself, so the test must not
        // delete it.
        QCOMPARE(helper->parent(), &factory);
        QCOMPARE(helper->systemVolume(), 33);
    }
}

QTEST_MAIN(TestMediaVolumeHelper)

#include "tst_media_volume_helper.moc"
