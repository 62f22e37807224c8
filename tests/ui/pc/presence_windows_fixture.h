#pragma once

#include "application.h"
#include "application_steps.h"
#include "libqml/components/presence_request_dialog.h"
#include "session_scope.h"
#include "vorn/client.h"
#include "vorn/requests/request_channel.h"
#include "vorn/sessions/session_manager_base.h"
#include "vorn/sim/service.h"

#include <QtTest>

namespace PresenceWindows {

inline const QString User = QStringLiteral("ann@example.org");

// Two people ask to see Ann's presence (one with markup in the name); Ann forwards when away.
inline const QByteArray Fixture = R"({
  "format": 1,
  "accounts": [
    {"user": "ann@example.org", "password": "pw1", "displayName": "Ann Example",
     "presenceRequests": [{"im": "lee@example.org", "name": "<b>Lee</b> Park"}, {"im": "kim@example.org"}],
     "presenceRules": [{"state": "away", "action": "forward", "param": "+49 30 1234"}]}
  ]
})";

} // namespace PresenceWindows

// The program on the simulated service with Ann's presence requests and rules, as both presence window
// tests share it; each case signs in afresh from the fixture and signs out after.
class PresenceWindowsFixture : public QObject
{
protected:
    // For initTestCase.
    void start() { ApplicationSteps::startOn(m_Service, PresenceWindows::Fixture); }

    // For init.
    void signIn()
    {
        using ApplicationSteps::app;
        QVERIFY(m_Service.loadJson(PresenceWindows::Fixture));
        ApplicationSteps::signIn(PresenceWindows::User, QStringLiteral("pw1"));
        QTRY_COMPARE(app()->client()->getCurrentSession()->getRequestChannel()->pendingCount(), 0);
    }

    QML::PresenceRequestDialog* dialog() const
    {
        using ApplicationSteps::app;
        return app()->sessionScope() ? app()->sessionScope()->presenceRequestDialog() : nullptr;
    }

    Vorn::Sim::Service m_Service;
};
