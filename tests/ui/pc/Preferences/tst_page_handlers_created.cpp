// The page container makes the general group's handlers: signed out only those that need no
// session save, signed in the add-in switches too; without a call controller no team telephony.
#include "Preferences/preferences_widget.h"
#include "page_container.h"
#include "support/configured_session.h"

#include <QtTest>

#include <memory>

namespace {

// Each key is a trace of the handler that saves it: if the key is in a store after a save, that
// handler was there.
const QString AutoLoginKey = QStringLiteral("login/autologin");
const QString BasicLoggingKey = QStringLiteral("settings/loggingenabled");
const QString ProxyTypeKey = QStringLiteral("proxy_settings/type");
const QString AllowAddinsKey = QStringLiteral("settings/api_provider_allow_connectors");
const QString RemoveContactKey = QStringLiteral("settings/confirmations/removeContact");
const QString ShowTeamTelephonyKey = QStringLiteral("settings/showTeamTelephonyWindow");

} // namespace

// Handlers are not looked up directly. The test saves the whole page once and tells from the keys
// in the stores which handlers took part.
class TstPageHandlersCreated : public QObject
{
    Q_OBJECT

private slots:
    void savedKeys_data();
    void savedKeys();
};

void TstPageHandlersCreated::savedKeys_data()
{
    QTest::addColumn<bool>("signedIn");
    QTest::addColumn<QStringList>("written");
    QTest::addColumn<QStringList>("untouched");
    // Signing in moves the add-in and confirmation keys from untouched to written; the team
    // telephony key stays untouched in both rows.
    QTest::newRow("signed out") << false << QStringList {AutoLoginKey, BasicLoggingKey, ProxyTypeKey}
                                << QStringList {AllowAddinsKey, RemoveContactKey, ShowTeamTelephonyKey};
    QTest::newRow("signed in, no call controller")
        << true << QStringList {AutoLoginKey, BasicLoggingKey, ProxyTypeKey, AllowAddinsKey, RemoveContactKey}
        << QStringList {ShowTeamTelephonyKey};
}

void TstPageHandlersCreated::savedKeys()
{
    QFETCH(bool, signedIn);
    QFETCH(QStringList, written);
    QFETCH(QStringList, untouched);
    SettingsStoreFixture stores;
    // Stored before the page is made, so the checked box below shows that the page has read it.
    SettingsStoreFixture::set(Vorn::Settings::Data, AutoLoginKey, true);
    // Made in both rows but handed to the page only when signed in. The page is declared after it
    // and the stores, so it is destroyed first.
    ConfiguredSession session(QStringLiteral("<value id=\"302\">true</value>"));
    Widgets::PreferencesWidget page(signedIn ? &session : nullptr, {}, 0, nullptr);
    QVERIFY(page.form()->autoSignin->isChecked());

    emit page.saveSettings();
    // Looks through the three stores, so the rows need not say which one a key belongs to.
    const auto stored = [](const QString& key) {
        for (int store : {Vorn::Settings::User, Vorn::Settings::Data, Vorn::Settings::Proxy}) {
            if (SettingsStoreFixture::contains(store, key))
                return true;
        }
        return false;
    };
    for (const QString& key : written)
        QVERIFY2(stored(key), qPrintable(key));
    for (const QString& key : untouched)
        QVERIFY2(!stored(key), qPrintable(key));
}

QTEST_MAIN(TstPageHandlersCreated)
#include "tst_page_handlers_created.moc"
