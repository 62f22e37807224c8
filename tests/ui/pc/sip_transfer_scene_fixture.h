#pragma once

#include "application.h"
#include "application_steps.h"
#include "libqml/components/communications/communications_window.h"
#include "libqml/components/communications/communications_window_manager.h"
#include "libqml/components/communications/communications_window_menu_actions.h"
#include "libqml/components/main_window.h"
#include "libqml/components/panes/history_pane.h"
#include "sip_program_steps.h"
#include "support/message_window_test_answer.h"
#include "support/private_kamailio.h"
#include "support/qml_scene.h"
#include "support/scene_items.h"
#include "support/sip_peer_process.h"
#include "vorn/backend/history/record.h"
#include "vorn/controllers/comms_session_controller.h"
#include "vorn/controllers/communication_session.h"
#include "vorn/media_engine/call_base_ptr.h"
#include "vorn/models/timeline.h"
#include "vorn/models/timeline_entry.h"

#include <QAction>
#include <QPointer>
#include <QQuickItem>
#include <QQuickWidget>
#include <QtTest>

#include <memory>

// The parties and the transfer strip of the whole program's transfer tests on one's own SIP server.
namespace SipTransferScene {

inline constexpr int Timeout = 20000;
inline const QString AlicePassword = QStringLiteral("alice-secret");
// The party of the user's call, and the one it is handed to: numbers, as the panel takes them.
inline const QString Peer = QStringLiteral("2002");
inline const QString PeerPassword = QStringLiteral("peer-secret");
inline const QString Target = QStringLiteral("2003");
inline const QString TargetPassword = QStringLiteral("target-secret");

inline QQuickItem* stripItem(QML::CommunicationsWindow* window, const QString& path)
{
    auto* view = window ? qobject_cast<QQuickWidget*>(window->pane(QStringLiteral("NotificationsWidget"))) : nullptr;
    QQuickItem* scope = view ? view->rootObject() : nullptr;
    for (const QString& part : path.split(QLatin1Char('/'), Qt::SkipEmptyParts))
        scope = scope ? SceneItems::named(scope, part) : nullptr;
    return scope;
}

inline bool clickStrip(QML::CommunicationsWindow* window, const QString& path)
{
    auto* view = qobject_cast<QQuickWidget*>(window->pane(QStringLiteral("NotificationsWidget")));
    QQuickItem* item = stripItem(window, path);
    if (!view || !item || !item->isVisible() || !item->isEnabled())
        return false;
    QTest::mouseClick(view, Qt::LeftButton, Qt::NoModifier,
        item->mapToScene(QPointF(item->width() / 2, item->height() / 2)).toPoint());
    return true;
}

} // namespace SipTransferScene

// The program signed in with the SIP configuration, its main window shown, as the transfer tests
// share it; a case leaves no call for the next.
class SipTransferSceneFixture : public QObject
{
protected:
    using Session = Vorn::Controllers::CommunicationSession;

    // For initTestCase.
    void startProgram()
    {
        using namespace SipTransferScene;
        SipProgramSteps::startServerAndProgram(
            m_Server, {{QStringLiteral("alice"), AlicePassword}, {Peer, PeerPassword}, {Target, TargetPassword}});
        if (QTest::currentTestFailed())
            return;
        SipProgramSteps::useSipPlugin();
        Dialogs::MessageWindowTestAnswer noBoxes;
        SipProgramSteps::submitSipLogin(m_Server, QStringLiteral("alice"), AlicePassword);
        QTRY_VERIFY_WITH_TIMEOUT(ApplicationSteps::app()->mainWindow(), Timeout);
        QPointer<QML::MainWindow> window = ApplicationSteps::app()->mainWindow();
        window->resize(300, 700);
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window.data()));
        m_Scene = std::make_unique<QmlScene>(window.data());
    }

    // For cleanupTestCase.
    void finish()
    {
        m_Scene.reset();
        SipProgramSteps::finish();
    }

    // For cleanup.
    void afterCase()
    {
        m_Server.printLogIfFailed();
        // Nothing of a test's calls is left for the next.
        QTRY_VERIFY_WITH_TIMEOUT(ApplicationSteps::app()->session()->getCommsSessionController()->commsList().isEmpty(),
            SipTransferScene::Timeout);
    }

    bool startPeer(SipPeerProcess& peer, const QString& user, const QString& password)
    {
        return SipProgramSteps::startPeer(m_Server, peer, user, password);
    }
    QPointer<Session> connectedCall(QPointer<QML::CommunicationsWindow>* window)
    {
        return SipProgramSteps::connectedCall(*m_Scene, SipTransferScene::Peer, window, SipTransferScene::Timeout);
    }
    // Opens the call window's transfer panel by its Options menu command and types the number.
    bool openTransferPanel(QML::CommunicationsWindow* window, const QString& number)
    {
        using namespace SipTransferScene;
        using Actions = Utils::Actions::CommunicationsWindowMenuActions;

        // The Options menu's "Transfer to", enabled for a call under way, opens the panel (no other call to
        // hand it to).
        QAction* transfer = window->menuActions()->getAction(Actions::ActionTransferCall);
        if (!transfer || !transfer->isEnabled() || transfer->text() != QLatin1String("Transfer to"))
            return false;
        transfer->trigger();
        if (!QTest::qWaitFor(
                [&] {
                    QQuickItem* field = stripItem(window, QStringLiteral("transferPanel/selectionSearchField"));
                    return field && field->isVisible();
                },
                Timeout))
            return false;
        window->activateWindow();
        if (!QTest::qWaitForWindowActive(window))
            return false;
        auto* view = qobject_cast<QQuickWidget*>(window->pane(QStringLiteral("NotificationsWidget")));
        if (!QTest::qWaitFor(
                [&] {
                    return stripItem(window, QStringLiteral("transferPanel/selectionSearchField"))->hasActiveFocus();
                },
                Timeout))
            return false;
        QTest::keyClicks(view, number);
        // Closes the list of matching contacts, should it show (with none, Escape would close the panel).
        QQuickItem* panel = stripItem(window, QStringLiteral("transferPanel"));
        if (panel && panel->property("item").value<QQuickItem*>()->property("listOpen").toBool())
            QTest::keyClick(view, Qt::Key_Escape);
        return stripItem(window, QStringLiteral("transferPanel/selectionSearchField"))->property("text").toString()
            == number;
    }
    int historyCount() const { return ApplicationSteps::app()->mainWindow()->historyPane()->timeline()->count(); }

    PrivateKamailio m_Server;
    std::unique_ptr<QmlScene> m_Scene;
};
