// The Video page over the session's media engine and the real settings store: the cameras and
// their capture sizes as radio buttons, what saving writes and sets on the cameras, and cameras
// plugged in or out while the page is open.
#include "Preferences/preferences_widget.h"
#include "Preferences/ui_preferences_form.h"
#include "Preferences/video_handler.h"
#include "Utils/text/string_helper.h"
#include "support/settings_store_fixture.h"
#include "support/sim_fixtures.h"
#include "support/sim_session.h"
#include "vorn/media_engine/call_controller_base.h"
#include "vorn/media_engine/media_handler_audio.h"
#include "vorn/media_engine/media_handler_video.h"
#include "vorn/settings/settings.h"
#include "vorn/settings/settings_catalogue.h"

#include <QRadioButton>
#include <QtTest>

#include <memory>

using Vorn::SettingsCatalogue;
using Vorn::Media::Devices;
using Vorn::MediaEngine::CallControllerBase;
using Vorn::MediaEngine::IMediaHandlerVideo;
using Sizes = QList<QSize>;

namespace {

// Sizes for a machine() call that names none. In the tests below they give the buttons Small,
// Medium and Large, in that order.
const Sizes Webcam {{320, 240}, {640, 480}, {1280, 720}};

// Builds what the device source reports for the given camera ids. machine({"cam-a", "cam-b"})
// gives "Camera cam-a" and "Camera cam-b", both with the same sizes, and cam-a as the default.
Devices machine(const QList<QByteArray>& cameras, const Sizes& resolutions = Webcam)
{
    Devices devices;
    for (const QByteArray& id : cameras) {
        devices.cameras.append({id, QStringLiteral("Camera ") + QString::fromLatin1(id)});
        devices.cameraResolutions.insert(id, resolutions);
    }
    // first() must not be called on an empty list, so without cameras the default stays as
    // Devices() left it.
    if (!cameras.isEmpty())
        devices.defaultCamera = cameras.first();
    return devices;
}

} // namespace

// Keeps a settings store, an engine and a Video page for the running test. A test changes
// m_Machine or the settings first and then calls openPage(), because the page picks its camera and
// size from what it finds there.
class TestVideoHandler : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void sizeButtons_data();
    void sizeButtons();
    void twoCamerasSaveTheLevelOnBoth();
    void cameraWithoutSizesSavesNoLevel();
    void unpluggingTheChosenCamera();
    void aCameraStillPresentStaysChosen();
    void storedCameraNotConnected();
    void noCameraSavesNothingChosen();
    void devicesReadAfterThePageWasBuilt();
    void saveBeforeTheCamerasAreReadKeepsTheStoredCamera();
    void engineGoneWhileThePageIsOpen();
    void theWindowsVideoPageReadsTheDevicesWhenShown();

private:
    // The page as the container builds it, over the machine's devices read now (or later).
    void openPage(bool readDevices = true);
    // Asks the engine at every call, so it must not be used once m_Engine has been reset.
    IMediaHandlerVideo* video() const { return m_Engine->GetMediaHandlerVideo(); }
    // Searches the size box anew at every call, because the page replaces its buttons when the
    // camera or its sizes change. Button pointers should not be kept across such a change.
    QList<QRadioButton*> buttons() const { return m_Form.videoSizeBox->findChildren<QRadioButton*>(); }
    QStringList sizeTexts() const;
    QString checkedSize() const;
    QStringList cameraTexts() const;
    void plug(const Devices& devices);
    // Goes through the container's signal, so the tests also cover the handler being connected to
    // it.
    void save() { emit m_Container->saveSettings(); }

    std::unique_ptr<SettingsStoreFixture> m_Stores;
    // The engine sees a change here only when it next asks its device source, by loadDevices() or
    // by the refresh in plug().
    Devices m_Machine;
    std::unique_ptr<CallControllerBase> m_Engine;
    std::unique_ptr<Widgets::PreferencesWidget> m_Container;
    std::unique_ptr<QWidget> m_Page;
    // Holds plain pointers to widgets that live in m_Page, so they are valid only between
    // openPage() and cleanup().
    Ui_preferencesForm m_Form;
    Preferences::VideoHandler* m_Handler = nullptr;
};

// Runs before every test function and every data row, so no stored setting or camera level carries
// over. No device is read yet.
void TestVideoHandler::init()
{
    m_Stores = std::make_unique<SettingsStoreFixture>();
    m_Machine = machine({"cam-a", "cam-b"});
    m_Engine = std::make_unique<CallControllerBase>(nullptr);
    // The lambda returns m_Machine as it is at the moment of the call, so a test can replace the
    // machine after this point.
    m_Engine->setDeviceSource([this] { return m_Machine; });
}

// The container goes before the page although it was created first, so that nothing it holds can
// touch the widgets in m_Form after they are deleted. The engine and the settings store outlast
// both.
void TestVideoHandler::cleanup()
{
    m_Container.reset();
    m_Handler = nullptr;
    m_Page.reset();
    m_Engine.reset();
    m_Stores.reset();
}

void TestVideoHandler::openPage(bool readDevices)
{
    // A test may have loaded the devices already to set a level on a camera. sizeButtons() relies
    // on that level surviving this second call.
    if (readDevices)
        m_Engine->loadDevices();
    m_Container
        = std::make_unique<Widgets::PreferencesWidget>(nullptr, Widgets::PreferencesWidget::Translators(), 2, nullptr);
    m_Page = std::make_unique<QWidget>();
    // The handler gets a pointer to m_Form, so the form must be filled in before the handler is
    // created.
    m_Form.setupUi(m_Page.get());
    m_Handler = new Preferences::VideoHandler(&m_Form, video(), m_Container.get());
}

QStringList TestVideoHandler::sizeTexts() const
{
    QStringList texts;
    for (QRadioButton* button : buttons())
        texts.append(button->text());
    return texts;
}

// Joins the texts of all checked buttons, so a broken exclusive choice shows up as "Small,HD" and
// a missing one as an empty string, and the comparison fails in both cases.
QString TestVideoHandler::checkedSize() const
{
    QStringList checked;
    for (QRadioButton* button : buttons()) {
        if (button->isChecked())
            checked.append(button->text());
    }
    return checked.join(QLatin1Char(','));
}

QStringList TestVideoHandler::cameraTexts() const
{
    QStringList texts;
    for (int index = 0; index < m_Form.videoCaptureSelect->count(); ++index)
        texts.append(m_Form.videoCaptureSelect->itemText(index));
    return texts;
}

// Replaces the machine before the refresh, because the refresh is what makes the engine ask its
// device source again. It is called on the audio handler, and the tests expect the camera list to
// follow as well.
void TestVideoHandler::plug(const Devices& devices)
{
    m_Machine = devices;
    m_Engine->GetMediaHandlerAudio()->refresh();
}

// A current level that the camera offers is checked, otherwise the largest offered size is. Level
// 20 gives "Medium" in the first row, while 30 and -1 match no button there and give "HD".
void TestVideoHandler::sizeButtons_data()
{
    QTest::addColumn<Sizes>("resolutions");
    QTest::addColumn<int>("current");
    QTest::addColumn<QStringList>("texts");
    QTest::addColumn<QString>("checked");
    // The sizes are out of order and 800x600 has no button of its own, so four sizes must give
    // three buttons, sorted from small to large.
    const Sizes smallMediumHd {{1920, 1080}, {640, 480}, {320, 240}, {800, 600}};
    const QStringList threeSizes {QStringLiteral("Small"), QStringLiteral("Medium"), QStringLiteral("HD")};
    QTest::newRow("current offered") << smallMediumHd << 20 << threeSizes << "Medium";
    QTest::newRow("current not offered: the largest") << smallMediumHd << 30 << threeSizes << "HD";
    QTest::newRow("none selected: the largest") << smallMediumHd << -1 << threeSizes << "HD";
    QTest::newRow("the smallest") << Webcam << 12 << QStringList {"Small", "Medium", "Large"} << "Small";
}

void TestVideoHandler::sizeButtons()
{
    QFETCH(Sizes, resolutions);
    QFETCH(int, current);
    QFETCH(QStringList, texts);
    QFETCH(QString, checked);
    m_Machine = machine({"cam-a"}, resolutions);
    m_Engine->loadDevices();
    // The level is set on the engine's camera before the page is built, since the page checks its
    // button from it. findCamera() needs the devices loaded first.
    video()->findCamera("cam-a").setSelectedProfileLevel(current);
    openPage();
    // isHidden() is asked because the page is never shown here, and isVisible() would be false
    // whatever the handler did.
    QVERIFY(!m_Form.videoSizeBox->isHidden());
    QCOMPARE(sizeTexts(), texts);
    QCOMPARE(checkedSize(), checked);
    // Each button carries the level its text names.
    for (QRadioButton* button : buttons())
        QCOMPARE(Utils::StringHelper::videoProfileName(button->property("profileLevel").toInt()), button->text());
    // The layout may hold nothing beside the buttons, such as an item left from the form or from
    // an earlier build.
    QCOMPARE(m_Form.videoSizeLayout->count(), texts.size());
}

// Choosing the second camera with "Large": every camera gets the level, the chosen one is stored.
void TestVideoHandler::twoCamerasSaveTheLevelOnBoth()
{
    openPage();
    QCOMPARE(cameraTexts(), (QStringList {"Camera cam-a", "Camera cam-b"}));
    QCOMPARE(m_Form.videoCaptureSelect->currentIndex(), 0);
    // Only the selection in the page changes here, and the size buttons are built again for cam-b.
    m_Form.videoCaptureSelect->setCurrentIndex(1);
    QCOMPARE(sizeTexts(), (QStringList {"Small", "Medium", "Large"}));
    buttons().at(2)->setChecked(true);
    // Nothing reaches the cameras before saving.
    QCOMPARE(video()->findCamera("cam-b").selectedProfileLevel(), -1);
    save();
    QCOMPARE(video()->findCamera("cam-a").selectedProfileLevel(), int(IMediaHandlerVideo::Large));
    QCOMPARE(video()->findCamera("cam-b").selectedProfileLevel(), int(IMediaHandlerVideo::Large));
    QCOMPARE(Vorn::readSetting(SettingsCatalogue::VideoCaptureDevice), QStringLiteral("cam-b"));
    QCOMPARE(Vorn::readSetting(SettingsCatalogue::VideoCaptureResolution), int(IMediaHandlerVideo::Large));
}

// 800x600 has no button, so these cameras offer no size. Saving then replaces the stored Large
// with -1 and clears the level on both cameras.
void TestVideoHandler::cameraWithoutSizesSavesNoLevel()
{
    Vorn::writeSetting(SettingsCatalogue::VideoCaptureResolution, int(IMediaHandlerVideo::Large));
    m_Machine = machine({"cam-a", "cam-b"}, Sizes {{800, 600}});
    m_Engine->loadDevices();
    // cam-b is not the chosen camera, yet its level must be back at -1 after saving, which shows
    // that the reset reaches every camera.
    video()->findCamera("cam-b").setSelectedProfileLevel(IMediaHandlerVideo::Small);
    openPage();
    QVERIFY(m_Form.videoSizeBox->isHidden());
    QVERIFY(buttons().isEmpty());
    save();
    QCOMPARE(Vorn::readSetting(SettingsCatalogue::VideoCaptureResolution), -1);
    QCOMPARE(Vorn::readSetting(SettingsCatalogue::VideoCaptureDevice), QStringLiteral("cam-a"));
    QCOMPARE(video()->findCamera("cam-a").selectedProfileLevel(), -1);
    QCOMPARE(video()->findCamera("cam-b").selectedProfileLevel(), -1);
}

// The chosen camera unplugged: the first one left is chosen and its sizes shown.
void TestVideoHandler::unpluggingTheChosenCamera()
{
    Vorn::writeSetting(SettingsCatalogue::VideoCaptureDevice, QStringLiteral("cam-b"));
    // One size that differs from the others makes it visible whose buttons are shown: "HD" belongs
    // to cam-b, and "Small" to the cameras plugged in below.
    m_Machine.cameraResolutions.insert("cam-b", Sizes {{1920, 1080}});
    openPage();
    QCOMPARE(m_Form.videoCaptureSelect->currentText(), QStringLiteral("Camera cam-b"));
    QCOMPARE(sizeTexts(), QStringList {"HD"});

    // cam-c comes first and is the new default, yet the page lists cam-a first and chooses it. The
    // fallback therefore follows the order of the list, not the machine's default.
    plug(machine({"cam-c", "cam-a"}, Sizes {{320, 240}}));
    QCOMPARE(cameraTexts(), (QStringList {"Camera cam-a", "Camera cam-c"}));
    QCOMPARE(m_Form.videoCaptureSelect->currentText(), QStringLiteral("Camera cam-a"));
    QCOMPARE(sizeTexts(), QStringList {"Small"});
    QCOMPARE(checkedSize(), QStringLiteral("Small"));
    // The fallback counts as a choice, so saving overwrites the stored cam-b without any click by
    // the user.
    save();
    QCOMPARE(Vorn::readSetting(SettingsCatalogue::VideoCaptureDevice), QStringLiteral("cam-a"));
    QCOMPARE(Vorn::readSetting(SettingsCatalogue::VideoCaptureResolution), int(IMediaHandlerVideo::Small));
}

// A camera chosen but not saved stays chosen while another is plugged in; the unplugged one leaves
// the list only.
void TestVideoHandler::aCameraStillPresentStaysChosen()
{
    m_Machine = machine({"cam-a", "cam-b", "cam-c"});
    openPage();
    m_Form.videoCaptureSelect->setCurrentIndex(1);
    // cam-b moves from index 1 to index 0. The selection has to follow the camera's id, because
    // keeping the index would select cam-c.
    plug(machine({"cam-b", "cam-c", "cam-d"}));
    QCOMPARE(cameraTexts(), (QStringList {"Camera cam-b", "Camera cam-c", "Camera cam-d"}));
    QCOMPARE(m_Form.videoCaptureSelect->currentText(), QStringLiteral("Camera cam-b"));
    QCOMPARE(sizeTexts(), (QStringList {"Small", "Medium", "Large"}));
    // Three and not six: the buttons built before the change must have left the layout.
    QCOMPARE(m_Form.videoSizeLayout->count(), 3);
}

// A stored id that matches no connected camera falls back to the first camera, and the next save
// replaces the stored id with that one.
void TestVideoHandler::storedCameraNotConnected()
{
    Vorn::writeSetting(SettingsCatalogue::VideoCaptureDevice, QStringLiteral("cam-x"));
    openPage();
    QCOMPARE(m_Form.videoCaptureSelect->currentText(), QStringLiteral("Camera cam-a"));
    save();
    QCOMPARE(Vorn::readSetting(SettingsCatalogue::VideoCaptureDevice), QStringLiteral("cam-a"));
    // No level was selected: the largest size was offered checked, and is what is saved.
    QCOMPARE(Vorn::readSetting(SettingsCatalogue::VideoCaptureResolution), int(IMediaHandlerVideo::Large));
}

void TestVideoHandler::noCameraSavesNothingChosen()
{
    Vorn::writeSetting(SettingsCatalogue::VideoCaptureDevice, QStringLiteral("cam-a"));
    Vorn::writeSetting(SettingsCatalogue::VideoCaptureResolution, int(IMediaHandlerVideo::Hd));
    // The devices are read here and none is found, so saving clears both settings. When they have
    // not been read at all, saving leaves the settings alone, as a later test checks.
    m_Machine = Devices();
    openPage();
    QCOMPARE(m_Form.videoCaptureSelect->count(), 0);
    // The empty list says why.
    QCOMPARE(m_Form.videoCaptureSelect->currentIndex(), -1);
    QCOMPARE(m_Form.videoCaptureSelect->placeholderText(), QStringLiteral("No camera was found"));
    // The size group keeps the form's state.
    QVERIFY(!m_Form.videoSizeBox->isHidden());
    QVERIFY(buttons().isEmpty());
    save();
    // QString compares a null and an empty text as equal, so this accepts either form of an empty
    // setting.
    QCOMPARE(Vorn::readSetting(SettingsCatalogue::VideoCaptureDevice), QString());
    QCOMPARE(Vorn::readSetting(SettingsCatalogue::VideoCaptureResolution), -1);
}

// The page is built before the devices are read (they are read when it is first shown): the
// stored camera is chosen once they arrive.
void TestVideoHandler::devicesReadAfterThePageWasBuilt()
{
    Vorn::writeSetting(SettingsCatalogue::VideoCaptureDevice, QStringLiteral("cam-b"));
    openPage(false);
    QCOMPARE(m_Form.videoCaptureSelect->count(), 0);
    // The page is open already and has to fill itself from the engine's notice. Nothing else in
    // the test touches it between this call and the checks.
    m_Engine->loadDevices();
    QCOMPARE(cameraTexts(), (QStringList {"Camera cam-a", "Camera cam-b"}));
    QCOMPARE(m_Form.videoCaptureSelect->currentText(), QStringLiteral("Camera cam-b"));
    QCOMPARE(sizeTexts(), (QStringList {"Small", "Medium", "Large"}));
}

// Saved before the engine read the cameras, the page shows none: the stored camera and size stay.
void TestVideoHandler::saveBeforeTheCamerasAreReadKeepsTheStoredCamera()
{
    Vorn::writeSetting(SettingsCatalogue::VideoCaptureDevice, QStringLiteral("cam-b"));
    Vorn::writeSetting(SettingsCatalogue::VideoCaptureResolution, int(IMediaHandlerVideo::Large));
    openPage(false);
    save();
    QCOMPARE(Vorn::readSetting(SettingsCatalogue::VideoCaptureDevice), QStringLiteral("cam-b"));
    QCOMPARE(Vorn::readSetting(SettingsCatalogue::VideoCaptureResolution), int(IMediaHandlerVideo::Large));
}

// The session's engine ends while the page is open: the page stays as it is, and saving keeps the
// stored choice instead of storing no camera.
void TestVideoHandler::engineGoneWhileThePageIsOpen()
{
    Vorn::writeSetting(SettingsCatalogue::VideoCaptureDevice, QStringLiteral("cam-b"));
    Vorn::writeSetting(SettingsCatalogue::VideoCaptureResolution, int(IMediaHandlerVideo::Large));
    openPage();
    // The handler was given the engine's video handler, which ends here. From now on neither the
    // page nor this test may use it.
    m_Engine.reset();
    QCOMPARE(m_Form.videoCaptureSelect->currentText(), QStringLiteral("Camera cam-b"));
    // A change of camera makes the page build its sizes again. With no engine to ask, it has to
    // end up with no buttons.
    m_Form.videoCaptureSelect->setCurrentIndex(0);
    QVERIFY(buttons().isEmpty());
    save();
    QCOMPARE(Vorn::readSetting(SettingsCatalogue::VideoCaptureDevice), QStringLiteral("cam-b"));
    QCOMPARE(Vorn::readSetting(SettingsCatalogue::VideoCaptureResolution), int(IMediaHandlerVideo::Large));
}

// The whole container over a signed-in session: building it reads no device; the Video tab shown
// for the first time does, and the page then offers the stored camera.
void TestVideoHandler::theWindowsVideoPageReadsTheDevicesWhenShown()
{
    Vorn::writeSetting(SettingsCatalogue::VideoCaptureDevice, QStringLiteral("cam-b"));
    SimSession sim;
    sim.load(SimFixtures::oneAccount("\"contacts\": []"));
    sim.config = SimFixtures::config(QStringLiteral("A"), {{100, QStringLiteral("true")}});
    sim.signIn(QStringLiteral("x@example.net"), QStringLiteral("p"));
    CallControllerBase* engine = sim.session->getCallController();
    QVERIFY(engine);
    // The session has an engine of its own, so m_Engine plays no part here. The source must be set
    // before the Video tab is shown, because that is when it is asked.
    engine->setDeviceSource([this] { return m_Machine; });

    Widgets::PreferencesWidget window(sim.session.get(), Widgets::PreferencesWidget::Translators(), 0, nullptr);
    Ui_preferencesForm* form = window.form();
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    // The window opens on another tab, which is why the devices are still unread and the camera
    // list is empty at this point.
    QCOMPARE(form->preferencesTabs->currentWidget(), form->generalTab);
    QVERIFY(!engine->devicesLoaded());
    QCOMPARE(form->videoCaptureSelect->count(), 0);

    // The checks follow without an event loop in between, so the devices must be read within this
    // call.
    form->preferencesTabs->setCurrentWidget(form->videoTab);
    QVERIFY(engine->devicesLoaded());
    QCOMPARE(form->videoCaptureSelect->count(), 2);
    QCOMPARE(form->videoCaptureSelect->currentText(), QStringLiteral("Camera cam-b"));
    const QList<QRadioButton*> sizes = form->videoSizeBox->findChildren<QRadioButton*>();
    QCOMPARE(sizes.size(), 3);
    // What the user sees: the sizes under the camera, the stored camera's current size checked.
    for (QRadioButton* size : sizes)
        QTRY_VERIFY(size->isVisible());
    // Index 1 is Medium in the Small, Medium, Large order, and Medium is what both the setting and
    // the camera must hold after the save.
    sizes.at(1)->setChecked(true);
    emit window.saveSettings();
    QCOMPARE(Vorn::readSetting(SettingsCatalogue::VideoCaptureResolution), int(IMediaHandlerVideo::Medium));
    QCOMPARE(
        engine->GetMediaHandlerVideo()->findCamera("cam-b").selectedProfileLevel(), int(IMediaHandlerVideo::Medium));
}

// Widgets need a QApplication, which this macro creates before it runs the tests.
QTEST_MAIN(TestVideoHandler)
#include "tst_video_handler.moc"
