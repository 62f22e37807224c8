// The two share views over a session's share as the service reports it: what they paint and where,
// their shape (sizes of zero never make one), what they tell the pane (started, stopped, the end
// of the session's share), and what the first back end's view asks of the service before it shows.
#include "libqml/components/view_share.h"
#include "libqml/components/view_share_dxv.h"
#include "libqml/utils/style.h"
#include "support/sim_fixtures.h"
#include "support/sim_session.h"
#include "vorn/controllers/comms_session_controller.h"
#include "vorn/controllers/communication_session.h"
#include "vorn/sim/service.h"
#include "vorn/webcollab/session_share.h"

#include <QPainter>
#include <QSignalSpy>
#include <QtTest>

#include <cmath>
#include <memory>

using Vorn::Webcollab::SessionShare;
using Vorn::Webcollab::WebcollabBase;

namespace {

const QColor Red(255, 0, 0);

// RGB32 has no transparency, so a painted frame is opaque and can't be mistaken for the untouched
// canvas.
QImage filled(const QSize& size, const QColor& colour = Red)
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(colour);
    return image;
}

// What the item paints on a transparent canvas of its size.
QImage painted(QQuickPaintedItem& item)
{
    // The item is painted straight into an image, so no window or scene is needed. The canvas has
    // an alpha channel and starts transparent, so a pixel with alpha 0 is one the item never
    // painted.
    QImage canvas(item.size().toSize(), QImage::Format_ARGB32);
    canvas.fill(Qt::transparent);
    QPainter painter(&canvas);
    item.paint(&painter);
    return canvas;
}

// The service's report of a share that someone else presents, watched by the user (or not yet).
QVariantMap remote(int state)
{
    return {{QStringLiteral("state"), state}, {QStringLiteral("presenterId"), QStringLiteral("ada@example.net")},
        {QStringLiteral("presenter"), QStringLiteral("Ada")}, {QStringLiteral("floorHolder"), false}};
}

// The counterpart of remote(): the user is the presenter, the owner and the holder of the floor.
QVariantMap own(int state)
{
    return {{QStringLiteral("state"), state}, {QStringLiteral("presenterId"), QStringLiteral("self")},
        {QStringLiteral("floorHolder"), true}, {QStringLiteral("owner"), true}};
}

} // namespace

class TestViewShare : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void dxvAspectRatioFollowsTheViewsSize_data();
    void dxvAspectRatioFollowsTheViewsSize();
    void dxvDrawsTheFrameUnscaledAndCentred_data();
    void dxvDrawsTheFrameUnscaledAndCentred();
    void dxvShowsTheSharesFramesAndIgnoresEmptyOnes();
    void dxvWithoutAShareStopsAtOnce();
    void dxvForwardsTheEndOfTheShare();

    void viewShowsContentThatOpensLater();
    void viewPaintsFramesToTheShareShape();
    void viewNeverShowsTheUsersOwnShare();
    void viewEndsTheSessionWhenSomeoneElsesContentCloses();
    void viewAsksAWholePictureAndTheFloorHoldersContent_data();
    void viewAsksAWholePictureAndTheFloorHoldersContent();

private:
    QML::Style m_Style;
    // The share of the dxv tests, new for each test. The tests of the other view make their own.
    std::unique_ptr<SessionShare> m_Share;
};

// The share gets no service behind it, so the tests play the service themselves: apply() sets the
// state and showFrame() delivers a picture.
void TestViewShare::init()
{
    m_Share = std::make_unique<SessionShare>(nullptr, 7, true, nullptr);
}

// Runs after a test's local view is gone, so the view never outlives the share it was given.
void TestViewShare::cleanup()
{
    m_Share.reset();
}

// The ratio is width by height and starts at 1.0. 800 x 400 gives 2.0 and 300 x 600 gives 0.5,
// while 500 x 500 equals the start and signals nothing. A size with a zero or negative side is
// ignored and the last ratio stays.
void TestViewShare::dxvAspectRatioFollowsTheViewsSize_data()
{
    QTest::addColumn<QList<QSize>>("sizes");
    QTest::addColumn<double>("ratio");
    QTest::addColumn<int>("changes");
    QTest::newRow("800 x 400") << QList<QSize> {{800, 400}} << 2.0 << 1;
    QTest::newRow("the same size again") << QList<QSize> {{800, 400}, {800, 400}} << 2.0 << 1;
    QTest::newRow("another shape") << QList<QSize> {{800, 400}, {300, 600}} << 0.5 << 2;
    QTest::newRow("square, as at the start") << QList<QSize> {{500, 500}} << 1.0 << 0;
    QTest::newRow("no height") << QList<QSize> {{800, 400}, {800, 0}} << 2.0 << 1;
    QTest::newRow("no width") << QList<QSize> {{0, 400}} << 1.0 << 0;
    QTest::newRow("nothing") << QList<QSize> {{0, 0}} << 1.0 << 0;
    QTest::newRow("negative") << QList<QSize> {{-20, 10}} << 1.0 << 0;
}

void TestViewShare::dxvAspectRatioFollowsTheViewsSize()
{
    QFETCH(QList<QSize>, sizes);
    QFETCH(double, ratio);
    QFETCH(int, changes);
    QML::ViewShareDxv view;
    view.setWebCollab(m_Share.get());
    QSignalSpy changed(&view, &QML::ViewShareDxv::aspectRatioChanged);
    for (const QSize& size : sizes)
        view.resizeViewShare(size.width(), size.height());
    // Dividing by a height of 0 would give infinity or NaN, which would then spread through a
    // layout bound to the ratio.
    QVERIFY(std::isfinite(view.aspectRatio()));
    QCOMPARE(view.aspectRatio(), ratio);
    QCOMPARE(changed.size(), changes);
    // The share learns the last size worth passing on.
    QSize passed;
    // When no size in the row qualifies, the expected value stays a default QSize, -1 by -1, and
    // the share must still hold that.
    for (const QSize& size : sizes) {
        if (size.width() > 0 && size.height() > 0)
            passed = size;
    }
    QCOMPARE(m_Share->viewSize(), passed);
}

// Each margin is half of what the frame leaves free, cut to a whole pixel and not below 0. In the
// first row the height leaves (800 - 720) / 2 = 40, and the width would give -140, which becomes
// 0. In the odd row 201 / 2 gives 100.
void TestViewShare::dxvDrawsTheFrameUnscaledAndCentred_data()
{
    QTest::addColumn<QSize>("item");
    QTest::addColumn<QSize>("frame");
    QTest::addColumn<QPoint>("origin");
    QTest::newRow("wider frame, taller item") << QSize(1000, 800) << QSize(1280, 720) << QPoint(0, 40);
    QTest::newRow("smaller frame") << QSize(400, 300) << QSize(200, 100) << QPoint(100, 100);
    QTest::newRow("odd margins truncate") << QSize(401, 301) << QSize(200, 100) << QPoint(100, 100);
    QTest::newRow("larger frame") << QSize(100, 100) << QSize(300, 300) << QPoint(0, 0);
}

void TestViewShare::dxvDrawsTheFrameUnscaledAndCentred()
{
    QFETCH(QSize, item);
    QFETCH(QSize, frame);
    QFETCH(QPoint, origin);
    QML::ViewShareDxv view;
    view.setSize(item);
    // The frame goes straight to the view's slot, because where it is drawn doesn't depend on a
    // share.
    view.shareImageReady(filled(frame));
    const QImage canvas = painted(view);
    // A frame larger than the item is cut at the item's right and bottom edges. In the first row
    // that leaves 1000 x 720 from (0, 40), whose last line is 759.
    const QRect drawn = QRect(origin, frame).intersected(QRect(QPoint(0, 0), item));
    // Unscaled: the frame covers exactly its own size from the origin, nothing else.
    QCOMPARE(canvas.pixelColor(drawn.topLeft()), Red);
    QCOMPARE(canvas.pixelColor(drawn.bottomRight()), Red);
    // The pixels just outside the frame must be untouched. Each is looked at where there is a
    // margin, since without one it would lie outside the canvas.
    if (drawn.left() > 0)
        QCOMPARE(canvas.pixelColor(drawn.left() - 1, drawn.top()).alpha(), 0);
    if (drawn.top() > 0)
        QCOMPARE(canvas.pixelColor(drawn.left(), drawn.top() - 1).alpha(), 0);
    if (drawn.bottom() + 1 < item.height())
        QCOMPARE(canvas.pixelColor(drawn.left(), drawn.bottom() + 1).alpha(), 0);
}

void TestViewShare::dxvShowsTheSharesFramesAndIgnoresEmptyOnes()
{
    QML::ViewShareDxv view;
    view.setSize(QSizeF(200, 100));
    QSignalSpy started(&view, &QML::ViewShareDxv::shareStarted);
    view.setWebCollab(m_Share.get());
    m_Share->apply(remote(WebcollabBase::ViewingShare));
    // Frames without a size start nothing and show nothing.
    m_Share->showFrame(QImage());
    // An image with no width is a null image to Qt even though a height is given.
    m_Share->showFrame(QImage(0, 10, QImage::Format_RGB32));
    QCOMPARE(started.size(), 0);
    QVERIFY(view.frame().isNull());
    QCOMPARE(painted(view).pixelColor(100, 50).alpha(), 0);

    m_Share->showFrame(filled(QSize(200, 100)));
    // The first real frame marks the start. Later frames replace the picture but don't signal
    // again, as the blue one shows.
    QCOMPARE(started.size(), 1);
    QCOMPARE(painted(view).pixelColor(100, 50), Red);
    m_Share->showFrame(filled(QSize(200, 100), Qt::blue));
    QCOMPARE(started.size(), 1);
    QCOMPARE(painted(view).pixelColor(100, 50), QColor(Qt::blue));
    // An empty frame after real ones keeps the last picture.
    m_Share->showFrame(QImage());
    QCOMPARE(painted(view).pixelColor(100, 50), QColor(Qt::blue));
    QVERIFY(view.started());
}

// A null pointer and an object of another type are treated alike: the view keeps no share and
// reports a stop on each call, so the pane isn't left waiting for a share that can't come.
void TestViewShare::dxvWithoutAShareStopsAtOnce()
{
    QML::ViewShareDxv view;
    QSignalSpy stopped(&view, &QML::ViewShareDxv::shareStopped);
    view.setWebCollab(nullptr);
    QCOMPARE(stopped.size(), 1);
    QObject notAShare;
    view.setWebCollab(&notAShare);
    QCOMPARE(stopped.size(), 2);
    QVERIFY(!view.webcollab());
}

// A share that goes to None stops this view but doesn't ask for the session's end. The other view
// does ask for it when someone else's content closes.
void TestViewShare::dxvForwardsTheEndOfTheShare()
{
    QML::ViewShareDxv view;
    view.setWebCollab(m_Share.get());
    QSignalSpy stopped(&view, &QML::ViewShareDxv::shareStopped);
    QSignalSpy ended(&view, &QML::ViewShareDxv::endSession);
    m_Share->apply(remote(WebcollabBase::ViewingShare));
    // Going to ViewingShare is a state change too and must not count as an end.
    QCOMPARE(stopped.size(), 0);
    m_Share->apply({{QStringLiteral("state"), int(WebcollabBase::None)}});
    QCOMPARE(stopped.size(), 1);
    QCOMPARE(ended.size(), 0);
}

void TestViewShare::viewShowsContentThatOpensLater()
{
    SessionShare share(nullptr, 3, false, nullptr);
    // The share is joined but has no content yet, so the view must hold on to it and wait.
    share.apply({{QStringLiteral("state"), int(WebcollabBase::Joined)}});
    QML::ViewShare view;
    view.setSize(QSizeF(320, 180));
    view.setWebCollab(&share);
    QSignalSpy started(&view, &QML::ViewShare::shareStarted);
    // The look-up once the item is in its scene finds nothing yet.
    QTest::qWait(0);
    // Lets the deferred look-up run and come back empty. Without this the content below could be
    // found by that first look-up, and the later opening would go untested.
    QCoreApplication::processEvents();
    QVERIFY(!view.isViewing());
    share.apply(remote(WebcollabBase::ViewingShare));
    // No wait here: the view starts within the state change itself.
    QCOMPARE(started.size(), 1);
    QVERIFY(view.isViewing());
    QCOMPARE(view.background(), m_Style.color(QStringLiteral("darkBackground")));
}

void TestViewShare::viewPaintsFramesToTheShareShape()
{
    SessionShare share(nullptr, 3, false, nullptr);
    share.apply(remote(WebcollabBase::ViewingShare));
    QML::ViewShare view;
    view.setSize(QSizeF(400, 400));
    view.setWebCollab(&share);
    // Attaching the spies after setWebCollab() loses nothing, because the content is already open
    // and the view starts from the event loop.
    QSignalSpy started(&view, &QML::ViewShare::shareStarted);
    QSignalSpy shaped(&view, &QML::ViewShare::aspectRatioChanged);
    QVERIFY(started.wait(1000));
    // This view has the ratio 0.0 until a frame gives it a shape, where the dxv view starts at
    // 1.0.
    QCOMPARE(view.aspectRatio(), 0.0);
    // Empty frames give no shape.
    share.showFrame(QImage());
    share.showFrame(QImage(40, 0, QImage::Format_RGB32));
    QCOMPARE(view.aspectRatio(), 0.0);
    QCOMPARE(shaped.size(), 0);
    share.showFrame(filled(QSize(160, 90)));
    // The ratio comes from the frame and not from the item, which is square here.
    QCOMPARE(view.aspectRatio(), 160.0 / 90.0);
    QCOMPARE(shaped.size(), 1);
    // Another frame of the same shape must not signal again, or each picture would set off a new
    // layout.
    share.showFrame(filled(QSize(160, 90)));
    QCOMPARE(shaped.size(), 1);
    // Scaled to the item's width, centred; the background above and below.
    const QImage canvas = painted(view);
    QCOMPARE(canvas.pixelColor(0, 200), Red);
    QCOMPARE(canvas.pixelColor(399, 200), Red);
    QCOMPARE(canvas.pixelColor(200, 10), view.background());
    QCOMPARE(canvas.pixelColor(200, 390), view.background());
}

// The user's own share would be a picture of their own screen. The view takes the share but
// doesn't start, and it paints neither the frames nor its background.
void TestViewShare::viewNeverShowsTheUsersOwnShare()
{
    SessionShare share(nullptr, 3, true, nullptr);
    share.apply(own(WebcollabBase::Sharing));
    QML::ViewShare view;
    view.setSize(QSizeF(200, 100));
    view.setWebCollab(&share);
    QSignalSpy started(&view, &QML::ViewShare::shareStarted);
    QSignalSpy stopped(&view, &QML::ViewShare::shareStopped);
    QSignalSpy ended(&view, &QML::ViewShare::endSession);
    // Gives the deferred look-up its chance, so that not viewing is a decision and not just a
    // matter of being early.
    QTest::qWait(0);
    QCoreApplication::processEvents();
    QVERIFY(!view.isViewing());
    share.showFrame(filled(QSize(200, 100)));
    QCOMPARE(painted(view).pixelColor(100, 50).alpha(), 0);
    // The end still reaches the pane as a stop, but without endSession, because the view wasn't
    // showing someone else's content.
    share.apply({{QStringLiteral("state"), int(WebcollabBase::None)}});
    QCOMPARE(started.size(), 0);
    QCOMPARE(stopped.size(), 1);
    QCOMPARE(ended.size(), 0);
}

void TestViewShare::viewEndsTheSessionWhenSomeoneElsesContentCloses()
{
    SessionShare share(nullptr, 3, false, nullptr);
    share.apply(remote(WebcollabBase::ViewingShare));
    QML::ViewShare view;
    view.setWebCollab(&share);
    QSignalSpy started(&view, &QML::ViewShare::shareStarted);
    // The view must be showing the content before it closes, as the end of the session is asked
    // for on that ground.
    QVERIFY(started.wait(1000));
    QSignalSpy stopped(&view, &QML::ViewShare::shareStopped);
    QSignalSpy ended(&view, &QML::ViewShare::endSession);
    // Closing gives both signals, once each: the stop for the view and the end for the session.
    share.apply({{QStringLiteral("state"), int(WebcollabBase::None)}});
    QCOMPARE(stopped.size(), 1);
    QCOMPARE(ended.size(), 1);
    QVERIFY(!view.isViewing());
}

// Starting to view always asks for a whole picture. Making the content the active one for the
// group is up to whoever holds the floor, so a watcher sends no such request.
void TestViewShare::viewAsksAWholePictureAndTheFloorHoldersContent_data()
{
    QTest::addColumn<bool>("floorHolder");
    QTest::addColumn<int>("activations");
    QTest::newRow("watching") << false << 0;
    QTest::newRow("holding the floor") << true << 1;
}

void TestViewShare::viewAsksAWholePictureAndTheFloorHoldersContent()
{
    QFETCH(bool, floorHolder);
    QFETCH(int, activations);
    using Vorn::Backend::Request;
    const QString user = QStringLiteral("x@example.net");
    // Declared ahead of the views, so it is destroyed after them and the share they hold is still
    // there when they go.
    SimSession sim;
    sim.load(SimFixtures::oneAccount(SimFixtures::json("'contacts': []")));
    sim.signIn(user, QStringLiteral("p"));
    Vorn::Sim::ShareDomain::Offer offer;
    offer.from = QStringLiteral("ada@example.net");
    offer.fromName = QStringLiteral("Ada");
    offer.size = QSize(64, 36);
    offer.floorHolder = floorHolder;
    const int id = sim.service->shares().offerShare(user, offer);
    const auto* controller = sim.session->getCommsSessionController();
    // The offer reaches the session through the service, so both the session and its share have to
    // turn up before the pointer is taken.
    QTRY_VERIFY(controller->findSession(id) && controller->findSession(id)->getWebCollab());
    WebcollabBase* share = controller->findSession(id)->getWebCollab();
    share->acceptParticipantSession();
    // The view needs open content to start on, and accepting takes a round trip to the service.
    QTRY_COMPARE(share->getState(), int(WebcollabBase::ViewingShare));
    QCOMPARE(share->isFloorHolder(), floorHolder);
    // Forgets the requests made by signing in and accepting, so the counts below belong to the
    // views.
    sim.service->clearRequests();

    QML::ViewShare view;
    view.setSize(QSizeF(320, 180));
    view.setWebCollab(share);
    QSignalSpy started(&view, &QML::ViewShare::shareStarted);
    QVERIFY(started.wait());
    // A view that joins in the middle of a share can't build its picture from later changes alone,
    // so it asks for a full one as it starts.
    QTRY_COMPARE(sim.service->shares().baselines(user, id), 1);
    QCOMPARE(sim.service->requests(Request::SetActiveContent).size(), activations);
    // The request is sent at once, but the active content changes when the service has answered.
    // For a watcher it must still be empty.
    if (activations)
        QTRY_COMPARE(share->activeContentId(), share->currentContent().id);
    else
        QVERIFY(share->activeContentId().isEmpty());

    // A second view of that content: the group sees it already, the view still starts whole.
    QML::ViewShare again;
    again.setWebCollab(share);
    QSignalSpy startedAgain(&again, &QML::ViewShare::shareStarted);
    QVERIFY(startedAgain.wait());
    // The whole pictures go from 1 to 2, since the second view starts with nothing of its own. The
    // activations stay at 1 or 0, because the content is already active or the user doesn't hold
    // the floor.
    QTRY_COMPARE(sim.service->shares().baselines(user, id), 2);
    QCOMPARE(sim.service->requests(Request::SetActiveContent).size(), activations);
}

QTEST_MAIN(TestViewShare)
#include "tst_view_share.moc"
