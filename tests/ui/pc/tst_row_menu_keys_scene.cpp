// Every list whose rows have a right-click menu opens it by keyboard too: the program's own
// application object on the demo service, signed in as the demo user. In each list the Menu key and
// Shift+F10 on the current row open the menu a right click on that row opens, below the row with its
// first entry chosen; Escape closes it and the list keeps the keys.
#include "Dialogs/message_window.h"
#include "application_steps.h"
#include "isolated_application_main.h"
#include "libqml/components/blf_window.h"
#include "libqml/components/main_window.h"
#include "support/demo_fixture.h"
#include "support/main_window_parts.h"
#include "support/media_files.h"
#include "support/menu_text.h"
#include "support/scene_items.h"
#include "vorn/backend/request.h"
#include "vorn/client.h"
#include "vorn/controllers/comms_session_controller.h"
#include "vorn/controllers/communication_session.h"
#include "vorn/media_engine/call_base_ptr.h"
#include "vorn/models/timeline_entry_voice_mail.h"
#include "vorn/models/timeline_filter.h"
#include "vorn/settings/settings_catalogue.h"
#include "vorn/sim/service.h"

#include <QApplication>
#include <QMenu>
#include <QQuickItem>
#include <QQuickWidget>
#include <QQuickWindow>
#include <QtTest>

#include <memory>

using ApplicationSteps::app;
using Vorn::Controllers::CommunicationSession;
using Vorn::MediaEngine::CallBasePtr;
using Filter = Vorn::Models::TimelineFilter;
using Vorn::Models::TimelineEntryVoiceMail;

namespace {

const QString User = QStringLiteral("demo@zarn.example");
// The whole program runs here, beside other tests: on a loaded machine a step takes seconds.
constexpr int Patience = 20000;

enum List { Contacts, Directory, CallHistory, ChatHistory, VoiceMail, Rooms, Active, TeamTelephony };

QMenu* popup()
{
    return qobject_cast<QMenu*>(QApplication::activePopupWidget());
}

// The scene of the window that shows the item.
QQuickWidget* sceneOf(QWidget* window, const QQuickItem* item)
{
    for (QQuickWidget* scene : window->findChildren<QQuickWidget*>()) {
        if (scene->quickWindow() == item->window())
            return scene;
    }
    return nullptr;
}

} // namespace

class TestRowMenuKeysScene : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void menuKeysOpenTheRowsMenu_data();
    void menuKeysOpenTheRowsMenu();

private:
    // Shows the list and returns it in *list, with the window that holds it.
    QWidget* show(List which, QQuickItem** list);
    CommunicationSession* waitForCall(int id) const;

    Vorn::Sim::Service m_Service;
    QPointer<QML::MainWindow> m_Window;
};

void TestRowMenuKeysScene::initTestCase()
{
    MediaFiles::usePlugin();
    QVERIFY(app()->initialize());
    QFile demo(QDir(MediaFiles::binDirectory()).filePath(QStringLiteral("demo_service.json")));
    QVERIFY(demo.open(QIODevice::ReadOnly));
    QString error;
    QVERIFY2(m_Service.loadJson(DemoFixture::withoutIncomingCommunications(demo.readAll()), &error), qPrintable(error));
    m_Service.presenceRequests().cancelHeldBack();
    app()->client()->setService(&m_Service);
    ApplicationSteps::signIn(User, QStringLiteral("demo"));
    m_Window = app()->mainWindow();
    QVERIFY(QTest::qWaitForWindowExposed(m_Window.data()));
    QTRY_VERIFY_WITH_TIMEOUT(toolWindowsOf(m_Window)->blfWindow(), Patience);
}

void TestRowMenuKeysScene::cleanupTestCase()
{
    if (app()->session()) {
        for (const Vorn::Backend::CallRecord& call : m_Service.calls().calls(User))
            m_Service.calls().endCall(User, call.session);
        app()->client()->signout();
        QTRY_VERIFY_WITH_TIMEOUT(!app()->session(), Patience);
    }
    QTRY_VERIFY_WITH_TIMEOUT(!m_Window, Patience);
}

CommunicationSession* TestRowMenuKeysScene::waitForCall(int id) const
{
    CommunicationSession* found = nullptr;
    (void)QTest::qWaitFor(
        [&] {
            for (CommunicationSession* session : app()->session()->getCommsSessionController()->commsList())
                if (session->getId() == id && session->getCall())
                    found = session;
            return found != nullptr;
        },
        Patience);
    return found;
}

QWidget* TestRowMenuKeysScene::show(List which, QQuickItem** list)
{
    QWidget* window = m_Window;
    QString name;
    QQuickItem* root = m_Window->view()->rootObject();
    switch (which) {
    case Contacts:
    case Directory:
        m_Window->setActiveView(which == Contacts ? QStringLiteral("contactsView") : QStringLiteral("directoryView"));
        name = QStringLiteral("contactList");
        break;
    case CallHistory:
    case ChatHistory:
    case VoiceMail:
        m_Window->setActiveView(QStringLiteral("historyView"));
        m_Window->setTimelineFilter(which == CallHistory ? Filter::Call
                : which == ChatHistory                   ? Filter::Chat
                                                         : Filter::VoiceMail);
        name = QStringLiteral("historyList");
        break;
    case Rooms:
        m_Window->setActiveView(QStringLiteral("roomsView"));
        name = QStringLiteral("roomsListView");
        break;
    case Active:
        if (m_Service.calls().calls(User).isEmpty()) {
            const int id = m_Service.calls().ringIn(User, QStringLiteral("+49305551"));
            CommunicationSession* call = waitForCall(id);
            if (!call || !m_Service.calls().connectCall(User, id)
                || !QTest::qWaitFor([call] { return call->callState() == int(CallBasePtr::Connected); }, Patience))
                return nullptr;
        }
        name = QStringLiteral("activeList");
        for (QQuickWidget* scene : m_Window->findChildren<QQuickWidget*>()) {
            if (scene->rootObject() && SceneItems::named(scene->rootObject(), name))
                root = scene->rootObject();
        }
        break;
    case TeamTelephony: {
        QML::BlfWindow* blf = toolWindowsOf(m_Window)->blfWindow();
        Vorn::writeSetting(Vorn::SettingsCatalogue::ShowTeamTelephonyWindow, true);
        blf->applySettings();
        window = blf;
        root = blf->view()->rootObject();
        name = QStringLiteral("blfList");
        break;
    }
    }
    *list = root ? SceneItems::named(root, name) : nullptr;
    if (!*list
        || !QTest::qWaitFor(
            [list] { return (*list)->isVisible() && (*list)->property("count").toInt() > 0; }, Patience))
        return nullptr;
    return window;
}

void TestRowMenuKeysScene::menuKeysOpenTheRowsMenu_data()
{
    QTest::addColumn<int>("which");
    QTest::newRow("contacts") << int(Contacts);
    QTest::newRow("directory") << int(Directory);
    QTest::newRow("call history") << int(CallHistory);
    QTest::newRow("chat history") << int(ChatHistory);
    QTest::newRow("voice mail") << int(VoiceMail);
    QTest::newRow("rooms") << int(Rooms);
    QTest::newRow("active communications") << int(Active);
    QTest::newRow("team telephony") << int(TeamTelephony);
}

void TestRowMenuKeysScene::menuKeysOpenTheRowsMenu()
{
    QFETCH(int, which);
    QQuickItem* list = nullptr;
    QWidget* window = show(List(which), &list);
    QVERIFY(window && list);
    QQuickWidget* scene = sceneOf(window, list);
    QVERIFY(scene);
    // A box a call left (the machine may have no audio device) would keep the window from the keys.
    for (QWidget* box : QApplication::topLevelWidgets()) {
        if (qobject_cast<Dialogs::MessageWindow*>(box))
            box->close();
    }
    window->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(window->windowHandle(), Patience));
    // The scene gets the keys as by the user's Tab into it (focus in), whatever had them before.
    scene->clearFocus();
    scene->setFocus(Qt::TabFocusReason);
    list->forceActiveFocus(Qt::TabFocusReason);
    auto hasKeys = [list] {
        const QQuickItem* focused = list->window()->activeFocusItem();
        return focused == list || list->isAncestorOf(focused);
    };
    QTRY_VERIFY(hasKeys());
    // The arrows give the list a current row.
    auto row = [list] { return list->property("currentItem").value<QQuickItem*>(); };
    // The active list steps by Tab: it has no room to scroll, nor arrows.
    const Qt::Key step = which == Active ? Qt::Key_Tab : Qt::Key_Down;
    for (int press = 0; press < 6 && !row(); ++press)
        QTest::keyClick(scene, step);
    QTRY_VERIFY(row());
    QVERIFY(hasKeys());

    // What the right click opens, the same twice in a row (the list may still fill).
    auto rightClick = [&] {
        // Where the row is now: a list still filling moves its rows.
        QTest::mouseClick(scene, Qt::RightButton, Qt::NoModifier,
            row()->mapToScene(QPointF(row()->width() / 3, row()->height() / 2)).toPoint());
        QStringList shown;
        if (QTest::qWaitFor([] { return popup() != nullptr; }, Patience))
            shown = MenuText::describe(popup());
        while (QMenu* open = popup()) {
            open->close();
            QCoreApplication::processEvents();
        }
        return shown;
    };
    QStringList clicked = rightClick();
    // A voice mail's first click loads its message; Play is offered once it is in.
    if (auto* message = qobject_cast<TimelineEntryVoiceMail*>(row()->property("entry").value<QObject*>())) {
        QTRY_VERIFY_WITH_TIMEOUT(message->getMediaState() != TimelineEntryVoiceMail::MediaLoading, Patience);
        clicked = rightClick();
    }
    QVERIFY(QTest::qWaitFor(
        [&] {
            const QStringList again = rightClick();
            const bool settled = again == clicked && !again.isEmpty();
            clicked = again;
            return settled;
        },
        Patience));
    auto giveKeys = [&] {
        window->activateWindow();
        return QTest::qWaitForWindowActive(window->windowHandle(), Patience)
            && (list->forceActiveFocus(Qt::TabFocusReason), QTest::qWaitFor([&] { return row() != nullptr; }));
    };
    QVERIFY(giveKeys());

    const QList<QPair<Qt::Key, Qt::KeyboardModifiers>> keys {
        {Qt::Key_Menu, Qt::NoModifier}, {Qt::Key_F10, Qt::ShiftModifier}};
    for (const auto& key : keys) {
        QTest::keyClick(scene, key.first, key.second);
        QTRY_VERIFY2(popup(), qPrintable(QKeySequence(key.first | key.second).toString()));
        const QStringList keyed = MenuText::describe(popup());
        if (keyed != clicked) {
            // The row's state may have changed since (a missed call's "Mark as Viewed" goes once the
            // history counts the call logs visited): the right click now must open the same menu.
            QTest::keyClick(popup(), Qt::Key_Escape);
            QTRY_VERIFY(!popup());
            clicked = rightClick();
            QVERIFY(giveKeys());
            QCOMPARE(keyed.join(QLatin1Char('|')), clicked.join(QLatin1Char('|')));
            QTest::keyClick(scene, key.first, key.second);
            QTRY_VERIFY(popup());
        }
        QCOMPARE(popup()->pos(), row()->mapToGlobal(QPointF(0, row()->height())).toPoint());
        QVERIFY(popup()->activeAction());
        QVERIFY(popup()->activeAction()->isEnabled());
        QTest::keyClick(popup(), Qt::Key_Escape);
        QTRY_VERIFY(!popup());
        QTRY_VERIFY(hasKeys());
        QVERIFY(window->isActiveWindow());
    }
}

int main(int argc, char** argv)
{
    return runInIsolatedHome<TestRowMenuKeysScene>(argc, argv);
}

#include "tst_row_menu_keys_scene.moc"
