// The participant list of a room's communications window over a live service: one row per person
// as the service reports them, what each is in the room, and names shown as typed (markup, script,
// long, right to left).
#include "libqml/components/communications/communications_window.h"
#include "libqml/qml_types.h"
#include "libqml/utils/style.h"
#include "support/comms_window_rig.h"
#include "support/leak_check.h"
#include "support/program_graphics_main.h"
#include "support/scene_items.h"
#include "team_room_fixture.h"
#include "vorn/backend/occupant_record.h"
#include "vorn/controllers/communication_session.h"
#include "vorn/sim/rooms_domain.h"

#include <QApplication>
#include <QMap>
#include <QQuickItem>
#include <QQuickWidget>
#include <QtTest>

#include <memory>

using Vorn::Backend::OccupantRecord;
using Vorn::Controllers::CommunicationSession;

namespace {

// Drives a room's window through a simulated service and reads the participant list back from the
// QML scene, so the checks cover the whole way from a service report to a drawn row. init() builds
// a fresh rig and signs in; a test then calls openRoom() before rows() or view(), because both
// reach into the rig's window. Changes at the service need not show at once, so the tests wait for
// the expected row count before they look at what the rows say. Team is the room's address, used
// when someone joins or leaves.
const QString Team = TeamRoom::address();

} // namespace

class TstCommsWindowParticipants : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void cleanupTestCase();

    void rowsFollowTheService();
    void secondLineSaysWhatEachIs();
    void namesAreText_data();
    void namesAreText();

private:
    // The user joins the room; its window shows the session's participants.
    QML::CommunicationsWindow* openRoom();
    // Each shown row's name and second line, "name|line", top to bottom.
    QStringList rows() const;
    QQuickWidget* view() const;

    QML::Style m_Style;
    // Rebuilt for each test and data row, so someone who joined in one is gone in the next.
    // namesAreText() counts on that when it waits for three rows.
    std::unique_ptr<CommsWindowRig> m_Rig;
};

void TstCommsWindowParticipants::initTestCase()
{
    QCoreApplication::setApplicationName(QStringLiteral("Zarn"));
    qRegisterMetaType<CommunicationSession*>();
    QML::registerQmlTypes();
}

void TstCommsWindowParticipants::init()
{
    m_Rig = std::make_unique<CommsWindowRig>();
    TeamRoom::signIn(*m_Rig);
}

void TstCommsWindowParticipants::cleanup()
{
    // Torn down here and not left to the next init(), so that the last test's rig is gone too
    // before cleanupTestCase() looks for leaks.
    m_Rig.reset();
}

void TstCommsWindowParticipants::cleanupTestCase()
{
    ZARN_VERIFY_NO_LEAKS();
}

QML::CommunicationsWindow* TstCommsWindowParticipants::openRoom()
{
    return TeamRoom::open(*m_Rig);
}

QQuickWidget* TstCommsWindowParticipants::view() const
{
    // Null when the pane is missing or is not a QQuickWidget. Callers use the result unchecked, so
    // the room has to be open first.
    return qobject_cast<QQuickWidget*>(m_Rig->window->pane(QStringLiteral("ParticipantsPane")));
}

QStringList TstCommsWindowParticipants::rows() const
{
    // Keyed by the scene's y, so values() runs top to bottom whatever order the items were
    // collected in. An equal key replaces the earlier entry, so each visible row must have a
    // height of its own to be counted.
    QMap<qreal, QString> byPosition;
    QList<QQuickItem*> items;
    SceneItems::collect(view()->rootObject(), &items);
    for (QQuickItem* item : items) {
        if (!item->objectName().startsWith(QLatin1String("participantRow_")) || !item->isVisible())
            continue;
        const QString name = SceneItems::named(item, QStringLiteral("participantName"))->property("text").toString();
        QQuickItem* second = SceneItems::named(item, QStringLiteral("participantSecondLine"));
        // The bar is written even when the second line is hidden: "Ada" without one gives "Ada|".
        // Searching for "Ada|" therefore does not match a longer name that only begins with Ada.
        byPosition.insert(item->mapToScene(QPointF(0, 0)).y(),
            name + QLatin1Char('|') + (second->isVisible() ? second->property("text").toString() : QString()));
    }
    return byPosition.values();
}

void TstCommsWindowParticipants::rowsFollowTheService()
{
    QVERIFY(openRoom());
    QTRY_COMPARE(rows().size(), 2);
    QVERIFY(rows().join(QLatin1Char(',')).contains(QLatin1String("Ada|")));
    QVERIFY(rows().join(QLatin1Char(',')).contains(QLatin1String("Bo|")));

    QVERIFY(m_Rig->sim.service->rooms().occupantJoins(
        Team, {QStringLiteral("cy@example.net"), QStringLiteral("Cy"), OccupantRecord::Member}));
    QTRY_COMPARE(rows().size(), 3);
    QVERIFY(rows().join(QLatin1Char(',')).contains(QLatin1String("Cy|")));

    // People leave by address, not by shown name. The count falls from 3 to 2, and Bo's absence
    // shows that the right row went.
    QVERIFY(m_Rig->sim.service->rooms().occupantLeaves(Team, QStringLiteral("bo@example.net")));
    QTRY_COMPARE(rows().size(), 2);
    QVERIFY(!rows().join(QLatin1Char(',')).contains(QLatin1String("Bo|")));
}

void TstCommsWindowParticipants::secondLineSaysWhatEachIs()
{
    QVERIFY(openRoom());
    QTRY_COMPARE(rows().size(), 2);
    const QString all = rows().join(QLatin1Char(','));
    // Without the second share back end: the room's roles in words. The user, the room's owner, is
    // the block above the list, not a row of it.
    QVERIFY2(all.contains(QLatin1String("Ada|moderator")), qPrintable(all));
    QVERIFY2(all.contains(QLatin1String("Bo|participant")), qPrintable(all));
    QVERIFY2(!all.contains(QLatin1String("|owner")), qPrintable(all));
    QQuickItem* own = SceneItems::named(view()->rootObject(), QStringLiteral("ownName"));
    QVERIFY(own && own->isVisible() && !own->property("text").toString().isEmpty());
}

void TstCommsWindowParticipants::namesAreText_data()
{
    QTest::addColumn<QString>("name");
    QTest::newRow("markup") << "<b>Dee</b> &amp;";
    QTest::newRow("script") << "<script>alert(1)</script>";
    QTest::newRow("long") << QString(QStringLiteral("Wolfeschlegelsteinhausen")).repeated(4);
    QTest::newRow("right to left") << QString::fromUtf8("\xd7\xa9\xd7\x9c\xd7\x95\xd7\x9d \xd7\xa2\xd7\x9c\xd7\x99");
}

void TstCommsWindowParticipants::namesAreText()
{
    QFETCH(QString, name);

    QVERIFY(openRoom());
    QVERIFY(m_Rig->sim.service->rooms().occupantJoins(
        Team, {QStringLiteral("dee@example.net"), name, OccupantRecord::Member}));
    QTRY_COMPARE(rows().size(), 3);
    QList<QQuickItem*> items;
    SceneItems::collect(view()->rootObject(), &items);
    QQuickItem* shown = nullptr;
    for (QQuickItem* item : items) {
        // Compared with the name as typed: had it been escaped or stripped on the way, no item
        // would match and shown would stay null.
        if (item->objectName() == QLatin1String("participantName") && item->property("text").toString() == name)
            shown = item;
    }
    QVERIFY2(shown, qPrintable(rows().join(QLatin1Char(','))));
    QCOMPARE(shown->property("textFormat").toInt(), int(Qt::PlainText));
    // A long name stays in its row: cut at its end.
    QCOMPARE(shown->property("elide").toInt(), int(Qt::ElideRight));
    // Eliding needs a limited width to have an effect; the long name has 24 x 4 = 96 letters to
    // cut.
    QVERIFY(shown->width() < view()->width());
}

int main(int argc, char** argv)
{
    return runWithProgramGraphics<TstCommsWindowParticipants>(argc, argv);
}
#include "tst_comms_window_participants.moc"
