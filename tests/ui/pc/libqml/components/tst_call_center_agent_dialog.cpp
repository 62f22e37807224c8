// The call-centre agent dialog ("Queues") against the simulated service: the ACD state list with and
// without unavailable codes, what Save sends and what the service keeps, the queue rows and their
// log-off rule, no queues, failures of the fetch and of the publish, a gone handler, and a change
// of language.
#include "Widgets/cutting_label.h"
#include "libqml/components/call_center_agent_dialog.h"
#include "support/keyboard_reach.h"
#include "support/marking_translator.h"
#include "support/sim_fixtures.h"
#include "support/sim_session.h"
#include "vorn/models/call_center_agent_model.h"
#include "vorn/services/call_center_agent_handler.h"
#include "vorn/services/call_center_agent_queue.h"
#include "vorn/sim/call_centre_domain.h"

#include <QApplication>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QtTest>

using Dialogs::CallCenterAgentDialog;
using Vorn::Backend::Request;
using Vorn::Backend::RequestError;

namespace {

// The account that the tests sign in with, and the key by which they ask the simulated service
// what it holds for the agent.
const QString User = QStringLiteral("x@example.net");

// An agent in state 1 with the given members of its section, and three queues unless given.
QByteArray agent(const char* members,
    const char* queues = "[{'id': 'q1', 'name': 'Sales', 'number': '+49 1', 'available': true},"
                         " {'id': 'q2', 'name': '<b>Support</b>', 'number': '<i>+49 2</i>'},"
                         " {'id': 'q3', 'number': '+49 3', 'available': true, 'logOffAllowed': false}]")
{
    // States count from 0 in the order of the state names, so state 1 is "Available". The default
    // reason "1" is what a plain "Unavailable" is published with.
    QByteArray section = "'callCentre': {'state': 1, 'defaultReason': '1', 'queues': ";
    section += queues;
    // An empty string adds nothing, so no comma is left dangling before the closing brace. With
    // TwoCodes the section ends in "..., 'unavailableCodes': {...}}".
    if (*members)
        section += QByteArray(", ") + members;
    section += "}";
    return SimFixtures::json(section.constData());
}

// Without codesRequired the plain "Unavailable" stays in the list: five states, the separator and
// two codes, eight items in all. TwoCodesRequired gives seven.
const char* const TwoCodes = "'unavailableCodes': {'1': 'Lunch', '2': 'Meeting'}";
const char* const TwoCodesRequired = "'unavailableCodes': {'1': 'Lunch', '2': 'Meeting'}, 'codesRequired': true";

// The combo's items as the user reads them; "-" for the separator.
QStringList items(const QComboBox* combo)
{
    QStringList texts;
    for (int i = 0; i < combo->count(); ++i) {
        // QComboBox marks a separator it inserts with this accessible description. The separator
        // has no text of its own, so reading only the item texts would show it as an empty name.
        const bool separator
            = combo->itemData(i, Qt::AccessibleDescriptionRole).toString() == QLatin1String("separator");
        texts << (separator ? QStringLiteral("-") : combo->itemText(i));
    }
    return texts;
}

// Searches the whole tree below the parent by object name, so it does not matter how deep a layout
// puts the widget. Callers use the result without checking it, which makes the warning the clue to
// a renamed or missing widget.
template <typename T> T* child(QWidget* parent, const char* name)
{
    T* found = parent->findChild<T*>(QLatin1String(name));
    if (!found)
        qWarning("no %s", name);
    return found;
}

} // namespace

// Each test loads an account into the simulated service, signs in, opens the dialog and works its
// widgets by object name. Results are checked on three sides: what the dialog shows, what the
// publish request carried, and what the service holds afterwards. The dialog deletes itself once
// closed, so a null m_Dialog is how the tests see that it has closed.
class TestCallCenterAgentDialog : public QObject
{
    Q_OBJECT

private slots:
    void cleanup();
    void formAsBuilt();
    void statusList_data();
    void statusList();
    void publishing_data();
    void publishing();
    void basicAgentSendsOnlyTheQueues();
    void queueRowsAndTheirLogOffRule();
    void noQueues();
    void failingFetch();
    void failingPublishStaysOpenAndSaveWorksAgain();
    void savingMessageWhileTheServiceAnswers();
    void goneHandlerIsNotCalled();
    void sessionWithoutAnAgent();
    void languageChangeKeepsTheChoices();
    void stateComboShowsWholeNamesAndEscapeCancels();
    void keyboardAloneReachesEveryControlAndSaves();

private:
    // Signs in, opens the dialog as the main window does and waits until it shows.
    CallCenterAgentDialog* open(const QByteArray& members)
    {
        m_Sim.load(SimFixtures::oneAccount(members));
        m_Sim.signIn(User, QStringLiteral("p"));
        return openOnSession();
    }
    // Kept apart from open() so that a test can act between signing in and opening the dialog, as
    // failingFetch() does to make the fetch fail.
    CallCenterAgentDialog* openOnSession()
    {
        m_Dialog = new CallCenterAgentDialog(m_Sim.session.get(), false, nullptr);
        m_Dialog->initWidget();
        // On failure QTRY_VERIFY runs a bare "return;", which does not compile in a function that
        // returns a pointer, so it sits in a lambda returning nothing. A timeout marks the test as
        // failed, but control still comes back here and m_Dialog is returned.
        [this] { QTRY_VERIFY(m_Dialog && m_Dialog->isVisible()); }();
        return m_Dialog;
    }
    QComboBox* states() const { return child<QComboBox>(m_Dialog, "acdStatusComboBox"); }
    QPushButton* saveButton() const
    {
        return child<QDialogButtonBox>(m_Dialog, "buttonBox")->button(QDialogButtonBox::Save);
    }
    QList<QComboBox*> queueCombos() const
    {
        // Searching from the scroll area's contents keeps the state combo out, so three queues
        // give three combos. Tests index this list by queue row.
        return child<QScrollArea>(m_Dialog, "scrollArea")->widget()->findChildren<QComboBox*>();
    }
    QString publishStatus() const
    {
        QLabel* label = child<QLabel>(m_Dialog, "publishStatus");
        // Empty means that the label is hidden, whatever text it may still hold. isVisibleTo()
        // asks about the label relative to the dialog, so the answer does not depend on the dialog
        // itself being on screen.
        return label->isVisibleTo(m_Dialog) ? label->text() : QString();
    }
    // Save, and the publish request the service received.
    QVariantMap save()
    {
        // Counted before the click, so that save() can be used more than once in a test: the
        // second call waits for the count to go from 1 to 2 and cannot take the first request for
        // its own.
        const int before = m_Sim.service->requests(Request::PublishCallCentreAgent).size();
        saveButton()->click();
        QVariantMap payload;
        // The lambda gives QTRY_COMPARE something to return from, as in openOnSession(). After a
        // timeout the payload stays an empty map. A normal return means only that the request has
        // arrived, not that its answer has, so callers still wait for the outcome.
        [&] {
            QTRY_COMPARE(m_Sim.service->requests(Request::PublishCallCentreAgent).size(), before + 1);
            payload = m_Sim.service->requests(Request::PublishCallCentreAgent).last().payload;
        }();
        return payload;
    }

    SimSession m_Sim;
    // Guarded because the dialog goes by itself after Cancel, Escape or a successful save; the
    // pointer then turns null instead of dangling.
    QPointer<CallCenterAgentDialog> m_Dialog;
};

// Qt Test calls this after each test function and after each data row, so no dialog or session
// carries over. The dialog goes before the session it was built on. Where it has already closed,
// the pointer is null and the delete does nothing.
void TestCallCenterAgentDialog::cleanup()
{
    delete m_Dialog;
    m_Sim.reset();
}

void TestCallCenterAgentDialog::formAsBuilt()
{
    open(agent(TwoCodes));
    QCOMPARE(m_Dialog->windowTitle(), QStringLiteral("Queues"));
    // Minimum and maximum width are equal, so only the height can change, between 260 and 600.
    QCOMPARE(m_Dialog->minimumSize(), QSize(350, 260));
    QCOMPARE(m_Dialog->maximumSize(), QSize(350, 600));
    QCOMPARE(saveButton()->text(), QStringLiteral("Save"));
    QCOMPARE(child<QDialogButtonBox>(m_Dialog, "buttonBox")->button(QDialogButtonBox::Cancel)->text(),
        QStringLiteral("Cancel"));
    QVERIFY(!m_Dialog->canMaximize());
    QCOMPARE(publishStatus(), QString());
    auto* scroll = child<QScrollArea>(m_Dialog, "scrollArea");
    QCOMPARE(scroll->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
    QCOMPARE(scroll->frameShape(), QFrame::NoFrame);
    QVERIFY(scroll->widgetResizable());

    // Cancel closes without sending anything.
    child<QDialogButtonBox>(m_Dialog, "buttonBox")->button(QDialogButtonBox::Cancel)->click();
    // Polled, since the dialog is deleted only once events have run, not necessarily within the
    // click.
    QTRY_VERIFY(!m_Dialog);
    QVERIFY(m_Sim.service->requests(Request::PublishCallCentreAgent).isEmpty());
}

void TestCallCenterAgentDialog::statusList_data()
{
    QTest::addColumn<QByteArray>("members");
    QTest::addColumn<QStringList>("expected");
    // An empty value stands for a combo with no current item; statusList() checks that as index
    // -1.
    QTest::addColumn<QString>("selected");
    QTest::addColumn<QString>("description");

    // In order of state number, from 0 for "Sign-In" to 4 for "Sign-Out". The rows below rely on
    // it: 'state': 3 selects the fourth name.
    const QStringList names {"Sign-In", "Available", "Unavailable", "Wrap-Up", "Sign-Out"};
    // The "-" is how items() writes the separator between the states and the codes.
    const QStringList codes {"-", "Unavailable: Lunch", "Unavailable: Meeting"};
    const QString ready = QStringLiteral("You are ready to receive calls.");
    QTest::newRow("no codes") << agent("") << names << "Available" << ready;
    QTest::newRow("codes") << agent(TwoCodes) << names + codes << "Available" << ready;
    // The plain unavailable state is left out: only with a code.
    QTest::newRow("codes required") << agent(TwoCodesRequired)
                                    << QStringList {"Sign-In", "Available", "Wrap-Up", "Sign-Out"} + codes
                                    << "Available" << ready;
    // State 2 has no plain entry when codes are required, so the current item is found through the
    // code: '2' selects "Unavailable: Meeting". The description is that of the state and does not
    // name the code.
    QTest::newRow("current code") << SimFixtures::json(
        "'callCentre': {'state': 2, 'unavailableCode': '2', 'unavailableCodes': {'1': 'Lunch',"
        " '2': 'Meeting'}, 'codesRequired': true}")
                                  << QStringList {"Sign-In", "Available", "Wrap-Up", "Sign-Out"} + codes
                                  << "Unavailable: Meeting"
                                  << "You are not available to receive calls.";
    // Code 9 is neither 1 nor 2. Nothing is selected and the description is empty; the dialog does
    // not fall back to the plain "Unavailable", although the list has it.
    QTest::newRow("code the list does not have") << SimFixtures::json(
        "'callCentre': {'state': 2, 'unavailableCode': '9', 'unavailableCodes': {'1': 'Lunch',"
        " '2': 'Meeting'}}") << names + codes << ""
                                                 << "";
    // Codes are numbers: 10 comes after 2; a code that is not a number after every number.
    QTest::newRow("codes in numeric order") << SimFixtures::json(
        "'callCentre': {'state': 2, 'unavailableCode': '10', 'unavailableCodes': {'10': 'Training',"
        " 'x': 'Other', '2': 'Meeting', '1': 'Lunch'}}")
                                            << names
            + QStringList {"-", "Unavailable: Lunch", "Unavailable: Meeting", "Unavailable: Training",
                "Unavailable: Other"} << "Unavailable: Training"
                                            << "You are not available to receive calls.";
    // Names from the service replace the built-in ones, while the descriptions go by state number
    // and stay: state 3 is called "Wrap" and still reads as wrapping up. A code's entry is the
    // third name, ": " and the code's text, even where that name contains ": " or markup.
    QTest::newRow("own state names") << SimFixtures::json(
        "'callCentre': {'state': 3, 'stateNames': ['In', 'Ready', 'Away: <b>x</b>', 'Wrap', "
        "'Out'], 'unavailableCodes': {'5': 'Lunch'}}")
                                     << QStringList {"In", "Ready", "Away: <b>x</b>", "Wrap", "Out", "-",
                                            "Away: <b>x</b>: Lunch"}
                                     << "Wrap"
                                     << "You are wrapping up and not available to receive calls.";
}

void TestCallCenterAgentDialog::statusList()
{
    QFETCH(QByteArray, members);
    QFETCH(QStringList, expected);
    QFETCH(QString, selected);
    QFETCH(QString, description);

    open(members);
    QCOMPARE(items(states()), expected);
    QCOMPARE(states()->currentText(), selected);
    // An empty current text alone could also come from an item without text; the index tells the
    // two apart.
    QCOMPARE(states()->currentIndex() == -1, selected.isEmpty());
    auto* label = child<QLabel>(m_Dialog, "acdStatus");
    QCOMPARE(label->text(), description);
    QCOMPARE(label->textFormat(), Qt::PlainText);
}

void TestCallCenterAgentDialog::publishing_data()
{
    QTest::addColumn<QByteArray>("members");
    QTest::addColumn<QString>("choice");
    QTest::addColumn<QString>("status");
    QTest::addColumn<QString>("reason");
    QTest::addColumn<int>("state"); // what the service keeps
    QTest::addColumn<QString>("code");

    // The shown entry is split into its parts for the request: the status is the state's name,
    // "Unavailable", and the reason is the code's key, "2", not its text "Meeting". The service
    // then holds state 2 with code 2.
    QTest::newRow("code chosen") << agent(TwoCodesRequired) << "Unavailable: Meeting"
                                 << "Unavailable"
                                 << "2" << 2 << "2";
    QTest::newRow("unavailable takes the default reason") << agent(TwoCodes) << "Unavailable"
                                                          << "Unavailable"
                                                          << "1" << 2 << "1";
    // A reason belongs to the unavailable state alone. The default reason '1' is set here too, yet
    // "Wrap-Up" goes out with an empty reason and the service keeps no code.
    QTest::newRow("another state") << agent(TwoCodes) << "Wrap-Up"
                                   << "Wrap-Up"
                                   << "" << 3 << "";
    // A name with ": " is still one state.
    QTest::newRow("name with a colon") << SimFixtures::json(
        "'callCentre': {'stateNames': ['In', 'Ready', 'Away: now', 'Wrap', 'Out'],"
        " 'defaultReason': '5', 'unavailableCodes': {'5': 'Lunch', '6': 'Lunch'}}")
                                       << "Away: now"
                                       << "Away: now"
                                       << "5" << 2 << "5";
}

void TestCallCenterAgentDialog::publishing()
{
    QFETCH(QByteArray, members);
    QFETCH(QString, choice);
    QFETCH(QString, status);
    QFETCH(QString, reason);
    QFETCH(int, state);
    QFETCH(QString, code);

    open(members);
    // findText() matches the whole text by default, so "Unavailable" finds the plain state and not
    // "Unavailable: Lunch". It returns -1 when nothing matches, which the next check catches
    // before a wrong index clears the combo.
    const int index = states()->findText(choice);
    QVERIFY(index >= 0);
    states()->setCurrentIndex(index);
    const QVariantMap sent = save();
    QCOMPARE(sent.value("status").toString(), status);
    QCOMPARE(sent.value("reason").toString(), reason);
    // Success closes the dialog; the service keeps the choice.
    QTRY_VERIFY(!m_Dialog);
    // Read only after the dialog has closed. It closes on success, so by then the service has
    // applied the request.
    const Vorn::Sim::CallCentreDomain::Agent held = m_Sim.service->callCentre().agent(User);
    QCOMPARE(held.state, state);
    QCOMPARE(held.unavailableCode, code);
}

void TestCallCenterAgentDialog::basicAgentSendsOnlyTheQueues()
{
    open(agent("'basicAgent': true"));
    QVERIFY(child<QWidget>(m_Dialog, "acdArea")->isHidden());
    QCOMPARE(queueCombos().size(), 3);
    // Item 0 is "In" and item 1 is "Out", so this logs the agent off the first queue, which starts
    // as available.
    queueCombos().at(0)->setCurrentIndex(1);
    const QVariantMap sent = save();
    // A missing key and an empty value both read as an empty string here, so the check accepts
    // either form of "no status".
    QCOMPARE(sent.value("status").toString(), QString());
    QCOMPARE(sent.value("reason").toString(), QString());
    // The request carries every queue with its setting, not just the one that changed.
    QCOMPARE(sent.value("queues").toList().size(), 3);
    QTRY_VERIFY(!m_Dialog);
    QCOMPARE(m_Sim.service->callCentre().agent(User).queues.at(0).available, false);
    // A publish without a status leaves the state as it was, at 1.
    QCOMPARE(m_Sim.service->callCentre().agent(User).state, 1);
}

void TestCallCenterAgentDialog::queueRowsAndTheirLogOffRule()
{
    open(agent(""));
    auto* contents = child<QScrollArea>(m_Dialog, "scrollArea")->widget();
    QVERIFY(child<QLabel>(m_Dialog, "noQueueLabel")->isHidden());
    QStringList names;
    QStringList numbers;
    // Names and numbers use the same label class and are told apart by object name: whatever is
    // not "queueName" lands among the numbers. Plain text is checked on each, as both come from
    // outside and may contain markup.
    for (Widgets::CuttingLabel* label : contents->findChildren<Widgets::CuttingLabel*>()) {
        QCOMPARE(label->textFormat(), Qt::PlainText);
        (label->objectName() == QLatin1String("queueName") ? names : numbers) << label->text();
    }
    // Other people's names and numbers as they are; a queue without a name shows its id.
    QCOMPARE(names, (QStringList {"Sales", "<b>Support</b>", "q3"}));
    QCOMPARE(numbers, (QStringList {"+49 1", "<i>+49 2</i>", "+49 3"}));

    const QList<QComboBox*> combos = queueCombos();
    QCOMPARE(combos.size(), 3);
    QCOMPARE(items(combos.at(0)), (QStringList {"In", "Out"}));
    QCOMPARE(combos.at(0)->currentText(), QStringLiteral("In"));
    // The second queue has no 'available' member and counts as logged off.
    QCOMPARE(combos.at(1)->currentText(), QStringLiteral("Out"));
    QCOMPARE(combos.at(2)->currentText(), QStringLiteral("In"));
    QVERIFY(combos.at(0)->isEnabled());
    QVERIFY(combos.at(1)->isEnabled());
    QVERIFY(!combos.at(2)->isEnabled()); // its log-off is not allowed
    // The window may grow for the list.
    QCOMPARE(m_Dialog->maximumHeight(), 600);

    // A choice goes to the queue, to the service only with Save.
    combos.at(1)->setCurrentIndex(0);
    combos.at(0)->setCurrentIndex(1);
    const QList<Vorn::Services::CallCenterAgentQueue*> queues = m_Sim.session->getCallCenterAgentHandler()->queues();
    for (int row = 0; row < 3; ++row) {
        for (int item = 0; item < 2; ++item) {
            using Guarded = QPointer<Vorn::Services::CallCenterAgentQueue>;
            // Both items of a row carry a guarded pointer to that row's queue, so a choice can
            // find its queue without going by row number, and the pointer turns null if the queue
            // is deleted.
            QCOMPARE(combos.at(row)->itemData(item).value<Guarded>().data(), queues.at(row));
        }
    }
    // The queue objects of the handler change as soon as the combo does, before any Save; the
    // empty request list below shows that the service has not been told.
    QCOMPARE(queues.at(1)->getAvailable(), true);
    QCOMPARE(queues.at(0)->getAvailable(), false);
    QVERIFY(m_Sim.service->requests(Request::PublishCallCentreAgent).isEmpty());
    save();
    QTRY_VERIFY(!m_Dialog);
    // The first two queues have swapped, in to out and out to in, and the locked third one is sent
    // back unchanged.
    const auto held = m_Sim.service->callCentre().agent(User).queues;
    QCOMPARE(held.at(0).available, false);
    QCOMPARE(held.at(1).available, true);
    QCOMPARE(held.at(2).available, true);
}

void TestCallCenterAgentDialog::noQueues()
{
    // "[]" takes the place of the three default queues. The codes are kept so that the state part
    // has content and can be seen to stay.
    open(agent(TwoCodes, "[]"));
    auto* label = child<QLabel>(m_Dialog, "noQueueLabel");
    QVERIFY(label->isVisible());
    QCOMPARE(label->text(), QStringLiteral("No queues assigned"));
    QVERIFY(child<QScrollArea>(m_Dialog, "scrollArea")->isHidden());
    // The window cannot grow.
    QCOMPARE(m_Dialog->maximumSize(), m_Dialog->minimumSize());
    QVERIFY(states()->isVisible());
}

void TestCallCenterAgentDialog::failingFetch()
{
    m_Sim.load(SimFixtures::oneAccount(agent(TwoCodes)));
    m_Sim.signIn(User, QStringLiteral("p"));
    // Set after the sign-in and before the dialog opens, so that the fetch made for the dialog is
    // the one that fails.
    m_Sim.service->failNext(Request::FetchCallCentreAgent, RequestError(RequestError::Unavailable));
    openOnSession();
    QCOMPARE(m_Dialog->statusMessage(), int(CallCenterAgentDialog::LoadingFailedMessage));
    QCOMPARE(publishStatus(),
        QStringLiteral("Error: There was an error getting the Call Center Agent content. Please try again later or "
                       "contact your system administrator"));
    QCOMPARE(child<QLabel>(m_Dialog, "publishStatus")->styleSheet(), QStringLiteral("QLabel { color : red; }"));
    // With nothing loaded there is nothing to choose or save, so both parts and the Save button go
    // and Cancel is the way out. The height is fixed as well, as it is with no queues.
    QVERIFY(child<QWidget>(m_Dialog, "acdArea")->isHidden());
    QVERIFY(child<QWidget>(m_Dialog, "scrollArea")->isHidden());
    QVERIFY(saveButton()->isHidden());
    QVERIFY(child<QDialogButtonBox>(m_Dialog, "buttonBox")->button(QDialogButtonBox::Cancel)->isVisible());
    QCOMPARE(m_Dialog->maximumSize(), m_Dialog->minimumSize());
}

void TestCallCenterAgentDialog::failingPublishStaysOpenAndSaveWorksAgain()
{
    open(agent(TwoCodes));
    states()->setCurrentIndex(states()->findText(QStringLiteral("Wrap-Up")));
    queueCombos().at(1)->setCurrentIndex(0);
    // Covers one publish only; the second save() below goes through without any further setting.
    m_Sim.service->failNext(Request::PublishCallCentreAgent, RequestError(RequestError::Unavailable));
    save();
    // save() returns when the service has the request, and the failure comes back later, so the
    // message is waited for.
    QTRY_COMPARE(m_Dialog->statusMessage(), int(CallCenterAgentDialog::SavingFailedMessage));
    QCOMPARE(publishStatus(),
        QStringLiteral("Error: There was an error saving your changes. Please try again later or contact your system "
                       "administrator"));
    QCOMPARE(child<QLabel>(m_Dialog, "publishStatus")->styleSheet(), QStringLiteral("QLabel { color : red; }"));
    // Open, with the user's choices, and nothing kept by the service.
    QVERIFY(m_Dialog->isVisible());
    QCOMPARE(states()->currentText(), QStringLiteral("Wrap-Up"));
    QCOMPARE(queueCombos().at(1)->currentText(), QStringLiteral("In"));
    QCOMPARE(m_Sim.service->callCentre().agent(User).state, 1);

    // Nothing is chosen again before this: the second request must come from the choices still
    // standing in the dialog.
    const QVariantMap sent = save();
    QCOMPARE(sent.value("status").toString(), QStringLiteral("Wrap-Up"));
    QTRY_VERIFY(!m_Dialog);
    QCOMPARE(m_Sim.service->callCentre().agent(User).state, 3);
    QCOMPARE(m_Sim.service->callCentre().agent(User).queues.at(1).available, true);
}

void TestCallCenterAgentDialog::savingMessageWhileTheServiceAnswers()
{
    open(agent(""));
    // Holding the answer keeps the dialog in its saving state. Otherwise a quick success could
    // close it before the message and its colour are compared.
    m_Sim.service->hold(Request::PublishCallCentreAgent);
    saveButton()->click();
    // Compared at once, without waiting: the message must be set within the click itself.
    QCOMPARE(m_Dialog->statusMessage(), int(CallCenterAgentDialog::SavingMessage));
    QCOMPARE(publishStatus(), QStringLiteral("Saving..."));
    QCOMPARE(child<QLabel>(m_Dialog, "publishStatus")->styleSheet(), QStringLiteral("QLabel { color : green; }"));
    // The request has to reach the service before it can be released, so its arrival is awaited
    // first.
    QTRY_COMPARE(m_Sim.service->heldCount(Request::PublishCallCentreAgent), 1);
    m_Sim.service->release(Request::PublishCallCentreAgent);
    QTRY_VERIFY(!m_Dialog);
}

void TestCallCenterAgentDialog::goneHandlerIsNotCalled()
{
    open(agent(TwoCodes));
    // Counts requests of every kind, so the comparison further down catches any call made after
    // this point, not just a publish.
    const int requests = m_Sim.service->requestLog().size();
    // The session ends under the open dialog, and its handler with it.
    m_Sim.session.reset();
    QVERIFY(m_Dialog);
    QCOMPARE(states()->currentText(), QStringLiteral("Available"));
    // The model drops its rows along with the handler, while the widgets built from them remain on
    // screen.
    QCOMPARE(m_Dialog->queueModel()->rowCount(), 0);
    // The rows stay; their queues are gone and a choice reaches none.
    queueCombos().at(1)->setCurrentIndex(0);
    // Clicked directly, since save() would wait for a request that must not come.
    saveButton()->click();
    QCOMPARE(m_Sim.service->requestLog().size(), requests);
    QVERIFY(m_Dialog->isVisible());
    // Nothing will save it: not "Saving..." for ever.
    QCOMPARE(m_Dialog->statusMessage(), int(CallCenterAgentDialog::SavingFailedMessage));
}

// The account has no 'callCentre' section at all. No failure is set up here, yet the dialog must
// end in the same state as after a failed fetch, not wait.
void TestCallCenterAgentDialog::sessionWithoutAnAgent()
{
    // Nothing would ever answer: the dialog says the content could not be had.
    open(SimFixtures::json("'displayName': 'X'"));
    QCOMPARE(m_Dialog->statusMessage(), int(CallCenterAgentDialog::LoadingFailedMessage));
    QVERIFY(saveButton()->isHidden());
}

void TestCallCenterAgentDialog::languageChangeKeepsTheChoices()
{
    open(agent(TwoCodes));
    // Both choices are made before the language changes, so any rebuilding of the lists that fell
    // back to the service's values would show: "Available" for the state and "Out" for the second
    // queue.
    states()->setCurrentIndex(states()->findText(QStringLiteral("Unavailable: Lunch")));
    queueCombos().at(1)->setCurrentIndex(0);

    // The translator puts marks around the texts of the dialog's own context, so a text that was
    // not translated again stands out by lacking them.
    MarkingTranslator translator("Dialogs::CallCenterAgentDialog");
    QVERIFY(QCoreApplication::installTranslator(&translator));
    // The language change reaches the widgets through the event loop, so the first texts are
    // polled; those after them can be compared directly.
    QTRY_COMPARE(m_Dialog->windowTitle(), QStringLiteral("<Queues>"));
    QTRY_COMPARE(saveButton()->text(), QStringLiteral("<Save>"));
    QCOMPARE(child<QDialogButtonBox>(m_Dialog, "buttonBox")->button(QDialogButtonBox::Cancel)->text(),
        QStringLiteral("<Cancel>"));
    QCOMPARE(states()->currentText(), QStringLiteral("<Unavailable: Lunch>"));
    QCOMPARE(child<QLabel>(m_Dialog, "acdStatus")->text(), QStringLiteral("<You are not available to receive calls.>"));
    QCOMPARE(items(queueCombos().at(1)), (QStringList {"<In>", "<Out>"}));
    QCOMPARE(queueCombos().at(1)->currentIndex(), 0);
    QCoreApplication::removeTranslator(&translator);
    QTRY_COMPARE(states()->currentText(), QStringLiteral("Unavailable: Lunch"));
    QCOMPARE(queueCombos().at(1)->currentText(), QStringLiteral("In"));

    const QVariantMap sent = save();
    // The request carries the untranslated state name and the code's key. After two rounds of new
    // texts, the entry must still know that it means code 1.
    QCOMPARE(sent.value("status").toString(), QStringLiteral("Unavailable"));
    QCOMPARE(sent.value("reason").toString(), QStringLiteral("1"));
}

// The longest state, a code's, reads whole; Escape closes like Cancel, sending nothing.
void TestCallCenterAgentDialog::stateComboShowsWholeNamesAndEscapeCancels()
{
    open(agent(TwoCodes));
    QComboBox* combo = states();
    QTRY_VERIFY(combo->isVisible());
    // Measured in the combo's own font, so the expected width follows the platform's font. The
    // check asks for more than 10 pixels beyond the bare text.
    const int longest = combo->fontMetrics().horizontalAdvance(QStringLiteral("Unavailable: Meeting"));
    // The combo is as wide as its longest name once the dialog is laid out, and stays so: the space
    // beside it gives way first.
    QTRY_VERIFY2(combo->width() > longest + 10, qPrintable(QString::number(combo->width())));
    QVERIFY(QTest::qWaitForWindowExposed(m_Dialog));
    // Delivers the pending layout requests of all objects now. The width is then final and is
    // compared once, where the check above could still wait for it to grow.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    QVERIFY2(combo->width() > longest + 10, qPrintable(QString::number(combo->width())));

    QTest::keyClick(m_Dialog, Qt::Key_Escape);
    QTRY_VERIFY(!m_Dialog);
    QVERIFY(m_Sim.service->requests(Request::PublishCallCentreAgent).isEmpty());
}

// By keyboard alone: Tab goes round every control (the state, each queue's choice, Save and
// Cancel), the state before the queues and Save before Cancel, each showing it has the keys, and
// Space on Save publishes.
void TestCallCenterAgentDialog::keyboardAloneReachesEveryControlAndSaves()
{
    open(agent(TwoCodes));
    QVERIFY(QTest::qWaitForWindowExposed(m_Dialog));
    QTRY_COMPARE(queueCombos().size(), 3);
    // Key events go to the focus widget of the active window, so the walk may start only once the
    // dialog is active.
    m_Dialog->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(m_Dialog));
    QList<TabWalk::Stop> stops;
    const QString faults = KeyboardReach::check(m_Dialog, &stops);
    QVERIFY2(faults.isEmpty(), qPrintable(faults));
    // Places in the round, counted from the state.
    int start = 0;
    // The walk may begin at any control. Finding the state combo gives a fixed point from which
    // the order can be judged.
    while (start < stops.size() && stops.at(start).widget != states())
        ++start;
    QVERIFY(start < stops.size());
    // Gives the number of steps from the state combo to a widget, going round the end of the list.
    // With five stops and start 2, the widget at index 0 is at place 3, as (2 + 3) % 5 is 0. A
    // widget that is no stop gives -1 and so fails the comparisons that want it after another.
    const auto at = [&stops, start](const QWidget* widget) {
        for (int i = 0; i < stops.size(); ++i)
            if (stops.at((start + i) % stops.size()).widget == widget)
                return i;
        return -1;
    };
    QPushButton* cancel = child<QDialogButtonBox>(m_Dialog, "buttonBox")->button(QDialogButtonBox::Cancel);
    // The names of the stops in walking order, printed when an order check fails.
    const QString walked = TabWalk::names(stops).join(QLatin1Char(' '));
    // A queue the agent may not leave has its choice disabled, no stop.
    for (QComboBox* queue : queueCombos())
        if (queue->isEnabled())
            QVERIFY2(at(states()) < at(queue) && at(queue) < at(saveButton()), qPrintable(walked));
    QVERIFY2(at(saveButton()) < at(cancel), qPrintable(walked));

    QVERIFY(KeyboardReach::tabTo(m_Dialog, saveButton()) >= 0);
    // The key goes to the button that tabTo() has just reached. The total of 1 below also shows
    // that walking through the controls published nothing.
    QTest::keyClick(saveButton(), Qt::Key_Space);
    QTRY_COMPARE(m_Sim.service->requests(Request::PublishCallCentreAgent).size(), 1);
}

// The class has Q_OBJECT in a source file, so its generated code must be included here, after the
// class.
QTEST_MAIN(TestCallCenterAgentDialog)
#include "tst_call_center_agent_dialog.moc"
