// The Audio page: the device lists from the engine's reading and the stored choices, automatic gain
// control, what a save writes (nothing of the devices before they are read), the microphone test through the test audio
// back end, the media handler going away during a test, and the devices read only when the page is first shown.
#include "Preferences/audio_handler.h"
#include "Preferences/preferences_widget.h"
#include "Preferences/ui_preferences_form.h"
#include "Preferences/video_handler.h"
#include "support/media_files.h"
#include "support/recording_media_backend.h"
#include "support/settings_store_fixture.h"
#include "support/sim_session.h"
#include "vorn/media_engine/call_controller_base.h"
#include "vorn/media_engine/media_handler_audio.h"
#include "vorn/settings/settings.h"

#include <QtTest>

#include <memory>

using Vorn::MediaEngine::CallControllerBase;
using Vorn::MediaEngine::IMediaHandlerAudio;

namespace {

const QString User = QStringLiteral("x@example.net");
// The three device keys live in the User scope and the gain mode in the Data scope. DuringCall
// goes with playbackSelect, Recording with recordingSelect and WithoutCall with ringDeviceSelect.
const QString DuringCall = QStringLiteral("settings/audio/duringacalldevice");
const QString Recording = QStringLiteral("settings/audio/recordingdevice");
const QString WithoutCall = QStringLiteral("settings/audio/withoutacalldevice");
const QString Agc = QStringLiteral("audioprocessing/agc_mode");

// Keeps the order of the list and includes its first, fixed entry, so a comparison covers the
// positions of the devices too.
QStringList texts(const QComboBox* list)
{
    QStringList result;
    for (int i = 0; i < list->count(); ++i)
        result.append(list->itemText(i));
    return result;
}

} // namespace

// The page's container as the handler sees it: the form and the three signals it relays.
class FormHost : public QWidget
{
    Q_OBJECT
public:
    FormHost() { form.setupUi(this); }
    Ui_preferencesForm form;

signals:
    // This signal comes from the handler, while the next two go to it: the tests emit them in
    // place of the OK and Cancel buttons.
    void enableSave(bool enable);
    void saveSettings();
    void cancelSettings();
};

// The devices in m_Backend->machine reach the form in steps: the engine reads them from the back
// end, the media handler offers them, and the page's handler fills the lists. Stored choices are
// applied to lists filled this way. A test that wants other devices or settings changes them
// before createHandler(), or rereads the devices afterwards.
class TestAudioHandler : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    // Runs first: nothing before it in this process has loaded the media stack.
    void mediaStackWaitsForTheAudioPage();
    void listsFillWhenTheDevicesAreRead();
    void nothingStoredIsTheDefaultBesideANamelessDevice();
    void storedSelections_data();
    void storedSelections();
    void machineWithoutDevices();
    void gainControl_data();
    void gainControl();
    void saveWritesTheChosenDevices();
    void saveBeforeTheDevicesAreReadKeepsTheStoredOnes();
    void okWithoutTheDevicePagesKeepsEveryStoredDevice();
    void microphoneTest();
    void saveOrCancelEndsTheTest_data();
    void saveOrCancelEndsTheTest();
    void mediaHandlerGoesAwayDuringTest();
    void audioPageReadsTheDevicesWhenShown();

private:
    // Goes through the session, so neither engine() nor audio() may be used once a test has reset
    // m_Sim.session.
    CallControllerBase* engine() const { return m_Sim.session->getCallController(); }
    IMediaHandlerAudio* audio() const { return engine()->GetMediaHandlerAudio(); }
    Ui_preferencesForm& form() { return m_Host->form; }
    // The page over the signed-in session's media handler.
    Preferences::AudioHandler* createHandler(bool readDevices = true);

    std::unique_ptr<SettingsStoreFixture> m_Stores;
    std::unique_ptr<RecordingMediaBackend> m_Backend;
    // Held by value and reused: cleanup() resets it instead of replacing it as it does the objects
    // around it.
    SimSession m_Sim;
    std::unique_ptr<FormHost> m_Host;
};

// The back end and its devices are in place before signing in creates the session. The devices are
// not read here, which leaves the moment of reading to each test.
void TestAudioHandler::init()
{
    m_Stores = std::make_unique<SettingsStoreFixture>();
    m_Backend = std::make_unique<RecordingMediaBackend>();
    // The input and the output of the headset have the same name but different identifiers. In the
    // lists index 1 is the built-in device and index 2 the headset, since index 0 is the default
    // entry.
    m_Backend->machine.audioInputs = {{"mic", QStringLiteral("Microphone")}, {"usb-in", QStringLiteral("Headset")}};
    m_Backend->machine.audioOutputs = {{"spk", QStringLiteral("Speakers")}, {"usb-out", QStringLiteral("Headset")}};
    m_Sim.load(SimFixtures::oneAccount("\"contacts\": []"));
    // Audio calls (id 85) keep the Audio tab.
    m_Sim.config
        = SimFixtures::config(QStringLiteral("A"), {{361, QStringLiteral("true")}, {85, QStringLiteral("true")}});
    m_Sim.signIn(User, QStringLiteral("p"));
    QVERIFY(engine());
    m_Host = std::make_unique<FormHost>();
}

void TestAudioHandler::cleanup()
{
    // The host goes first, while the media handler that was passed to the page's handler still
    // exists. The session follows, and the back end it uses comes after that.
    m_Host.reset();
    m_Sim.reset();
    m_Backend.reset();
    m_Stores.reset();
}

// The devices are read after the handler has been built, so the lists are filled by the news of
// the reading and not by the constructor. Passing false leaves the page as it is before a reading.
// The tests do not delete the handler, which is given the host as its last argument.
Preferences::AudioHandler* TestAudioHandler::createHandler(bool readDevices)
{
    auto* handler = new Preferences::AudioHandler(&form(), audio(), m_Host.get());
    if (readDevices)
        engine()->loadDevices();
    return handler;
}

void TestAudioHandler::listsFillWhenTheDevicesAreRead()
{
    createHandler(false);
    QCOMPARE(texts(form().playbackSelect), QStringList {QStringLiteral("Use Default")});
    QCOMPARE(texts(form().recordingSelect), QStringList {QStringLiteral("Use Default")});
    QCOMPARE(texts(form().ringDeviceSelect), QStringList {QStringLiteral("Use Output Device")});
    // There is no input to test yet, so the button stays disabled until the reading below finds
    // one.
    QVERIFY(!form().TestMicrophone->isEnabled());

    engine()->loadDevices();
    QCOMPARE(texts(form().playbackSelect),
        (QStringList {QStringLiteral("Use Default"), QStringLiteral("Speakers"), QStringLiteral("Headset")}));
    QCOMPARE(texts(form().recordingSelect),
        (QStringList {QStringLiteral("Use Default"), QStringLiteral("Microphone"), QStringLiteral("Headset")}));
    QCOMPARE(texts(form().ringDeviceSelect),
        (QStringList {QStringLiteral("Use Output Device"), QStringLiteral("Speakers"), QStringLiteral("Headset")}));
    // A device entry carries its identifier as item data. The default entry has no data at all,
    // which sets it apart from a device whose identifier is empty.
    QCOMPARE(form().recordingSelect->itemData(2, Qt::UserRole).toByteArray(), QByteArray("usb-in"));
    QVERIFY(!form().recordingSelect->itemData(0, Qt::UserRole).isValid());
    QVERIFY(form().TestMicrophone->isEnabled());

    // A device plugged in while the page is open shows up at the next reading.
    m_Backend->machine.audioInputs.append({"cam-mic", QStringLiteral("Camera Microphone")});
    // Nothing tells the page of the new device by itself; this second reading does. The list grows
    // from three entries to four, with the new device last.
    audio()->refresh();
    QCOMPARE(form().recordingSelect->count(), 4);
    QCOMPARE(form().recordingSelect->itemText(3), QStringLiteral("Camera Microphone"));
}

// A device the stack lists without an identifier is not what an empty stored choice means.
void TestAudioHandler::nothingStoredIsTheDefaultBesideANamelessDevice()
{
    // Put at the front, the nameless device lands at index 1, right after the default entry. A
    // search for the empty stored identifier that matched it would select 1 instead of the
    // expected 0.
    m_Backend->machine.audioInputs.prepend({QByteArray(), QString()});
    m_Backend->machine.audioOutputs.prepend({QByteArray(), QString()});
    createHandler();
    // The default entry plus three inputs: the nameless one, the microphone and the headset.
    QCOMPARE(form().recordingSelect->count(), 4);
    QCOMPARE(form().recordingSelect->currentIndex(), 0);
    QCOMPARE(form().playbackSelect->currentIndex(), 0);
    QCOMPARE(form().ringDeviceSelect->currentIndex(), 0);
}

void TestAudioHandler::storedSelections_data()
{
    QTest::addColumn<QByteArray>("storedDevice");
    QTest::addColumn<int>("playback");
    QTest::addColumn<int>("recording");
    QTest::addColumn<int>("ringing");

    QTest::newRow("nothing stored") << QByteArray() << 0 << 0 << 0;
    // The test appends "-out" or "-in" to this stem, so "usb" becomes "usb-out" for both output
    // lists and "usb-in" for recording. Each of these is at index 2.
    QTest::newRow("headset everywhere") << QByteArray("usb") << 2 << 2 << 2;
    // "gone-out" and "gone-in" are in no list, so the selection falls back to the default entry at
    // index 0.
    QTest::newRow("unplugged device") << QByteArray("gone") << 0 << 0 << 0;
    // The identifiers are compared exactly.
    QTest::newRow("other case") << QByteArray("USB") << 0 << 0 << 0;
}

void TestAudioHandler::storedSelections()
{
    QFETCH(QByteArray, storedDevice);
    QFETCH(int, playback);
    QFETCH(int, recording);
    QFETCH(int, ringing);

    // The empty row writes no key at all, so it tests absent settings and not stored empty ones.
    if (!storedDevice.isEmpty()) {
        Vorn::Settings user(Vorn::Settings::User);
        user.setValue(DuringCall, QByteArray(storedDevice + "-out"));
        user.setValue(Recording, QByteArray(storedDevice + "-in"));
        user.setValue(WithoutCall, QByteArray(storedDevice + "-out"));
    }
    createHandler();
    QCOMPARE(form().playbackSelect->currentIndex(), playback);
    QCOMPARE(form().recordingSelect->currentIndex(), recording);
    QCOMPARE(form().ringDeviceSelect->currentIndex(), ringing);
}

void TestAudioHandler::machineWithoutDevices()
{
    // Replaces the devices from init() before the engine has read them.
    m_Backend->machine = Vorn::Media::Devices();
    Vorn::Settings(Vorn::Settings::User).setValue(Recording, QByteArray("mic"));
    createHandler();
    // A reading that finds nothing still counts as a reading. This is why the save below replaces
    // the stored microphone, whereas a save before a reading keeps it.
    QVERIFY(engine()->devicesLoaded());
    QCOMPARE(form().playbackSelect->count(), 1);
    QCOMPARE(form().recordingSelect->count(), 1);
    QCOMPARE(form().ringDeviceSelect->count(), 1);
    QCOMPARE(form().recordingSelect->currentIndex(), 0);
    QVERIFY(!form().TestMicrophone->isEnabled());

    // Saving writes the default for what is gone.
    emit m_Host->saveSettings();
    QCOMPARE(SettingsStoreFixture::value(Vorn::Settings::User, Recording).toByteArray(), QByteArray());
}

// The last column is what the store should hold after the save, with an invalid value meaning that
// the key stays absent.
void TestAudioHandler::gainControl_data()
{
    QTest::addColumn<QVariant>("storedMode");
    QTest::addColumn<bool>("shown");
    QTest::addColumn<bool>("checked");
    QTest::addColumn<QVariant>("saved");

    const QVariant absent;
    // Without a stored mode the box shows as on. Leaving it on writes nothing, so the key stays
    // absent instead of becoming 1.
    QTest::newRow("absent, kept on") << absent << true << true << absent;
    QTest::newRow("absent, switched off") << absent << true << false << QVariant(0);
    QTest::newRow("off, kept off") << QVariant(0) << false << false << QVariant(0);
    QTest::newRow("off, switched on") << QVariant(0) << false << true << QVariant(1);
    // A mode other than 0 shows as on. An untouched box must keep the 2, because writing the plain
    // "on" value of 1 would lose the stored mode.
    QTest::newRow("mode 2 survives") << QVariant(2) << true << true << QVariant(2);
    QTest::newRow("mode 2, switched off") << QVariant(2) << true << false << QVariant(0);
}

void TestAudioHandler::gainControl()
{
    QFETCH(QVariant, storedMode);
    QFETCH(bool, shown);
    QFETCH(bool, checked);
    QFETCH(QVariant, saved);

    if (storedMode.isValid())
        Vorn::Settings(Vorn::Settings::Data).setValue(Agc, storedMode);
    createHandler();
    QCOMPARE(form().automaticGainControl->isChecked(), shown);
    // Does nothing in the rows where the box already has this state; those are the ones in which
    // the stored value has to survive the save.
    form().automaticGainControl->setChecked(checked);
    emit m_Host->saveSettings();
    const QVariant written = SettingsStoreFixture::value(Vorn::Settings::Data, Agc);
    // Validity is compared first because an absent value also gives 0 from toInt(). The numbers
    // alone could not tell an absent key from a stored 0.
    QCOMPARE(written.isValid(), saved.isValid());
    if (saved.isValid())
        QCOMPARE(written.toInt(), saved.toInt());
}

void TestAudioHandler::saveWritesTheChosenDevices()
{
    // Makes the playback list start at index 1, so that choosing the default entry below is a real
    // change.
    Vorn::Settings(Vorn::Settings::User).setValue(DuringCall, QByteArray("spk"));
    createHandler();
    QSignalSpy enabled(m_Host.get(), &FormHost::enableSave);
    form().playbackSelect->setCurrentIndex(0);
    form().recordingSelect->setCurrentIndex(2);
    form().ringDeviceSelect->setCurrentIndex(1);
    // The three selections go from 1 to 0, from 0 to 2 and from 0 to 1, and two signals are
    // expected: the count is not one for each list.
    QCOMPARE(enabled.count(), 2);
    QCOMPARE(enabled.at(0).at(0).toBool(), true);

    emit m_Host->saveSettings();
    // "Use Default" is an empty identifier.
    QVERIFY(SettingsStoreFixture::value(Vorn::Settings::User, DuringCall).isValid());
    // An absent key would give empty bytes as well, so the check above that the value exists is
    // what shows that the default was written.
    QCOMPARE(SettingsStoreFixture::value(Vorn::Settings::User, DuringCall).toByteArray(), QByteArray());
    QCOMPARE(SettingsStoreFixture::value(Vorn::Settings::User, Recording).toByteArray(), QByteArray("usb-in"));
    QCOMPARE(SettingsStoreFixture::value(Vorn::Settings::User, WithoutCall).toByteArray(), QByteArray("spk"));
    // The page writes its choices and leaves the engine's input alone.
    QCOMPARE(audio()->inputDevice(), QByteArray());
}

// The lists hold only their first entries until the engine reads the devices: a save then keeps the
// stored devices instead of storing the defaults, and still writes the gain-control switch.
void TestAudioHandler::saveBeforeTheDevicesAreReadKeepsTheStoredOnes()
{
    Vorn::Settings(Vorn::Settings::User).setValue(DuringCall, QByteArray("usb-out"));
    Vorn::Settings(Vorn::Settings::User).setValue(Recording, QByteArray("usb-in"));
    Vorn::Settings(Vorn::Settings::User).setValue(WithoutCall, QByteArray("spk"));
    Vorn::Settings(Vorn::Settings::Data).setValue(Agc, 1);
    createHandler(false);
    // The stored "usb-out" cannot be shown yet, so the list stands at the default entry. Saving
    // that selection as it is would erase the stored device.
    QCOMPARE(form().playbackSelect->currentIndex(), 0);
    form().automaticGainControl->setChecked(false);

    emit m_Host->saveSettings();
    QCOMPARE(SettingsStoreFixture::value(Vorn::Settings::User, DuringCall).toByteArray(), QByteArray("usb-out"));
    QCOMPARE(SettingsStoreFixture::value(Vorn::Settings::User, Recording).toByteArray(), QByteArray("usb-in"));
    QCOMPARE(SettingsStoreFixture::value(Vorn::Settings::User, WithoutCall).toByteArray(), QByteArray("spk"));
    QCOMPARE(SettingsStoreFixture::value(Vorn::Settings::Data, Agc).toInt(), 0);

    // Read later, the devices are shown and a save writes what the lists hold.
    engine()->loadDevices();
    // The stored choice is applied when the devices arrive, even though a save has happened in
    // between. "usb-out" selects the headset at index 2.
    QCOMPARE(form().playbackSelect->currentText(), QStringLiteral("Headset"));
    // Index 1 is the speakers, so the next save writes "spk". The recording list is left alone and
    // writes back the "usb-in" it now shows.
    form().playbackSelect->setCurrentIndex(1);
    emit m_Host->saveSettings();
    QCOMPARE(SettingsStoreFixture::value(Vorn::Settings::User, DuringCall).toByteArray(), QByteArray("spk"));
    QCOMPARE(SettingsStoreFixture::value(Vorn::Settings::User, Recording).toByteArray(), QByteArray("usb-in"));
}

// The whole window saved with OK while neither the Audio nor the Video tab was opened (so no device
// was read): the stored devices, camera and capture size stay.
void TestAudioHandler::okWithoutTheDevicePagesKeepsEveryStoredDevice()
{
    Vorn::Settings(Vorn::Settings::User).setValue(DuringCall, QByteArray("usb-out"));
    Vorn::Settings(Vorn::Settings::User).setValue(Recording, QByteArray("usb-in"));
    Vorn::Settings(Vorn::Settings::User).setValue(WithoutCall, QByteArray("spk"));
    const QString camera = QStringLiteral("settings/video/capturedevice");
    const QString size = QStringLiteral("settings/video/captureresolution");
    Vorn::Settings(Vorn::Settings::User).setValue(camera, QStringLiteral("cam-b"));
    Vorn::Settings(Vorn::Settings::User).setValue(size, 30);
    // The real preferences window takes the place of FormHost. It is not shown, so no device page
    // opens and nothing asks for a reading.
    Widgets::PreferencesWidget window(m_Sim.session.get(), {}, 0, nullptr);
    // Both handlers have to exist; otherwise the settings would stay unchanged simply because
    // nobody had listened to the save.
    QVERIFY(window.findChild<Preferences::AudioHandler*>());
    QVERIFY(window.findChild<Preferences::VideoHandler*>());
    emit window.saveSettings();
    // Saving must not cause a reading itself, and with none done the five stored values have to
    // come through as they were.
    QVERIFY(!engine()->devicesLoaded());
    QCOMPARE(SettingsStoreFixture::value(Vorn::Settings::User, DuringCall).toByteArray(), QByteArray("usb-out"));
    QCOMPARE(SettingsStoreFixture::value(Vorn::Settings::User, Recording).toByteArray(), QByteArray("usb-in"));
    QCOMPARE(SettingsStoreFixture::value(Vorn::Settings::User, WithoutCall).toByteArray(), QByteArray("spk"));
    QCOMPARE(SettingsStoreFixture::value(Vorn::Settings::User, camera).toString(), QStringLiteral("cam-b"));
    QCOMPARE(SettingsStoreFixture::value(Vorn::Settings::User, size).toInt(), 30);
}

void TestAudioHandler::microphoneTest()
{
    Preferences::AudioHandler* handler = createHandler();
    // Gives the engine an input of its own, different from the one to be tested, so that the end
    // of the test can show it being put back.
    audio()->setInputDevice("mic");
    form().recordingSelect->setCurrentIndex(2);
    // With a bar 100 pixels wide, the lengths below can be read as percentages.
    form().levelMicrophone->resize(100, 10);
    // Half of the 32768 used below as the full level, so the bar should be green for 50 of its 100
    // pixels.
    m_Backend->inputLevel = 16384;

    QTest::mouseClick(form().TestMicrophone, Qt::LeftButton);
    QVERIFY(handler->isTesting());
    // The test uses the device selected on the page, although that choice has not been saved.
    QCOMPARE(audio()->inputDevice(), QByteArray("usb-in"));
    QCOMPARE(m_Backend->metering, QList<QByteArray> {"usb-in"});
    // The level reaches the bar with a delay, so the check is repeated until it holds or times
    // out.
    QTRY_COMPARE(form().levelMicrophone->greenLength(), 50);
    QCOMPARE(form().levelMicrophone->yellowLength(), 0);

    m_Backend->inputLevel = 32768;
    // At full level green stops at 70 of the 100 pixels and red takes 9. Waiting for red first
    // means the bar has been redrawn before green is compared.
    QTRY_COMPARE(form().levelMicrophone->redLength(), 9);
    QCOMPARE(form().levelMicrophone->greenLength(), 70);
    QCOMPARE(form().TestMicrophone->text(), QStringLiteral("Test"));

    // The same button ends the test. The bar empties, the metering stops and the engine gets back
    // the "mic" it had before.
    QTest::mouseClick(form().TestMicrophone, Qt::LeftButton);
    QVERIFY(!handler->isTesting());
    QCOMPARE(form().levelMicrophone->greenLength(), 0);
    QCOMPARE(form().levelMicrophone->redLength(), 0);
    QVERIFY(m_Backend->metering.isEmpty());
    QCOMPARE(audio()->inputDevice(), QByteArray("mic"));
    long level = -1;
    // With the metering stopped there is no level to read, and the call reports this by returning
    // false.
    QVERIFY(!audio()->inputLevel(level, true));
}

void TestAudioHandler::saveOrCancelEndsTheTest_data()
{
    QTest::addColumn<bool>("save");
    QTest::newRow("save") << true;
    QTest::newRow("cancel") << false;
}

void TestAudioHandler::saveOrCancelEndsTheTest()
{
    QFETCH(bool, save);
    Preferences::AudioHandler* handler = createHandler();
    form().recordingSelect->setCurrentIndex(1);
    m_Backend->inputLevel = 20000;
    QTest::mouseClick(form().TestMicrophone, Qt::LeftButton);
    // Waits for a visible level, so that the zero length checked later shows a bar that was
    // cleared and not one that had stayed empty.
    QTRY_VERIFY(form().levelMicrophone->greenLength() > 0);

    if (save)
        emit m_Host->saveSettings();
    else
        emit m_Host->cancelSettings();
    QVERIFY(!handler->isTesting());
    QCOMPARE(form().levelMicrophone->greenLength(), 0);
    QVERIFY(m_Backend->metering.isEmpty());
    // The engine had no input set before the test and has none again after a save either: the
    // chosen device goes to the settings, not to the engine.
    QCOMPARE(audio()->inputDevice(), QByteArray());
    // After a cancel the key is absent, which reads as empty bytes.
    QCOMPARE(SettingsStoreFixture::value(Vorn::Settings::User, Recording).toByteArray(),
        save ? QByteArray("mic") : QByteArray());
}

void TestAudioHandler::mediaHandlerGoesAwayDuringTest()
{
    Preferences::AudioHandler* handler = createHandler();
    form().recordingSelect->setCurrentIndex(1);
    m_Backend->inputLevel = 20000;
    QTest::mouseClick(form().TestMicrophone, Qt::LeftButton);
    QTRY_VERIFY(form().levelMicrophone->greenLength() > 0);
    // The handler's timer drives the level display. It is fetched now so that the test can see it
    // stop, and the next check guards against finding none.
    auto* timer = handler->findChild<QTimer*>();
    QVERIFY(timer && timer->isActive());

    // Signing out takes the session's media engine with it.
    m_Sim.session.reset();
    // The handler outlives the media handler it was given. It has to end the test by itself and
    // must not use the old pointer again.
    QVERIFY(!handler->isTesting());
    QVERIFY(!timer->isActive());
    QCOMPARE(form().levelMicrophone->greenLength(), 0);
    QVERIFY(m_Backend->metering.isEmpty());
    QVERIFY(!form().TestMicrophone->isEnabled());

    // Nothing reaches the handler that is gone; saving still writes the page.
    handler->onTestSignalLevel();
    QVERIFY(!handler->isTesting());
    // The slots are called directly, as a late click or timer tick would reach them. With the
    // media handler gone they must do nothing.
    handler->onSignalLevelData();
    emit m_Host->saveSettings();
    // The lists keep their entries when the engine goes, so index 1 still yields "mic" for the
    // save.
    QCOMPARE(SettingsStoreFixture::value(Vorn::Settings::User, Recording).toByteArray(), QByteArray("mic"));
    emit m_Host->cancelSettings();
}

void TestAudioHandler::audioPageReadsTheDevicesWhenShown()
{
    Widgets::PreferencesWidget window(m_Sim.session.get(), {}, 0, nullptr);
    const Ui_preferencesForm& pages = *window.form();
    // Chosen before the window is shown, so that the Audio page cannot be the first one to appear
    // and start a reading.
    pages.preferencesTabs->setCurrentWidget(pages.generalTab);
    window.show();
    // Waits until the window is really on screen. The checks that follow then prove that showing
    // the window alone reads nothing.
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QVERIFY(!engine()->devicesLoaded());
    QCOMPARE(pages.recordingSelect->count(), 1);

    pages.preferencesTabs->setCurrentWidget(pages.audioTab);
    // The reading may come later than the change of tab, so the check waits for it while events
    // are processed.
    QTRY_VERIFY(engine()->devicesLoaded());
    // The default entry plus the two devices that init() put in the test back end.
    QCOMPARE(pages.recordingSelect->count(), 3);
    QCOMPARE(pages.playbackSelect->count(), 3);
    QVERIFY(pages.TestMicrophone->isEnabled());
}

void TestAudioHandler::mediaStackWaitsForTheAudioPage()
{
    // The media plugin itself in place of the test back end.
    m_Backend.reset();
    // init() has signed in with the test back end, so the plugin takes over before a device has
    // been read through the engine.
    MediaFiles::usePlugin();
    Widgets::PreferencesWidget window(m_Sim.session.get(), {}, 0, nullptr);
    const Ui_preferencesForm& pages = *window.form();
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QCOMPARE(pages.preferencesTabs->currentWidget(), pages.generalTab);
    // A window that is open on another tab must not have loaded the multimedia library. This can
    // be checked only once per process, as the library stays mapped after its first use.
    QVERIFY(!MediaFiles::libraryMapped("libQt5Multimedia"));

    pages.preferencesTabs->setCurrentWidget(pages.audioTab);
    QTRY_VERIFY(engine()->devicesLoaded());
    QVERIFY(MediaFiles::libraryMapped("libQt5Multimedia"));
    // Whatever this machine has, the page lists it after its first entry.
    QCOMPARE(pages.recordingSelect->count(), 1 + audio()->inputDevices().size());
    // The expected state comes from the machine itself, so the test also holds without a
    // microphone: the list then has 1 entry and the button stays disabled.
    QCOMPARE(pages.TestMicrophone->isEnabled(), !audio()->inputDevices().isEmpty());
}

QTEST_MAIN(TestAudioHandler)
#include "tst_audio_handler.moc"
