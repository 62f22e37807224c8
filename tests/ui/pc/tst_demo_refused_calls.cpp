// The demo's parties that do not take a call, as the demo user meets them: the program's own
// application object on the demo's service and configuration, a call to a contact of the list as
// the contact's Call command places it, or her number typed on the dial pad; Dirk is busy at once
// and Fay declines after five seconds.
// The box that says so names the contact as the list does, however long the call rang.
#include "Dialogs/message_window_test_answer.h"
#include "application.h"
#include "application_steps.h"
#include "isolated_application_main.h"
#include "support/media_files.h"
#include "vorn/actions/action.h"
#include "vorn/actions/action_data.h"
#include "vorn/client.h"
#include "vorn/contacts/contacts.h"
#include "vorn/contacts/icontact.h"
#include "vorn/contacts/properties.h"
#include "vorn/controllers/comms_session_controller.h"
#include "vorn/controllers/communication_session.h"
#include "vorn/sessions/session_manager_base.h"
#include "vorn/sim/service.h"

#include <QDir>
#include <QFile>
#include <QPointer>
#include <QtTest>

#include <memory>

using ApplicationSteps::app;
using Answer = Dialogs::MessageWindowTestAnswer;

class TestDemoRefusedCalls : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void refusalNamesTheContact_data();
    void refusalNamesTheContact();
    void cleanupTestCase();

private:
    Vorn::Sim::Service m_Service;
};

void TestDemoRefusedCalls::initTestCase()
{
    Answer noBoxes;
    QVERIFY(app()->initialize());
    QVERIFY(noBoxes.shown().isEmpty());
    QFile demo(QDir(MediaFiles::binDirectory()).filePath(QStringLiteral("demo_service.json")));
    QVERIFY(demo.open(QIODevice::ReadOnly));
    QString error;
    QVERIFY2(m_Service.loadJson(demo.readAll(), &error), qPrintable(error));
    app()->client()->setService(&m_Service);
    ApplicationSteps::signIn(QStringLiteral("demo@zarn.example"), QStringLiteral("demo"));
}

void TestDemoRefusedCalls::refusalNamesTheContact_data()
{
    QTest::addColumn<QString>("im");
    QTest::addColumn<QString>("dialled");
    QTest::addColumn<QString>("text");

    QTest::newRow("busy at once") << "dirk.xu@zarn.example" << QString() << "\u2068Dirk Xu\u2069: Busy";
    QTest::newRow("declined after a while")
        << "fay.vance@zarn.example" << QString() << "\u2068Fay Vance\u2069: Call Declined";
    QTest::newRow("declined after a while, dialled") << QString() << "+49 30 5550106"
                                                     << "\u2068Fay Vance\u2069: Call Declined";
}

void TestDemoRefusedCalls::refusalNamesTheContact()
{
    QFETCH(QString, im);
    QFETCH(QString, dialled);
    QFETCH(QString, text);

    Vorn::Sessions::SessionManagerBase* session = app()->session();
    QVERIFY(session);
    Vorn::Contacts::IContact* contact = nullptr;
    std::unique_ptr<Vorn::Contacts::IContact> typed;
    if (im.isEmpty()) {
        // As the dial pad makes it of the typed number.
        typed.reset(session->contactsManager()->createContact(-1));
        typed->setPropertyValue(Vorn::Contacts::Properties::WorkPhone, dialled);
        contact = typed.get();
    } else {
        contact = session->contactsManager()->getContactByJid(im);
    }
    QVERIFY(contact);
    Answer answers;
    Vorn::Controllers::CommsSessionController* controller = session->getCommsSessionController();
    const QList<Vorn::Controllers::CommunicationSession*> before = controller->commsList();
    Vorn::Actions::ActionData call(Vorn::Actions::Action::Call);
    controller->actionTriggered(call, *contact);
    QPointer<Vorn::Controllers::CommunicationSession> placed;
    QTRY_VERIFY([&] {
        for (Vorn::Controllers::CommunicationSession* candidate : controller->commsList())
            if (!before.contains(candidate))
                placed = candidate;
        return !placed.isNull();
    }());
    // A machine without audio devices says so in a box of its own.
    const auto failures = [&answers] {
        QList<Answer::Shown> found;
        for (const Answer::Shown& shown : answers.shown())
            if (shown.title == QLatin1String("Call Failed"))
                found << shown;
        return found;
    };
    QTRY_COMPARE_WITH_TIMEOUT(failures().size(), 1, 20000);
    QCOMPARE(failures().first().text, text);
    // The call's session and window go with it.
    QTRY_VERIFY(!placed);
}

void TestDemoRefusedCalls::cleanupTestCase()
{
    ApplicationSteps::signOut();
}

int main(int argc, char* argv[])
{
    return runInIsolatedHome<TestDemoRefusedCalls>(argc, argv);
}

#include "tst_demo_refused_calls.moc"
