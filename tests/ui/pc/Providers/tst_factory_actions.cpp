// The provider factory against the simulated service: one trigger reaches the factory and the
// communications-session controller once each, the contact and group actions and their questions
// reach the service, the share confirmation, the group-size report and the contact cards it opens,
// also when the session ends with a question or a card open.
#include "Dialogs/message_window.h"
#include "Providers/contact_cards.h"
#include "Providers/factory.h"
#include "Widgets/group_name_input.h"
#include "libqml/components/contact_card.h"
#include "libqml/qml_types.h"
#include "libqml/utils/style.h"
#include "support/configured_session.h"
#include "support/desktop_url_capture.h"
#include "support/message_window_test_answer.h"
#include "support/settings_store_fixture.h"
#include "support/sim_fixtures.h"
#include "support/sim_session.h"
#include "vorn/actions/action.h"
#include "vorn/actions/contact_source_composite.h"
#include "vorn/actions/provider.h"
#include "vorn/backend/contacts/properties.h"
#include "vorn/contacts/contacts.h"
#include "vorn/controllers/comms_session_controller.h"
#include "vorn/controllers/outlook_consent.h"
#include "vorn/requests/request_channel.h"
#include "vorn/settings/settings.h"
#include "vorn/settings/settings_catalogue.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QPushButton>
#include <QQuickItem>
#include <QSignalSpy>
#include <QtTest>

#include <memory>

using Dialogs::MessageWindowTestAnswer;
using Vorn::Actions::Action;
using Vorn::Backend::Request;

namespace {

// The three contacts differ so that an action has something to change. Ada is a favourite in Team
// with a work number and a chat address. Bert is no favourite, has no number and sits in Band.
// Cleo has an extension but no chat address and no group. The data rows name these ids, groups and
// addresses literally, so a change here has to be carried into them.
const QByteArray kFixture = SimFixtures::oneAccount(SimFixtures::json(
    "'groups': ['Team', 'Band'],"
    "'contacts': ["
    "  {'id': 1, 'name': 'Ada', 'im': 'ada@example.net', 'numbers': {'work': '+49 30 1'},"
    "   'favourite': true, 'groups': ['Team'], 'presence': 'available'},"
    "  {'id': 2, 'name': 'Bert', 'im': 'bert@example.net', 'groups': ['Band'], 'presence': 'unknown'},"
    "  {'id': 3, 'name': 'Cleo', 'numbers': {'extension': '1234'}}"
    "]"));

// Presses the box's button of that text (a button added by the caller, not a standard one).
MessageWindowTestAnswer::Action pressText(const QString& text)
{
    // The text is captured by value because the returned function runs later, when a box is up and
    // the argument is long gone. The comparison is exact, so a changed caption finds no button and
    // yields false instead of pressing a neighbour.
    return [text](Dialogs::MessageWindow* box) {
        for (QPushButton* button : box->findChildren<QPushButton*>()) {
            if (button->text() == text) {
                button->click();
                return true;
            }
        }
        return false;
    };
}

// A session with both Outlook features, as a desktop with Outlook would have.
class OutlookSession : public ConfiguredSession
{
public:
    // Both features are set for whatever values are passed, so a consent test varies the
    // configuration and the stored answers while Outlook itself stays present.
    explicit OutlookSession(const QString& values)
        : ConfiguredSession(values)
    {
        setOutlook(
            new Vorn::Controllers::OutlookCalendar(this), new Vorn::Controllers::Search::OutlookContactSearch(this));
    }
};

} // namespace

// Each test starts with its own settings, signed-in session and factory from init(). A typical
// test queues an answer in MessageWindowTestAnswer, triggers an action through a provider or a
// QAction, waits with settle(), then compares the service's request log and after that the
// session's own contacts. The three Outlook consent tests at the end build a second session and
// factory locally, because they depend on configuration values that init() does not set.
class TestFactoryActions : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void oneTriggerReachesEachReceiverOnce_data();
    void oneTriggerReachesEachReceiverOnce();
    void copyPhoneNumber();
    void emailOpensTheMailProgram_data();
    void emailOpensTheMailProgram();
    void actionOnNoneOrSeveralContactsIsIgnored();
    void removeContactAsks_data();
    void removeContactAsks();
    void removalAnsweredAfterTheContactOrSessionWent_data();
    void removalAnsweredAfterTheContactOrSessionWent();
    void groupMembershipFromMenuEntries_data();
    void groupMembershipFromMenuEntries();
    void removeGroupAsks_data();
    void removeGroupAsks();
    void editGroupRenamesThroughTheService();
    void shareConfirmation_data();
    void shareConfirmation();
    void groupCommunicationError_data();
    void groupCommunicationError();
    void tooManyPartiesAreReported();
    void oneCardPerContact();
    void newContactCardsAddThroughTheService();
    void cardsCloseWithTheFactory();
    void shortenedName_data();
    void shortenedName();
    void outlookConsentNeeded_data();
    void outlookConsentNeeded();
    void outlookFirstRun_data();
    void outlookFirstRun();
    void outlookAcceptance_data();
    void outlookAcceptance();

private:
    // May be called again inside a test to get other configuration values. That replaces the
    // session, the factory and m_Owner, so providers and contact pointers obtained before the call
    // are dangling afterwards.
    void start(const QString& configValues = QString());
    // The pointer belongs to the session's manager. It must not be fetched once m_Sim.session has
    // been reset, which some tests do on purpose.
    Vorn::Contacts::Contacts* contacts() const { return m_Sim.session->contactsManager().data(); }
    // A provider of the factory holding every accepted id for the contacts of those ids.
    Vorn::Actions::Provider* providerFor(const QList<int>& contactIds, const QList<int>& accepted);
    // Waits until the service has answered everything asked so far.
    void settle();

    // Members are destroyed in reverse order of declaration: the owner of the providers, the
    // factory, the simulated session, the settings and last the style. Keep that order when adding
    // one, since the factory holds a plain pointer to the session.
    QML::Style m_Style;
    std::unique_ptr<SettingsStoreFixture> m_Settings;
    SimSession m_Sim;
    std::unique_ptr<Providers::Factory> m_Factory;
    // Parent of the providers and sources made by providerFor(). Resetting it deletes them
    // together, which lets a test end the providers before the factory or let them outlive it.
    std::unique_ptr<QObject> m_Owner;
};

void TestFactoryActions::initTestCase()
{
    // The Outlook questions put the application's name into their text. The expected strings
    // "allow Zarn to access" and "Zarn can" depend on this value.
    QCoreApplication::setApplicationName(QStringLiteral("Zarn"));
    // Registered once for the whole run and ahead of the first contact card, whose QML view needs
    // the types when it loads.
    QML::registerQmlTypes();
}

void TestFactoryActions::init()
{
    // The settings fixture stands before the session and the factory are built, and cleanup()
    // removes it after both, so neither of them runs without it.
    m_Settings.reset(new SettingsStoreFixture({Vorn::Settings::User, Vorn::Settings::Data}));
    start();
}

void TestFactoryActions::start(const QString& configValues)
{
    // Users go before what they use: the providers, then the factory, then the session whose raw
    // pointer the factory holds. On the first call from init() the pointers are null and the
    // resets do nothing.
    m_Owner.reset();
    m_Factory.reset();
    m_Sim.reset();
    m_Sim.load(kFixture);
    // The session offers calls and shares; the first value of an id counts, so the test's own win.
    QString values = configValues.isEmpty() ? QStringLiteral("<value id=\"361\">true</value>") : configValues;
    // The telephony values are appended behind the test's own. With the argument "<value
    // id=\"296\">true</value>" the document starts with 296, so a telephony entry of the same id
    // would lose. A non-empty argument also replaces the default value for 361 instead of adding
    // to it.
    const QMap<int, QString> telephony = SimFixtures::withTelephony({});
    for (auto it = telephony.cbegin(); it != telephony.cend(); ++it)
        values += QStringLiteral("<value id=\"%1\">%2</value>").arg(it.key()).arg(it.value());
    const QByteArray xml = QStringLiteral("<configuration name=\"A\">%1</configuration>").arg(values).toUtf8();
    m_Sim.config = std::make_unique<Vorn::Configuration::Config>(
        Zu::Bytes::Copy(xml.constData(), size_t(xml.size())), QString());
    // The configuration is already in place when the session signs in. The factory is built
    // afterwards, because it takes the session and its contacts manager as arguments.
    m_Sim.signIn(QStringLiteral("x@example.net"), QStringLiteral("p"));
    m_Factory
        = std::make_unique<Providers::Factory>(m_Sim.session.get(), m_Sim.session->contactsManager(), nullptr, nullptr);
    m_Owner = std::make_unique<QObject>();
    // Drops whatever signing in has sent, so that a test can compare the size of the whole log
    // with 0 or 1.
    m_Sim.service->clearRequests();
}

void TestFactoryActions::cleanup()
{
    // Qt Test calls this after a failed test too, and some tests have already reset the factory or
    // the session themselves. Resetting an empty pointer does nothing, so the same sequence fits
    // both cases.
    m_Owner.reset();
    m_Factory.reset();
    m_Sim.reset();
    // Questions a test left open, and boxes that closed themselves but are not deleted yet.
    for (QWidget* window : QApplication::topLevelWidgets()) {
        // Several tests find their window by walking the top-level widgets. A box or input
        // surviving from an earlier test could be taken for the one just opened, hence this sweep
        // by type.
        if (qobject_cast<Dialogs::MessageWindow*>(window) || qobject_cast<Widgets::GroupNameInput*>(window))
            window->deleteLater();
    }
    // deleteLater() waits for an event loop, and none is running between tests. Sending the
    // deferred deletions by hand destroys the windows now, while the settings fixture still
    // exists.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    m_Settings.reset();
}

Vorn::Actions::Provider* TestFactoryActions::providerFor(const QList<int>& contactIds, const QList<int>& accepted)
{
    // The source and the provider both get m_Owner as their owner, so the caller deletes neither.
    // The ids must exist in the fixture, because what getContact() returns goes into the source
    // unchecked.
    auto* source = new Vorn::Actions::ContactSourceComposite(nullptr, m_Owner.get());
    for (int id : contactIds)
        source->addSource(contacts()->getContact(id));
    Vorn::Actions::Provider* provider = m_Factory->createActionsProvider(m_Owner.get(), true);
    provider->setAcceptedActions(accepted, true);
    provider->setActionSource(source);
    return provider;
}

void TestFactoryActions::settle()
{
    // Runs the event loop until no request is pending. On a timeout the macro returns from
    // settle() alone, so the calling test is marked as failed but carries on. An answered request
    // does not mean the session's contacts are up to date already, which is why callers follow up
    // with another QTRY check on them.
    QTRY_COMPARE(m_Sim.session->getRequestChannel()->pendingCount(), 0);
}

void TestFactoryActions::oneTriggerReachesEachReceiverOnce_data()
{
    // The payload is compared as a whole map, so an additional key fails as well as a wrong value.
    // The contacts are picked so that the action changes something: Bert becomes a favourite,
    // while Ada, who is one, stops being one.
    QTest::addColumn<int>("action");
    QTest::addColumn<int>("contact");
    QTest::addColumn<int>("kind");
    QTest::addColumn<QVariantMap>("payload");

    QTest::newRow("call: the controller") << int(Action::Call) << 1 << int(Request::StartCall)
                                          << QVariantMap {{"addresses", QStringList {"+49 30 1"}}, {"media", "audio"}};
    QTest::newRow("chat: the controller") << int(Action::Chat) << 2 << int(Request::StartChat)
                                          << QVariantMap {{"addresses", QStringList {"bert@example.net"}}};
    QTest::newRow("favourite: the factory") << int(Action::SetAsFavorite) << 2 << int(Request::SetFavourite)
                                            << QVariantMap {{"id", 2}, {"favourite", true}};
    QTest::newRow("no longer favourite") << int(Action::RemoveFromFavorites) << 1 << int(Request::SetFavourite)
                                         << QVariantMap {{"id", 1}, {"favourite", false}};
    QTest::newRow("unsubscribe") << int(Action::Unsubscribe) << 1 << int(Request::SetSubscription)
                                 << QVariantMap {{"id", 1}, {"subscribed", false}};
    QTest::newRow("subscribe") << int(Action::Subscribe) << 2 << int(Request::SetSubscription)
                               << QVariantMap {{"id", 2}, {"subscribed", true}};
    // Sends its request straight from the trigger because the test switches the confirmation off.
    // With the confirmation on, the log would still be empty when the later receiver looks at it.
    QTest::newRow("delete without a question")
        << int(Action::DeleteContact) << 3 << int(Request::RemoveContact) << QVariantMap {{"id", 3}};
}

void TestFactoryActions::oneTriggerReachesEachReceiverOnce()
{
    QFETCH(int, action);
    QFETCH(int, contact);
    QFETCH(int, kind);
    QFETCH(QVariantMap, payload);

    // Written before the trigger and for all rows, though it matters to the delete row alone.
    Vorn::writeSetting(Vorn::SettingsCatalogue::ConfirmRemoveContact, false);
    Vorn::Actions::Provider* provider = providerFor({contact}, {action});
    // A receiver connected after the factory's hears the same trigger last.
    QStringList order;
    connect(provider, &Vorn::Actions::Provider::actionTriggered, this,
        [this, &order] { order << QString::number(m_Sim.service->requestLog().size()); });
    QVERIFY(provider->trigger(action));
    // Qt calls directly connected slots in the order of connection, so this receiver runs after
    // the factory's. The single entry "1" proves two things: the receiver was called once, and
    // exactly one request was already logged by then. A request sent later would give "0", a
    // doubled one "2".
    QCOMPARE(order, QStringList {"1"});
    settle();
    // Counted again after the event loop has run, so that a second request sent with a delay would
    // show up too.
    QCOMPARE(m_Sim.service->requestLog().size(), 1);
    const Request request = m_Sim.service->requestLog().first();
    QCOMPARE(int(request.kind), kind);
    QCOMPARE(request.payload, payload);
}

void TestFactoryActions::copyPhoneNumber()
{
    QClipboard* clipboard = QApplication::clipboard();
    clipboard->setText(QStringLiteral("before"));
    Vorn::Actions::Provider* provider = providerFor({1}, {Action::CopyPhoneNumber});
    QVERIFY(provider->trigger(Action::CopyPhoneNumber));
    QCOMPARE(clipboard->text(), QStringLiteral("+49 30 1"));
    // The selection clipboard exists on X11 but not on other platforms, where reading it would
    // tell nothing.
    if (clipboard->supportsSelection())
        QCOMPARE(clipboard->text(QClipboard::Selection), QStringLiteral("+49 30 1"));

    // The chosen property is empty: both clipboards stay.
    clipboard->setText(QStringLiteral("before"));
    // Calling the slot directly allows a particular property to be named. Ada has a work number
    // but no mobile number, so the text must stay "before" and not fall back to "+49 30 1".
    Vorn::Actions::ActionData mobile(Action::CopyPhoneNumber, Vorn::Contacts::Properties::MobilePhone);
    m_Factory->onActionTriggered(mobile, *contacts()->getContact(1));
    QCOMPARE(clipboard->text(), QStringLiteral("before"));
    QVERIFY(m_Sim.service->requestLog().isEmpty());
}

void TestFactoryActions::emailOpensTheMailProgram_data()
{
    // An empty second column means that no link may be opened at all. The refused rows are an
    // address with two at signs, one with a line break, one without an at sign and an empty one.
    // The row with "?subject=pay" has a single at sign and is opened, but its question mark
    // becomes %3F and so stays part of the address instead of starting a query.
    QTest::addColumn<QString>("address");
    QTest::addColumn<QString>("opened");

    QTest::newRow("address") << "ada@example.net"
                             << "mailto:ada@example.net";
    QTest::newRow("blanks around") << " ada@example.net "
                                   << "mailto:ada@example.net";
    // A directory entry cannot add a body, a header or a second recipient.
    QTest::newRow("query stays in the address") << "ada@example.net?subject=pay"
                                                << "mailto:ada@example.net%3Fsubject=pay";
    QTest::newRow("second address in a header") << "ada@example.net?cc=eve@example.org" << QString();
    QTest::newRow("second address") << "ada@example.net,eve@example.org" << QString();
    QTest::newRow("line break") << "ada@example.net\r\nBcc: eve@example.org" << QString();
    QTest::newRow("no at sign") << "ada" << QString();
    QTest::newRow("empty") << QString() << QString();
}

void TestFactoryActions::emailOpensTheMailProgram()
{
    QFETCH(QString, address);
    QFETCH(QString, opened);
    // Collects the mailto links opened while it exists, so the test can count them and read them
    // back.
    DesktopUrlCapture mail({QStringLiteral("mailto")});
    // Changes the session's own copy of the contact and not the service's. That is why the request
    // log must still be empty at the end of the test.
    contacts()->getContact(1)->setPropertyValue(Vorn::Contacts::Properties::Email, address);
    Vorn::Actions::ActionData email(Action::Email);
    m_Factory->onActionTriggered(email, *contacts()->getContact(1));
    if (opened.isEmpty()) {
        QVERIFY(mail.opened.isEmpty());
    } else {
        QCOMPARE(mail.opened.size(), 1);
        // Compared in fully encoded form, because the escape %3F is the very thing the query row
        // checks.
        QCOMPARE(mail.opened.first().toString(QUrl::FullyEncoded), opened);
    }
    QVERIFY(m_Sim.service->requestLog().isEmpty());
}

void TestFactoryActions::actionOnNoneOrSeveralContactsIsIgnored()
{
    // With the confirmation off, a deletion that got through for two contacts would appear in the
    // log at once. The check on shown boxes at the end covers the case that a question is asked
    // anyway.
    Vorn::writeSetting(Vorn::SettingsCatalogue::ConfirmRemoveContact, false);
    MessageWindowTestAnswer answers;
    Vorn::Actions::Provider* provider
        = providerFor({2, 3}, {Action::ViewProfile, Action::SetAsFavorite, Action::DeleteContact});
    // The triggers themselves succeed, since the provider accepts these actions. Ignoring them is
    // up to the factory, which finds two contacts in the source where it needs one.
    QVERIFY(provider->trigger(Action::ViewProfile));
    QVERIFY(provider->trigger(Action::SetAsFavorite));
    QVERIFY(provider->trigger(Action::DeleteContact));
    Vorn::Actions::ContactSourceComposite empty(nullptr, nullptr);
    Vorn::Actions::ActionData view(Action::ViewProfile);
    m_Factory->onActionTriggered(view, empty);
    // Gives posted events time to run. Without the pause, the empty results below would say
    // nothing about work that was merely delayed.
    QTest::qWait(20);
    QVERIFY(m_Factory->contactCards()->openCards().isEmpty());
    QVERIFY(m_Sim.service->requestLog().isEmpty());
    QVERIFY(answers.shown().isEmpty());
}

void TestFactoryActions::removeContactAsks_data()
{
    QTest::addColumn<QString>("answer");
    QTest::addColumn<int>("removals");

    QTest::newRow("yes") << "yes" << 1;
    QTest::newRow("no") << "no" << 0;
    QTest::newRow("closed by the title bar") << "closed" << 0;
}

void TestFactoryActions::removeContactAsks()
{
    QFETCH(QString, answer);
    QFETCH(int, removals);

    // The answer is queued before the trigger because the box is already shown when trigger()
    // returns. The press itself follows later from the event loop, so the test can look at the log
    // between the question and its answer.
    MessageWindowTestAnswer answers;
    if (answer == "yes")
        answers.press(QDialogButtonBox::Yes);
    else if (answer == "no")
        answers.press(QDialogButtonBox::No);
    else
        answers.closeFromTitleBar();
    Vorn::Actions::Provider* provider = providerFor({1}, {Action::DeleteContact});
    QVERIFY(provider->trigger(Action::DeleteContact));
    // Not answered from inside the trigger: the question does not block.
    QVERIFY(m_Sim.service->requestLog().isEmpty());
    QCOMPARE(answers.shown().size(), 1);
    QTRY_VERIFY(answers.shown().first().answered);
    const MessageWindowTestAnswer::Shown shown = answers.shown().first();
    QCOMPARE(shown.title, QStringLiteral("Confirm Deletion"));
    // The name stands between U+2068 and U+2069, the Unicode marks that isolate its writing
    // direction. A right-to-left name therefore cannot reorder the sentence around it. The marks
    // are part of the text and have to be in the expected string.
    QCOMPARE(shown.text, QStringLiteral("Are you sure you want to remove \u2068Ada\u2069 from your contact list?"));
    QCOMPARE(shown.buttons, QDialogButtonBox::Yes | QDialogButtonBox::No);
    // The focus is on No, so a hasty press of the space bar does not delete the contact.
    QCOMPARE(int(shown.focusButton), int(QDialogButtonBox::No));
    QCOMPARE(shown.modality, Qt::ApplicationModal);
    QVERIFY(!shown.neverAskAgainShown);
    settle();
    QCOMPARE(m_Sim.service->requests(Request::RemoveContact).size(), removals);
    // settle() has seen the answer to the request, but the session may hear of the removal a
    // moment later, so this polls.
    if (removals)
        QTRY_VERIFY(!contacts()->getContact(1));
}

void TestFactoryActions::removalAnsweredAfterTheContactOrSessionWent_data()
{
    QTest::addColumn<QString>("gone");
    QTest::newRow("the service removed the contact") << "contact";
    QTest::newRow("the session ended") << "session";
    QTest::newRow("the factory went, the session stays") << "factory";
}

void TestFactoryActions::removalAnsweredAfterTheContactOrSessionWent()
{
    QFETCH(QString, gone);

    MessageWindowTestAnswer answers; // no answer queued: the box stays open
    Vorn::Actions::Provider* provider = providerFor({2}, {Action::DeleteContact});
    QVERIFY(provider->trigger(Action::DeleteContact));
    QCOMPARE(answers.shown().size(), 1);
    // A QPointer turns null when the box is destroyed, which is how the later checks tell a closed
    // question from an open one.
    QPointer<Dialogs::MessageWindow> box;
    for (QWidget* widget : QApplication::topLevelWidgets())
        if (auto* found = qobject_cast<Dialogs::MessageWindow*>(widget); found && found->isVisible())
            box = found;
    QVERIFY(box);
    // The box carries the contact's id and not a pointer. The id can still be looked up after the
    // contact is gone, and the lookup then simply finds nothing.
    QCOMPARE(box->data().toInt(), 2);

    if (gone == "contact") {
        // Removed directly at the service, as another client might do it. The wait that follows
        // makes sure the session has dropped the contact before Yes is pressed.
        QVERIFY(m_Sim.service->removeContact(QStringLiteral("x@example.net"), 2));
        QTRY_VERIFY(!contacts()->getContact(2));
    } else {
        // The order in which a session ends: providers, factory, session. The "factory" row stops
        // before the last step, which shows that the question closes because of the factory and
        // does not need the session to go.
        m_Owner.reset();
        m_Factory.reset();
        if (gone == "session")
            m_Sim.session.reset();
        QTest::qWait(10);
    }
    // From here on the log holds nothing but what the late answer causes. The service can still be
    // asked because only the session was reset.
    m_Sim.service->clearRequests();
    if (gone == "contact") {
        // The question stays with its session, and its answer finds no contact.
        QVERIFY(box);
        QVERIFY(MessageWindowTestAnswer::pressButton(box, QDialogButtonBox::Yes));
    } else {
        // A question of an ended session closes with it.
        QTRY_VERIFY(!box);
    }
    QTest::qWait(20);
    QVERIFY(m_Sim.service->requests(Request::RemoveContact).isEmpty());
}

void TestFactoryActions::groupMembershipFromMenuEntries_data()
{
    // The contact id is a QVariant because a menu entry may carry a number, a text or nothing. In
    // the "remove from a group" row the list is empty although a request is sent: Bert was in Band
    // alone, so no group remains.
    QTest::addColumn<QString>("slot");
    QTest::addColumn<QVariant>("contactId");
    QTest::addColumn<QString>("group");
    QTest::addColumn<QStringList>("expected"); // groups of Bert afterwards; empty: no request

    QTest::newRow("add to a group") << "add" << QVariant(2) << "Team" << QStringList {"Band", "Team"};
    QTest::newRow("remove from a group") << "remove" << QVariant(2) << "Band" << QStringList {};
    QTest::newRow("id as text") << "add" << QVariant(QStringLiteral("2")) << "Team" << QStringList {"Band", "Team"};
    QTest::newRow("no contact id") << "add" << QVariant() << "Team" << QStringList();
    QTest::newRow("an id that is no number") << "add" << QVariant(QStringLiteral("two")) << "Team" << QStringList();
    QTest::newRow("an unknown contact") << "add" << QVariant(77) << "Team" << QStringList();
}

void TestFactoryActions::groupMembershipFromMenuEntries()
{
    QFETCH(QString, slot);
    QFETCH(QVariant, contactId);
    QFETCH(QString, group);
    QFETCH(QStringList, expected);

    QAction entry;
    // A menu entry hands over its data in two places: the contact's id as the dynamic property
    // CONTACT_ID and the group's id as the action's data. The slots are called without either as
    // an argument, so an entry that sets just one of them is incomplete.
    entry.setProperty("CONTACT_ID", contactId);
    entry.setData(contacts()->getGroupByName(group)->getId());
    connect(&entry, &QAction::triggered, m_Factory.get(),
        slot == "add" ? &Providers::Factory::addToGroupTriggered : &Providers::Factory::removeFromGroupTriggered);
    entry.trigger();
    // Called from elsewhere than a QAction: nothing.
    m_Factory->addToGroupTriggered();
    settle();
    const Vorn::Sim::ContactsDomain::UserContacts held = m_Sim.service->contacts().of(QStringLiteral("x@example.net"));
    // Decides by the id whether a request is due. The number 2 and the text "2" both convert to 2.
    // An invalid variant and the text "two" convert to 0, and 77 stays 77, so those three expect
    // an empty log.
    const bool asked = contactId.toInt() == 2;
    QCOMPARE(m_Sim.service->requestLog().size(), asked ? 1 : 0);
    if (!asked)
        return;
    QCOMPARE(int(m_Sim.service->requestLog().first().kind),
        int(slot == "add" ? Request::AddToGroup : Request::RemoveFromGroup));
    // Checks the service's record first and the session's view at the end. The groups are sorted
    // because their order carries no meaning: adding Team to Bert gives Band and Team in either
    // order.
    QStringList groups = held.contacts.at(held.indexOf(2)).groups;
    groups.sort();
    QCOMPARE(groups, expected);
    QTRY_COMPARE(contacts()->getContact(2)->isInGroup(contacts()->getGroupByName(group)->getId()), slot == "add");
}

void TestFactoryActions::removeGroupAsks_data()
{
    QTest::addColumn<bool>("ask");
    QTest::addColumn<QString>("answer");
    QTest::addColumn<int>("removals");

    // The captions are the box's own button texts, so they are pressed through pressText() and not
    // as standard buttons. An empty answer means closing from the title bar. In the "not asked"
    // row that queued answer stays unused, as no box appears.
    QTest::newRow("Remove Group") << true << "Remove Group" << 1;
    QTest::newRow("Cancel") << true << "Cancel" << 0;
    QTest::newRow("closed by the title bar") << true << "" << 0;
    QTest::newRow("not asked") << false << "" << 1;
}

void TestFactoryActions::removeGroupAsks()
{
    QFETCH(bool, ask);
    QFETCH(QString, answer);
    QFETCH(int, removals);

    Vorn::writeSetting(Vorn::SettingsCatalogue::ConfirmRemoveGroup, ask);
    MessageWindowTestAnswer answers;
    if (answer.isEmpty())
        answers.closeFromTitleBar();
    else
        answers.run(pressText(answer));
    QAction entry;
    entry.setData(contacts()->getGroupByName(QStringLiteral("Band"))->getId());
    connect(&entry, &QAction::triggered, m_Factory.get(), &Providers::Factory::removeGroupTriggered);
    entry.trigger();
    if (ask) {
        QCOMPARE(answers.shown().size(), 1);
        QCOMPARE(answers.shown().first().title, QStringLiteral("Confirm Deletion"));
        QCOMPARE(
            answers.shown().first().text, QStringLiteral("Are you sure you want to remove Band group from your list?"));
        QTRY_VERIFY(answers.shown().first().answered);
    } else {
        QVERIFY(answers.shown().isEmpty());
    }
    settle();
    QCOMPARE(m_Sim.service->requests(Request::RemoveGroup).size(), removals);
    // A removal may reach the session late and is polled for. That the group is still there can be
    // checked at once, because settle() has already waited for any request.
    if (removals)
        QTRY_VERIFY(!contacts()->getGroupByName(QStringLiteral("Band")));
    else
        QVERIFY(contacts()->getGroupByName(QStringLiteral("Band")));
}

void TestFactoryActions::editGroupRenamesThroughTheService()
{
    // The pointer is kept across the rename and read again afterwards. The test therefore also
    // requires that the session updates the group in place and does not replace the object.
    Vorn::Contacts::IGroup* band = contacts()->getGroupByName(QStringLiteral("Band"));
    QAction entry;
    entry.setData(band->getId());
    connect(&entry, &QAction::triggered, m_Factory.get(), &Providers::Factory::editGroupTriggered);
    entry.trigger();
    QPointer<Widgets::GroupNameInput> input;
    for (QWidget* widget : QApplication::topLevelWidgets())
        if (auto* found = qobject_cast<Widgets::GroupNameInput*>(widget); found && found->isVisible())
            input = found;
    QVERIFY(input);
    QVERIFY(!input->addMode());
    // Emits the input's own signal instead of typing into it, so what is tested is the factory's
    // handling of the name and not the widget's checks.
    emit input->accepted(QStringLiteral("Crew"));
    settle();
    QCOMPARE(m_Sim.service->requests(Request::RenameGroup).size(), 1);
    QTRY_COMPARE(band->getName(), QStringLiteral("Crew"));

    // An input still open closes with the factory.
    entry.trigger();
    QPointer<Widgets::GroupNameInput> second;
    for (QWidget* widget : QApplication::topLevelWidgets())
        if (auto* found = qobject_cast<Widgets::GroupNameInput*>(widget); found && found->isVisible())
            second = found;
    QVERIFY(second);
    // The input may be deleted through the event loop, so its end is polled for and not expected
    // right away.
    m_Factory.reset();
    QTRY_VERIFY(!second);
}

void TestFactoryActions::shareConfirmation_data()
{
    // The share count covers the whole test. The first share, started without a question, makes 1,
    // so Yes leads to 2 and the other outcomes stay at 1. An empty configuration falls back to the
    // default in start().
    QTest::addColumn<QString>("config");
    QTest::addColumn<QString>("answer");
    QTest::addColumn<int>("shares"); // StartShare requests after the question
    QTest::addColumn<QString>("text");

    const QString single = QStringLiteral("Starting a share will end ongoing share. Continue?");
    const QString multiple = QStringLiteral(
        "You have selected to start multiple shares. By selecting Yes you will stream your desktop in multiple "
        "communications. Note that ending one sharing session will not end all sharing session. Each session needs "
        "to be closed individually.");
    QTest::newRow("yes") << ""
                         << "yes" << 2 << single;
    QTest::newRow("no") << ""
                        << "no" << 1 << single;
    QTest::newRow("closed by the title bar") << ""
                                             << "closed" << 1 << single;
    QTest::newRow("the session ends while it asks") << ""
                                                    << "session ends" << 1 << single;
    QTest::newRow("several shares allowed, yes") << "<value id=\"296\">true</value>"
                                                 << "yes" << 2 << multiple;
}

void TestFactoryActions::shareConfirmation()
{
    QFETCH(QString, config);
    QFETCH(QString, answer);
    QFETCH(int, shares);
    QFETCH(QString, text);

    // Replaces the session made by init(), so the provider has to be created after this call.
    start(config);
    Vorn::Actions::Provider* provider = providerFor({1}, {Action::ShareDesktop});
    QVERIFY(provider->trigger(Action::ShareDesktop));
    // The question depends on a share already running. Triggering a second time before the
    // controller reports it would test the wrong case.
    QTRY_VERIFY(m_Sim.session->getCommsSessionController()->isSharing());

    MessageWindowTestAnswer answers;
    if (answer == "yes")
        answers.press(QDialogButtonBox::Yes);
    else if (answer == "no")
        answers.press(QDialogButtonBox::No);
    else if (answer == "closed")
        answers.closeFromTitleBar();
    Action* share = provider->getActionById(Action::ShareDesktop);
    QSignalSpy rejected(share, &Action::rejected);
    QVERIFY(provider->trigger(Action::ShareDesktop));
    QCOMPARE(answers.shown().size(), 1);
    QCOMPARE(answers.shown().first().title, QStringLiteral("Confirm Share"));
    QCOMPARE(answers.shown().first().text, text);
    QCOMPARE(answers.shown().first().buttons, QDialogButtonBox::Yes | QDialogButtonBox::No);
    if (answer == "session ends") {
        // The provider's owner outlives the factory here, as a window might for a moment.
        m_Factory.reset();
        QCOMPARE(rejected.count(), 1);
        QTest::qWait(20);
        QCOMPARE(rejected.count(), 1);
        QCOMPARE(m_Sim.service->requests(Request::StartShare).size(), shares);
        return;
    }
    QTRY_VERIFY(answers.shown().first().answered);
    QTest::qWait(20);
    settle();
    QCOMPARE(m_Sim.service->requests(Request::StartShare).size(), shares);
    // Each question ends in exactly one of two ways: the share starts and nothing is rejected, or
    // one rejection arrives and no share starts. In both cases the action must no longer be
    // waiting.
    QCOMPARE(rejected.count(), shares == 2 ? 0 : 1);
    QVERIFY(!share->isAwaitingConfirmation());

    // Other actions ask nothing.
    Vorn::Actions::Action call(Vorn::Actions::ActionData(Action::Call), nullptr);
    QSignalSpy callTriggered(&call, &Action::triggered);
    QSignalSpy callRejected(&call, &Action::rejected);
    // An action that needs no question is left untouched, neither triggered nor rejected. The
    // number of boxes stays at 1, the one from the share above.
    m_Factory->onActionConfirmationRequired(call);
    QCOMPARE(answers.shown().size(), 1);
    QCOMPARE(callTriggered.count() + callRejected.count(), 0);
}

void TestFactoryActions::groupCommunicationError_data()
{
    QTest::addColumn<int>("max");
    QTest::addColumn<bool>("existing");
    QTest::addColumn<QString>("text");

    // The text depends on both values. For a new group the limit is named, here 5. For an existing
    // group 0 gives "any more" without a number, while 3 names the number and adds the advice to
    // check the selection.
    QTest::newRow("new group") << 5 << false
                               << "Initiating group communication failed. You cannot select more than 5 contacts to "
                                  "start a group communication with. Check your selection and try again.";
    QTest::newRow("existing, none more") << 0 << true
                                         << "Failed to add contacts to the communication. You cannot add any more "
                                            "contacts to your group communication.";
    QTest::newRow("existing, a few more") << 3 << true
                                          << "Failed to add contacts to the communication. You cannot add more than 3 "
                                             "contacts to your group communication. Check your selection and try "
                                             "again.";
}

void TestFactoryActions::groupCommunicationError()
{
    QFETCH(int, max);
    QFETCH(bool, existing);
    QFETCH(QString, text);

    MessageWindowTestAnswer answers;
    answers.press(QDialogButtonBox::Ok);
    m_Factory->cbGroupCommunicationError(max, existing);
    QTRY_COMPARE(answers.shown().size(), 1);
    QCOMPARE(answers.shown().first().title, QStringLiteral("Error"));
    QCOMPARE(answers.shown().first().text, text);
    QCOMPARE(answers.shown().first().buttons, QDialogButtonBox::Ok);
    QTRY_VERIFY(answers.shown().first().answered);
}

void TestFactoryActions::tooManyPartiesAreReported()
{
    MessageWindowTestAnswer answers;
    // With a limit of 1, two contacts are one too many. Unlike the test before, which calls the
    // factory's callback directly, this one goes through the controller, so it also covers the
    // connection between the two. No chat request may be sent, not even for the first contact.
    m_Sim.session->getCommsSessionController()->setGroupLimit(1);
    Vorn::Actions::Provider* provider = providerFor({1, 2}, {Action::Chat});
    QVERIFY(provider->trigger(Action::Chat));
    QTRY_COMPARE(answers.shown().size(), 1);
    QVERIFY(answers.shown().first().text.contains("more than 1 contacts"));
    QVERIFY(m_Sim.service->requestLog().isEmpty());
}

void TestFactoryActions::oneCardPerContact()
{
    Vorn::Actions::Provider* provider = providerFor({1}, {Action::ViewProfile, Action::EditProfile});
    QVERIFY(provider->trigger(Action::ViewProfile));
    QCOMPARE(m_Factory->contactCards()->openCards().size(), 1);
    QPointer<QML::ContactCard> card = m_Factory->contactCards()->openCards().first();
    QCOMPARE(card->contact(), contacts()->getContact(1));
    QVERIFY(card->isVisible());
    QVERIFY(!card->editMode());
    QVERIFY(!card->addMode());
    QCOMPARE(card->windowTitle(), QStringLiteral("Ada"));
    QVERIFY(card->view()->rootObject());

    QVERIFY(provider->trigger(Action::ViewProfile));
    // Editing a contact whose card is open switches that card to edit mode. The list is compared
    // by pointer, so closing the card and opening another would fail although the count would
    // still be 1.
    QVERIFY(provider->trigger(Action::EditProfile));
    QCOMPARE(m_Factory->contactCards()->openCards(), QList<QML::ContactCard*> {card.data()});
    QVERIFY(card->editMode());

    // Closed by the user: forgotten, and the next one is new.
    card->close();
    QTRY_VERIFY(!card);
    QVERIFY(m_Factory->contactCards()->openCards().isEmpty());
    // Looked up by contact id. A card that stayed registered after closing would be returned here
    // as a dangling pointer and would keep a new one from opening.
    QVERIFY(!m_Factory->contactCards()->cardOf(1));
    m_Factory->showContactCard(false, contacts()->getContact(1), true);
    QCOMPARE(m_Factory->contactCards()->openCards().size(), 1);
    QVERIFY(m_Factory->contactCards()->openCards().first()->editMode());
}

void TestFactoryActions::newContactCardsAddThroughTheService()
{
    // Without arguments the card is for a conference contact, with false for an ordinary one.
    // Neither has an existing contact, so the rule of one card per contact does not merge them and
    // both stay open.
    m_Factory->showContactCard();
    m_Factory->showContactCard(false);
    const QList<QML::ContactCard*> cards = m_Factory->contactCards()->openCards();
    QCOMPARE(cards.size(), 2);
    QVERIFY(cards.at(0)->isConference());
    QVERIFY(cards.at(0)->addMode());
    QCOMPARE(cards.at(0)->windowTitle(), QStringLiteral("Add Conference Contact"));
    QCOMPARE(cards.at(1)->windowTitle(), QStringLiteral("Add Contact"));

    // A search result's contact: its copy, in add mode, added through the service.
    std::unique_ptr<Vorn::Contacts::IContact> result(contacts()->createContact(-1));
    result->setPropertyValue(Vorn::Contacts::Properties::DisplayName, QStringLiteral("Dora"));
    result->setPropertyValue(Vorn::Contacts::Properties::ImAddress, QStringLiteral("dora@example.net"));
    m_Factory->showContactCard(false, result.get());
    QML::ContactCard* card = m_Factory->contactCards()->openCards().last();
    // The search result belongs to this test and is deleted when it returns, while the card lives
    // until the factory goes. The card must therefore work on a copy.
    QVERIFY(card->contact() != result.get());
    QVERIFY(card->addMode());
    QSignalSpy added(card, &QML::ContactCard::contactAdded);
    // The factory passes it on, for the session to show the contact list.
    QSignalSpy factoryAdded(m_Factory.get(), &Providers::Factory::contactAdded);
    // Fetches the action the way QML gets it, as a variant holding a QObject, and calls trigger by
    // name. The null check in between keeps a missing action from being reported as a missing
    // signal.
    auto* add = qvariant_cast<QObject*>(
        qobject_cast<Vorn::Actions::Provider*>(card->actionsProvider())->getActionAsVariant(Action::AddContact));
    QVERIFY(add);
    QMetaObject::invokeMethod(add, "trigger");
    QCOMPARE(added.count(), 1);
    QCOMPARE(factoryAdded.count(), 1);
    settle();
    QCOMPARE(m_Sim.service->requests(Request::AddContact).size(), 1);
    QTRY_VERIFY(contacts()->getContactByJid(QStringLiteral("dora@example.net")));
    // The card stays open after adding: two empty cards and this one make 3.
    QCOMPARE(m_Factory->contactCards()->openCards().size(), 3);
}

void TestFactoryActions::cardsCloseWithTheFactory()
{
    m_Factory->showContactCard(false, contacts()->getContact(2), false);
    m_Factory->showContactCard();
    QList<QPointer<QML::ContactCard>> cards;
    for (QML::ContactCard* card : m_Factory->contactCards()->openCards())
        cards << card;
    QCOMPARE(cards.size(), 2);
    // The session ends: the factory goes first, then the session and its contacts.
    m_Owner.reset();
    m_Factory.reset();
    // Checked without waiting. The cards show contacts of the session, which is reset next, so
    // they must be gone as soon as the factory is and not in a later turn of the event loop.
    for (const QPointer<QML::ContactCard>& card : cards)
        QVERIFY(!card);
    m_Sim.session.reset();
    QTest::qWait(10);
}

void TestFactoryActions::shortenedName_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("shown");

    // The limit is 30 characters of the name itself. With 31, the first 30 are kept and three dots
    // are added, so the result is 33 long and not cut to 30.
    const QString thirty(30, QLatin1Char('a'));
    QTest::newRow("30 characters") << thirty << thirty;
    QTest::newRow("31 characters") << thirty + "b" << thirty + "...";
    QTest::newRow("empty") << QString() << QString();
}

void TestFactoryActions::shortenedName()
{
    QFETCH(QString, name);
    QFETCH(QString, shown);
    QCOMPARE(Providers::Factory::shortenedName(name), shown);
}

void TestFactoryActions::outlookConsentNeeded_data()
{
    QTest::addColumn<QString>("config");
    QTest::addColumn<QStringList>("stored");
    QTest::addColumn<bool>("needed");

    // The calendar counts as offered only together with the presence value, while the search
    // stands alone. Each offered feature needs its own stored answer, so a stored calendar answer
    // with the search still open gives true.
    const QString search = "<value id=\"180\">true</value>";
    const QString calendar = "<value id=\"391\">true</value>";
    const QString presence = "<value id=\"6\">true</value>";
    QTest::newRow("nothing offered") << QString() << QStringList() << false;
    QTest::newRow("search, no answer") << search << QStringList() << true;
    QTest::newRow("search, answered no") << search << QStringList {"settings/outlook_search_enabled"} << false;
    QTest::newRow("calendar without presence") << calendar << QStringList() << false;
    QTest::newRow("calendar with presence") << calendar + presence << QStringList() << true;
    QTest::newRow("calendar answered, search not")
        << search + calendar + presence << QStringList {"settings/outlook_calendar_enabled"} << true;
    QTest::newRow("both answered") << search + calendar
            + presence << QStringList {"settings/outlook_calendar_enabled", "settings/outlook_search_enabled"}
                                   << false;
}

void TestFactoryActions::outlookConsentNeeded()
{
    QFETCH(QString, config);
    QFETCH(QStringList, stored);
    QFETCH(bool, needed);

    // Only whether a key is stored counts, not its value.
    for (const QString& key : stored)
        Vorn::Settings(Vorn::Settings::User).setValue(key, false);
    OutlookSession session(config);
    // Gets no contacts manager, since the consent depends on configuration and settings alone. As
    // a local declared after the session, the factory is destroyed before it.
    Providers::Factory factory(&session, {}, nullptr, nullptr);
    QCOMPARE(factory.isOutlookConsentNeeded(), needed);
}

void TestFactoryActions::outlookFirstRun_data()
{
    QTest::addColumn<bool>("needed");
    QTest::addColumn<QString>("answer");
    QTest::addColumn<int>("acceptedSignals");
    QTest::addColumn<QVariant>("storedAnswer"); // both keys; invalid: none stored

    // With nothing to ask, the signal is sent at once and nothing is stored. After No, false is
    // stored under both keys but no signal follows.
    QTest::newRow("nothing to ask") << false << QString() << 1 << QVariant();
    QTest::newRow("yes") << true << "yes" << 1 << QVariant(true);
    QTest::newRow("no") << true << "no" << 0 << QVariant(false);
}

void TestFactoryActions::outlookFirstRun()
{
    QFETCH(bool, needed);
    QFETCH(QString, answer);
    QFETCH(int, acceptedSignals);
    QFETCH(QVariant, storedAnswer);

    OutlookSession session(needed ? "<value id=\"180\">true</value><value id=\"391\">true</value><value "
                                    "id=\"6\">true</value>"
                                  : QString());
    Providers::Factory factory(&session, {}, nullptr, nullptr);
    QSignalSpy accepted(&factory, &Providers::Factory::outlookFirstRunQueryAccepted);
    MessageWindowTestAnswer answers;
    if (!answer.isEmpty())
        answers.press(answer == "yes" ? QDialogButtonBox::Yes : QDialogButtonBox::No);
    factory.showOutlookFirstRunDialog();
    if (!needed) {
        QCOMPARE(accepted.count(), 1);
        QVERIFY(answers.shown().isEmpty());
        return;
    }
    QCOMPARE(answers.shown().size(), 1);
    QCOMPARE(answers.shown().first().title, QStringLiteral("Outlook integration"));
    QVERIFY(answers.shown().first().text.contains("you need to allow Zarn to access the information in Outlook."));
    QVERIFY(answers.shown().first().text.endsWith("\nAllow? "));
    QTRY_VERIFY(answers.shown().first().answered);
    QCOMPARE(accepted.count(), acceptedSignals);
    const Vorn::Settings store(Vorn::Settings::User);
    QCOMPARE(store.value("settings/outlook_search_enabled"), storedAnswer);
    QCOMPARE(store.value("settings/outlook_calendar_enabled"), storedAnswer);
    // A stored No is an answer as well, so after either button the question is not due again.
    QVERIFY(!factory.isOutlookConsentNeeded());
}

void TestFactoryActions::outlookAcceptance_data()
{
    QTest::addColumn<bool>("available");
    QTest::addColumn<bool>("needed");
    QTest::addColumn<QString>("answer");
    QTest::addColumn<int>("readySignals");
    QTest::addColumn<QVariant>("storedAnswer");

    // Needed alone is not enough: without Outlook there is neither a box nor a signal. The ready
    // signal is expected just where Outlook is present and nothing needs asking. No stores nothing
    // here, whereas in the first-run dialog it stores false under both keys.
    QTest::newRow("no Outlook") << false << true << QString() << 0 << QVariant();
    QTest::newRow("nothing to ask") << true << false << QString() << 1 << QVariant();
    QTest::newRow("yes enables both") << true << true << "yes" << 0 << QVariant(true);
    QTest::newRow("no leaves them") << true << true << "no" << 0 << QVariant();
}

void TestFactoryActions::outlookAcceptance()
{
    QFETCH(bool, available);
    QFETCH(bool, needed);
    QFETCH(QString, answer);
    QFETCH(int, readySignals);
    QFETCH(QVariant, storedAnswer);

    OutlookSession session(needed ? "<value id=\"180\">true</value><value id=\"391\">true</value><value "
                                    "id=\"6\">true</value>"
                                  : QString());
    Providers::Factory factory(&session, {}, nullptr, nullptr);
    QSignalSpy ready(&factory, &Providers::Factory::readyToProcessOutlook);
    MessageWindowTestAnswer answers;
    if (!answer.isEmpty())
        answers.press(answer == "yes" ? QDialogButtonBox::Yes : QDialogButtonBox::No);
    factory.showOutlookAcceptanceDialog(available);
    QCOMPARE(ready.count(), readySignals);
    QCOMPARE(answers.shown().size(), answer.isEmpty() ? 0 : 1);
    if (!answer.isEmpty()) {
        QCOMPARE(answers.shown().first().title, QStringLiteral("Outlook detected"));
        QVERIFY(answers.shown().first().text.startsWith("Microsoft Outlook was detected in your system. Zarn can"));
        QTRY_VERIFY(answers.shown().first().answered);
    }
    const Vorn::Settings store(Vorn::Settings::User);
    QCOMPARE(store.value("settings/outlook_search_enabled"), storedAnswer);
    QCOMPARE(store.value("settings/outlook_calendar_enabled"), storedAnswer);
    // An invalid variant converts to false, so the calendar is expected to be on in the "yes" row
    // alone. This checks the running session as well as the stored setting.
    QCOMPARE(session.getOutlookCalendar()->isEnabled(), storedAnswer.toBool());
}

// Creates the QApplication that the clipboard and the windows need, then runs the private slots.
// The generated file is included below because the class with Q_OBJECT is defined in this source
// file and not in a header.
QTEST_MAIN(TestFactoryActions)
#include "tst_factory_actions.moc"
