/*
 * Qt Test program that checks a provider factory through its public calls: the always-on-top
 * answer, the session pointer, the action providers it makes and the profile photo switch. The
 * tests build their own factory on the stack and pass null for the collaborators they do not need.
 * They share only the settings fixture, which is renewed around each test, so they do not depend
 * on running order. Settings are written and read through temporary Vorn::Settings objects, which
 * shows that the factory works on the stored value.
 */
#include "Providers/factory.h"
#include "Providers/profile_picture_helper.h"
#include "libqml/components/communications/communications_window_manager.h"
#include "support/listed_source.h"
#include "support/settings_store_fixture.h"
#include "vorn/actions/action.h"
#include "vorn/actions/provider.h"
#include "vorn/actions/source.h"
#include "vorn/sessions/session_manager_base.h"
#include "vorn/settings/settings.h"

#include <QAction>
#include <QApplication>
#include <QPointer>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

using Vorn::Actions::Action;

namespace {

// Keeps the candidates for which the provider returns an action, in the order of the candidates
// and not of the provider. Expected lists must therefore follow the candidate order.
QList<int> heldIds(const Vorn::Actions::Provider& provider, const QList<int>& candidates)
{
    QList<int> held;
    for (int id : candidates)
        if (provider.getActionById(id))
            held << id;
    return held;
}

} // namespace

// Qt Test finds the tests by their place among the private slots, and pairs a slot with the one of
// the same name plus _data. Renaming one without the other leaves QFETCH without its columns.
class TestProvidersFactory : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test runs init before and cleanup after every test function, and around each data row
    // too.
    void init();
    void cleanup();

    void isAlwaysOnTop_data();
    void isAlwaysOnTop();
    void windowManagerGoneLeavesSetting();

    void keepsSession();
    void createActionsProvider_data();
    void createActionsProvider();
    void providerFollowsAcceptedAndSource();
    void profilePhotosFollowTheMenuCommand_data();
    void profilePhotosFollowTheMenuCommand();

private:
    std::unique_ptr<SettingsStoreFixture> m_Settings;
};

void TestProvidersFactory::init()
{
    m_Settings.reset(new SettingsStoreFixture({Vorn::Settings::User}));
}

void TestProvidersFactory::cleanup()
{
    // Emptied here and not just replaced in init: reset(new ...) constructs the new fixture before
    // it deletes the old one, so the two would overlap.
    m_Settings.reset();
}

void TestProvidersFactory::isAlwaysOnTop_data()
{
    // An invalid QVariant stands for a key that is not written at all, which differs from a stored
    // false.
    QTest::addColumn<QVariant>("stored");
    QTest::addColumn<bool>("withWindowManager");
    QTest::addColumn<bool>("expected");

    QTest::newRow("nothing stored") << QVariant() << true << false;
    QTest::newRow("stored true") << QVariant(true) << true << true;
    QTest::newRow("stored false") << QVariant(false) << true << false;
    QTest::newRow("stored true, no window manager") << QVariant(true) << false << true;
    QTest::newRow("nothing stored, no window manager") << QVariant() << false << false;
}

void TestProvidersFactory::isAlwaysOnTop()
{
    QFETCH(QVariant, stored);
    QFETCH(bool, withWindowManager);
    QFETCH(bool, expected);

    if (stored.isValid())
        Vorn::Settings(Vorn::Settings::User).setValue(QStringLiteral("mainWindow/alwaysontop"), stored);
    // Declared before the factory so that it is destroyed after it.
    std::unique_ptr<Utils::CommunicationsWindowManager> manager;
    if (withWindowManager)
        manager = std::make_unique<Utils::CommunicationsWindowManager>(
            nullptr, Vorn::Utils::SharedPointer<Vorn::Contacts::Contacts>(), nullptr, nullptr);
    Providers::Factory factory(nullptr, {}, manager.get(), nullptr);
    QCOMPARE(factory.isAlwaysOnTop(), expected);

    // The setting is read at each question, not kept.
    Vorn::Settings(Vorn::Settings::User).setValue(QStringLiteral("mainWindow/alwaysontop"), !expected);
    QCOMPARE(factory.isAlwaysOnTop(), !expected);
}

void TestProvidersFactory::windowManagerGoneLeavesSetting()
{
    auto manager = std::make_unique<Utils::CommunicationsWindowManager>(
        nullptr, Vorn::Utils::SharedPointer<Vorn::Contacts::Contacts>(), nullptr, nullptr);
    // Without a parent the unique_ptr is the sole owner, so the reset below really ends the
    // manager and nothing deletes it twice.
    QVERIFY(!manager->parent());
    Providers::Factory factory(nullptr, {}, manager.get(), nullptr);
    manager.reset();
    // Nothing is stored yet, so the answer is false, and it has to come without the destroyed
    // manager.
    QVERIFY(!factory.isAlwaysOnTop());
    Vorn::Settings(Vorn::Settings::User).setValue(QStringLiteral("mainWindow/alwaysontop"), true);
    QVERIFY(factory.isAlwaysOnTop());
}

void TestProvidersFactory::keepsSession()
{
    auto session = std::make_unique<Vorn::Sessions::SessionManagerBase>();
    Providers::Factory factory(session.get(), {}, nullptr, nullptr);
    QVERIFY(!factory.parent());
    QCOMPARE(factory.getSession(), session.get());
    // The factory does not own the session: it is deleted here, and getSession must then give
    // null, not the old address.
    session.reset();
    QVERIFY(!factory.getSession());
}

void TestProvidersFactory::createActionsProvider_data()
{
    QTest::addColumn<bool>("flag");
    QTest::newRow("true") << true;
    QTest::newRow("false") << false;
}

void TestProvidersFactory::createActionsProvider()
{
    QFETCH(bool, flag);
    Providers::Factory factory(nullptr, {}, nullptr, nullptr);
    QObject owner;
    // Owned by the parent passed in, so the test never deletes it.
    QPointer<Vorn::Actions::Provider> provider = factory.createActionsProvider(&owner, flag);
    QVERIFY(provider);
    QCOMPARE(provider->parent(), &owner);
    // A second call with the same arguments makes another provider; nothing is cached.
    QVERIFY(factory.createActionsProvider(&owner, flag) != provider);

    // Every named action is offered until the session sets its offer.
    ListedSource source({Action::Chat, Action::Call, Action::Queues});
    provider->setAcceptedActions({Action::Chat, Action::Call, Action::Queues}, flag);
    provider->setActionSource(&source);
    QCOMPARE(heldIds(*provider, {Action::Chat, Action::Call, Action::Queues}),
        (QList<int> {Action::Chat, Action::Call, Action::Queues}));
}

void TestProvidersFactory::providerFollowsAcceptedAndSource()
{
    Providers::Factory factory(nullptr, {}, nullptr, nullptr);
    factory.setOfferedActions({Action::Call, Action::VideoCall, Action::Chat});
    QObject owner;
    Vorn::Actions::Provider* provider = factory.createActionsProvider(&owner, true);
    // A later offer does not change a provider already made.
    factory.setOfferedActions({Action::Chat});

    const QList<int> candidates = {Action::Chat, Action::Call, Action::CallFromPhone, Action::VideoCall};
    ListedSource source({Action::Call, Action::CallFromPhone, Action::VideoCall});
    // Each candidate but one misses a condition: Chat is not listed by the source, CallFromPhone
    // is not offered, VideoCall is not accepted. Only Call meets all three.
    provider->setAcceptedActions({Action::Call, Action::CallFromPhone, Action::Chat}, true);
    QVERIFY(heldIds(*provider, candidates).isEmpty()); // no source yet

    QAction call;
    QAction phone;
    provider->linkQAction(&call, Action::Call);
    provider->linkQAction(&phone, Action::CallFromPhone);
    // A new QAction starts enabled, so linking it must have disabled it at once.
    QVERIFY(!call.isEnabled());
    QVERIFY(!phone.isEnabled());

    provider->setActionSource(&source);
    // Accepted, listed by the source and offered by the session.
    QCOMPARE(heldIds(*provider, candidates), QList<int> {Action::Call});
    QVERIFY(call.isEnabled());
    QVERIFY(!phone.isEnabled());

    // The new set replaces the old one, so Call is dropped. VideoCall is held although the latest
    // offer is Chat alone, because the provider keeps the offer it was made with.
    provider->setAcceptedActions({Action::VideoCall}, true);
    QCOMPARE(heldIds(*provider, candidates), QList<int> {Action::VideoCall});
    QVERIFY(!call.isEnabled());

    int triggers = 0;
    connect(provider, &Vorn::Actions::Provider::actionTriggered, [&triggers] { ++triggers; });
    // Enabled by hand so that a disabled state cannot be the reason why nothing is counted.
    call.setEnabled(true);
    call.trigger();
    QCOMPARE(triggers, 0);

    QAction video;
    provider->linkQAction(&video, Action::VideoCall);
    // Linking the same pair twice must leave one entry in the list.
    provider->linkQAction(&video, Action::VideoCall);
    QCOMPARE(provider->getLinkedQActions(Action::VideoCall), QList<QAction*> {&video});
    QVERIFY(video.isEnabled());
    video.trigger();
    QCOMPARE(triggers, 0); // the link is the enabled state only
    QVERIFY(provider->trigger(Action::VideoCall));
    QCOMPARE(triggers, 1);
}

void TestProvidersFactory::profilePhotosFollowTheMenuCommand_data()
{
    QTest::addColumn<QVariant>("stored"); // invalid: nothing stored yet
    QTest::addColumn<int>("initial");

    QTest::newRow("first session") << QVariant() << 1;
    QTest::newRow("turned off before") << QVariant(false) << 0;
    QTest::newRow("turned on before") << QVariant(true) << 1;
}

void TestProvidersFactory::profilePhotosFollowTheMenuCommand()
{
    QFETCH(QVariant, stored);
    QFETCH(int, initial);

    const QString key = QStringLiteral("contactlist/showProfilePhotos");
    if (stored.isValid())
        Vorn::Settings(Vorn::Settings::User).setValue(key, stored);
    Providers::Factory factory(nullptr, {}, nullptr, nullptr);
    Providers::ProfilePictureHelper* photos = factory.profilePictureHelper();
    QVERIFY(photos);
    // The helper is a child of the factory and is deleted with it.
    QCOMPARE(photos->parent(), &factory);
    QCOMPARE(photos->showProfilePictures(), initial);
    // Written back, so that the key exists from the first session on.
    QVERIFY(Vorn::Settings(Vorn::Settings::User).contains(key));
    QCOMPARE(Vorn::Settings(Vorn::Settings::User).value(key).toBool(), initial == 1);

    // Set up after the initial load, so that it counts only the change made by the command.
    QSignalSpy changed(photos, &Providers::ProfilePictureHelper::showProfilePicturesChanged);
    // Passes the opposite of the starting state so that there is a change to see: from 1 it sends
    // false, and the helper goes to 0 and the store to false.
    factory.showProfilePhotosTriggered(initial == 0);
    QCOMPARE(changed.count(), 1);
    QCOMPARE(photos->showProfilePictures(), initial == 0 ? 1 : 0);
    QCOMPARE(Vorn::Settings(Vorn::Settings::User).value(key).toBool(), initial == 0);
}

// The Q_OBJECT class is defined in a .cpp file, so its moc output has to be included here, after
// the class.
QTEST_MAIN(TestProvidersFactory)
#include "tst_providers_factory.moc"
