#pragma once

#include "application.h"
#include "application_steps.h"
#include "libqml/components/main_window.h"
#include "libqml/components/panes/history_pane.h"
#include "support/qml_scene.h"
#include "support/scene_items.h"
#include "vorn/client.h"
#include "vorn/models/timeline.h"
#include "vorn/requests/request_channel.h"
#include "vorn/sim/service.h"
#include "vorn/utils/path.h"

#include <QFile>
#include <QMap>
#include <QPointer>
#include <QQuickItem>
#include <QtTest>

#include <memory>

namespace HistoryPaneScene {

inline const QString Ann = QStringLiteral("ann@example.org");
inline const QString Nobody = QStringLiteral("empty@example.org");

// Ann: a chat, a missed call and two voice mails, one of them new. Emmy has no history.
inline const QByteArray Fixture = R"({
  "format": 1,
  "accounts": [
    {"user": "ann@example.org", "password": "pw1", "displayName": "Ann Example",
     "contacts": [{"id": 1, "firstName": "Ada", "lastName": "Lovelace", "im": "ada@example.org",
                   "numbers": {"work": "+49 30 555"}}],
     "history": [
       {"type": "chat", "id": "c1", "address": "ada@example.org", "time": "2026-12-01T09:00:00Z"},
       {"type": "call", "id": "m1", "address": "+49 30 555", "time": "2026-12-01T09:10:00Z", "missed": true},
       {"type": "voicemail", "id": "v1", "address": "+1 555 0101", "name": "Vera", "time": "2026-12-01T09:20:00Z",
        "unread": true, "duration": 42},
       {"type": "voicemail", "id": "v2", "address": "+1 555 0102", "name": "Walt", "time": "2026-12-01T09:30:00Z"}]},
    {"user": "empty@example.org", "password": "pw2", "displayName": "Emmy Empty"}
  ]
})";

} // namespace HistoryPaneScene

// The program on the simulated service with Ann's history and Emmy's none, as both history pane tests
// share it; each case signs in afresh, and after it the service and the databases start from the
// fixture again.
class HistoryPaneSceneFixture : public QObject
{
protected:
    // For initTestCase.
    void start() { ApplicationSteps::startOn(m_Service, HistoryPaneScene::Fixture); }

    // For cleanup.
    void afterCase()
    {
        using namespace HistoryPaneScene;
        using ApplicationSteps::app;
        m_Scene.reset();
        if (app()->session()) {
            app()->client()->signout();
            QTRY_VERIFY(!app()->session());
            QTRY_VERIFY(!app()->client()->getCurrentSession());
        }
        QTRY_VERIFY(!m_Window);
        QVERIFY(m_Service.loadJson(Fixture));
        // What a test did stays in the users' history databases; the next one starts from the fixture.
        for (const QString& user : {Ann, Nobody})
            QFile::remove(
                Vorn::Utils::Path::writableDataPath() + QLatin1Char('/') + user + QStringLiteral("/comms.db"));
    }

    // Signs in and shows the history at that tab.
    void showHistory(const QString& user, int filter)
    {
        using namespace HistoryPaneScene;
        using ApplicationSteps::app;
        ApplicationSteps::signIn(user, user == Ann ? QStringLiteral("pw1") : QStringLiteral("pw2"));
        m_Window = app()->mainWindow();
        QVERIFY(QTest::qWaitForWindowExposed(m_Window.data()));
        m_Scene = std::make_unique<QmlScene>(m_Window.data());
        m_Window->setActiveView(QStringLiteral("historyView"));
        m_Window->setTimelineFilter(filter);
        QVERIFY(item(QStringLiteral("historyContainer"))->isVisible());
        QTRY_COMPARE(app()->client()->getCurrentSession()->getRequestChannel()->pendingCount(), 0);
    }

    Vorn::Models::Timeline* timeline() const { return m_Window->historyPane()->timeline(); }
    QQuickItem* item(const QString& name) const { return m_Scene->item(name); }

    // Top to bottom.
    QStringList shownNames() const
    {
        QList<QQuickItem*> items;
        SceneItems::collect(item(QStringLiteral("historyList")), &items);
        QMap<qreal, QString> byPlace;
        for (QQuickItem* found : items) {
            if (found->objectName() == QLatin1String("historyName") && found->isVisible())
                byPlace.insert(found->mapToScene(QPointF()).y(), found->property("text").toString());
        }
        return byPlace.values();
    }

    Vorn::Sim::Service m_Service;
    QPointer<QML::MainWindow> m_Window;
    std::unique_ptr<QmlScene> m_Scene;
};
