/*
 * Checks which drags a DeclarativeDropArea takes and how DeclarativeMimeData holds a drag's
 * content. The area tests send enter, move, leave and drop events to the view of a QML scene and
 * read the answer twice: from the event's accepted flag and action, and from the counters and maps
 * that the QML handlers leave on the root item. An enter comes before the drop, as in a real drag,
 * and the QMimeData must outlive the events that point to it. The last two tests send no events
 * and use the mime data object directly.
 */
#include "libqml/items/declarative_drop_area.h"
#include "libqml/items/declarative_mime_data.h"
#include "support/qml_scene.h"

#include <QDropEvent>
#include <QMimeData>
#include <QQuickItem>
#include <QSignalSpy>
#include <QtTest>

#include <memory>

namespace {

const QString Contact = QStringLiteral("application/zarn.contact");
const QString ActiveComm = QStringLiteral("application/zarn.activecomm.contact");
const QString UriList = QStringLiteral("text/uri-list");

// A drop area in the middle of a scene, logging what its handlers see.
const QByteArray SceneQml = R"(
import QtQuick 2.15
import Kalvos 1.0 as K
Item {
    id: root
    width: 300; height: 200
    property bool refuse: false
    property int acceptAction: -1
    property int entered: 0
    property int leaves: 0
    property int dropped: 0
    property int clicks: 0
    property var enterInfo: ({})
    property var dropInfo: ({})
    function describe(event) {
        return { x: event.x, y: event.y, buttons: event.buttons, modifiers: event.modifiers,
                 possible: event.possibleActions, proposed: event.proposedAction,
                 text: event.data.text, url: event.data.url.toString(),
                 contact: event.data.hasFormat("application/zarn.contact") }
    }
    K.DropArea {
        objectName: "area"
        x: 50; y: 40; width: 100; height: 60
        mimeTypes: ["application/zarn.contact"]
        onDragEnter: {
            root.entered++
            root.enterInfo = root.describe(event)
            if (root.refuse)
                event.setAccepted(false)
            else if (root.acceptAction >= 0)
                event.accept(root.acceptAction)
        }
        onDragLeave: root.leaves++
        onDrop: { root.dropped++; root.dropInfo = root.describe(event) }
        MouseArea { objectName: "row"; anchors.fill: parent; onClicked: root.clicks++ }
    }
}
)";

// What the lists put on a drag: the ids under their type and as text.
std::unique_ptr<QMimeData> idsDrag(const QString& type, const QByteArray& ids)
{
    // setText() adds a plain text format beside the id type, so these drags carry two formats. An
    // area that lists only the id type has to accept them all the same.
    auto data = std::make_unique<QMimeData>();
    data->setData(type, ids);
    data->setText(QString::fromUtf8(ids));
    return data;
}

std::unique_ptr<QMimeData> fileDrag(const QString& path)
{
    auto data = std::make_unique<QMimeData>();
    // No type is set by hand: QMimeData offers URLs as text/uri-list itself, which is the type an
    // area has to list for files.
    data->setUrls({QUrl::fromLocalFile(path)});
    return data;
}

} // namespace

// Drags reach the area as the desktop delivers them to the view: enter, moves, leave or drop.
class TstDeclarativeDropArea : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void takesOnlyListedTypes_data();
    void takesOnlyListedTypes();
    void reportsWhereAndHowTheDragEnters();
    void reportsLeavingTheArea();
    void dropChecksTheTypeAgain();
    void handlerRefusesOrChoosesTheAction();
    void disabledAreaTakesNothingButKeepsItsRows();

    void mimeDataCopiesTheDrag();
    void mimeDataReportsChanges();

private:
    QPoint areaPoint(const QPoint& local) const;
    // Enter followed by a move, as the desktop sends them; whether the view then takes the drag.
    bool enter(const QPoint& pos, const QMimeData* data, Qt::DropActions actions = Qt::MoveAction | Qt::CopyAction,
        Qt::KeyboardModifiers modifiers = Qt::NoModifier, Qt::DropAction* action = nullptr);
    bool move(const QPoint& pos, const QMimeData* data);
    bool drop(const QPoint& pos, const QMimeData* data, Qt::DropAction* action = nullptr);
    int counter(const char* name) const;
    QVariantMap info(const char* name) const;

    std::unique_ptr<QmlScene> m_Scene;
};

void TstDeclarativeDropArea::init()
{
    m_Scene = std::make_unique<QmlScene>();
    QVERIFY2(m_Scene->loadText(SceneQml), qPrintable(m_Scene->errors()));
}

void TstDeclarativeDropArea::cleanup()
{
    m_Scene.reset();
}

// local counts from the area's corner: with the area at (50, 40), (10, 10) is (60, 50) in the root
// item.
QPoint TstDeclarativeDropArea::areaPoint(const QPoint& local) const
{
    return m_Scene->viewPos(m_Scene->item(QStringLiteral("area")), local);
}

// The result and the action come from the move, the later of the two answers. A drag that the
// handler refuses may run onDragEnter again on the move, so entered has an exact value only where
// the drag is taken or never gets to the handler.
bool TstDeclarativeDropArea::enter(const QPoint& pos, const QMimeData* data, Qt::DropActions actions,
    Qt::KeyboardModifiers modifiers, Qt::DropAction* action)
{
    QDragEnterEvent enterEvent(pos, actions, data, Qt::LeftButton, modifiers);
    QCoreApplication::sendEvent(m_Scene->view(), &enterEvent);
    QDragMoveEvent moveEvent(pos, actions, data, Qt::LeftButton, modifiers);
    QCoreApplication::sendEvent(m_Scene->view(), &moveEvent);
    if (action)
        *action = moveEvent.dropAction();
    return moveEvent.isAccepted();
}

// Continues a drag that enter() began. No enter event is sent, so onDragEnter runs only if the
// area itself notices the drag coming in.
bool TstDeclarativeDropArea::move(const QPoint& pos, const QMimeData* data)
{
    QDragMoveEvent moveEvent(pos, Qt::MoveAction | Qt::CopyAction, data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(m_Scene->view(), &moveEvent);
    return moveEvent.isAccepted();
}

// Sends only the drop, so call enter() first to give the area the drag. No button is down any
// more, since letting go is what drops.
bool TstDeclarativeDropArea::drop(const QPoint& pos, const QMimeData* data, Qt::DropAction* action)
{
    QDropEvent dropEvent(pos, Qt::MoveAction | Qt::CopyAction, data, Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(m_Scene->view(), &dropEvent);
    if (action)
        *action = dropEvent.dropAction();
    return dropEvent.isAccepted();
}

int TstDeclarativeDropArea::counter(const char* name) const
{
    return m_Scene->property(QString(), name).toInt();
}

QVariantMap TstDeclarativeDropArea::info(const char* name) const
{
    return m_Scene->property(QString(), name).toMap();
}

// One listed type is enough to be taken, and an empty list takes nothing. Files are tried on a
// contact area and contacts on a file area, so that neither kind gets in by default.
void TstDeclarativeDropArea::takesOnlyListedTypes_data()
{
    QTest::addColumn<QStringList>("mimeTypes");
    QTest::addColumn<QString>("dragType"); // the uri list carries a file
    QTest::addColumn<bool>("taken");

    const QStringList contacts {Contact};
    QTest::newRow("contacts onto a contact row") << contacts << Contact << true;
    QTest::newRow("active communications onto a contact row") << contacts << ActiveComm << false;
    QTest::newRow("a file onto a contact row") << contacts << UriList << false;
    QTest::newRow("active communications onto an area listing both")
        << QStringList {Contact, ActiveComm} << ActiveComm << true;
    QTest::newRow("a file onto the own avatar") << QStringList {UriList} << UriList << true;
    QTest::newRow("contacts onto the own avatar") << QStringList {UriList} << Contact << false;
    QTest::newRow("nothing listed") << QStringList() << Contact << false;
}

void TstDeclarativeDropArea::takesOnlyListedTypes()
{
    QFETCH(QStringList, mimeTypes);
    QFETCH(QString, dragType);
    QFETCH(bool, taken);
    QVERIFY(m_Scene->setProperty(QStringLiteral("area"), "mimeTypes", mimeTypes));
    const bool isFile = dragType == UriList;
    const std::unique_ptr<QMimeData> data
        = isFile ? fileDrag(QStringLiteral("/tmp/photo.png")) : idsDrag(dragType, QByteArrayLiteral("17,4,230"));
    const QPoint pos = areaPoint(QPoint(10, 10));

    QCOMPARE(enter(pos, data.get()), taken);
    // A type that is not listed must not reach onDragEnter at all, hence a count of 0 and not
    // merely a false result.
    QCOMPARE(counter("entered"), taken ? 1 : 0);
    // Sent even when the enter was refused: a drop that comes anyway must be turned down too.
    QCOMPARE(drop(pos, data.get()), taken);
    QCOMPARE(counter("dropped"), taken ? 1 : 0);
    if (!taken)
        return;
    const QVariantMap dropped = info("dropInfo");
    if (isFile) {
        QCOMPARE(dropped.value(QStringLiteral("url")).toString(), QStringLiteral("file:///tmp/photo.png"));
    } else {
        QCOMPARE(dropped.value(QStringLiteral("text")).toString(), QStringLiteral("17,4,230"));
        // Ids are not URLs: the text "17,4,230" must not show up as a url.
        QCOMPARE(dropped.value(QStringLiteral("url")).toString(), QString());
    }
    QCOMPARE(dropped.value(QStringLiteral("contact")).toBool(), dragType == Contact);
}

void TstDeclarativeDropArea::reportsWhereAndHowTheDragEnters()
{
    const std::unique_ptr<QMimeData> data = idsDrag(Contact, QByteArrayLiteral("5"));
    const Qt::DropActions actions = Qt::MoveAction | Qt::CopyAction;
    // What the desktop proposes for these actions and keys.
    const QDropEvent reference(QPointF(), actions, data.get(), Qt::LeftButton, Qt::ControlModifier);

    Qt::DropAction action = Qt::IgnoreAction;
    QVERIFY(enter(areaPoint(QPoint(30, 20)), data.get(), actions, Qt::ControlModifier, &action));

    const QVariantMap entered = info("enterInfo");
    // Relative to the area and not to the view: in the root item this point is (80, 60), from 50 +
    // 30 and 40 + 20.
    QCOMPARE(entered.value(QStringLiteral("x")).toInt(), 30);
    QCOMPARE(entered.value(QStringLiteral("y")).toInt(), 20);
    QCOMPARE(entered.value(QStringLiteral("buttons")).toInt(), int(Qt::LeftButton));
    QCOMPARE(entered.value(QStringLiteral("modifiers")).toInt(), int(Qt::ControlModifier));
    QCOMPARE(entered.value(QStringLiteral("possible")).toInt(), int(actions));
    // Compared with an event built the same way instead of a fixed action, because what Control
    // proposes is up to the platform.
    QCOMPARE(entered.value(QStringLiteral("proposed")).toInt(), int(reference.proposedAction()));
    QCOMPARE(entered.value(QStringLiteral("text")).toString(), QStringLiteral("5"));
    // Left alone by the handler, the drag is taken with the proposed action.
    QCOMPARE(action, reference.proposedAction());
    QCOMPARE(counter("leaves"), 0);
}

void TstDeclarativeDropArea::reportsLeavingTheArea()
{
    const std::unique_ptr<QMimeData> data = idsDrag(Contact, QByteArrayLiteral("5,6"));
    QVERIFY(enter(areaPoint(QPoint(10, 10)), data.get()));
    // Still inside the area of 100 by 60, so neither a leave nor a second enter may follow.
    QVERIFY(move(areaPoint(QPoint(60, 30)), data.get()));
    QCOMPARE(counter("leaves"), 0);

    // The area covers x from 50 to 150 and y from 40 to 100 in the root item, so this point is
    // outside: one leave is due, and the view no longer takes the drag.
    QVERIFY(!move(QPoint(250, 180), data.get()));
    QCOMPARE(counter("leaves"), 1);
    QCOMPARE(counter("entered"), 1);

    // Coming back within the same drag is a new enter; leaving the view altogether is a leave.
    QVERIFY(move(areaPoint(QPoint(10, 10)), data.get()));
    // No enter event was sent for this; the move alone brings the count to 2.
    QCOMPARE(counter("entered"), 2);
    QDragLeaveEvent leaveEvent;
    QCoreApplication::sendEvent(m_Scene->view(), &leaveEvent);
    QCOMPARE(counter("leaves"), 2);

    // A drag dropped beside the area never reaches it.
    QVERIFY(!enter(QPoint(250, 180), data.get()));
    QVERIFY(!drop(QPoint(250, 180), data.get()));
    QCOMPARE(counter("entered"), 2);
    QCOMPARE(counter("dropped"), 0);
}

// The drop brings other data than the enter did. The area has to look at the drop's own formats
// and not rely on having accepted the drag before.
void TstDeclarativeDropArea::dropChecksTheTypeAgain()
{
    const std::unique_ptr<QMimeData> contacts = idsDrag(Contact, QByteArrayLiteral("8"));
    const std::unique_ptr<QMimeData> file = fileDrag(QStringLiteral("/tmp/other.txt"));
    const QPoint pos = areaPoint(QPoint(10, 10));
    QVERIFY(enter(pos, contacts.get()));

    QVERIFY(!drop(pos, file.get()));
    QCOMPARE(counter("dropped"), 0);
}

void TstDeclarativeDropArea::handlerRefusesOrChoosesTheAction()
{
    const std::unique_ptr<QMimeData> data = idsDrag(Contact, QByteArrayLiteral("3"));
    const QPoint pos = areaPoint(QPoint(10, 10));

    QVERIFY(m_Scene->setProperty(QString(), "refuse", true));
    QVERIFY(!enter(pos, data.get()));
    QVERIFY(counter("entered") > 0); // every move offers a refused drag again
    // The type is a listed one, so here it is the handler's refusal that has to stop the drop.
    QVERIFY(!drop(pos, data.get()));
    QCOMPARE(counter("dropped"), 0);

    QVERIFY(m_Scene->setProperty(QString(), "refuse", false));
    QVERIFY(m_Scene->setProperty(QString(), "acceptAction", int(Qt::CopyAction)));
    Qt::DropAction action = Qt::IgnoreAction;
    QVERIFY(enter(pos, data.get(), Qt::MoveAction | Qt::CopyAction, Qt::NoModifier, &action));
    QCOMPARE(action, Qt::CopyAction);
    // onDrop chooses no action itself, so the drop is expected to end with the one chosen on
    // entering.
    QVERIFY(drop(pos, data.get(), &action));
    QCOMPARE(action, Qt::CopyAction);
    QCOMPARE(counter("dropped"), 1);
}

// enabled concerns drops only. Disabling a plain QQuickItem would also cut its children off from
// the mouse, and the row inside would stop working.
void TstDeclarativeDropArea::disabledAreaTakesNothingButKeepsItsRows()
{
    auto* area = qobject_cast<DeclarativeDropArea*>(m_Scene->item(QStringLiteral("area")));
    QVERIFY(area);
    QSignalSpy changed(area, &DeclarativeDropArea::enabledChanged);
    QVERIFY(m_Scene->setProperty(QStringLiteral("area"), "enabled", false));
    QVERIFY(m_Scene->setProperty(QStringLiteral("area"), "enabled", false));
    QCOMPARE(changed.count(), 1);

    const std::unique_ptr<QMimeData> data = idsDrag(Contact, QByteArrayLiteral("3"));
    const QPoint pos = areaPoint(QPoint(10, 10));
    QVERIFY(!enter(pos, data.get()));
    QVERIFY(!drop(pos, data.get()));
    QCOMPARE(counter("entered"), 0);
    QCOMPARE(counter("dropped"), 0);
    // Only drops are switched off: the row inside still takes clicks.
    m_Scene->click(QStringLiteral("row"));
    QCOMPARE(counter("clicks"), 1);

    QVERIFY(m_Scene->setProperty(QStringLiteral("area"), "enabled", true));
    QCOMPARE(changed.count(), 2);
    QVERIFY(enter(pos, data.get()));
    QCOMPARE(counter("entered"), 1);
}

// Both ways into the constructor are covered, from another DeclarativeMimeData and from a plain
// QMimeData. The first also brings its source along, which a plain one has no place for.
void TstDeclarativeDropArea::mimeDataCopiesTheDrag()
{
    DeclarativeMimeData original;
    original.setData(Contact, QByteArrayLiteral("1,2"));
    original.setText(QStringLiteral("1,2"));
    original.setColor(QColor(Qt::red));
    QQuickItem sourceItem;
    original.setSource(&sourceItem);

    const DeclarativeMimeData copy(&original);
    QCOMPARE(copy.formats(), original.formats());
    // Goes through all formats, so the ones added by setText() and setColor() are compared as well
    // as the contact type.
    for (const QString& format : original.formats())
        QCOMPARE(copy.data(format), original.data(format));
    QCOMPARE(copy.source(), &sourceItem);
    QCOMPARE(copy.color(), QColor(Qt::red));
    QVERIFY(copy.hasFormat(Contact));

    QMimeData plain;
    plain.setData(UriList, QByteArrayLiteral("file:///a\r\nfile:///b\r\n"));
    const DeclarativeMimeData fromPlain(&plain);
    QCOMPARE(fromPlain.source(), nullptr);
    QCOMPARE(fromPlain.url(), QUrl(QStringLiteral("file:///a")));
    QVERIFY(!fromPlain.color().isValid());
}

void TstDeclarativeDropArea::mimeDataReportsChanges()
{
    DeclarativeMimeData data;
    // With no URLs set, url() has to give an empty one instead of reaching into an empty list.
    QCOMPARE(data.url(), QUrl());
    QSignalSpy text(&data, &DeclarativeMimeData::textChanged);
    QSignalSpy html(&data, &DeclarativeMimeData::htmlChanged);
    QSignalSpy url(&data, &DeclarativeMimeData::urlChanged);
    QSignalSpy color(&data, &DeclarativeMimeData::colorChanged);
    QSignalSpy source(&data, &DeclarativeMimeData::sourceChanged);

    // On the heap because the test deletes it at the end, to see source() turn null instead of
    // pointing to a dead item.
    auto* item = new QQuickItem;
    // The same values twice: only the first time changes anything.
    for (int round = 0; round < 2; ++round) {
        // setProperty() returns true only for a declared property that takes the value, so the
        // check also covers the property's name and type.
        QVERIFY(data.setProperty("text", QStringLiteral("4,5")));
        QVERIFY(data.setProperty("html", QStringLiteral("<b>x</b>")));
        QVERIFY(data.setProperty("url", QUrl(QStringLiteral("file:///tmp/x.png"))));
        QVERIFY(data.setProperty("color", QColor(Qt::blue)));
        QVERIFY(data.setProperty("source", QVariant::fromValue(item)));
    }
    QCOMPARE(text.count(), 1);
    QCOMPARE(html.count(), 1);
    QCOMPARE(url.count(), 1);
    QCOMPARE(color.count(), 1);
    QCOMPARE(source.count(), 1);
    QCOMPARE(data.text(), QStringLiteral("4,5"));
    // Setting url replaces the whole list, so two rounds leave one entry and not two.
    QCOMPARE(data.urls(), QList<QUrl> {QUrl(QStringLiteral("file:///tmp/x.png"))});
    QCOMPARE(data.color(), QColor(Qt::blue));
    QCOMPARE(data.source(), item);
    // The data does not keep its source alive.
    delete item;
    QCOMPARE(data.source(), nullptr);
}

QTEST_MAIN(TstDeclarativeDropArea)

#include "tst_declarative_drop_area.moc"
