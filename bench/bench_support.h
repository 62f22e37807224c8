#pragma once

// What the benchmarks that run the program's own application object share.

#include "Providers/factory.h"
#include "application.h"
#include "libqml/components/login_window.h"
#include "libqml/utils/style.h"
#include "os/local_time_zone.h"
#include "process_memory.h"
#include "software_graphics.h"
#include "support/message_window_test_answer.h"
#include "vorn/actions/action.h"
#include "vorn/actions/contact_source_composite.h"
#include "vorn/actions/provider.h"
#include "vorn/client.h"
#include "vorn/contacts/contacts.h"
#include "vorn/sessions/session_manager_base.h"
#include "vorn/sim/service.h"

#include <QCommandLineParser>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <cstdio>
#include <functional>

namespace Bench {

// A private home for the run, so that no earlier settings or accounts take part. Made before the
// application object, which reads these folders.
class PrivateHome
{
public:
    PrivateHome()
    {
        for (const char* name : {"XDG_RUNTIME_DIR", "XDG_DATA_HOME", "XDG_CONFIG_HOME", "HOME"})
            qputenv(name, QFile::encodeName(m_Dir.path() + QLatin1Char('/') + QLatin1String(name)));
        const QString runtime = m_Dir.path() + QLatin1String("/XDG_RUNTIME_DIR");
        QDir().mkpath(runtime);
        QFile::setPermissions(runtime, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }

private:
    QTemporaryDir m_Dir;
};

// The program's application object as main() makes it, in a private home, with the one count option of
// the benchmark's command line read, the program's palette and no message boxes; start() loads the
// fixture into the simulated service and starts the application on it.
class ProgramOnService
{
public:
    struct CountOption
    {
        QString name;
        QString description;
        int defaultValue;
    };

    ProgramOnService(int& argc, char** argv, const CountOption& option)
        : m_App(argc, argv)
    {
        m_Graphics.restoreEnvironment();
        QCommandLineParser parser;
        parser.addHelpOption();
        parser.addOption(
            {option.name, option.description, QStringLiteral("count"), QString::number(option.defaultValue)});
        parser.process(m_App);
        m_Count = parser.value(option.name).toInt();
    }

    Application& app() { return m_App; }
    int count() const { return m_Count; }

    // False, with the reason on standard error under the benchmark's name, when either fails.
    bool start(const QByteArray& fixture, const char* bench)
    {
        if (!m_App.initialize()) {
            std::fprintf(stderr, "%s: start-up failed\n", bench);
            return false;
        }
        QString error;
        if (!m_Service.loadJson(fixture, &error)) {
            std::fprintf(stderr, "%s: %s\n", bench, qPrintable(error));
            return false;
        }
        m_App.client()->setService(&m_Service);
        return true;
    }

private:
    struct ZonePin
    {
        ZonePin() { Os::LocalTimeZone::pin(); }
    };

    // In this order: the zone as the program pins it before any thread, the home before the
    // application object reads it, the drawing choice before the application object is made.
    ZonePin m_Zone;
    PrivateHome m_Home;
    SoftwareGraphics m_Graphics;
    Application m_App;
    QML::Style m_Style;
    Dialogs::MessageWindowTestAnswer m_NoBoxes;
    Vorn::Sim::Service m_Service;
    int m_Count = 0;
};

// The user's click on one of a contact's actions, as the contact list's provider has it: false when
// the contact is not in the session's list or the action does not run. The provider and its source
// are children of owner.
inline bool triggerContactAction(Application& app, Vorn::Sessions::SessionManagerBase& session, int contactId,
    Vorn::Actions::Action::Id action, QObject* owner)
{
    Providers::Factory* factory = app.factory();
    Vorn::Contacts::Contacts* list = session.contactsManager().data();
    if (!factory || !list || !list->getContact(contactId))
        return false;
    auto* source = new Vorn::Actions::ContactSourceComposite(session.getConfig(), owner);
    source->addSource(list->getContact(contactId));
    Vorn::Actions::Provider* provider = factory->createActionsProvider(owner, true);
    provider->setAcceptedActions({action}, true);
    provider->setActionSource(source);
    return provider->trigger(action);
}

// Once signed in, the user's click on one of a contact's actions; clicked() runs just before it (the
// benchmark's clock starts there). The application exits with 3 when the click does not happen.
inline void clickOnSignIn(
    Application& app, int contactId, Vorn::Actions::Action::Id action, QObject* owner, std::function<void()> clicked)
{
    QObject::connect(app.client(), &Vorn::Client::sessionOpened, &app,
        [&app, contactId, action, owner, clicked](Vorn::Sessions::SessionManagerBase& session) {
            QMetaObject::invokeMethod(
                &app,
                [&app, &session, contactId, action, owner, clicked] {
                    clicked();
                    if (!triggerContactAction(app, session, contactId, action, owner))
                        QCoreApplication::exit(3);
                },
                Qt::QueuedConnection);
        });
}

// Signs in on the login window with the benchmarks' account.
inline void signIn(Application& app)
{
    QML::LoginWindow* login = app.loginWindow();
    login->setUsername(QStringLiteral("bench@example.net"));
    login->setPassword(QStringLiteral("bench"));
    login->onSigninClicked();
}

} // namespace Bench
