// A room's participants by keyboard, in the communications window over a live service: the
// Menu key and Shift+F10 on the current participant row open the menu a right click on that row
// opens, below the row with its first entry chosen, and the window's own Menu key ("...") leaves the
// list's key to the list; Escape closes the menu.
#include "libqml/components/communications/communications_window.h"
#include "libqml/qml_types.h"
#include "libqml/utils/style.h"
#include "support/comms_window_rig.h"
#include "support/menu_text.h"
#include "support/scene_items.h"
#include "team_room_fixture.h"
#include "vorn/controllers/communication_session.h"

#include <QApplication>
#include <QMenu>
#include <QQuickItem>
#include <QQuickWidget>
#include <QtTest>

#include <memory>

using Vorn::Controllers::CommunicationSession;

namespace {

QMenu* popup()
{
    return qobject_cast<QMenu*>(QApplication::activePopupWidget());
}

} // namespace

class TestParticipantsMenuKeys : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void menuKeysOpenAParticipantsMenu_data();
    void menuKeysOpenAParticipantsMenu();

private:
    QML::Style m_Style;
};

void TestParticipantsMenuKeys::initTestCase()
{
    QCoreApplication::setApplicationName(QStringLiteral("Zarn"));
    qRegisterMetaType<CommunicationSession*>();
    QML::registerQmlTypes();
}

void TestParticipantsMenuKeys::menuKeysOpenAParticipantsMenu_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");
    QTest::newRow("menu key") << int(Qt::Key_Menu) << int(Qt::NoModifier);
    QTest::newRow("shift F10") << int(Qt::Key_F10) << int(Qt::ShiftModifier);
}

void TestParticipantsMenuKeys::menuKeysOpenAParticipantsMenu()
{
    QFETCH(int, key);
    QFETCH(int, modifiers);
    // The user's own room: the owner's menu on a party's row.
    CommsWindowRig rig;
    TeamRoom::signIn(rig);
    QML::CommunicationsWindow* window = TeamRoom::open(rig);
    QVERIFY(window);
    auto* scene = qobject_cast<QQuickWidget*>(window->pane(QStringLiteral("ParticipantsPane")));
    QVERIFY(scene);
    QTRY_VERIFY(scene->isVisible() && scene->rootObject());
    QQuickItem* list = SceneItems::named(scene->rootObject(), QStringLiteral("participantsView"));
    QVERIFY(list);
    QTRY_VERIFY(list->property("count").toInt() >= 3);

    // A row chosen by a click makes it current and gives the list the keys.
    auto row = [list] { return list->property("currentItem").value<QQuickItem*>(); };
    // Another party's row: the user's own has a menu only where the configuration allows.
    const auto party = [list]() -> QQuickItem* {
        for (int index = 0; index < list->property("count").toInt(); ++index) {
            QQuickItem* found = SceneItems::named(list, QStringLiteral("participantRow_%1").arg(index));
            if (found && found->isVisible() && found->height() > 0 && !found->property("isOwn").toBool())
                return found;
        }
        return nullptr;
    };
    QQuickItem* first = nullptr;
    QTRY_VERIFY((first = party()));
    QTest::mouseClick(scene, Qt::LeftButton, Qt::NoModifier,
        first->mapToScene(QPointF(first->width() / 3, first->height() / 2)).toPoint());
    QTRY_VERIFY(row());
    QTRY_VERIFY(list->hasActiveFocus());

    // What the right click opens.
    QTest::mouseClick(scene, Qt::RightButton, Qt::NoModifier,
        row()->mapToScene(QPointF(row()->width() / 3, row()->height() / 2)).toPoint());
    QTRY_VERIFY(popup());
    const QStringList clicked = MenuText::describe(popup());
    QVERIFY(!clicked.isEmpty());
    popup()->close();
    QTRY_VERIFY(!popup());
    scene->setFocus(Qt::TabFocusReason);
    list->forceActiveFocus(Qt::TabFocusReason);
    QTRY_VERIFY(list->hasActiveFocus());

    QTest::keyClick(scene, Qt::Key(key), Qt::KeyboardModifiers(modifiers));
    QTRY_VERIFY(popup());
    QCOMPARE(MenuText::describe(popup()), clicked);
    QCOMPARE(popup()->pos(), row()->mapToGlobal(QPointF(0, row()->height())).toPoint());
    QVERIFY(popup()->activeAction() && popup()->activeAction()->isEnabled());
    QTest::keyClick(popup(), Qt::Key_Escape);
    QTRY_VERIFY(!popup());
}

QTEST_MAIN(TestParticipantsMenuKeys)
#include "tst_participants_menu_keys.moc"
