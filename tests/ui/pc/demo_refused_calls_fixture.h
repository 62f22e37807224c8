#pragma once

#include "Dialogs/message_window.h"
#include "application.h"
#include "application_steps.h"
#include "libqml/components/main_window.h"
#include "libqml/components/panes/history_pane.h"
#include "support/demo_fixture.h"
#include "support/media_files.h"
#include "support/message_window_test_answer.h"
#include "vorn/actions/action.h"
#include "vorn/actions/action_data.h"
#include "vorn/backend/contacts/properties.h"
#include "vorn/client.h"
#include "vorn/contacts/contacts.h"
#include "vorn/contacts/icontact.h"
#include "vorn/controllers/comms_session_controller.h"
#include "vorn/controllers/communication_session.h"
#include "vorn/models/timeline.h"
#include "vorn/models/timeline_entry.h"
#include "vorn/sessions/session_manager_base.h"
#include "vorn/sim/service.h"

#include <QDir>
#include <QFile>
#include <QPointer>
#include <QtTest>

#include <memory>

using ApplicationSteps::app;

// The ways the demo user places a call to a party that does not take it.
namespace DemoRefusedCalls {

enum class Way {
    Contact,
    Dialled,
    // The history pane's row of an earlier call to the number: rows above leave one.
    HistoryRow,
    DirectoryResult,
    ContactWithABoxOpen,
};

inline QString digits(const QString& number)
{
    QString result;
    for (const QChar c : number)
        if (c.isDigit())
            result.append(c);
    return result;
}

inline Vorn::Models::TimelineEntry* historyRowOf(const QString& number)
{
    QML::MainWindow* window = app()->mainWindow();
    Vorn::Models::Timeline* timeline = window ? window->historyPane()->timeline() : nullptr;
    if (!timeline)
        return nullptr;
    for (int row = 0; row < timeline->count(); ++row) {
        Vorn::Models::TimelineEntry* entry = timeline->entryAt(row);
        if (entry->getItemType() == Vorn::Models::TimelineEntry::Call && digits(entry->getAddress()) == digits(number))
            return entry;
    }
    return nullptr;
}

} // namespace DemoRefusedCalls

Q_DECLARE_METATYPE(DemoRefusedCalls::Way)

// The program on the demo's service, signed in once, as the refused-call tests share it: each row
// places a call one way and waits for the box that names the party, and for the call to go.
class DemoRefusedCallsFixture : public QObject
{
protected:
    using Answer = Dialogs::MessageWindowTestAnswer;
    using Way = DemoRefusedCalls::Way;

    // For initTestCase.
    void startOnDemo()
    {
        Answer noBoxes;
        QVERIFY(app()->initialize());
        QVERIFY(noBoxes.shown().isEmpty());
        QFile demo(QDir(MediaFiles::binDirectory()).filePath(QStringLiteral("demo_service.json")));
        QVERIFY(demo.open(QIODevice::ReadOnly));
        QString error;
        // Only the user's own calls: Bert's call or the add-in's call to Cleo, left up, would make each
        // next call ask first.
        QVERIFY2(
            m_Service.loadJson(DemoFixture::withoutIncomingCommunications(demo.readAll()), &error), qPrintable(error));
        app()->client()->setService(&m_Service);
        ApplicationSteps::signIn(QStringLiteral("demo@zarn.example"), QStringLiteral("demo"));
    }

    // For the test's _data: the columns its rows give.
    static void addColumns()
    {
        QTest::addColumn<Way>("way");
        QTest::addColumn<QString>("im");
        QTest::addColumn<QString>("number");
        QTest::addColumn<QString>("text");
    }

    // The row's call placed its way; the box that says why names the party.
    void placeRefusedCall()
    {
        QFETCH(Way, way);
        QFETCH(QString, im);
        QFETCH(QString, number);
        QFETCH(QString, text);

        Vorn::Sessions::SessionManagerBase* session = app()->session();
        QVERIFY(session);
        Vorn::Actions::Source* source = nullptr;
        std::unique_ptr<Vorn::Contacts::IContact> typed;
        switch (way) {
        case Way::Contact:
        case Way::ContactWithABoxOpen:
            source = session->contactsManager()->getContactByJid(im);
            break;
        case Way::Dialled:
        case Way::DirectoryResult:
            // As the dial pad makes it of the typed number, or the directory of an entry it found.
            typed.reset(session->contactsManager()->createContact(-1));
            typed->setPropertyValue(Vorn::Contacts::Properties::WorkPhone, number);
            if (way == Way::DirectoryResult) {
                typed->setPropertyValue(Vorn::Contacts::Properties::DisplayName, QStringLiteral("Vance, Fay"));
                typed->setSearchResult(true);
            }
            source = typed.get();
            break;
        case Way::HistoryRow:
            source = DemoRefusedCalls::historyRowOf(number);
            break;
        }
        QVERIFY(source);
        Answer answers;
        QPointer<Dialogs::MessageWindow> other;
        if (way == Way::ContactWithABoxOpen) {
            other = Dialogs::MessageWindow::showInformation(
                QStringLiteral("Other"), QStringLiteral("Still open"), false, 0, QDialogButtonBox::Ok, false);
            QVERIFY(other);
        }
        Vorn::Controllers::CommsSessionController* controller = session->getCommsSessionController();
        const QList<Vorn::Controllers::CommunicationSession*> before = controller->commsList();
        Vorn::Actions::ActionData call(Vorn::Actions::Action::Call);
        controller->actionTriggered(call, *source);
        QPointer<Vorn::Controllers::CommunicationSession> placed;
        const bool refusedAtOnce = text.endsWith(QLatin1String("Not Reachable"));
        QTRY_VERIFY(refusedAtOnce || [&] {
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
        if (refusedAtOnce)
            QCOMPARE(controller->commsList(), before);
        // The call's session and window go with it.
        QTRY_VERIFY(!placed);
        if (way == Way::ContactWithABoxOpen) {
            // The box open before stays as it was, beside the refusal's.
            QVERIFY(other && other->isVisible());
            delete other;
        }
    }

    Vorn::Sim::Service m_Service;
};
