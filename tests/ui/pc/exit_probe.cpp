// Runs the program's application object on a simulated service, brings it to one moment of its
// life and leaves it there through one of its own ways out, then ends as the program does.
// Standard output says which moment was reached ("MOMENT|...") and how the loop ended
// ("EXEC|<code>"). Usage: exit_probe <moment> <exit|close-login>
#include "Providers/factory.h"
#include "Providers/menu_action_id.h"
#include "Providers/menu_action_provider.h"
#include "application.h"
#include "libqml/components/communications/communications_window.h"
#include "libqml/components/communications/communications_window_manager.h"
#include "libqml/components/login_window.h"
#include "libqml/utils/style.h"
#include "support/message_window_test_answer.h"
#include "vorn/actions/action.h"
#include "vorn/actions/provider.h"
#include "vorn/client.h"
#include "vorn/contacts/contacts.h"
#include "vorn/controllers/comms_session_controller.h"
#include "vorn/controllers/communication_session.h"
#include "vorn/media_engine/call_base_ptr.h"
#include "vorn/sessions/session_manager_base.h"
#include "vorn/sim/service.h"

#include <QApplication>
#include <QTextStream>
#include <QTimer>
#include <QWidget>
#include <QWindow>

#include <functional>
#include <memory>

namespace {

using Vorn::Backend::Request;

const QString User = QStringLiteral("exit@zarn.example");
const QString Password = QStringLiteral("exit");
// The two ids match the contact ids in Fixture below, which is how actOnContact finds them.
const int Ada = 1;
const int Echo = 2;

// User and Password must match this account. The call-ringing moment rings in from Ada's work
// number as written here, and Echo has only an im address, so it serves the chat moment.
const QByteArray Fixture = R"({
  "format": 1,
  "latencyMs": 50,
  "accounts": [
    {"user": "exit@zarn.example", "password": "exit", "displayName": "Eve Exit",
     "contacts": [
       {"id": 1, "firstName": "Ada", "lastName": "Lovelace", "im": "ada.lovelace@zarn.example",
        "numbers": {"work": "+49 (30) 5550-101"}, "presence": "available"},
       {"id": 2, "name": "Echo Bot", "im": "echo@zarn.example", "presence": "available"}],
     "chat": {"echo": [{"address": "echo@zarn.example", "name": "Echo Bot", "afterMs": 200}]}}
  ]
})";

// Flushing after each line puts it out at once, so a line already said is not lost if the program
// then ends abruptly.
void say(const QString& line)
{
    QTextStream(stdout) << line << '\n' << Qt::flush;
}

// Steps run in turn, each once its condition holds, checked on every turn of a short timer.
class Script : public QObject
{
public:
    using Condition = std::function<bool()>;
    using Action = std::function<void()>;

    // Add the steps before the last one has run, because onTick stops the timer once none is left.
    void add(Condition condition, Action action) { m_Steps.append({std::move(condition), std::move(action)}); }
    void start()
    {
        connect(&m_Timer, &QTimer::timeout, this, [this] { onTick(); });
        m_Timer.start(20);
    }

private:
    // Runs as many steps as are ready in one tick. For the calling moment, the first tick submits
    // the login and stops at signedIn; once the main window exists, a later tick passes that step,
    // triggers the call and at once tests whether the list holds a session.
    void onTick()
    {
        while (m_Next < m_Steps.size() && m_Steps.at(m_Next).first()) {
            // The action may open a blocking box: the step is counted before it runs.
            const Action action = m_Steps.at(m_Next++).second;
            // This is a copy, so a step appended to the list while it runs cannot destroy it.
            action();
        }
        if (m_Next == m_Steps.size())
            m_Timer.stop();
    }

    QList<QPair<Condition, Action>> m_Steps;
    // Index of the next step to run; equal to the number of steps when the script is done.
    int m_Next = 0;
    QTimer m_Timer;
};

Application* app()
{
    return qobject_cast<Application*>(qApp);
}

// For a step that needs nothing but the one before it to have run; it then follows on the same
// tick.
bool always()
{
    return true;
}

bool signedIn()
{
    return app()->mainWindow() != nullptr;
}

// Null while there is no session. The conditions in reach use the result unchecked, so they may
// only stand after the steps of signIn.
Vorn::Controllers::CommsSessionController* sessions()
{
    return app()->session() ? app()->session()->getCommsSessionController() : nullptr;
}

// Needs a signed-in session. The provider lives only for this call, and it gets its accepted
// action and its source before the trigger.
void actOnContact(Vorn::Actions::Action::Id action, int contactId)
{
    std::unique_ptr<Vorn::Actions::Provider> actions(app()->factory()->createActionsProvider(nullptr, false));
    actions->setAcceptedActions({action}, false);
    actions->setActionSource(app()->session()->contactsManager()->getContact(contactId));
    actions->trigger(action);
}

void submitLogin(const QString& password)
{
    app()->loginWindow()->setUsername(User);
    app()->loginWindow()->setPassword(password);
    app()->loginWindow()->onSigninClicked();
}

// Part of the title is enough, and hidden windows do not count.
bool windowShown(const QString& title)
{
    for (QWindow* window : QGuiApplication::topLevelWindows())
        if (window->isVisible() && window->title().contains(title))
            return true;
    return false;
}

// Each moment: how the program gets there, and when it is there.
void reach(Script& script, const QString& moment, Vorn::Sim::Service& service, Dialogs::MessageWindowTestAnswer& boxes,
    const Script::Action& there)
{
    // The second step does nothing itself: it holds back the steps added after it until the main
    // window exists.
    const auto signIn = [&script] {
        script.add(always, [] { submitLogin(Password); });
        script.add(signedIn, [] {});
    };
    if (moment == QLatin1String("login")) {
        script.add(always, there);
    } else if (moment == QLatin1String("signing-in")) {
        // Set before the login is submitted, so that the request is already to be held when it
        // arrives.
        service.hold(Request::SignIn);
        script.add(always, [] { submitLogin(Password); });
        script.add([&service] { return service.heldCount(Request::SignIn) > 0; }, there);
    } else if (moment == QLatin1String("message-box")) {
        // A failed sign-in's box, left open: the way out runs from inside its loop.
        script.add(always, [] { submitLogin(QStringLiteral("wrong")); });
        script.add([&boxes] { return !boxes.shown().isEmpty(); }, there);
    } else if (moment == QLatin1String("call-ringing")) {
        signIn();
        script.add(always, [&service] { service.calls().ringIn(User, QStringLiteral("+49 (30) 5550-101")); });
        script.add(
            [] {
                // The call is tested first, so the state is only asked of a session that has one.
                for (auto* session : sessions()->commsList())
                    if (session->getCall() && session->callState() == Vorn::MediaEngine::CallBasePtr::Incoming)
                        return true;
                return false;
            },
            there);
    } else if (moment == QLatin1String("calling")) {
        signIn();
        script.add(always, [] { actOnContact(Vorn::Actions::Action::Call, Ada); });
        // Reached as soon as the list holds a session, whatever the state of its call.
        script.add([] { return !sessions()->commsList().isEmpty(); }, there);
    } else if (moment == QLatin1String("chat-page-loading")) {
        signIn();
        script.add(always, [] { actOnContact(Vorn::Actions::Action::Chat, Echo); });
        script.add(
            [] {
                // The first session with a window decides. Only the window's visibility is asked,
                // not whether its page has loaded.
                for (auto* session : sessions()->commsList())
                    if (auto* window = app()->communicationsWindowManager()->getCommsWindow(session))
                        return window->isVisible();
                return false;
            },
            there);
    } else if (moment == QLatin1String("preferences")) {
        signIn();
        script.add(
            always, [] { app()->getMenuActionProvider()->action(Providers::MenuActionId::Preferences)->trigger(); });
        script.add([] { return windowShown(QStringLiteral("Preferences")); }, there);
    } else if (moment == QLatin1String("signing-out")) {
        signIn();
        // The way out is taken on the same turn as Sign Out, while the session is signing out.
        script.add(always, [there] {
            app()->getMenuActionProvider()->action(Providers::MenuActionId::SignOut)->trigger();
            if (app()->client()->getCurrentSession()
                && app()->client()->getCurrentSession()->getState() == Vorn::Sessions::SessionManagerBase::SigningOut)
                there();
        });
    } else {
        say(QStringLiteral("UNKNOWN|") + moment);
        // Queued, because an exit called before the event loop runs has no effect. The loop then
        // ends with 2, so the output is UNKNOWN with the moment, then EXEC|2.
        QTimer::singleShot(0, qApp, [] { QCoreApplication::exit(2); });
    }
}

} // namespace

int main(int argc, char** argv)
{
    const QStringList arguments = [argc, argv] {
        QStringList list;
        for (int i = 1; i < argc; ++i)
            list << QString::fromLocal8Bit(argv[i]);
        return list;
    }();
    // The application sees only a program name, not the probe's arguments. QApplication keeps
    // references to the count and the array, so both are declared before it and outlive it.
    int appArgc = 1;
    char program[] = "zarn";
    char* appArgv[] = {program, nullptr};
    Application application(appArgc, appArgv);
    QML::Style style;
    Vorn::Sim::Service service;
    Dialogs::MessageWindowTestAnswer boxes;
    // A wrong number of arguments returns before the start-up runs. Code 3 comes without an EXEC
    // line, since the loop never started.
    if (arguments.size() != 2 || !application.initialize() || !service.loadJson(Fixture))
        return 3;
    application.client()->setService(&service);

    const QString moment = arguments.at(0);
    // Any other second argument means the menu's Exit, which also serves for close-login when
    // there is no login window.
    const bool closeLogin = arguments.at(1) == QLatin1String("close-login");
    const Script::Action there = [moment, closeLogin] {
        // Said before the way out is taken, so the moment is on record however that goes.
        say(QStringLiteral("MOMENT|") + moment);
        if (closeLogin && app()->loginWindow())
            app()->loginWindow()->close();
        else
            app()->getMenuActionProvider()->action(Providers::MenuActionId::Exit)->trigger();
    };
    // Declared after the service and the boxes, which its steps hold by reference, so it is
    // destroyed before them.
    Script script;
    reach(script, moment, service, boxes, there);
    script.start();
    const int code = Application::exec();
    say(QStringLiteral("EXEC|%1").arg(code));
    return code;
}
