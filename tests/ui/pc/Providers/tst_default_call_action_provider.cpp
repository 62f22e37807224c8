/*
 * Checks how the default call type is picked, shown in a menu, changed and stored. A test creates
 * the provider under a plain QObject, calls initialize() with a factory whose offered actions can
 * be set, and may then ask for menu(). The order matters: initialize() picks and announces a
 * default without storing it, while the first menu() checks the matching entry and writes it to
 * the user settings. The tests therefore read the setting both before and after the menu is built.
 * Unoffered actions go by deferred deletion, so posted events are flushed before the remaining
 * ones are counted.
 */
#include "Providers/default_call_action_provider.h"
#include "Providers/factory.h"
#include "support/log_capture.h"
#include "support/settings_store_fixture.h"
#include "vorn/actions/action.h"
#include "vorn/actions/provider.h"
#include "vorn/settings/settings.h"

#include "support/marking_translator.h"

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QPointer>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTranslator>

#include <memory>

using Providers::DefaultCallActionProvider;
using Vorn::Actions::Action;

namespace {

// Spelled out here so that a changed key in the provider fails the tests. With another key, a
// choice already stored by a user would no longer be found.
const char* const Key = "settings/defaultCallAction";

// Marks every text of one tr context, so a test sees which context a text was looked up in.
QVariant storedValue()
{
    // Opens the settings anew at each call, so the value comes from the store and not from an
    // object kept by the test.
    return Vorn::Settings(Vorn::Settings::User).value(QLatin1String(Key));
}

// Whether the setting holds exactly what was stored; an invalid expectation means never written.
bool storedIs(const QVariant& expected)
{
    const QVariant value = storedValue();
    if (!expected.isValid())
        return !value.isValid();
    // Compares as text because a settings backend may hand back a stored number as a string.
    return value.isValid() && value.toString() == expected.toString();
}

QStringList texts(const QList<QAction*>& actions)
{
    QStringList result;
    for (const QAction* action : actions)
        result << action->text();
    return result;
}

// Returns every checked entry, so a menu with two checked call types fails the comparison with a
// list of one.
QStringList checkedTexts(const QList<QAction*>& actions)
{
    QStringList result;
    for (const QAction* action : actions)
        if (action->isChecked())
            result << action->text();
    return result;
}

// Takes the first entry whose text matches exactly, or null when there is none, so callers check
// the result before they use it.
QAction* actionWithText(const QMenu* menu, const QString& text)
{
    for (QAction* action : menu->actions())
        if (action->text() == text)
            return action;
    return nullptr;
}

} // namespace

// Each test works on its own settings store and factory, and creates the provider itself, because
// several tests need to prepare settings or offered actions first.
class TestDefaultCallActionProvider : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void construction();
    void initialize_data();
    void initialize();
    void menuBuiltOnce();
    void choosing_data();
    void choosing();
    void choosingWithoutMenuStoresNothing();
    void triggerWithoutActionSender();
    void retranslate();
    void reinitializeReplacesProvider();
    void destructionDeletesMenu();

private:
    std::unique_ptr<SettingsStoreFixture> m_Settings;
    std::unique_ptr<Providers::Factory> m_Factory;
};

void TestDefaultCallActionProvider::initTestCase()
{
    // QSignalSpy can record an argument only if its type is known to the meta-type system, and the
    // tests read the announced Action::Id from the spy.
    qRegisterMetaType<Action::Id>();
}

// Gives each test and each data row an empty user store. The new factory offers all three call
// types until setOfferedActions() is called, which menuBuiltOnce() and others rely on.
void TestDefaultCallActionProvider::init()
{
    m_Settings.reset(new SettingsStoreFixture({Vorn::Settings::User}));
    m_Factory = std::make_unique<Providers::Factory>(
        nullptr, Vorn::Utils::SharedPointer<Vorn::Contacts::Contacts>(), nullptr, nullptr);
}

void TestDefaultCallActionProvider::cleanup()
{
    m_Factory.reset();
    m_Settings.reset();
}

void TestDefaultCallActionProvider::construction()
{
    // Owns the provider and deletes it when the test ends, also when a check fails and returns
    // early.
    QObject application;
    auto* provider = new DefaultCallActionProvider(&application);
    QCOMPARE(provider->parent(), &application);
    QCOMPARE(provider->getSourceType(), 10);
    QList<int> ids;
    for (const auto& data : provider->getActions())
        ids << data.getId();
    // The two orders differ on purpose of the check: getActions() has Video Call second, while the
    // QActions below, and later the menu, have Call from Phone second.
    QCOMPARE(ids, (QList<int> {Action::Call, Action::VideoCall, Action::CallFromPhone}));

    const auto actions = provider->findChildren<QAction*>();
    QCOMPARE(texts(actions), (QStringList {"Call", "Call from Phone", "Video Call"}));
    for (const QAction* action : actions) {
        QVERIFY(action->isCheckable());
        // An action becomes checked only when a menu exists, so none may be checked after
        // construction.
        QVERIFY(!action->isChecked());
    }
}

// The stored type wins if it is offered. Otherwise the first offered one in the order Call, Call
// from Phone, Video Call is taken, or NoAction if there is none. Fewer than two offered call types
// give no menu.
void TestDefaultCallActionProvider::initialize_data()
{
    QTest::addColumn<QList<int>>("offered");
    QTest::addColumn<QVariant>("stored");
    QTest::addColumn<int>("expected");
    QTest::addColumn<QStringList>("menuTexts"); // empty: no menu

    const QList<int> all = {Action::Call, Action::CallFromPhone, Action::VideoCall};
    const QVariant none;
    const QStringList allTexts = {"Call", "Call from Phone", "Video Call"};

    QTest::newRow("only Call") << QList<int> {Action::Call} << none << int(Action::Call) << QStringList();
    QTest::newRow("only Video with Call stored")
        << QList<int> {Action::VideoCall} << QVariant(int(Action::Call)) << int(Action::VideoCall) << QStringList();
    QTest::newRow("Call and Video with Video stored")
        << QList<int> {Action::Call, Action::VideoCall} << QVariant(int(Action::VideoCall)) << int(Action::VideoCall)
        << QStringList {"Call", "Video Call"};
    QTest::newRow("Call and Phone with Video stored")
        << QList<int> {Action::Call, Action::CallFromPhone} << QVariant(int(Action::VideoCall)) << int(Action::Call)
        << QStringList {"Call", "Call from Phone"};
    QTest::newRow("all, nothing stored") << all << none << int(Action::Call) << allTexts;
    QTest::newRow("all, Phone stored") << all << QVariant(int(Action::CallFromPhone)) << int(Action::CallFromPhone)
                                       << allTexts;
    // Video Call is offered first, yet Call from Phone is expected: the provider's own order
    // decides, not the order of the offer.
    QTest::newRow("Phone and Video, nothing stored")
        << QList<int> {Action::VideoCall, Action::CallFromPhone} << none << int(Action::CallFromPhone)
        << QStringList {"Call from Phone", "Video Call"};
    QTest::newRow("stored Chat is no call type") << all << QVariant(int(Action::Chat)) << int(Action::Call) << allTexts;
    // Chat is offered but is no call type, so Video Call is the single one left and there is no
    // menu.
    QTest::newRow("stored text is no call type")
        << QList<int> {Action::VideoCall, Action::Chat} << QVariant("video") << int(Action::VideoCall) << QStringList();
    QTest::newRow("nothing offered") << QList<int> {} << QVariant(int(Action::Call)) << int(Action::NoAction)
                                     << QStringList();
    QTest::newRow("no call type offered")
        << QList<int> {Action::Chat, Action::ShareDesktop} << none << int(Action::NoAction) << QStringList();
}

void TestDefaultCallActionProvider::initialize()
{
    QFETCH(QList<int>, offered);
    QFETCH(QVariant, stored);
    QFETCH(int, expected);
    QFETCH(QStringList, menuTexts);

    // Has to be written before initialize(), which reads it to pick the default.
    if (stored.isValid())
        Vorn::Settings(Vorn::Settings::User).setValue(QLatin1String(Key), stored);
    m_Factory->setOfferedActions(offered);

    QObject application;
    auto* provider = new DefaultCallActionProvider(&application);
    // The spy must exist before initialize(), because the default is announced during that call.
    QSignalSpy changed(provider, &DefaultCallActionProvider::defaultCallActionChanged);
    LogCapture log;
    provider->initialize(m_Factory.get());

    QCOMPARE(changed.size(), 1);
    QCOMPARE(changed.first().first().value<Action::Id>(), Action::Id(expected));

    int available = 0;
    // Counts call types only: an offer of Video Call and Chat gives 1, and Chat with Share Desktop
    // gives 0.
    for (int id : {Action::Call, Action::CallFromPhone, Action::VideoCall})
        available += offered.contains(id) ? 1 : 0;
    QCOMPARE(log.count(Zu::Core::Logging::Trace, QStringLiteral("Acceptable actions count: %1").arg(available)), 1);
    QCOMPARE(log.count(Zu::Core::Logging::Debug, QStringLiteral("Selecting defaul action to be: %1").arg(expected)), 1);
    // Choosing the default checks and stores nothing.
    QVERIFY(storedIs(stored));

    // The call types the session does not offer are gone for good.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // This count needs the flush above. deleteLater() takes effect when deferred deletions are
    // delivered, and no event loop runs here to do so.
    QCOMPARE(provider->findChildren<QAction*>().size(), available);
    for (const QAction* action : provider->findChildren<QAction*>())
        QVERIFY(!action->isChecked());

    // This call does more than return a pointer: the first one builds the menu, checks the default
    // and stores it. That is why the setting is compared with the old value before and with the
    // expected one after.
    QMenu* menu = provider->menu();
    if (menuTexts.isEmpty()) {
        QVERIFY(!menu);
        // Without a menu nothing is written, so a stored type that is not offered stays for a
        // later session.
        QVERIFY(storedIs(stored));
        return;
    }
    QVERIFY(menu);
    // No parent widget will delete the menu, so the provider has to, as destructionDeletesMenu()
    // checks.
    QVERIFY(!menu->parent());
    QCOMPARE(menu->title(), QStringLiteral("Default Call Type"));
    QCOMPARE(texts(menu->actions()), menuTexts);
    const QStringList checked = checkedTexts(menu->actions());
    QCOMPARE(checked.size(), 1);
    QVERIFY(storedIs(expected));
    const QStringList names = {"Call", "Call from Phone", "Video Call"};
    // Relies on the ids of Call, CallFromPhone and VideoCall following one another in that order,
    // so the difference to Call is 0, 1 or 2 and serves as the index.
    QCOMPARE(checked.first(), names.at(expected - Action::Call));
}

void TestDefaultCallActionProvider::menuBuiltOnce()
{
    QObject application;
    auto* provider = new DefaultCallActionProvider(&application);
    provider->initialize(m_Factory.get());
    QMenu* menu = provider->menu();
    QVERIFY(menu);
    // A second call has to return the same menu, since callers may keep the pointer.
    QCOMPARE(provider->menu(), menu);
    QCOMPARE(menu->actions().size(), 3);
}

void TestDefaultCallActionProvider::choosing_data()
{
    QTest::addColumn<QString>("clicked");
    QTest::addColumn<int>("expected");
    QTest::addColumn<bool>("announced");

    // The default starts as Call.
    QTest::newRow("Video Call") << "Video Call" << int(Action::VideoCall) << true;
    QTest::newRow("Call from Phone") << "Call from Phone" << int(Action::CallFromPhone) << true;
    // A click on the current default announces nothing, but it still stores the value.
    QTest::newRow("already checked Call") << "Call" << int(Action::Call) << false;
}

void TestDefaultCallActionProvider::choosing()
{
    QFETCH(QString, clicked);
    QFETCH(int, expected);
    QFETCH(bool, announced);

    QObject application;
    auto* provider = new DefaultCallActionProvider(&application);
    provider->initialize(m_Factory.get());
    QMenu* menu = provider->menu();
    QVERIFY(menu);
    QCOMPARE(checkedTexts(menu->actions()), QStringList {"Call"});
    // Building the menu has stored Call already. Removing the key makes sure that the value found
    // at the end was written by the click, also in the row that clicks Call again.
    Vorn::Settings(Vorn::Settings::User).remove(QLatin1String(Key));

    auto* platform = provider->findChild<Vorn::Actions::Provider*>();
    QVERIFY(platform);
    QList<int> platformTriggers;
    connect(platform, &Vorn::Actions::Provider::actionTriggered,
        [&platformTriggers, provider](Vorn::Actions::ActionData& data, Vorn::Actions::Source& source) {
            // A failing comparison leaves only this lambda, not the test. The failure is still
            // recorded.
            QCOMPARE(&source, provider);
            platformTriggers << data.getId();
        });
    // Created after initialize(), so the announcement of the first default is not counted.
    QSignalSpy changed(provider, &DefaultCallActionProvider::defaultCallActionChanged);

    QAction* action = actionWithText(menu, clicked);
    QVERIFY(action);
    // trigger() does what a click does: it changes the check mark and emits triggered().
    action->trigger();

    QCOMPARE(changed.size(), announced ? 1 : 0);
    if (announced)
        QCOMPARE(changed.first().first().value<Action::Id>(), Action::Id(expected));
    QCOMPARE(checkedTexts(menu->actions()), QStringList {clicked});
    QVERIFY(storedIs(expected));
    // The entry follows the platform action of its call type, but choosing places no call.
    QCOMPARE(platform->getLinkedQActions(expected), QList<QAction*> {action});
    QVERIFY(platformTriggers.isEmpty());
}

void TestDefaultCallActionProvider::choosingWithoutMenuStoresNothing()
{
    QObject application;
    auto* provider = new DefaultCallActionProvider(&application);
    provider->initialize(m_Factory.get());
    QSignalSpy changed(provider, &DefaultCallActionProvider::defaultCallActionChanged);

    // The actions exist as children of the provider before any menu does, so one can be triggered
    // without a menu.
    QAction* video = nullptr;
    for (QAction* action : provider->findChildren<QAction*>())
        if (action->text() == QLatin1String("Video Call"))
            video = action;
    QVERIFY(video);
    video->trigger();

    QCOMPARE(changed.size(), 1);
    QCOMPARE(changed.first().first().value<Action::Id>(), Action::VideoCall);
    // trigger() would leave a checkable action checked, but without a menu the mark must be off
    // again. The choice is remembered and announced only.
    QVERIFY(!video->isChecked());
    QVERIFY(!storedValue().isValid());

    // The menu shows the choice made meanwhile and stores it.
    QMenu* menu = provider->menu();
    QVERIFY(menu);
    QCOMPARE(checkedTexts(menu->actions()), QStringList {"Video Call"});
    QVERIFY(storedIs(int(Action::VideoCall)));
}

void TestDefaultCallActionProvider::triggerWithoutActionSender()
{
    QObject application;
    auto* provider = new DefaultCallActionProvider(&application);
    provider->initialize(m_Factory.get());
    // The menu is built before the spy and the log capture start, so that neither records anything
    // from building it.
    provider->menu();
    QSignalSpy changed(provider, &DefaultCallActionProvider::defaultCallActionChanged);
    LogCapture log;

    // Called this way the slot has no sender, so it cannot tell which action is meant. It must log
    // an error and leave the default as it was.
    QVERIFY(QMetaObject::invokeMethod(provider, "actionTriggered"));

    QCOMPARE(changed.size(), 0);
    QCOMPARE(log.count(Zu::Core::Logging::Error, QStringLiteral("action failed. Returning from failed assertion")), 1);
    QCOMPARE(checkedTexts(provider->menu()->actions()), QStringList {"Call"});
}

void TestDefaultCallActionProvider::retranslate()
{
    QObject application;
    auto* provider = new DefaultCallActionProvider(&application);
    m_Factory->setOfferedActions({Action::Call, Action::VideoCall});
    provider->initialize(m_Factory.get());
    // Removes the action for Call from Phone, which is not offered. Until then findChildren()
    // would still list it.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

    MarkingTranslator translator("Providers::DefaultCallActionProvider");
    // Installing a translator does not change texts already set, so they change only when
    // retranslate() looks them up again.
    QCoreApplication::installTranslator(&translator);

    // No menu yet: the texts stay as they were made.
    provider->retranslate();
    QCOMPARE(texts(provider->findChildren<QAction*>()), (QStringList {"Call", "Video Call"}));

    QMenu* menu = provider->menu();
    QVERIFY(menu);
    // The angle brackets expected below show that each text was looked up in the provider's own
    // context, which is the one the translator marks.
    provider->retranslate();
    QCOMPARE(menu->title(), QStringLiteral("<Default Call Type>"));
    QCOMPARE(texts(menu->actions()), (QStringList {"<Call>", "<Video Call>"}));

    QCoreApplication::removeTranslator(&translator);
    // The plain texts come back, so retranslate() must start from the source texts and not from
    // the ones on display.
    provider->retranslate();
    QCOMPARE(menu->title(), QStringLiteral("Default Call Type"));
    QCOMPARE(texts(menu->actions()), (QStringList {"Call", "Video Call"}));
}

void TestDefaultCallActionProvider::reinitializeReplacesProvider()
{
    QObject application;
    auto* provider = new DefaultCallActionProvider(&application);
    provider->initialize(m_Factory.get());
    // A QPointer, because the object is expected to be deleted by the second initialize() and must
    // not be touched after that.
    QPointer<Vorn::Actions::Provider> first = provider->findChild<Vorn::Actions::Provider*>();
    QVERIFY(first);

    Providers::Factory next(nullptr, {}, nullptr, nullptr);
    next.setOfferedActions({Action::Call, Action::CallFromPhone});
    QSignalSpy changed(provider, &DefaultCallActionProvider::defaultCallActionChanged);
    provider->initialize(&next);

    // Checked before the deferred deletions are delivered, so the old provider must be deleted at
    // once. Otherwise two would exist side by side for a while.
    QVERIFY(first.isNull());
    QCOMPARE(provider->findChildren<Vorn::Actions::Provider*>().size(), 1);
    // The spy was created between the two calls, so this counts the second announcement alone.
    QCOMPARE(changed.size(), 1);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCOMPARE(texts(provider->findChildren<QAction*>()), (QStringList {"Call", "Call from Phone"}));
}

void TestDefaultCallActionProvider::destructionDeletesMenu()
{
    // Has no parent, so the test deletes it itself and can look at the menu right after that.
    auto* provider = new DefaultCallActionProvider(nullptr);
    provider->initialize(m_Factory.get());
    QPointer<QMenu> menu = provider->menu();
    QVERIFY(menu);
    delete provider;
    // No event is delivered in between, so the menu must be deleted within the destructor.
    QVERIFY(menu.isNull());
}

// QAction and QMenu are widget classes and need the QApplication that this macro creates.
QTEST_MAIN(TestDefaultCallActionProvider)
#include "tst_default_call_action_provider.moc"
