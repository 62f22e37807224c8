// The video pane: the preview box fitted to the camera's picture (sizes without area ignored),
// full-screen keys and clicks, and the pictures of a call reaching the surfaces named by the
// window ids the pane hands out, also while the window has turned updates off.
#include "libqml/components/communications/video_call.h"
#include "support/media_files.h"
#include "support/recording_media_backend.h"
#include "support/vorn_test_tuning.h"
#include "vorn/backend/media_engine/test_picture.h"
#include "vorn/media_engine/call_base_ptr.h"
#include "vorn/media_engine/call_controller_base.h"
#include "vorn/media_engine/call_video.h"
#include "vorn/media_engine/media_handler_video.h"
#include "vorn/media_engine/video_surfaces.h"

#include <QSignalSpy>
#include <QtTest>

#include <memory>

using QML::Communications::VideoCall;
using Vorn::MediaEngine::CallBasePtr;
using Vorn::MediaEngine::CallControllerBase;
using Vorn::MediaEngine::CallVideo;
using Vorn::MediaEngine::IMediaHandlerVideo;
using Vorn::MediaEngine::TestPicture;
using Vorn::MediaEngine::VideoSurfaces;
using Widgets::Custom::VideoPreview;

namespace {

// Counts the paint events and key presses a widget receives.
class EventCounter : public QObject
{
public:
    // Qt drops an event filter when the filter object is destroyed, so a counter on a test's stack
    // may go before the widget it watches. Installing it late leaves out the paints that came
    // earlier.
    explicit EventCounter(QWidget* widget) { widget->installEventFilter(this); }
    int paints = 0;

protected:
    // Returning false lets the event go on to the widget, so counting a paint does not suppress
    // it.
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Paint)
            ++paints;
        return false;
    }
};

// The window around the pane, which sees the keys the pane passes on.
class Host : public QWidget
{
public:
    QList<int> keys;

protected:
    // A key press that the pane ignores travels on to its parent widget and ends here, because the
    // base class handler is not called. An empty list therefore means that the pane consumed the
    // key.
    void keyPressEvent(QKeyEvent* event) override { keys.append(event->key()); }
};

} // namespace

// Each test works on a fresh pane inside a host window. CallVideo and CallBasePtr are given just
// the window ids, so these tests also cover the lookup from an id to the widget that draws.
class TestVideoCall : public QObject
{
    Q_OBJECT

private slots:
    // QtTest finds the tests as private slots. A slot ending in _data supplies rows for the slot
    // of the same name, and init() and cleanup() run around every row, not just around every
    // function.
    void init();
    void cleanup();
    void previewFitsTheCamera_data();
    void previewFitsTheCamera();
    void sameSizeRepaintsNothing();
    void previewSitsInTheCorner();
    void escapeAndDoubleClick();
    void windowIdsNameTheSurfaces();
    void remotePictureMoves();
    void picturesArriveWhileUpdatesAreOff();
    void cameraFillsThePreview();
    void withoutCameraThePreviewStaysEmpty();
    void aCallDrawsIntoTheWindowsItIsGiven();
    void theChosenCameraOpensAtItsLevel_data();
    void theChosenCameraOpensAtItsLevel();
    void pluginWithoutCameraLeavesThePreviewEmpty();
    void servicePicturesReplaceTheClientsOwn();

private:
    // Owns the pane as well, through the QObject parent.
    std::unique_ptr<Host> m_Host;
    // Not owning: it dangles once m_Host is reset, so a test that drops the host early must not
    // touch it afterwards.
    VideoCall* m_Video = nullptr;
};

void TestVideoCall::init()
{
    m_Host = std::make_unique<Host>();
    m_Video = new VideoCall(nullptr, m_Host.get());
    m_Host->resize(640, 400);
    // The host has no layout, so the pane keeps the size given here and the corner test can
    // compute with it.
    m_Video->resize(480, 300);
}

void TestVideoCall::cleanup()
{
    // Harmless when the test has already reset the host itself.
    m_Host.reset();
    m_Video = nullptr;
}

void TestVideoCall::previewFitsTheCamera_data()
{
    QTest::addColumn<QSize>("camera");
    QTest::addColumn<QSize>("preview");
    // For sizes without area the preview has to keep the size it started with, not collapse.
    const QSize unchanged(VideoCall::PreviewWidth, VideoCall::PreviewHeight);
    // The picture is scaled by the smaller of the two ratios to a 96 x 72 box. Here 96/640 and
    // 72/480 are both 0.15, so the box is filled exactly.
    QTest::newRow("VGA") << QSize(640, 480) << QSize(96, 72);
    // The width limits: 96/1280 = 0.075, and 720 * 0.075 = 54.
    QTest::newRow("HD") << QSize(1280, 720) << QSize(96, 54);
    // The height limits: 72/640 = 0.1125, and 480 * 0.1125 = 54.
    QTest::newRow("portrait") << QSize(480, 640) << QSize(54, 72);
    // Smaller pictures are enlarged too, here by three.
    QTest::newRow("small") << QSize(32, 24) << QSize(96, 72);
    // 72/10000 would leave the width at 0.0072 pixels, which must become 1 and not 0.
    QTest::newRow("a sliver keeps a pixel") << QSize(1, 10000) << QSize(1, 72);
    QTest::newRow("no width") << QSize(0, 480) << unchanged;
    QTest::newRow("no height") << QSize(640, 0) << unchanged;
    // Two negative sides still give a positive ratio, so checking the ratio alone would let this
    // through.
    QTest::newRow("negative") << QSize(-640, -480) << unchanged;
    QTest::newRow("not reported yet") << QSize(-1, -1) << unchanged;
}

void TestVideoCall::previewFitsTheCamera()
{
    QFETCH(QSize, camera);
    QFETCH(QSize, preview);
    m_Video->fitPreview(camera);
    // Minimum and maximum both equal the result, so the preview has a fixed size that a layout
    // cannot stretch.
    QCOMPARE(m_Video->preview()->minimumSize(), preview);
    QCOMPARE(m_Video->preview()->maximumSize(), preview);
    QCOMPARE(m_Video->preview()->size(), preview);
    // QSize counts 0 x 480 as valid, so previewSizeFor() has to return a size with a negative side
    // for such a camera, not merely an empty one.
    QCOMPARE(VideoCall::previewSizeFor(camera).isValid(), camera.width() > 0 && camera.height() > 0);
}

void TestVideoCall::sameSizeRepaintsNothing()
{
    m_Host->show();
    // Before the window is exposed no paint events arrive, and a count of zero would prove
    // nothing.
    QVERIFY(QTest::qWaitForWindowExposed(m_Host.get()));
    m_Video->setUpdatesEnabled(false);
    EventCounter counter(m_Video);
    // 640 x 480 gives 96 x 72, the size the preview already has.
    m_Video->fitPreview(QSize(640, 480));
    QCOMPARE(counter.paints, 0);
    // A new shape repaints at once although updates are off, and leaves them off.
    m_Video->fitPreview(QSize(1280, 720));
    // Checked without returning to the event loop: the repaint has to happen inside fitPreview().
    QVERIFY(counter.paints > 0);
    QVERIFY(!m_Video->updatesEnabled());
    QCOMPARE(m_Video->preview()->maximumSize(), QSize(96, 54));
}

void TestVideoCall::previewSitsInTheCorner()
{
    m_Host->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_Host.get()));
    QCOMPARE(m_Video->focusPolicy(), Qt::StrongFocus);
    QCOMPARE(m_Video->contentsMargins(), QMargins(10, 10, 10, 10));
    QVERIFY(m_Video->previewVisible());
    const QRect preview = m_Video->preview()->geometry();
    QCOMPARE(preview.size(), QSize(96, 72));
    // QRect::right() is left + width - 1, which is why one is taken off the pane's width here and
    // off its height below.
    QCOMPARE(preview.right(), m_Video->width() - 1 - VideoCall::Margin);
    QCOMPARE(preview.bottom(), m_Video->height() - 1 - VideoCall::Margin);
    m_Video->setPreviewVisible(false);
    QVERIFY(!m_Video->previewVisible());
    m_Video->setPreviewVisible(true);
    QVERIFY(m_Video->previewVisible());
}

void TestVideoCall::escapeAndDoubleClick()
{
    m_Host->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_Host.get()));
    QSignalSpy escape(m_Video, &VideoCall::videoEscapePressed);
    QSignalSpy doubleClick(m_Video, &VideoCall::videoDoubleClicked);
    QTest::keyClick(m_Video, Qt::Key_Escape);
    QCOMPARE(escape.size(), 1);
    // The pane keeps Escape to itself; other keys, such as A below, must still reach the window.
    QVERIFY(m_Host->keys.isEmpty());
    QTest::keyClick(m_Video, Qt::Key_A);
    QCOMPARE(escape.size(), 1);
    QCOMPARE(m_Host->keys, QList<int>({Qt::Key_A}));
    QTest::mouseDClick(m_Video, Qt::LeftButton);
    QCOMPARE(doubleClick.size(), 1);
}

void TestVideoCall::windowIdsNameTheSurfaces()
{
    const QVariant remote = m_Video->remoteWindowId();
    const QVariant local = m_Video->previewWindowId();
    QVERIFY(remote.isValid() && local.isValid());
    QVERIFY(remote != local);
    // The registry deals in VideoSink pointers. The cast yields the sink part of the widget, whose
    // address may differ from that of the widget itself.
    QCOMPARE(VideoSurfaces::find(remote), static_cast<Vorn::MediaEngine::VideoSink*>(m_Video));
    QCOMPARE(VideoSurfaces::find(local), static_cast<Vorn::MediaEngine::VideoSink*>(m_Video->preview()));
    QVERIFY(!VideoSurfaces::find(QVariant()));
    // A pointer that was not registered must be refused by lookup. Casting whatever the variant
    // holds would return this test object as a surface.
    QVERIFY(!VideoSurfaces::find(QVariant::fromValue<void*>(this)));
    // A surface that has gone is never reached again.
    m_Host.reset();
    // The variants outlive the widgets, so the ids must have been taken out of the registry when
    // the widgets were destroyed.
    QVERIFY(!VideoSurfaces::find(remote));
    QVERIFY(!VideoSurfaces::find(local));
}

void TestVideoCall::remotePictureMoves()
{
    TestPicture picture;
    picture.setCaption(QStringLiteral("<b>Ann</b>"));
    // A picture depends on its frame number alone: the same number gives the same image, the next
    // number a different one. The movement test below relies on that.
    QCOMPARE(picture.draw(3), picture.draw(3));
    QVERIFY(picture.draw(3) != picture.draw(4));
    QCOMPARE(picture.draw(0).size(), QSize(TestPicture::Width, TestPicture::Height));

    CallVideo call;
    call.setRemoteVideoWindow(m_Video->remoteWindowId());
    // Naming the window does not start the pictures; setActive() does.
    QVERIFY(m_Video->frame().isNull());
    call.setActive(true);
    QTRY_VERIFY(!m_Video->frame().isNull());
    // QImage shares its data until written to, so this copy keeps the first picture while the pane
    // moves on to the next.
    const QImage first = m_Video->frame();
    QTRY_VERIFY(m_Video->frame() != first);
    // Only the remote surface gets the service's picture.
    QVERIFY(m_Video->preview()->frame().isNull());
    call.setActive(false);
    // Not a QTRY check: the surface must be black as soon as setActive(false) returns.
    QVERIFY(m_Video->frame().isNull());
}

void TestVideoCall::picturesArriveWhileUpdatesAreOff()
{
    m_Host->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_Host.get()));
    m_Video->setUpdatesEnabled(false);
    EventCounter counter(m_Video);
    CallVideo call;
    call.setRemoteVideoWindow(m_Video->remoteWindowId());
    call.setActive(true);
    // With updates off, update() and repaint() deliver no paint event, so the pane has to get
    // round that for each picture. Two paints show that it goes on beyond the first one.
    QTRY_VERIFY(counter.paints >= 2);
    QVERIFY(!m_Video->updatesEnabled());
    // Taken off the surface: it goes black and hears no more.
    call.setRemoteVideoWindow(QVariant());
    QVERIFY(m_Video->frame().isNull());
    // Three frame intervals are long enough for a picture still under way to show up.
    QTest::qWait(3 * TestPicture::FrameInterval);
    QVERIFY(m_Video->frame().isNull());
}

void TestVideoCall::cameraFillsThePreview()
{
    RecordingMediaBackend device;
    device.cameraPicture = QImage(1280, 720, QImage::Format_RGB32);
    device.cameraPicture.fill(Qt::darkGreen);
    CallVideo call;
    QSignalSpy sized(&call, &CallVideo::localVideoSizeChanged);
    call.setLocalVideoWindow(m_Video->previewWindowId());
    // QSize(-1, -1) stands for a camera that has not reported a size; fitPreview() ignores it.
    QCOMPARE(call.localVideoSize(), QSize(-1, -1));
    call.setActive(true);
    // One signal for the first picture, not one per frame.
    QTRY_COMPARE(sized.size(), 1);
    QVERIFY(call.isLocalVideoActive());
    QCOMPARE(call.localVideoSize(), QSize(1280, 720));
    // The surface keeps the picture at the camera's own size; what gets fitted is the widget.
    QCOMPARE(m_Video->preview()->frame().size(), QSize(1280, 720));
    // What the window does with the size it hears.
    m_Video->fitPreview(call.localVideoSize());
    QCOMPARE(m_Video->preview()->size(), QSize(96, 54));
    call.setActive(false);
    QVERIFY(!call.isLocalVideoActive());
    QVERIFY(m_Video->preview()->frame().isNull());
}

void TestVideoCall::withoutCameraThePreviewStaysEmpty()
{
    RecordingMediaBackend device;
    CallVideo call;
    call.setLocalVideoWindow(m_Video->previewWindowId());
    call.setActive(true);
    // The camera was requested but delivers no picture, which differs from a call that does not
    // ask at all.
    QCOMPARE(device.camerasAsked, 1);
    QTest::qWait(2 * TestPicture::FrameInterval);
    QVERIFY(!call.isLocalVideoActive());
    QVERIFY(m_Video->preview()->frame().isNull());
    // No media back end at all: the same.
    Vorn::Media::TestTuning::setBackend(nullptr);
    // A new call is needed, since the first one is already active and has made its request.
    CallVideo other;
    other.setLocalVideoWindow(m_Video->previewWindowId());
    other.setActive(true);
    QVERIFY(!other.isLocalVideoActive());
}

void TestVideoCall::aCallDrawsIntoTheWindowsItIsGiven()
{
    RecordingMediaBackend device;
    device.cameraPicture = QImage(480, 640, QImage::Format_RGB32);
    device.cameraPicture.fill(Qt::darkBlue);
    QObject owner;
    // The owner deletes the call when the test ends, before the recording device declared above it
    // goes.
    auto* call = new CallBasePtr(CallBasePtr::VideoCall, CallBasePtr::Calling, &owner);
    QSignalSpy sized(call, &CallBasePtr::localVideoSizeChanged);
    call->setRemoteVideoWindow(m_Video->remoteWindowId(), true);
    call->setPreviewVideoWindow(m_Video->previewWindowId());
    // Nothing is drawn before the call connects.
    QTest::qWait(3 * TestPicture::FrameInterval);
    QVERIFY(m_Video->frame().isNull());
    // The camera must stay closed until the call connects, not just remain undrawn.
    QCOMPARE(device.camerasAsked, 0);
    call->setCallState(CallBasePtr::Connected);
    QTRY_VERIFY(!m_Video->frame().isNull());
    QTRY_COMPARE(m_Video->preview()->frame().size(), QSize(480, 640));
    QCOMPARE(sized.size(), 1);
    // Held: both surfaces go black, and the call hears that the camera stopped.
    call->setCallState(CallBasePtr::Held);
    QVERIFY(m_Video->frame().isNull());
    QVERIFY(m_Video->preview()->frame().isNull());
    // The second signal comes from the stop, as the first came from the camera's size becoming
    // known.
    QCOMPARE(sized.size(), 2);
    // Resumed, then the remote window taken away: the preview alone runs on.
    call->setCallState(CallBasePtr::Connected);
    call->setRemoteVideoWindow(QVariant(), false);
    QTRY_VERIFY(!m_Video->preview()->frame().isNull());
    QVERIFY(m_Video->frame().isNull());
    // The widgets going first leave the call drawing nowhere.
    m_Host.reset();
    // The call is still connected and holds ids whose widgets are gone. Waiting two intervals
    // gives it the chance to draw through a dangling pointer, which would show as a crash.
    QTest::qWait(2 * TestPicture::FrameInterval);
}

void TestVideoCall::theChosenCameraOpensAtItsLevel_data()
{
    QTest::addColumn<QByteArray>("chosen");
    QTest::addColumn<int>("level");
    QTest::addColumn<QSize>("resolution");
    // The level picks 1280 x 720 out of the middle of cam-b's list, so taking the first or the
    // last entry would fail.
    QTest::newRow("second camera, Large") << QByteArray("cam-b") << int(IMediaHandlerVideo::Large) << QSize(1280, 720);
    QTest::newRow("second camera, Small") << QByteArray("cam-b") << int(IMediaHandlerVideo::Small) << QSize(320, 240);
    // Its largest size, for a level bigger than it offers.
    QTest::newRow("first camera, HD") << QByteArray("cam-a") << int(IMediaHandlerVideo::Hd) << QSize(640, 480);
    // The invalid size tells the device to choose for itself.
    QTest::newRow("no level: its own size") << QByteArray("cam-a") << -1 << QSize();
}

// The engine's capture camera, as the user's choice made it, opens for a call's preview at the
// device size of its level.
void TestVideoCall::theChosenCameraOpensAtItsLevel()
{
    QFETCH(QByteArray, chosen);
    QFETCH(int, level);
    QFETCH(QSize, resolution);
    RecordingMediaBackend device;
    // An image needs a real size, so the row without a resolution uses 640 x 480.
    device.cameraPicture = QImage(resolution.isValid() ? resolution : QSize(640, 480), QImage::Format_RGB32);
    CallControllerBase engine(nullptr);
    engine.setDeviceSource([] {
        Vorn::Media::Devices machine;
        machine.cameras = {{"cam-a", QStringLiteral("Camera A")}, {"cam-b", QStringLiteral("Camera B")}};
        // The default is cam-a, so the cam-b rows fail if the user's choice is ignored.
        machine.defaultCamera = "cam-a";
        machine.cameraResolutions.insert("cam-a", {{320, 240}, {640, 480}});
        machine.cameraResolutions.insert("cam-b", {{1920, 1080}, {1280, 720}, {320, 240}});
        return machine;
    });
    // Reads the device source, so it has to follow setDeviceSource() and precede findCamera().
    engine.loadDevices();
    IMediaHandlerVideo::Camera camera = engine.GetMediaHandlerVideo()->findCamera(chosen);
    // Changes the local camera object; setCaptureCamera() then hands it to the engine.
    camera.setSelectedProfileLevel(level);
    QVERIFY(engine.GetMediaHandlerVideo()->setCaptureCamera(camera));

    QObject owner;
    auto* call = new CallBasePtr(CallBasePtr::VideoCall, CallBasePtr::Calling, &owner);
    // Links the call to the engine and thus to the chosen camera. It has to happen before the call
    // connects, as the camera is opened then.
    engine.addCall(call, false);
    call->setPreviewVideoWindow(m_Video->previewWindowId());
    call->setCallState(CallBasePtr::Connected);
    QCOMPARE(device.camerasAsked, 1);
    QCOMPARE(device.cameraDevice, chosen);
    QCOMPARE(device.cameraResolution, resolution);
    QTRY_COMPARE(m_Video->preview()->frame().size(), device.cameraPicture.size());
}

void TestVideoCall::pluginWithoutCameraLeavesThePreviewEmpty()
{
    Vorn::Media::TestTuning::resetBackend();
    MediaFiles::usePlugin();
    Vorn::Media::Backend* backend = Vorn::Media::backend();
    QVERIFY(backend);
    // With a real camera the outcome would depend on the machine.
    if (!backend->devices().cameras.isEmpty())
        QSKIP("This machine has a camera");
    CallVideo call;
    call.setLocalVideoWindow(m_Video->previewWindowId());
    call.setActive(true);
    QTest::qWait(3 * TestPicture::FrameInterval);
    QVERIFY(!call.isLocalVideoActive());
    QVERIFY(m_Video->preview()->frame().isNull());
    // Leaves no plugin back end behind for the tests that follow.
    Vorn::Media::TestTuning::resetBackend();
}

// A call whose service sends its pictures: they reach the surfaces while the call carries video;
// neither the test picture nor the client's camera starts.
void TestVideoCall::servicePicturesReplaceTheClientsOwn()
{
    RecordingMediaBackend device;
    // The device does have a picture to offer, so an empty preview shows that the camera was left
    // alone.
    device.cameraPicture = QImage(640, 480, QImage::Format_RGB32);
    CallVideo call;
    QSignalSpy sized(&call, &CallVideo::localVideoSizeChanged);
    // Set before the call becomes active, which is when the call would otherwise start its own
    // sources.
    call.setServiceFrames(true);
    call.setRemoteVideoWindow(m_Video->remoteWindowId());
    call.setLocalVideoWindow(m_Video->previewWindowId());
    QImage remote(320, 240, QImage::Format_RGB32);
    remote.fill(Qt::darkRed);
    // Not drawn before the call carries video.
    call.showFrame(false, remote);
    QVERIFY(m_Video->frame().isNull());
    call.setActive(true);
    QCOMPARE(device.camerasAsked, 0);
    QTest::qWait(3 * TestPicture::FrameInterval);
    // The picture refused earlier must not turn up late either.
    QVERIFY(m_Video->frame().isNull());
    call.showFrame(false, remote);
    // The flag of showFrame() chooses the surface: false draws to the remote window, true to the
    // preview.
    QCOMPARE(m_Video->frame(), remote);
    QVERIFY(m_Video->preview()->frame().isNull());
    QImage own(352, 288, QImage::Format_RGB32);
    own.fill(Qt::darkCyan);
    call.showFrame(true, own);
    QCOMPARE(m_Video->preview()->frame(), own);
    // With service pictures the size of the own picture takes the place of the camera's, and its
    // change is signalled the same way.
    QCOMPARE(call.localVideoSize(), own.size());
    QCOMPARE(sized.size(), 1);
    // Stopped: both surfaces go black and the camera's size is forgotten.
    call.setActive(false);
    QVERIFY(m_Video->frame().isNull());
    QVERIFY(m_Video->preview()->frame().isNull());
    QCOMPARE(call.localVideoSize(), QSize(-1, -1));
    QCOMPARE(sized.size(), 2);
}

// Supplies the QApplication that widgets need. The moc output is included below because the
// Q_OBJECT class is declared in this source file.
QTEST_MAIN(TestVideoCall)
#include "tst_video_call.moc"
