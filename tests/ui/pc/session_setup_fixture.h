#pragma once

#include "application.h"
#include "application_steps.h"
#include "libqml/components/main_window.h"
#include "libqml/window/qml_view.h"
#include "support/scene_items.h"
#include "support/sim_fixtures.h"
#include "vorn/configuration/config.h"
#include "vorn/settings/settings_catalogue.h"
#include "vorn/sim/service.h"

#include <QMap>
#include <QtTest>

#include <memory>

// The account the session set-up tests (tst_session_setup, tst_session_commands,
// tst_session_link_and_screen) sign in to, each case with a provider configuration of its own.
namespace SessionSetup {

using ConfigValues = QMap<int, QString>;

inline const QString User = QStringLiteral("ann@example.org");
inline const QString Password = QStringLiteral("pw1");

// Ada has an IM address, so presence and a location, whether the configuration shows them or not.
inline const QByteArray Fixture = R"({
  "format": 1,
  "accounts": [
    {"user": "ann@example.org", "password": "pw1", "displayName": "Ann Example",
     "contacts": [
       {"id": 1, "firstName": "Ada", "lastName": "Lovelace", "im": "ada@example.org", "presence": "available",
        "location": "Berlin"}
     ],
     "callServices": {"doNotDisturb": {}}}
  ]
})";

// The same account with its own My Room.
inline QByteArray withMyRoom()
{
    QByteArray fixture = Fixture;
    fixture.replace(R"("callServices")", R"("myRoom": {"jid": "ann@myroom.example.org"}, "callServices")");
    return fixture;
}

} // namespace SessionSetup

class SessionSetupFixture : public QObject
{
protected:
    // For initTestCase.
    void startProgram() { ApplicationSteps::startOn(m_Service, SessionSetup::Fixture); }

    // For cleanup.
    void signOut()
    {
        ApplicationSteps::signOut();
        m_Config.reset();
        Vorn::writeSetting(Vorn::SettingsCatalogue::ActiveLanguage, QStringLiteral("en"));
        m_Service.clearRequests();
    }

    // Signs in through the application with a configuration of these values ("t") and waits for
    // the main window's scene.
    void signInWith(const SessionSetup::ConfigValues& values)
    {
        m_Config = SimFixtures::config(QStringLiteral("t"), values);
        ApplicationSteps::signInWith(m_Config.get(), SessionSetup::User, SessionSetup::Password);
        QTRY_VERIFY(SceneItems::named(
            ApplicationSteps::app()->mainWindow()->view()->rootObject(), QStringLiteral("contact_1")));
    }

    Vorn::Sim::Service m_Service;
    // The session reads its configuration until it is gone.
    std::unique_ptr<Vorn::Configuration::Config> m_Config;
};
