/*
 * Signs a user in to a simulated service and opens the preferences window on top, so that tests
 * can type into the credential rows and look at what was kept. The steps build on each other:
 * setUpStores, signIn, openPage, closePage, tearDown. The page works on the session, the session
 * on the service, the configuration and the credentials manager, and the manager on the store with
 * its secrets. Secret store calls finish later, so the steps that cause them wait until none is
 * pending before they return. The free functions read and fill single rows; the class finds rows
 * and groups on the open page.
 */
#pragma once

// The Credentials page as the preferences window builds it, signed in to the simulated service with
// a real credentials store over a secret store in memory: what tst_credentials_handler and
// tst_credentials_secrets share.
#include "Preferences/Widgets/credential_widget.h"
#include "Preferences/Widgets/protocols_widget.h"
#include "Preferences/credentials_handler.h"
#include "Preferences/preferences_widget.h"
#include "support/in_memory_secret_store.h"
#include "support/log_capture.h"
#include "support/message_window_test_answer.h"
#include "support/settings_store_fixture.h"
#include "support/sim_fixtures.h"
#include "vorn/controllers/search/ldap_contact_search.h"
#include "vorn/credentials_store.h"
#include "vorn/ldap/directory.h"
#include "vorn/sessions/session_manager.h"
#include "vorn/settings/settings_catalogue.h"
#include "vorn/sim/service.h"
#include "vorn/utils/credentials/credentials_manager.h"
#include "vorn/webcollab/webcollab_controller.h"

#include <QDirIterator>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTabWidget>
#include <QtTest>

#include <memory>

namespace CredentialsPage {

using Preferences::Widgets::CredentialWidget;
using Preferences::Widgets::ProtocolsWidget;
using Vorn::SettingsCatalogue;
using Vorn::Utils::Credentials::CredentialsData;
using Vorn::Utils::Credentials::CredentialsManager;
using Vorn::Utils::Credentials::UserCredentials;
namespace Credentials = Vorn::Utils::Credentials;
using ConfigValues = QMap<int, QString>;

// The account in fixture() repeats this address as plain text, so the two must be changed
// together.
inline const QString User = QStringLiteral("x@example.net");
inline const QString Password = QStringLiteral("Login-Pass-31");
inline const QString LdapPassword = QStringLiteral("reader-secret");
inline const QString ReaderDn = QStringLiteral("uid=reader,dc=zarn,dc=example");

// The service's account list as JSON. Without myRoom the second placeholder becomes empty; the
// comma before "myRoom" belongs to the inserted part, so the JSON stays valid either way. Both
// texts go into one arg call, which replaces them in a single pass, so a percent sign in the
// password would not be taken for a placeholder.
inline QByteArray fixture(bool myRoom)
{
    return QStringLiteral(R"({"format": 1, "accounts": [{"user": "x@example.net", "password": "%1"%2}]})")
        .arg(Password,
            myRoom ? QStringLiteral(R"(, "myRoom": {"jid": "x@myroom.example.net", "dialIn": "+1 555 0100",)"
                                    R"( "conferenceId": "4711", "securityPin": "2468", "moderatorPin": "1357"})")
                   : QString())
        .toUtf8();
}

// What a row shows, for comparing.
inline QString rowText(const CredentialWidget* row)
{
    // The result is the type's number and the user name, such as "2:x" for type 2 and name x. The
    // row must have a "username" field, as the pointer is used unchecked.
    const auto* name = row->findChild<QLineEdit*>(QStringLiteral("username"));
    return QString::number(int(row->credentialType())) + QLatin1Char(':') + name->text();
}

// Looks inside one row by object name, which keeps apart fields that have the same name in several
// rows. Null if the row has none.
inline QLineEdit* field(const CredentialWidget* row, const char* name)
{
    return row->findChild<QLineEdit*>(QLatin1String(name));
}

// Sends key events instead of calling setText, so the line edit reports the change as a user's
// edit. The selection makes the new text replace the old one; an empty text sends no keys, so
// Delete has to remove the selection.
inline void type(QLineEdit* edit, const QString& text)
{
    edit->selectAll();
    QTest::keyClicks(edit, text);
    if (text.isEmpty())
        QTest::keyClick(edit, Qt::Key_Delete);
}

// Every file below the directory that holds the text (or its UTF-16 form).
inline QStringList filesHolding(const QString& directory, const QString& text)
{
    QStringList found;
    QDirIterator files(directory, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (files.hasNext()) {
        QFile file(files.next());
        if (!file.open(QIODevice::ReadOnly))
            continue;
        const QByteArray content = file.readAll();
        // The second form is the text's UTF-16 units in the machine's byte order, two bytes each.
        // The text must not be empty, since an empty one is found in every file.
        if (content.contains(text.toUtf8())
            || content.contains(QByteArray(reinterpret_cast<const char*>(text.utf16()), text.size() * 2)))
            found << file.fileName();
    }
    return found;
}

// Base for the test classes, which call the protected steps from their own slots.
class Fixture : public QObject
{
protected:
    // For init: empty stores, a credentials manager over them.
    void setUpStores();
    // For cleanup.
    void tearDown();
    // Signs in with these configuration values and the installation's "dm/url".
    void signIn(ConfigValues values, const QString& presetDmUrl = QString(), bool myRoom = true);
    // The page as the preferences window builds it, on the Credentials tab.
    void openPage();
    void closePage(bool ok);
    ProtocolsWidget* group(const char* name) const;
    QStringList shownRows(const char* group) const;
    CredentialWidget* row(Credentials::Type type) const;
    QLineEdit* edit(const char* name) const;

    // Declared so that users come after what they use. Members are destroyed in reverse, so the
    // page and the session also go first when tearDown has not run.
    std::unique_ptr<SettingsStoreFixture> m_Stores;
    std::unique_ptr<Vorn::InMemorySecretStore> m_Secrets;
    std::unique_ptr<Vorn::CredentialsStore> m_Store;
    std::unique_ptr<CredentialsManager> m_Manager;
    std::unique_ptr<Vorn::Sim::Service> m_Service;
    std::unique_ptr<Vorn::Configuration::Config> m_Config;
    std::unique_ptr<Vorn::Sessions::SessionManager> m_Session;
    std::unique_ptr<Widgets::PreferencesWidget> m_Page;
};

inline void Fixture::setUpStores()
{
    m_Stores.reset(new SettingsStoreFixture(
        {Vorn::Settings::User, Vorn::Settings::Data, Vorn::Settings::Installation, Vorn::Settings::Proxy}));
    m_Secrets = std::make_unique<Vorn::InMemorySecretStore>();
    // The store gets the secret store by reference, and below the manager gets the store as a raw
    // pointer; both must outlive their users.
    m_Store
        = std::make_unique<Vorn::CredentialsStore>(m_Stores->dirs.path(QStringLiteral("credentials.dat")), *m_Secrets);
    QVERIFY(m_Store->open());
    m_Manager = std::make_unique<CredentialsManager>();
    m_Manager->setStore(m_Store.get());
    // Spins the event loop until the calls begun so far are answered, so a test does not start in
    // the middle of them.
    QTRY_COMPARE(m_Secrets->pendingCalls(), 0);
}

// Goes from user to used: the page before its session, the session before the service and the
// manager, the manager before the store. The configuration stays until the next signIn replaces
// it, so it outlasts the manager that points to it.
inline void Fixture::tearDown()
{
    m_Page.reset();
    m_Session.reset();
    m_Service.reset();
    m_Manager.reset();
    m_Store.reset();
    m_Secrets.reset();
    m_Stores.reset();
}

// Needs setUpStores first. It replaces the configuration and the service, which a session holds as
// raw pointers, so no earlier session may be alive.
inline void Fixture::signIn(ConfigValues values, const QString& presetDmUrl, bool myRoom)
{
    // An empty address leaves the key unwritten, so the test runs as if the installation had
    // preset nothing.
    if (!presetDmUrl.isEmpty())
        Vorn::Settings(Vorn::Settings::Installation).setValue(QStringLiteral("dm/url"), presetDmUrl);
    Vorn::writeSetting(SettingsCatalogue::LastLoginAddress, QStringLiteral("https://dm.example.net/config"));
    // Set for every sign-in; a value the caller passed for this key is replaced.
    values.insert(361, QStringLiteral("true"));
    m_Config = SimFixtures::config(QStringLiteral("A"), values);
    m_Service = std::make_unique<Vorn::Sim::Service>();
    QString error;
    QVERIFY2(m_Service->loadJson(fixture(myRoom), &error), qPrintable(error));

    // As the application signs in: the record, the configuration and the remembered name.
    const UserCredentials credentials = SimFixtures::credentials(User, Password);
    m_Manager->addCredentials(credentials);
    m_Manager->setConfiguration(m_Config.get());
    m_Manager->setLoginUsername(User);
    Vorn::writeSetting(SettingsCatalogue::LoginUsername, User);
    Vorn::Sessions::SessionManager::Options options;
    options.reconnectDelay = 10;
    options.corporateDirectory = &Vorn::Ldap::Directory::open;
    m_Session = std::make_unique<Vorn::Sessions::SessionManager>(
        m_Service.get(), credentials, m_Config.get(), QString(), m_Manager.get(), options, nullptr);
    // The spy is attached before start so that it sees the signal. wait counts only signals that
    // come after it is called, so the session has to open through the event loop and not inside
    // start.
    QSignalSpy opened(m_Session.get(), &Vorn::Sessions::SessionManager::opened);
    m_Session->start();
    QVERIFY(opened.wait());
}

inline void Fixture::openPage()
{
    m_Page = std::make_unique<Widgets::PreferencesWidget>(
        m_Session.get(), Widgets::PreferencesWidget::Translators(), 3, nullptr, nullptr);
    // The page must really be shown, because shownRows goes by isVisible, which is false for
    // children of a hidden window.
    m_Page->show();
    QVERIFY(m_Page->findChild<Preferences::CredentialsHandler*>());
    // The user looks at the Credentials tab.
    auto* tabs = m_Page->findChild<QTabWidget*>(QStringLiteral("preferencesTabs"));
    // Widgets on a tab that is not current are not visible either; without this the groups would
    // be reported as hidden.
    tabs->setCurrentWidget(m_Page->findChild<QWidget*>(QStringLiteral("credentialsTab")));
    // The PINs come from the secret store.
    QTRY_COMPARE(m_Secrets->pendingCalls(), 0);
    // The manager counts its own pending calls, so it is waited for separately from the secret
    // store.
    QTRY_VERIFY(!m_Manager->hasPendingCalls());
}

// Ends the page with its save or cancel signal, then deletes it. Calls still running after that
// are waited for, so the stores can be examined on return. group, row and edit need a new openPage
// first.
inline void Fixture::closePage(bool ok)
{
    if (ok)
        emit m_Page->saveSettings();
    else
        emit m_Page->cancelSettings();
    m_Page.reset();
    QTRY_COMPARE(m_Secrets->pendingCalls(), 0);
    QTRY_VERIFY(!m_Manager->hasPendingCalls());
}

inline ProtocolsWidget* Fixture::group(const char* name) const
{
    return m_Page->findChild<ProtocolsWidget*>(QLatin1String(name));
}

// The single entry "hidden" means that the group is missing or not visible. An empty list means
// something else: a visible group without a visible row.
inline QStringList Fixture::shownRows(const char* name) const
{
    ProtocolsWidget* box = group(name);
    if (!box || !box->isVisible())
        return {QStringLiteral("hidden")};
    QStringList rows;
    for (const CredentialWidget* each : box->rows()) {
        if (each->isVisible())
            rows << rowText(each);
    }
    return rows;
}

// Asks the groups in turn and returns the first match, whether or not the row is visible; null if
// no group has the type.
inline CredentialWidget* Fixture::row(Credentials::Type type) const
{
    for (ProtocolsWidget* box : m_Page->findChildren<ProtocolsWidget*>()) {
        if (CredentialWidget* found = box->findRow(type))
            return found;
    }
    return nullptr;
}

// Searches the whole page, so it suits names that occur once. For a name found in several rows,
// such as "username", use field() with the row.
inline QLineEdit* Fixture::edit(const char* name) const
{
    return m_Page->findChild<QLineEdit*>(QLatin1String(name));
}

} // namespace CredentialsPage
