// The media settings reach the session's media engine and, through it, the service: recording
// directory, capture camera and resolution, gain control, the stored audio devices; plugged cameras; a machine without
// devices; and the media stack that stays unmapped until the devices are asked for.
#include "Preferences/preferences_widget.h"
#include "Preferences/ui_preferences_form.h"
#include "Utils/settings/preferences_watcher.h"
#include "media_engine_configurator.h"
#include "support/media_files.h"
#include "support/settings_store_fixture.h"
#include "support/sim_session.h"
#include "support/test_audio.h"
#include "vorn/controllers/comms_session_controller.h"
#include "vorn/media_engine/audio_handler.h"
#include "vorn/media_engine/call_base_ptr.h"
#include "vorn/media_engine/call_controller_base.h"
#include "vorn/media_engine/media_handler_audio.h"
#include "vorn/media_engine/media_handler_video.h"
#include "vorn/media_engine/sound.h"
#include "vorn/requests/request_channel.h"
#include "vorn/settings/settings.h"
#include "vorn/settings/settings_catalogue.h"
#include "vorn/sim/calls_domain.h"

#include <QStandardPaths>
#include <QtTest>

#include <memory>

using Vorn::SettingsCatalogue;
using Vorn::Media::Device;
using Vorn::Media::Devices;
using Vorn::MediaEngine::CallControllerBase;
using Vorn::MediaEngine::IMediaHandlerVideo;
using Camera = IMediaHandlerVideo::Camera;
using Sizes = QList<QSize>;
using Levels = QList<int>;

namespace {

const QString User = QStringLiteral("x@example.net");

Devices machine(const QList<QByteArray>& cameras, const QByteArray& defaultCamera = QByteArray())
{
    Devices devices;
    for (const QByteArray& id : cameras)
        devices.cameras.append(Device {id, QStringLiteral("Camera ") + QString::fromLatin1(id)});
    devices.defaultCamera = defaultCamera;
    devices.audioInputs = {Device {"mic", QStringLiteral("Microphone")}};
    devices.defaultAudioInput = "mic";
    return devices;
}

Camera cameraNamed(const IMediaHandlerVideo& video, const QByteArray& name)
{
    for (const Camera& camera : video.cameras()) {
        if (camera.name() == name)
            return camera;
    }
    return Camera();
}

} // namespace

class TestMediaEngineConfigurator : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    // Runs first: nothing before it in this process has loaded the media stack.
    void devicesWaitUntilAsked();
    void recordingDirectory_data();
    void recordingDirectory();
    void resolutionOfTheCurrentCamera_data();
    void resolutionOfTheCurrentCamera();
    void preferredCamera_data();
    void preferredCamera();
    void storedChoiceBeforeTheCamerasAreRead_data();
    void storedChoiceBeforeTheCamerasAreRead();
    void pluggedInPreferredCameraTakesOver();
    void gainControl_data();
    void gainControl();
    void preferencesSaveAppliesAgain();
    void machineWithoutDevices();
    void refusedSettingsAreReported();
    void chosenOutputDeviceReachesServiceAndSounds();
    void storedAudioDevicesApplyAtStartAndAfterEverySave();
    void ringPreviewThenOkReturnsToTheStoredDevices();
    void soundsRingOnTheRingingDeviceOnlyWithoutACall();
    void profileLevelsOfACamera_data();
    void profileLevelsOfACamera();
    void captureResolutionOfALevel_data();
    void captureResolutionOfALevel();
    void camerasComingAndGoing();

private:
    CallControllerBase* engine() const { return m_Sim.session->getCallController(); }
    IMediaHandlerVideo* video() const { return engine()->GetMediaHandlerVideo(); }
    Vorn::MediaEngine::IMediaHandlerAudio* audio() const { return engine()->GetMediaHandlerAudio(); }
    // Signs in, gives the engine the fake machine and reads its devices.
    void signInWithDevices(bool readDevices = true);
    void createConfigurator();
    // What the service holds once the engine's request of this turn has been answered.
    QVariantMap appliedSettings();

    SimSession m_Sim;
    std::unique_ptr<SettingsStoreFixture> m_Stores;
    std::unique_ptr<Preferences::WatcherImpl> m_Watcher;
    std::unique_ptr<MediaEngineConfigurator> m_Configurator;
    Devices m_Machine;
};

void TestMediaEngineConfigurator::init()
{
    m_Stores.reset(new SettingsStoreFixture({Vorn::Settings::User, Vorn::Settings::Data}));
    m_Sim.load(SimFixtures::oneAccount("\"contacts\": []"));
    m_Watcher = std::make_unique<Preferences::WatcherImpl>(nullptr);
    m_Machine = machine({"cam-a", "cam-b"}, "cam-a");
}

void TestMediaEngineConfigurator::cleanup()
{
    m_Configurator.reset();
    m_Watcher.reset();
    m_Sim.reset();
    m_Stores.reset();
}

void TestMediaEngineConfigurator::signInWithDevices(bool readDevices)
{
    m_Sim.signIn(User, QStringLiteral("p"));
    QVERIFY(engine());
    engine()->setDeviceSource([this] { return m_Machine; });
    if (readDevices)
        engine()->loadDevices();
}

void TestMediaEngineConfigurator::createConfigurator()
{
    m_Configurator = std::make_unique<MediaEngineConfigurator>(m_Watcher.get(), audio(), video(), nullptr);
}

QVariantMap TestMediaEngineConfigurator::appliedSettings()
{
    // The next answer: the settings were asked for just before, without the event loop running since.
    QSignalSpy configured(engine(), &CallControllerBase::mediaConfigured);
    if (!configured.wait(10000))
        return {};
    return m_Sim.service->calls().mediaSettings(User);
}

void TestMediaEngineConfigurator::devicesWaitUntilAsked()
{
    MediaFiles::usePlugin();
    m_Sim.signIn(User, QStringLiteral("p"));
    QSignalSpy read(engine(), &CallControllerBase::devicesRead);
    createConfigurator();
    QVERIFY(!engine()->devicesLoaded());
    QVERIFY(!MediaFiles::libraryMapped("libQt5Multimedia"));

    // A call alone reads nothing yet.
    m_Sim.service->calls().ringIn(User, QStringLiteral("+49 30 1234"));
    QTRY_COMPARE(m_Sim.session->getCommsSessionController()->commsList().size(), 1);
    QVERIFY(!MediaFiles::libraryMapped("libQt5Multimedia"));
    engine()->loadDevices();
    QCOMPARE(read.count(), 1);
    QVERIFY(engine()->devicesLoaded());
    QVERIFY(MediaFiles::libraryMapped("libQt5Multimedia"));
    // Whatever this machine has, the engine's cameras are the plugin's.
    QCOMPARE(video()->cameras().size(), engine()->devices().cameras.size());
}

void TestMediaEngineConfigurator::recordingDirectory_data()
{
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QString>("applied"); // empty: the documents folder's "My Recording Files"
    QTest::newRow("none stored") << QString() << QString();
    QTest::newRow("the user's") << "/srv/recordings"
                                << "/srv/recordings";
}

void TestMediaEngineConfigurator::recordingDirectory()
{
    QFETCH(QString, stored);
    QFETCH(QString, applied);
    // The documents folder of the test's own home.
    if (applied.isEmpty())
        applied = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation)
            + QStringLiteral("/My Recording Files");
    if (!stored.isEmpty())
        Vorn::writeSetting(SettingsCatalogue::AudioSaveDirectory, stored);
    signInWithDevices();
    createConfigurator();
    QCOMPARE(Vorn::readSetting(SettingsCatalogue::AudioSaveDirectory), applied);
    QCOMPARE(audio()->recordingDirectory(), applied);
    QCOMPARE(appliedSettings().value(QStringLiteral("recordingDirectory")).toString(), applied);
}

void TestMediaEngineConfigurator::resolutionOfTheCurrentCamera_data()
{
    QTest::addColumn<QVariant>("stored");
    QTest::addColumn<int>("level");
    QTest::newRow("none stored: the default") << QVariant() << int(IMediaHandlerVideo::Medium);
    QTest::newRow("0: the default") << QVariant(0) << int(IMediaHandlerVideo::Medium);
    QTest::newRow("HD") << QVariant(31) << int(IMediaHandlerVideo::Hd);
    QTest::newRow("Small") << QVariant(12) << int(IMediaHandlerVideo::Small);
    QTest::newRow("negative: the default") << QVariant(-4) << int(IMediaHandlerVideo::Medium);
    // What earlier versions stored for 320 x 240, 640 x 480 and 1280 x 720.
    QTest::newRow("earlier 1: Small") << QVariant(1) << int(IMediaHandlerVideo::Small);
    QTest::newRow("earlier 2: Medium") << QVariant(2) << int(IMediaHandlerVideo::Medium);
    QTest::newRow("earlier 3: Large") << QVariant(3) << int(IMediaHandlerVideo::Large);
}

// Without a preferred camera the current one (the machine's default) captures at the stored
// resolution.
void TestMediaEngineConfigurator::resolutionOfTheCurrentCamera()
{
    QFETCH(QVariant, stored);
    QFETCH(int, level);
    if (stored.isValid())
        Vorn::writeSetting(SettingsCatalogue::VideoCaptureResolution, stored.toInt());
    signInWithDevices();
    createConfigurator();
    QCOMPARE(video()->captureCamera().name(), QByteArray("cam-a"));
    QCOMPARE(video()->captureCamera().selectedProfileLevel(), level);
    QCOMPARE(cameraNamed(*video(), "cam-b").selectedProfileLevel(), -1);
    const QVariantMap settings = appliedSettings();
    QCOMPARE(settings.value(QStringLiteral("captureDevice")).toString(), QStringLiteral("cam-a"));
    QCOMPARE(settings.value(QStringLiteral("profileLevel")).toInt(), level);
}

void TestMediaEngineConfigurator::preferredCamera_data()
{
    QTest::addColumn<QByteArray>("device");
    QTest::addColumn<int>("ownLevel"); // the camera's selected level before, -1 for none
    QTest::addColumn<QByteArray>("capture");
    QTest::addColumn<int>("level");
    QTest::newRow("connected, without a level") << QByteArray("cam-b") << -1 << QByteArray("cam-b") << 12;
    QTest::newRow("connected, keeps its level") << QByteArray("cam-b") << 30 << QByteArray("cam-b") << 30;
    QTest::newRow("not connected: the current one") << QByteArray("cam-x") << -1 << QByteArray("cam-a") << 12;
    QTest::newRow("only a prefix of a camera's name") << QByteArray("cam") << -1 << QByteArray("cam-a") << 12;
}

void TestMediaEngineConfigurator::preferredCamera()
{
    QFETCH(QByteArray, device);
    QFETCH(int, ownLevel);
    QFETCH(QByteArray, capture);
    QFETCH(int, level);
    Vorn::writeSetting(SettingsCatalogue::VideoCaptureDevice, QString::fromLatin1(device));
    Vorn::writeSetting(SettingsCatalogue::VideoCaptureResolution, int(IMediaHandlerVideo::Small));
    signInWithDevices();
    Camera b = cameraNamed(*video(), "cam-b");
    b.setSelectedProfileLevel(ownLevel);
    createConfigurator();
    QCOMPARE(video()->captureCamera().name(), capture);
    QCOMPARE(video()->captureCamera().selectedProfileLevel(), level);
    const QVariantMap settings = appliedSettings();
    QCOMPARE(settings.value(QStringLiteral("captureDevice")).toString(), QString::fromLatin1(capture));
    QCOMPARE(settings.value(QStringLiteral("profileLevel")).toInt(), level);
}

void TestMediaEngineConfigurator::storedChoiceBeforeTheCamerasAreRead_data()
{
    QTest::addColumn<QString>("storedCamera"); // empty: none stored
    QTest::addColumn<QVariant>("storedLevel");
    QTest::addColumn<int>("level");
    QTest::addColumn<QSize>("size");
    QTest::newRow("nothing stored") << QString() << QVariant() << int(IMediaHandlerVideo::Medium) << QSize(640, 480);
    QTest::newRow("Small") << "cam-b" << QVariant(12) << int(IMediaHandlerVideo::Small) << QSize(320, 240);
    QTest::newRow("HD") << "cam-b" << QVariant(31) << int(IMediaHandlerVideo::Hd) << QSize(1920, 1080);
    QTest::newRow("earlier 3: Large") << "cam-b" << QVariant(3) << int(IMediaHandlerVideo::Large) << QSize(1280, 720);
    QTest::newRow("no camera when saved: the default")
        << QString() << QVariant(-1) << int(IMediaHandlerVideo::Medium) << QSize(640, 480);
    QTest::newRow("a number that is no level: no size") << "cam-b" << QVariant(25) << 25 << QSize(-1, -1);
}

// The engine reads the machine's cameras only for a window or a call that uses them: until then the
// service hears of the camera and size the user chose, so that a service whose engine captures
// itself starts its first video call with them; once read, the engine's capture camera counts.
void TestMediaEngineConfigurator::storedChoiceBeforeTheCamerasAreRead()
{
    QFETCH(QString, storedCamera);
    QFETCH(QVariant, storedLevel);
    QFETCH(int, level);
    QFETCH(QSize, size);
    if (!storedCamera.isEmpty())
        Vorn::writeSetting(SettingsCatalogue::VideoCaptureDevice, storedCamera);
    if (storedLevel.isValid())
        Vorn::writeSetting(SettingsCatalogue::VideoCaptureResolution, storedLevel.toInt());
    signInWithDevices(false);
    createConfigurator();
    QVERIFY(video()->captureCamera().isNull());
    QVariantMap settings = appliedSettings();
    QCOMPARE(settings.value(QStringLiteral("captureDevice")).toString(), storedCamera);
    QCOMPARE(settings.value(QStringLiteral("profileLevel")).toInt(), level);
    QCOMPARE(QSize(settings.value(QStringLiteral("captureWidth")).toInt(),
                 settings.value(QStringLiteral("captureHeight")).toInt()),
        size);

    // Read, the machine has none of them: no camera.
    m_Machine = Devices();
    engine()->loadDevices();
    settings = appliedSettings();
    QCOMPARE(settings.value(QStringLiteral("captureDevice")).toString(), QString());
}

// The preferred camera plugged in later becomes the capture camera; one plugged out gives way
// to the default again.
void TestMediaEngineConfigurator::pluggedInPreferredCameraTakesOver()
{
    Vorn::writeSetting(SettingsCatalogue::VideoCaptureDevice, QStringLiteral("cam-c"));
    signInWithDevices();
    createConfigurator();
    QSignalSpy added(video(), &IMediaHandlerVideo::cameraAdded);
    QSignalSpy removed(video(), &IMediaHandlerVideo::cameraRemoved);
    QCOMPARE(video()->captureCamera().name(), QByteArray("cam-a"));

    m_Machine = machine({"cam-a", "cam-b", "cam-c"}, "cam-a");
    audio()->refresh();
    QCOMPARE(added.count(), 1);
    QCOMPARE(video()->captureCamera().name(), QByteArray("cam-c"));
    QCOMPARE(appliedSettings().value(QStringLiteral("captureDevice")).toString(), QStringLiteral("cam-c"));

    m_Machine = machine({"cam-a", "cam-b"}, "cam-a");
    audio()->refresh();
    QCOMPARE(removed.count(), 1);
    QCOMPARE(removed.at(0).at(0).value<Camera>().name(), QByteArray("cam-c"));
    QCOMPARE(video()->captureCamera().name(), QByteArray("cam-a"));
    // Another camera plugged in is no reason to switch.
    m_Machine = machine({"cam-a", "cam-b", "cam-d"}, "cam-a");
    audio()->refresh();
    QCOMPARE(video()->captureCamera().name(), QByteArray("cam-a"));
}

void TestMediaEngineConfigurator::gainControl_data()
{
    QTest::addColumn<QVariant>("stored");
    QTest::addColumn<bool>("on");
    QTest::newRow("none stored: on") << QVariant() << true;
    QTest::newRow("off") << QVariant(false) << false;
    QTest::newRow("on") << QVariant(true) << true;
}

void TestMediaEngineConfigurator::gainControl()
{
    QFETCH(QVariant, stored);
    QFETCH(bool, on);
    if (stored.isValid())
        Vorn::writeSetting(SettingsCatalogue::AutomaticGainControl, stored.toBool());
    signInWithDevices();
    createConfigurator();
    QCOMPARE(audio()->automaticGainControl(), on);
    QCOMPARE(appliedSettings().value(QStringLiteral("agc")).toBool(), on);
}

void TestMediaEngineConfigurator::preferencesSaveAppliesAgain()
{
    signInWithDevices();
    createConfigurator();
    QCOMPARE(appliedSettings().value(QStringLiteral("agc")).toBool(), true);

    Vorn::writeSetting(SettingsCatalogue::AutomaticGainControl, false);
    Vorn::writeSetting(SettingsCatalogue::VideoCaptureDevice, QStringLiteral("cam-b"));
    Vorn::writeSetting(SettingsCatalogue::AudioSaveDirectory, QStringLiteral("/srv/new"));
    m_Watcher->changed();
    const QVariantMap settings = appliedSettings();
    QCOMPARE(settings.value(QStringLiteral("agc")).toBool(), false);
    QCOMPARE(settings.value(QStringLiteral("captureDevice")).toString(), QStringLiteral("cam-b"));
    QCOMPARE(settings.value(QStringLiteral("recordingDirectory")).toString(), QStringLiteral("/srv/new"));
    QCOMPARE(m_Sim.service->requests(Vorn::Backend::Request::ConfigureMedia).size(), 2);
}

// No camera and no microphone: nothing to choose, the rest still applies; devices read later
// apply the settings again.
void TestMediaEngineConfigurator::machineWithoutDevices()
{
    m_Machine = Devices();
    signInWithDevices(false);
    createConfigurator();
    QVERIFY(video()->captureCamera().isNull());
    QVariantMap settings = appliedSettings();
    QCOMPARE(settings.value(QStringLiteral("captureDevice")).toString(), QString());
    QCOMPARE(settings.value(QStringLiteral("agc")).toBool(), true);

    Vorn::writeSetting(SettingsCatalogue::VideoCaptureResolution, int(IMediaHandlerVideo::Hd));
    m_Machine = machine({"cam-a"});
    QObject::connect(
        engine(), &CallControllerBase::devicesRead, m_Configurator.get(), &MediaEngineConfigurator::configChanged);
    engine()->loadDevices();
    QCOMPARE(video()->captureCamera().name(), QByteArray("cam-a"));
    QCOMPARE(video()->captureCamera().selectedProfileLevel(), int(IMediaHandlerVideo::Hd));
    settings = appliedSettings();
    QCOMPARE(settings.value(QStringLiteral("profileLevel")).toInt(), int(IMediaHandlerVideo::Hd));
}

void TestMediaEngineConfigurator::refusedSettingsAreReported()
{
    signInWithDevices();
    QSignalSpy failed(engine(), &CallControllerBase::mediaConfigurationFailed);
    m_Sim.service->failNext(Vorn::Backend::Request::ConfigureMedia,
        Vorn::Backend::RequestError(Vorn::Backend::RequestError::Refused, QStringLiteral("no")));
    createConfigurator();
    QVERIFY(failed.wait());
    QVERIFY(m_Sim.service->calls().mediaSettings(User).isEmpty());
}

// The output device chosen for the session goes to the service with the media settings, and the
// engine's sounds follow it; an empty choice is the machine's default again.
void TestMediaEngineConfigurator::chosenOutputDeviceReachesServiceAndSounds()
{
    Vorn::MediaEngine::AudioHandler speaker;
    QCOMPARE(Vorn::MediaEngine::AudioHandler::instance(), &speaker);
    m_Machine.audioOutputs = {Device {"spk-a", QStringLiteral("Speaker A")}, Device {"spk-b", QStringLiteral("B")}};
    m_Machine.defaultAudioOutput = "spk-a";
    signInWithDevices();
    QCOMPARE(appliedSettings().value(QStringLiteral("audioOutput")).toString(), QStringLiteral("spk-a"));

    audio()->setOutputDevice("spk-b");
    QCOMPARE(audio()->outputDevice(), QByteArray("spk-b"));
    QCOMPARE(speaker.outputDevice(), QByteArray("spk-b"));
    QCOMPARE(appliedSettings().value(QStringLiteral("audioOutput")).toString(), QStringLiteral("spk-b"));

    audio()->setOutputDevice(QByteArray());
    QCOMPARE(speaker.outputDevice(), QByteArray());
    QCOMPARE(appliedSettings().value(QStringLiteral("audioOutput")).toString(), QStringLiteral("spk-a"));
}

// The devices the Audio page stored reach the engine when the session starts, before any device is
// read, and again after every save: input and output go to the service, the sounds to the ringing
// device, or to the output device when none is chosen.
void TestMediaEngineConfigurator::storedAudioDevicesApplyAtStartAndAfterEverySave()
{
    Vorn::MediaEngine::AudioHandler speaker;
    m_Machine.audioInputs = {Device {"mic", QStringLiteral("Microphone")}, Device {"usb-in", QStringLiteral("USB")}};
    m_Machine.audioOutputs = {Device {"spk", QStringLiteral("Speaker")}, Device {"usb-out", QStringLiteral("USB")}};
    m_Machine.defaultAudioOutput = "spk";
    Vorn::Settings(Vorn::Settings::User)
        .setValue(QStringLiteral("settings/audio/recordingdevice"), QByteArray("usb-in"));
    Vorn::Settings(Vorn::Settings::User)
        .setValue(QStringLiteral("settings/audio/duringacalldevice"), QByteArray("usb-out"));
    Vorn::Settings(Vorn::Settings::User)
        .setValue(QStringLiteral("settings/audio/withoutacalldevice"), QByteArray("spk"));
    signInWithDevices(false);
    createConfigurator();
    QVERIFY(!engine()->devicesLoaded());
    QCOMPARE(audio()->inputDevice(), QByteArray("usb-in"));
    QCOMPARE(audio()->outputDevice(), QByteArray("usb-out"));
    QCOMPARE(audio()->ringDevice(), QByteArray("spk"));
    QCOMPARE(speaker.outputDevice(), QByteArray("spk"));
    QVariantMap settings = appliedSettings();
    QCOMPARE(settings.value(QStringLiteral("audioInput")).toString(), QStringLiteral("usb-in"));
    QCOMPARE(settings.value(QStringLiteral("audioOutput")).toString(), QStringLiteral("usb-out"));

    // "Use Default" for the input and "Use Output Device" for the ringing.
    engine()->loadDevices();
    Vorn::Settings(Vorn::Settings::User).setValue(QStringLiteral("settings/audio/recordingdevice"), QByteArray());
    Vorn::Settings(Vorn::Settings::User).setValue(QStringLiteral("settings/audio/withoutacalldevice"), QByteArray());
    m_Watcher->changed();
    settings = appliedSettings();
    QCOMPARE(audio()->inputDevice(), QByteArray());
    QCOMPARE(settings.value(QStringLiteral("audioInput")).toString(), QStringLiteral("mic"));
    QCOMPARE(audio()->outputDevice(), QByteArray("usb-out"));
    QCOMPARE(speaker.outputDevice(), QByteArray("usb-out"));
}

// A ring preview moves calls and sounds to the ringing device; OK then puts both back where the
// stored choices say.
void TestMediaEngineConfigurator::ringPreviewThenOkReturnsToTheStoredDevices()
{
    TestAudio sounds;
    QVERIFY(sounds.registered);
    m_Machine.audioOutputs = {Device {"spk", QStringLiteral("Speaker")}, Device {"usb-out", QStringLiteral("USB")},
        Device {"bell", QStringLiteral("Bell")}};
    Vorn::Settings(Vorn::Settings::User)
        .setValue(QStringLiteral("settings/audio/duringacalldevice"), QByteArray("usb-out"));
    Vorn::Settings(Vorn::Settings::User)
        .setValue(QStringLiteral("settings/audio/withoutacalldevice"), QByteArray("bell"));
    m_Sim.config = SimFixtures::config(QStringLiteral("A"), {{85, QStringLiteral("true")}});
    signInWithDevices();
    createConfigurator();
    QCOMPARE(sounds.handler.outputDevice(), QByteArray("bell"));
    Widgets::PreferencesWidget window(m_Sim.session.get(), {}, 1, nullptr);
    connect(&window, &Widgets::PreferencesWidget::saveSettings, m_Watcher.get(), &Preferences::Watcher::changed);
    const Ui_preferencesForm& form = *window.form();
    QCOMPARE(form.ringDeviceSelect->currentData().toByteArray(), QByteArray("bell"));
    form.ringDeviceSelect->setCurrentIndex(1);
    QVERIFY(form.previewRingSignal->isEnabled());
    QTest::mousePress(form.previewRingSignal, Qt::LeftButton);
    QCOMPARE(sounds.device.plays.size(), 1);
    QCOMPARE(sounds.device.plays.at(0).device, QByteArray("spk"));
    QCOMPARE(audio()->outputDevice(), QByteArray("spk"));
    QTRY_COMPARE(m_Sim.service->calls().mediaSettings(User).value(QStringLiteral("audioOutput")).toString(),
        QStringLiteral("spk"));

    // The ringing device was changed but not the output device: calls play on the stored one.
    emit window.saveSettings();
    QTRY_COMPARE(audio()->outputDevice(), QByteArray("usb-out"));
    QCOMPARE(audio()->ringDevice(), QByteArray("spk"));
    QCOMPARE(sounds.handler.outputDevice(), QByteArray("spk"));
    // The settings went to the service while the output device was awaited: wait for what the
    // service holds, not for another answer.
    QTRY_COMPARE(m_Sim.service->calls().mediaSettings(User).value(QStringLiteral("audioOutput")).toString(),
        QStringLiteral("usb-out"));
}

// With a headset for calls and the speakers for ringing: a ring while no call is up (one ringing in
// among them) plays on the ringing device; once a call is up, placed or answered, every sound (the
// ring-back, a second call's ring) plays where the call does, and the ringing device rings again
// when the calls have ended.
void TestMediaEngineConfigurator::soundsRingOnTheRingingDeviceOnlyWithoutACall()
{
    TestAudio sounds;
    QVERIFY(sounds.registered);
    m_Machine.audioOutputs = {Device {"spk", QStringLiteral("Speaker")}, Device {"headset", QStringLiteral("Headset")}};
    Vorn::Settings(Vorn::Settings::User)
        .setValue(QStringLiteral("settings/audio/duringacalldevice"), QByteArray("headset"));
    Vorn::Settings(Vorn::Settings::User)
        .setValue(QStringLiteral("settings/audio/withoutacalldevice"), QByteArray("spk"));
    signInWithDevices();
    createConfigurator();
    QCOMPARE(audio()->outputDevice(), QByteArray("headset"));
    QCOMPARE(audio()->ringDevice(), QByteArray("spk"));
    std::unique_ptr<Vorn::MediaEngine::Sound> ring
        = sounds.handler.createSound(QStringLiteral(":/sounds/ring_standard.wav"), Vorn::Media::SoundKind::RingSignal);
    const auto playedOn = [&] {
        ring->stop();
        return ring->play(false) ? sounds.device.plays.last().device : QByteArray("(not played)");
    };
    QCOMPARE(playedOn(), QByteArray("spk"));

    // The user's own call rings at the other party: its ring-back is the call's.
    m_Sim.session->getRequestChannel()->send(Vorn::Backend::Request::StartCall,
        {{QStringLiteral("addresses"), QStringList {QStringLiteral("+49 30 9")}},
            {QStringLiteral("media"), QStringLiteral("audio")}},
        engine(), nullptr, nullptr);
    QTRY_COMPARE(engine()->getCalls().size(), 1);
    QCOMPARE(engine()->getCalls().first()->getCallState(), int(Vorn::MediaEngine::CallBasePtr::Calling));
    QCOMPARE(playedOn(), QByteArray("headset"));
    QVERIFY(m_Sim.service->calls().endCall(User, m_Sim.service->calls().calls(User).first().session));
    QTRY_VERIFY(engine()->getCalls().isEmpty());
    QCOMPARE(playedOn(), QByteArray("spk"));

    // A call rings in: still the ringing device.
    const int first = m_Sim.service->calls().ringIn(User, QStringLiteral("+49 30 1"));
    QVERIFY(first);
    QTRY_COMPARE(engine()->getCalls().size(), 1);
    QCOMPARE(playedOn(), QByteArray("spk"));
    // Answered: the call's device, also for a second call ringing in meanwhile.
    engine()->getCalls().first()->accept();
    QTRY_COMPARE(engine()->getCalls().first()->getCallState(), int(Vorn::MediaEngine::CallBasePtr::Connected));
    QCOMPARE(playedOn(), QByteArray("headset"));
    QVERIFY(m_Sim.service->calls().ringIn(User, QStringLiteral("+49 30 2")));
    QTRY_COMPARE(engine()->getCalls().size(), 2);
    QCOMPARE(playedOn(), QByteArray("headset"));
    // Held, the call is still up.
    engine()->getCalls().first()->hold();
    QTRY_VERIFY(engine()->getCalls().first()->getCallState() != int(Vorn::MediaEngine::CallBasePtr::Connected));
    QCOMPARE(playedOn(), QByteArray("headset"));

    // Every call over: the ringing device again.
    for (const Vorn::Backend::CallRecord& call : m_Sim.service->calls().calls(User))
        QVERIFY(m_Sim.service->calls().endCall(User, call.session));
    QTRY_VERIFY(engine()->getCalls().isEmpty());
    QCOMPARE(playedOn(), QByteArray("spk"));
}

// A camera offers the levels whose sizes it lists.
void TestMediaEngineConfigurator::profileLevelsOfACamera_data()
{
    QTest::addColumn<Sizes>("resolutions");
    QTest::addColumn<Levels>("levels");
    QTest::newRow("sizes unknown") << Sizes() << Levels();
    QTest::newRow("none of the sizes") << Sizes {{176, 144}, {640, 360}, {800, 600}} << Levels();
    QTest::newRow("VGA") << Sizes {{320, 240}, {640, 480}} << Levels {12, 20};
    QTest::newRow("720p") << Sizes {{1280, 720}, {800, 600}, {640, 480}} << Levels {20, 30};
    QTest::newRow("1080p without 720p") << Sizes {{1920, 1080}, {640, 480}, {320, 240}} << Levels {12, 20, 31};
}

void TestMediaEngineConfigurator::profileLevelsOfACamera()
{
    QFETCH(Sizes, resolutions);
    QFETCH(Levels, levels);
    m_Machine.cameraResolutions.insert("cam-b", resolutions);
    signInWithDevices();
    const QMap<IMediaHandlerVideo::ProfileLevel, QSize> offered = video()->findCamera("cam-b").getProfileLevels();
    Levels keys;
    for (auto level = offered.cbegin(); level != offered.cend(); ++level) {
        keys.append(level.key());
        QCOMPARE(level.value(), IMediaHandlerVideo::profileLevelSize(level.key()));
    }
    QCOMPARE(keys, levels);
    // The other camera listed no sizes.
    QVERIFY(video()->findCamera("cam-a").getProfileLevels().isEmpty());
    QVERIFY(video()->findCamera("cam-x").isNull());
}

// The device resolution a camera captures a level at.
void TestMediaEngineConfigurator::captureResolutionOfALevel_data()
{
    QTest::addColumn<Sizes>("resolutions");
    QTest::addColumn<int>("level");
    QTest::addColumn<QSize>("size");
    QTest::addColumn<QSize>("resolution");
    const Sizes webcam {{1280, 720}, {320, 240}, {800, 600}, {640, 480}};
    QTest::newRow("Medium: exactly") << webcam << 20 << QSize(640, 480) << QSize(640, 480);
    QTest::newRow("Large: exactly") << webcam << 30 << QSize(1280, 720) << QSize(1280, 720);
    QTest::newRow("HD: the largest there is") << webcam << 31 << QSize(1920, 1080) << QSize(1280, 720);
    QTest::newRow("Small: the smallest that holds it")
        << Sizes {{1280, 720}, {640, 480}} << 12 << QSize(320, 240) << QSize(640, 480);
    QTest::newRow("none selected") << webcam << -1 << QSize() << QSize();
    QTest::newRow("no level") << webcam << 7 << QSize() << QSize();
    QTest::newRow("sizes unknown") << Sizes() << 20 << QSize(640, 480) << QSize();
}

void TestMediaEngineConfigurator::captureResolutionOfALevel()
{
    QFETCH(Sizes, resolutions);
    QFETCH(int, level);
    QFETCH(QSize, size);
    QFETCH(QSize, resolution);
    m_Machine.cameraResolutions.insert("cam-a", resolutions);
    signInWithDevices();
    Camera camera = video()->findCamera("cam-a");
    camera.setSelectedProfileLevel(level);
    QSize levelSize(1, 1);
    QSize captured(1, 1);
    QCOMPARE(camera.selectedProfileLevel(&levelSize, &captured), level);
    QCOMPARE(levelSize, size);
    QCOMPARE(captured, resolution);
}

// The page hears when cameras come or go, the first reading included; a reading that changes
// nothing is not news.
void TestMediaEngineConfigurator::camerasComingAndGoing()
{
    signInWithDevices(false);
    QSignalSpy availability(video(), &IMediaHandlerVideo::videoDeviceAvailabilityChanged);
    engine()->loadDevices();
    QCOMPARE(availability.count(), 1);
    QCOMPARE(availability.at(0).at(0).toBool(), true);
    audio()->refresh();
    QCOMPARE(availability.count(), 1);

    m_Machine = machine({"cam-b"});
    audio()->refresh();
    QCOMPARE(availability.count(), 2);
    QCOMPARE(availability.at(1).at(0).toBool(), true);
    QVERIFY(video()->findCamera("cam-a").isNull());
    QCOMPARE(video()->findCamera("cam-b").dispname(), QStringLiteral("Camera cam-b"));

    m_Machine = machine({});
    audio()->refresh();
    QCOMPARE(availability.count(), 3);
    QCOMPARE(availability.at(2).at(0).toBool(), false);
    QVERIFY(video()->cameras().isEmpty());
}

QTEST_MAIN(TestMediaEngineConfigurator)
#include "tst_media_engine_configurator.moc"
