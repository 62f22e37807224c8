/*
 * Drives a DeclarativeDragArea with hand-made mouse events and checks when it asks for a drag,
 * what the drag carries and which mouse events still get through. A long enough move emits
 * startDrag at once, but the drag itself runs only when the event loop is processed. The runner
 * installed in init() then copies the QDrag's content into m_Drags instead of entering a real drag
 * loop. Spies on startDrag therefore show the request, and m_Drags shows the drag that came of it,
 * so a test has to process events before it looks there.
 */
#include "libqml/items/declarative_drag_area.h"
#include "support/application_test_main.h"
#include "support/qml_scene.h"
#include "support/ui_test_tuning.h"

#include <QDrag>
#include <QMimeData>
#include <QMouseEvent>
#include <QQuickItem>
#include <QSignalSpy>
#include <QStyleHints>

#include <memory>

namespace {

const QString Contact = QStringLiteral("application/zarn.contact");
const QString ActiveComm = QStringLiteral("application/zarn.activecomm.contact");

// A list row that can be dragged, with a picture two thirds red and one third clear.
const QByteArray SceneQml = R"(
import QtQuick 2.15
import Kalvos 1.0 as K
Item {
    id: root
    width: 300; height: 200
    property int presses: 0
    property int clicks: 0
    property int doubleClicks: 0
    property var lastPress: []
    property var lastClick: []
    property Component picture: Component {
        Item { width: 30; height: 20; Rectangle { width: 20; height: 20; color: "red" } }
    }
    K.DragArea {
        objectName: "row"
        x: 20; y: 20; width: 200; height: 40
        mimeType: "application/zarn.contact"
        data: "12,7"
        delegate: root.picture
        onPressed: { root.presses++; root.lastPress = [button, modifiers] }
        onClicked: { root.clicks++; root.lastClick = [button, modifiers] }
        onDoubleClicked: root.doubleClicks++
        Rectangle { objectName: "content"; anchors.fill: parent; color: "white" }
    }
}
)";

// A drag area in a scrolling list that watches the row's own mouse area; it fills its data in
// only when the drag starts.
const QByteArray WatchingQml = R"(
import QtQuick 2.15
import Kalvos 1.0 as K
Flickable {
    width: 300; height: 200
    contentHeight: 800
    objectName: "list"
    property int clicks: 0
    property int cancels: 0
    property int starts: 0
    K.DragArea {
        id: drag
        objectName: "row"
        y: 20; width: 200; height: 40
        mimeType: "application/zarn.contact"
        onDragStarting: { parent.parent.starts++; drag.data = "3,9" }
        MouseArea {
            objectName: "rowMouse"
            anchors.fill: parent
            acceptedButtons: Qt.LeftButton | Qt.RightButton
            onClicked: drag.parent.parent.clicks++
            onCanceled: drag.parent.parent.cancels++
        }
    }
}
)";

// What the application handed to the drag loop.
struct RunDrag
{
    QByteArray payload;
    QString text;
    QStringList formats;
    QImage picture;
    bool hasPicture = false;
    Qt::DropActions actions;
    QObject* source = nullptr;
};

} // namespace

// The drag area under the program's own application object: a press and a long enough move ask the
// application, queued, to run a drag; the drag loop itself is replaced by a recorder.
class TstDeclarativeDragArea : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void shortMoveIsAClick();
    void longMoveAsksForOneQueuedDrag_data();
    void longMoveAsksForOneQueuedDrag();
    void disabledAreaStillReportsTheMouse();
    void doubleClick();
    void hoverOnlyWhenEnabled();
    void settersReportChangesOnly();
    void contentBecomesChildren();
    void watchedMouseAreaLosesTheMouseOnlyToADrag_data();
    void watchedMouseAreaLosesTheMouseOnlyToADrag();

private:
    DeclarativeDragArea* area() const;
    QPoint rowPoint(int x, int y) const;
    void sendMouse(QEvent::Type type, const QPoint& pos, Qt::MouseButton button, Qt::MouseButtons buttons);
    void pressAt(const QPoint& pos, Qt::MouseButton button = Qt::LeftButton);
    void moveTo(const QPoint& pos, Qt::MouseButton button = Qt::LeftButton);
    void releaseAt(const QPoint& pos, Qt::MouseButton button = Qt::LeftButton);

    std::unique_ptr<QmlScene> m_Scene;
    QList<RunDrag> m_Drags;
};

// The runner goes in before the scene is loaded, so that a drag from the scene cannot enter the
// real drag loop and block the test. A failed check here makes Qt Test skip the test function, so
// the tests use area() without a null check.
void TstDeclarativeDragArea::init()
{
    m_Drags.clear();
    TestTuning::setDragRunner([this](QDrag* drag, Qt::DropActions actions) {
        RunDrag run;
        // data() gives an empty array for a type the drag lacks, so the sum is the one payload
        // present: "12,7" plus nothing is "12,7".
        run.payload = drag->mimeData()->data(Contact) + drag->mimeData()->data(ActiveComm);
        run.text = drag->mimeData()->text();
        run.formats = drag->mimeData()->formats();
        run.hasPicture = !drag->pixmap().isNull();
        run.picture = drag->pixmap().toImage();
        run.actions = actions;
        run.source = drag->source();
        m_Drags.append(run);
        return Qt::MoveAction;
    });
    m_Scene = std::make_unique<QmlScene>();
    QVERIFY2(m_Scene->loadText(SceneQml), qPrintable(m_Scene->errors()));
    QVERIFY(area());
}

// The scene goes first, while the runner is still in place. The runner captures this test object,
// so it must not stay installed once the object is gone.
void TstDeclarativeDragArea::cleanup()
{
    m_Scene.reset();
    TestTuning::setDragRunner(nullptr);
    runDeferredDeletes();
}

DeclarativeDragArea* TstDeclarativeDragArea::area() const
{
    // Looked up by name on every call, so it follows m_Scene when a test swaps the scene. The cast
    // gives null for an item of another type.
    return qobject_cast<DeclarativeDragArea*>(m_Scene->item(QStringLiteral("row")));
}

// Takes coordinates inside the row, so the tests need not know where the scene places it: in
// SceneQml the row sits at (20, 20), which makes (10, 10) the point (30, 30) of the root item.
QPoint TstDeclarativeDragArea::rowPoint(int x, int y) const
{
    return m_Scene->viewPos(area(), QPointF(x, y));
}

// button is the one that changed, buttons are those held after the event. Shift is down in every
// event, so that modifiers passed on to the handlers can be told from none at all.
void TstDeclarativeDragArea::sendMouse(
    QEvent::Type type, const QPoint& pos, Qt::MouseButton button, Qt::MouseButtons buttons)
{
    QMouseEvent event(type, pos, m_Scene->view()->mapToGlobal(pos), button, buttons, Qt::ShiftModifier);
    QCoreApplication::sendEvent(m_Scene->view(), &event);
}

void TstDeclarativeDragArea::pressAt(const QPoint& pos, Qt::MouseButton button)
{
    m_Scene->moveMouseTo(pos);
    sendMouse(QEvent::MouseButtonPress, pos, button, button);
}

// Only the event itself: whatever it queues stays queued.
void TstDeclarativeDragArea::moveTo(const QPoint& pos, Qt::MouseButton button)
{
    sendMouse(QEvent::MouseMove, pos, Qt::NoButton, button);
}

void TstDeclarativeDragArea::releaseAt(const QPoint& pos, Qt::MouseButton button)
{
    sendMouse(QEvent::MouseButtonRelease, pos, button, Qt::NoButton);
}

void TstDeclarativeDragArea::shortMoveIsAClick()
{
    QSignalSpy asked(area(), &DeclarativeDragArea::startDrag);
    const int distance = QGuiApplication::styleHints()->startDragDistance();
    // With a distance of 1 or 2 the moves below would shrink to nothing or to a single pixel and
    // prove little.
    QVERIFY(distance > 2);
    pressAt(rowPoint(10, 10));
    // With a distance of 10 this is 9 pixels sideways. The diagonal step after it is 9 * 7 / 10 =
    // 6 each way, about 8.5 in a straight line and so still short, though the two parts add up to
    // 12.
    moveTo(rowPoint(10 + distance - 1, 10));
    // Diagonally, the straight distance counts: (d-1, d-1) is further than d.
    moveTo(rowPoint(10 + (distance - 1) * 7 / 10, 10 + (distance - 1) * 7 / 10));
    releaseAt(rowPoint(10 + distance - 1, 10));
    // A drag would be queued, so the loop has to run before an empty m_Drags means that there was
    // none.
    QCoreApplication::processEvents();

    QCOMPARE(asked.count(), 0);
    QCOMPARE(m_Drags.size(), 0);
    QCOMPARE(m_Scene->property(QString(), "presses").toInt(), 1);
    QCOMPARE(m_Scene->property(QString(), "clicks").toInt(), 1);
    const QVariantList expected {int(Qt::LeftButton), int(Qt::ShiftModifier)};
    QCOMPARE(m_Scene->property(QString(), "lastPress").toList(), expected);
    QCOMPARE(m_Scene->property(QString(), "lastClick").toList(), expected);
}

// runs tells whether the request also leads to a drag. The last two rows still expect the signal,
// but no drag, because the type or the data is empty.
void TstDeclarativeDragArea::longMoveAsksForOneQueuedDrag_data()
{
    QTest::addColumn<QString>("mimeType");
    QTest::addColumn<QByteArray>("data");
    QTest::addColumn<bool>("withPicture");
    QTest::addColumn<bool>("runs");

    QTest::newRow("contacts with a picture") << Contact << QByteArray("12,7") << true << true;
    QTest::newRow("an active communication without picture") << ActiveComm << QByteArray("31") << false << true;
    QTest::newRow("no type") << QString() << QByteArray("12") << true << false;
    QTest::newRow("no data") << Contact << QByteArray() << true << false;
}

void TstDeclarativeDragArea::longMoveAsksForOneQueuedDrag()
{
    QFETCH(QString, mimeType);
    QFETCH(QByteArray, data);
    QFETCH(bool, withPicture);
    QFETCH(bool, runs);
    area()->setMimeType(mimeType);
    area()->setData(data);
    if (!withPicture)
        area()->resetDelegate();
    QSignalSpy asked(area(), &DeclarativeDragArea::startDrag);
    const int distance = QGuiApplication::styleHints()->startDragDistance();

    pressAt(rowPoint(10, 10));
    // Exactly the start distance is already enough: with 10, x goes from 10 to 20.
    moveTo(rowPoint(10 + distance, 10));
    // The request is out, the drag waits for the event loop; more moves ask for nothing more.
    QCOMPARE(asked.count(), 1);
    QCOMPARE(m_Drags.size(), 0);
    moveTo(rowPoint(10 + 3 * distance, 10));
    moveTo(rowPoint(10 + 5 * distance, 10));
    QCoreApplication::processEvents();

    QCOMPARE(asked.count(), 1);
    QCOMPARE(asked.at(0).at(0).toString(), mimeType);
    QCOMPARE(asked.at(0).at(1).toByteArray(), data);
    const QPixmap pixmap = asked.at(0).at(2).value<QPixmap>();
    QCOMPARE(pixmap.isNull(), !withPicture);
    if (withPicture) {
        const QImage picture = pixmap.toImage();
        QCOMPARE(picture.size(), QSize(30, 20));
        // The delegate is 30 wide with red up to x = 20, so x = 10 lies in the red and x = 25 in
        // the part nothing paints, which must stay transparent.
        QCOMPARE(picture.pixelColor(10, 10), QColor(Qt::red));
        QCOMPARE(picture.pixelColor(25, 10).alpha(), 0);
    }
    if (!runs) {
        QCOMPARE(m_Drags.size(), 0);
        return;
    }
    QCOMPARE(m_Drags.size(), 1);
    const RunDrag& run = m_Drags.first();
    QCOMPARE(run.actions, Qt::DropActions(Qt::MoveAction));
    QCOMPARE(run.payload, data);
    QCOMPARE(run.text, QString::fromUtf8(data));
    QVERIFY(run.formats.contains(mimeType));
    QCOMPARE(run.hasPicture, withPicture);
    if (withPicture)
        QCOMPARE(run.picture, pixmap.toImage());
    // No main window here: the drag has no source window.
    QCOMPARE(run.source, nullptr);

    // The next press may drag again.
    releaseAt(rowPoint(10 + 5 * distance, 10));
    // Downwards this time, so the vertical distance counts as well. The second request shows that
    // the limit of one holds for a single press only.
    pressAt(rowPoint(10, 10));
    moveTo(rowPoint(10, 10 + distance));
    QCoreApplication::processEvents();
    QCOMPARE(asked.count(), 2);
    QCOMPARE(m_Drags.size(), 2);
}

// enabled switches off dragging alone: a move of four start distances asks for nothing, and the
// release still gives a click.
void TstDeclarativeDragArea::disabledAreaStillReportsTheMouse()
{
    QSignalSpy changed(area(), &DeclarativeDragArea::enabledChanged);
    QVERIFY(m_Scene->setProperty(QStringLiteral("row"), "enabled", false));
    QVERIFY(m_Scene->setProperty(QStringLiteral("row"), "enabled", false));
    QCOMPARE(changed.count(), 1);
    QSignalSpy asked(area(), &DeclarativeDragArea::startDrag);
    const int distance = QGuiApplication::styleHints()->startDragDistance();

    pressAt(rowPoint(10, 10));
    moveTo(rowPoint(10 + 4 * distance, 10));
    releaseAt(rowPoint(10 + 4 * distance, 10));
    QCoreApplication::processEvents();

    QCOMPARE(asked.count(), 0);
    QCOMPARE(m_Drags.size(), 0);
    QCOMPARE(m_Scene->property(QString(), "presses").toInt(), 1);
    QCOMPARE(m_Scene->property(QString(), "clicks").toInt(), 1);
}

// The second click is not swallowed: a double click counts as two clicks plus one doubleClicked.
void TstDeclarativeDragArea::doubleClick()
{
    m_Scene->doubleClick(QStringLiteral("row"));
    QCOMPARE(m_Scene->property(QString(), "doubleClicks").toInt(), 1);
    QCOMPARE(m_Scene->property(QString(), "clicks").toInt(), 2);
    QCOMPARE(m_Drags.size(), 0);
}

void TstDeclarativeDragArea::hoverOnlyWhenEnabled()
{
    QSignalSpy changed(area(), &DeclarativeDragArea::containsMouseChanged);
    m_Scene->hover(QStringLiteral("row"));
    QCOMPARE(area()->containsMouse(), false);
    m_Scene->moveMouseTo(QPoint(280, 180));
    QCOMPARE(changed.count(), 0);

    QVERIFY(m_Scene->setProperty(QStringLiteral("row"), "hoverEnabled", true));
    m_Scene->hover(QStringLiteral("row"));
    QCOMPARE(area()->containsMouse(), true);
    QCOMPARE(changed.count(), 1);
    m_Scene->moveMouseTo(QPoint(280, 180));
    QCOMPARE(area()->containsMouse(), false);
    QCOMPARE(changed.count(), 2);
}

void TstDeclarativeDragArea::settersReportChangesOnly()
{
    DeclarativeDragArea* row = area();
    QSignalSpy delegate(row, &DeclarativeDragArea::delegateChanged);
    QSignalSpy source(row, &DeclarativeDragArea::sourceChanged);
    QSignalSpy supported(row, &DeclarativeDragArea::supportedActionsChanged);
    QSignalSpy defaultAction(row, &DeclarativeDragArea::defaultActionChanged);
    // The defaults have to differ from what the loop sets, otherwise the first round would change
    // nothing and the counts of one would fail.
    QCOMPARE(row->supportedActions(), Qt::DropActions(Qt::MoveAction));
    QCOMPARE(row->defaultAction(), Qt::MoveAction);
    QCOMPARE(row->property("target").value<QQuickItem*>(), nullptr);

    QQuickItem* content = m_Scene->item(QStringLiteral("content"));
    for (int round = 0; round < 2; ++round) {
        // Counts as one change because SceneQml sets a delegate: the first reset removes it, the
        // second finds none.
        row->resetDelegate();
        row->setSource(content);
        row->setSupportedActions(Qt::MoveAction | Qt::CopyAction);
        row->setDefaultAction(Qt::CopyAction);
    }
    QCOMPARE(delegate.count(), 1);
    QCOMPARE(source.count(), 1);
    QCOMPARE(supported.count(), 1);
    QCOMPARE(defaultAction.count(), 1);
    row->resetSource();
    QCOMPARE(row->source(), nullptr);
    QCOMPARE(source.count(), 2);
}

// An item declared inside the area must get the area as its visual parent; the width of 200 shows
// that anchors.fill resolves against the area's size.
void TstDeclarativeDragArea::contentBecomesChildren()
{
    QQuickItem* content = m_Scene->item(QStringLiteral("content"));
    QVERIFY(content);
    QCOMPARE(content->parentItem(), area());
    QCOMPARE(content->width(), 200.0);
}

void TstDeclarativeDragArea::watchedMouseAreaLosesTheMouseOnlyToADrag_data()
{
    QTest::addColumn<int>("button");
    QTest::addColumn<QPoint>("move"); // in start-drag distances
    QTest::addColumn<bool>("drags");

    QTest::newRow("short move: a click") << int(Qt::LeftButton) << QPoint(0, 0) << false;
    QTest::newRow("down, the list's way") << int(Qt::LeftButton) << QPoint(0, 3) << true;
    QTest::newRow("sideways") << int(Qt::LeftButton) << QPoint(2, 0) << true;
    QTest::newRow("right button never drags") << int(Qt::RightButton) << QPoint(3, 0) << false;
}

// The row's own MouseArea handles the press while the drag area watches, and loses the mouse once
// a left-button move is long enough. A downward move is also what the surrounding Flickable would
// scroll on, so there the drag has to win.
void TstDeclarativeDragArea::watchedMouseAreaLosesTheMouseOnlyToADrag()
{
    QFETCH(int, button);
    QFETCH(QPoint, move);
    QFETCH(bool, drags);
    // Replaces the scene from init(). The runner stays, so drags from the new scene are recorded
    // too, and area() finds the new row from here on.
    m_Scene = std::make_unique<QmlScene>();
    QVERIFY2(m_Scene->loadText(WatchingQml), qPrintable(m_Scene->errors()));
    QSignalSpy asked(area(), &DeclarativeDragArea::startDrag);
    const int distance = QGuiApplication::styleHints()->startDragDistance();
    const auto mouseButton = Qt::MouseButton(button);

    const QPoint from = rowPoint(20, 10);
    pressAt(from, mouseButton);
    // A few steps, each shorter than the distance; the last one goes just below it for a click.
    const QPoint to = move.isNull() ? from + QPoint(distance - 1, 0) : from + move * distance;
    // For the row (0, 3) and a distance of 10 the points lie about 8, 15, 23 and 30 pixels down.
    // The distance is passed on the second step, and the two moves after it must not ask again.
    for (int step = 1; step <= 4; ++step)
        moveTo(from + (to - from) * step / 4, mouseButton);
    QCoreApplication::processEvents();
    releaseAt(to, mouseButton);
    QCoreApplication::processEvents();

    QCOMPARE(asked.count(), drags ? 1 : 0);
    QCOMPARE(m_Drags.size(), drags ? 1 : 0);
    // onDragStarting must run once per drag and before the data is read, since this row declares
    // no data of its own.
    QCOMPARE(m_Scene->property(QString(), "starts").toInt(), drags ? 1 : 0);
    if (drags) {
        // Filled in when the drag started.
        QCOMPARE(m_Drags.first().payload, QByteArray("3,9"));
        QVERIFY(m_Drags.first().formats.contains(Contact));
    }
    // The mouse area keeps its click unless the drag took the mouse; the list never scrolls.
    QCOMPARE(m_Scene->property(QString(), "clicks").toInt(), drags ? 0 : 1);
    // clicks and cancels exclude each other: a MouseArea that loses the mouse reports canceled and
    // no click for that press.
    QCOMPARE(m_Scene->property(QString(), "cancels").toInt(), drags ? 1 : 0);
    QCOMPARE(m_Scene->property(QString(), "contentY").toReal(), 0.0);
}

int main(int argc, char** argv)
{
    return runWithApplication<TstDeclarativeDragArea>(argc, argv);
}

#include "tst_declarative_drag_area.moc"
