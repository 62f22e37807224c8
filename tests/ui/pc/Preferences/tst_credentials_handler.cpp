// The Credentials page as the user meets it, signed in to the simulated service with a real
// credentials store over a secret store in memory: which groups and rows it shows for the
// configuration and the installation, saving one row into the store, web collaboration and a
// private LDAP server, the My Room PINs as secrets, and that no password or PIN reaches a file
// or the log.
#include "Dialogs/message_window_test_answer.h"
#include "Preferences/Widgets/credential_widget.h"
#include "Preferences/Widgets/protocols_widget.h"
#include "Preferences/credentials_handler.h"
#include "Preferences/preferences_widget.h"
#include "support/log_capture.h"
#include "support/private_slapd.h"
#include "support/settings_store_fixture.h"
#include "support/sim_fixtures.h"
#include "vorn/controllers/search/ldap_contact_search.h"
#include "vorn/credentials_store.h"
#include "vorn/in_memory_secret_store.h"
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

using Preferences::Widgets::CredentialWidget;
using Preferences::Widgets::ProtocolsWidget;
using Vorn::SettingsCatalogue;
using Vorn::Utils::Credentials::CredentialsData;
using Vorn::Utils::Credentials::CredentialsManager;
using Vorn::Utils::Credentials::UserCredentials;
namespace Credentials = Vorn::Utils::Credentials;
using ConfigValues = QMap<int, QString>;

namespace {

const QString User = QStringLiteral("x@example.net");
const QString Password = QStringLiteral("Login-Pass-31");
const QString LdapPassword = QStringLiteral("reader-secret");
const QString ReaderDn = QStringLiteral("uid=reader,dc=zarn,dc=example");

QByteArray fixture(bool myRoom)
{
    return QStringLiteral(R"({"format": 1, "accounts": [{"user": "x@example.net", "password": "%1"%2}]})")
        .arg(Password,
            myRoom ? QStringLiteral(R"(, "myRoom": {"jid": "x@myroom.example.net", "dialIn": "+1 555 0100",)"
                                    R"( "conferenceId": "4711", "securityPin": "2468", "moderatorPin": "1357"})")
                   : QString())
        .toUtf8();
}

QByteArray ldapEntries()
{
    return QByteArrayLiteral("dn: uid=bright,dc=zarn,dc=example\nobjectClass: inetOrgPerson\nuid: bright\n"
                             "sn: Bright\ncn: Star Bright\n\n"
                             "dn: uid=reader,dc=zarn,dc=example\nobjectClass: inetOrgPerson\nuid: reader\n"
                             "sn: Reader\ncn: Directory Reader\nuserPassword: reader-secret\n\n");
}

// What a row shows, for comparing.
QString rowText(const CredentialWidget* row)
{
    const auto* name = row->findChild<QLineEdit*>(QStringLiteral("username"));
    return QString::number(int(row->credentialType())) + QLatin1Char(':') + name->text();
}

QLineEdit* field(const CredentialWidget* row, const char* name)
{
    return row->findChild<QLineEdit*>(QLatin1String(name));
}

void type(QLineEdit* edit, const QString& text)
{
    edit->selectAll();
    QTest::keyClicks(edit, text);
    if (text.isEmpty())
        QTest::keyClick(edit, Qt::Key_Delete);
}

// Every file below the directory that holds the text (or its UTF-16 form).
QStringList filesHolding(const QString& directory, const QString& text)
{
    QStringList found;
    QDirIterator files(directory, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (files.hasNext()) {
        QFile file(files.next());
        if (!file.open(QIODevice::ReadOnly))
            continue;
        const QByteArray content = file.readAll();
        if (content.contains(text.toUtf8())
            || content.contains(QByteArray(reinterpret_cast<const char*>(text.utf16()), text.size() * 2)))
            found << file.fileName();
    }
    return found;
}

} // namespace

class TestCredentialsHandler : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();

    void groupsAndRows_data();
    void groupsAndRows();
    void myRoomGroup_data();
    void myRoomGroup();
    void saveEnabledRules_data();
    void saveEnabledRules();
    void sameTextIsNoChange();
    void rowSaveReachesTheStoreAndTheDirectory();
    void clearedWebCollaborationReachesTheStore();
    void directoryAndWebCollaborationCredentialsOutlastARestart();
    void rowSaveWithoutRecordIsLoggedAndStaysEnabled();
    void okWithoutRecordForgetsTheRememberedUser();
    void pinsAreSecrets();
    void clearPinIsMigrated();
    void clearPinStaysUntilTheSecretStoreKeepsIt();
    void clearPinNeverReplacesANewerOne_data();
    void clearPinNeverReplacesANewerOne();
    void refusedPinIsReported();
    void refusedServiceCredentialsAreReported();
    void noPasswordOrPinInAnyFileOrLog();

private:
    // Signs in with these configuration values and the installation's "dm/url".
    void signIn(ConfigValues values, const QString& presetDmUrl = QString(), bool myRoom = true);
    // The page as the preferences window builds it, on the Credentials tab.
    void openPage();
    void closePage(bool ok);
    ProtocolsWidget* group(const char* name) const;
    QStringList shownRows(const char* group) const;
    CredentialWidget* row(Credentials::Type type) const;
    QLineEdit* edit(const char* name) const;

    std::unique_ptr<SettingsStoreFixture> m_Stores;
    PrivateSlapd m_Slapd;
    bool m_HaveSlapd = false;
    std::unique_ptr<Vorn::InMemorySecretStore> m_Secrets;
    std::unique_ptr<Vorn::CredentialsStore> m_Store;
    std::unique_ptr<CredentialsManager> m_Manager;
    std::unique_ptr<Vorn::Sim::Service> m_Service;
    std::unique_ptr<Vorn::Configuration::Config> m_Config;
    std::unique_ptr<Vorn::Sessions::SessionManager> m_Session;
    std::unique_ptr<Widgets::PreferencesWidget> m_Page;
};

void TestCredentialsHandler::initTestCase()
{
    qRegisterMetaType<Credentials::Type>();
    if (!PrivateSlapd::available())
        return;
    QString error;
    QVERIFY2(m_Slapd.start(ldapEntries(), &error, true), qPrintable(error));
    qputenv("LDAPTLS_CACERT", m_Slapd.certificateFile().toUtf8());
    m_HaveSlapd = true;
}

void TestCredentialsHandler::init()
{
    m_Stores.reset(new SettingsStoreFixture(
        {Vorn::Settings::User, Vorn::Settings::Data, Vorn::Settings::Installation, Vorn::Settings::Proxy}));
    m_Secrets = std::make_unique<Vorn::InMemorySecretStore>();
    m_Store
        = std::make_unique<Vorn::CredentialsStore>(m_Stores->dirs.path(QStringLiteral("credentials.dat")), *m_Secrets);
    QVERIFY(m_Store->open());
    m_Manager = std::make_unique<CredentialsManager>();
    m_Manager->setStore(m_Store.get());
    QTRY_COMPARE(m_Secrets->pendingCalls(), 0);
}

void TestCredentialsHandler::cleanup()
{
    m_Page.reset();
    m_Session.reset();
    m_Service.reset();
    m_Manager.reset();
    m_Store.reset();
    m_Secrets.reset();
    m_Stores.reset();
}

void TestCredentialsHandler::signIn(ConfigValues values, const QString& presetDmUrl, bool myRoom)
{
    if (!presetDmUrl.isEmpty())
        Vorn::Settings(Vorn::Settings::Installation).setValue(QStringLiteral("dm/url"), presetDmUrl);
    Vorn::writeSetting(SettingsCatalogue::LastLoginAddress, QStringLiteral("https://dm.example.net/config"));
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
    QSignalSpy opened(m_Session.get(), &Vorn::Sessions::SessionManager::opened);
    m_Session->start();
    QVERIFY(opened.wait());
}

void TestCredentialsHandler::openPage()
{
    m_Page = std::make_unique<Widgets::PreferencesWidget>(
        m_Session.get(), Widgets::PreferencesWidget::Translators(), 3, nullptr, nullptr);
    m_Page->show();
    QVERIFY(m_Page->findChild<Preferences::CredentialsHandler*>());
    // The user looks at the Credentials tab.
    auto* tabs = m_Page->findChild<QTabWidget*>(QStringLiteral("preferencesTabs"));
    tabs->setCurrentWidget(m_Page->findChild<QWidget*>(QStringLiteral("credentialsTab")));
    // The PINs come from the secret store.
    QTRY_COMPARE(m_Secrets->pendingCalls(), 0);
    QTRY_VERIFY(!m_Manager->hasPendingCalls());
}

void TestCredentialsHandler::closePage(bool ok)
{
    if (ok)
        emit m_Page->saveSettings();
    else
        emit m_Page->cancelSettings();
    m_Page.reset();
    QTRY_COMPARE(m_Secrets->pendingCalls(), 0);
    QTRY_VERIFY(!m_Manager->hasPendingCalls());
}

ProtocolsWidget* TestCredentialsHandler::group(const char* name) const
{
    return m_Page->findChild<ProtocolsWidget*>(QLatin1String(name));
}

QStringList TestCredentialsHandler::shownRows(const char* name) const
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

CredentialWidget* TestCredentialsHandler::row(Credentials::Type type) const
{
    for (ProtocolsWidget* box : m_Page->findChildren<ProtocolsWidget*>()) {
        if (CredentialWidget* found = box->findRow(type))
            return found;
    }
    return nullptr;
}

QLineEdit* TestCredentialsHandler::edit(const char* name) const
{
    return m_Page->findChild<QLineEdit*>(QLatin1String(name));
}

void TestCredentialsHandler::groupsAndRows_data()
{
    QTest::addColumn<ConfigValues>("values");
    QTest::addColumn<QString>("presetDmUrl");
    QTest::addColumn<QStringList>("webCollab");
    QTest::addColumn<QStringList>("ldap");
    QTest::addColumn<QStringList>("protocols");
    QTest::addColumn<QString>("note");
    QTest::addColumn<bool>("deviceManagement");

    const QString ldapUrl = QStringLiteral("ldap://127.0.0.1:1/dc=zarn,dc=example");
    const QString downloaded
        = QStringLiteral("The credentials below are downloaded from the network, they cannot be modified here.");
    const QString editable = downloaded + QStringLiteral(" Web Collaboration credentials can be edited above.");
    const QStringList hidden {QStringLiteral("hidden")};
    // Calls and chat sign in with the login's credentials, under the addresses the service gave.
    const QStringList chatAndLogin {QStringLiteral("1:") + User, QStringLiteral("2:") + User};

    QTest::newRow("login only") << ConfigValues {} << QString() << hidden << hidden << chatAndLogin << downloaded
                                << true;
    QTest::newRow("every type") << ConfigValues {{85, "true"}, {181, "true"}, {182, ldapUrl}, {295, "true"}}
                                << QString() << QStringList {"4:"} << QStringList {"3:"}
                                << (QStringList {QStringLiteral("0:") + User} + chatAndLogin) << editable << true;
    QTest::newRow("provider's own sharing") << ConfigValues {{295, "true"}, {300, "true"}} << QString() << hidden
                                            << hidden << chatAndLogin << downloaded << true;
    QTest::newRow("several shares") << ConfigValues {{295, "true"}, {296, "true"}} << QString() << hidden << hidden
                                    << chatAndLogin << downloaded << true;
    QTest::newRow("installation preset: no protocols, no note")
        << ConfigValues {{181, "true"}, {182, ldapUrl}, {295, "true"}} << QStringLiteral("aHR0cHM6Ly9kbS5leGFtcGxl")
        << QStringList {"4:"} << QStringList {"3:"} << hidden << QString() << false;
}

void TestCredentialsHandler::groupsAndRows()
{
    QFETCH(ConfigValues, values);
    QFETCH(QString, presetDmUrl);
    QFETCH(QStringList, webCollab);
    QFETCH(QStringList, ldap);
    QFETCH(QStringList, protocols);
    QFETCH(QString, note);
    QFETCH(bool, deviceManagement);
    signIn(values, presetDmUrl);
    openPage();
    QCOMPARE(shownRows("webCollab"), webCollab);
    QCOMPARE(shownRows("ldap"), ldap);
    QCOMPARE(shownRows("protocols"), protocols);
    auto* label = m_Page->findChild<QLabel*>(QStringLiteral("credentialsLabel"));
    QCOMPARE(label->isVisible() ? label->text() : QString(), note);
    QCOMPARE(m_Page->findChild<QGroupBox*>(QStringLiteral("groupDeviceManagement"))->isVisible(), deviceManagement);
    if (deviceManagement)
        QCOMPARE(edit("textDMUrl")->text(), QStringLiteral("https://dm.example.net/config"));
    // Only the editable rows have Save, and none can remove its account.
    for (const CredentialWidget* each : m_Page->findChildren<CredentialWidget*>()) {
        const bool editableRow
            = each->credentialType() == Credentials::LDAP || each->credentialType() == Credentials::WebCollab;
        QCOMPARE(each->saveButton()->isVisibleTo(m_Page.get()), editableRow);
        QCOMPARE(field(each, "username")->isReadOnly(), !editableRow);
        QCOMPARE(field(each, "password")->isVisibleTo(m_Page.get()), editableRow);
        QVERIFY(!each->findChild<QPushButton*>(QStringLiteral("buttonRemoveAccount"))->isVisibleTo(m_Page.get()));
    }
}

void TestCredentialsHandler::myRoomGroup_data()
{
    QTest::addColumn<ConfigValues>("values");
    QTest::addColumn<bool>("myRoom");
    QTest::addColumn<bool>("shown");
    QTest::addColumn<bool>("readOnly");

    QTest::newRow("editable") << ConfigValues {} << true << true << false;
    QTest::newRow("bridge finds the conference") << ConfigValues {{68, "true"}} << true << true << true;
    QTest::newRow("rooms on the bridge") << ConfigValues {{61, "true"}} << true << false << false;
    QTest::newRow("no My Room") << ConfigValues {} << false << false << false;
}

void TestCredentialsHandler::myRoomGroup()
{
    QFETCH(ConfigValues, values);
    QFETCH(bool, myRoom);
    QFETCH(bool, shown);
    QFETCH(bool, readOnly);
    Vorn::writeSetting(SettingsCatalogue::MyRoomDialInNumber, QStringLiteral("+1 555 0199"));
    signIn(values, QString(), myRoom);
    openPage();
    QCOMPARE(m_Page->findChild<QGroupBox*>(QStringLiteral("myRoomConfigBox"))->isVisible(), shown);
    for (const char* name : {"textDialInNumber", "textHostPin", "textPin1", "textPin2"})
        QCOMPARE(edit(name)->isReadOnly(), readOnly);
    // The stored number, else the service's; read-only values are still written back on OK.
    QCOMPARE(edit("textDialInNumber")->text(), QStringLiteral("+1 555 0199"));
    QCOMPARE(edit("textHostPin")->text(), myRoom ? QStringLiteral("1357") : QString());
    closePage(true);
    QCOMPARE(Vorn::readSetting(SettingsCatalogue::MyRoomDialInNumber), QStringLiteral("+1 555 0199"));
}

void TestCredentialsHandler::saveEnabledRules_data()
{
    QTest::addColumn<int>("credentialType");
    QTest::addColumn<QString>("username");
    QTest::addColumn<QString>("password");
    QTest::addColumn<bool>("enabled");

    for (int credentialType : {3, 4}) {
        const QByteArray name = credentialType == 3 ? "directory" : "web collaboration";
        QTest::newRow(name + ", both filled") << credentialType << "u"
                                              << "p" << true;
        QTest::newRow(name + ", user only") << credentialType << "u" << QString() << false;
        QTest::newRow(name + ", password only") << credentialType << QString() << "p" << false;
        // Web collaboration's may be cleared, the directory's not.
        QTest::newRow(name + ", both empty") << credentialType << QString() << QString() << (credentialType == 4);
    }
}

void TestCredentialsHandler::saveEnabledRules()
{
    QFETCH(int, credentialType);
    QFETCH(QString, username);
    QFETCH(QString, password);
    QFETCH(bool, enabled);
    CredentialWidget widget {Credentials::Type(credentialType)};
    widget.setUsername(QStringLiteral("old"));
    widget.setPassword(QStringLiteral("old-pw"));
    widget.show();
    QVERIFY(!widget.saveButton()->isEnabled());
    type(field(&widget, "username"), username);
    type(field(&widget, "password"), password);
    QCOMPARE(widget.saveButton()->isEnabled(), enabled);
    QCOMPARE(field(&widget, "password")->echoMode(), QLineEdit::Password);
}

void TestCredentialsHandler::sameTextIsNoChange()
{
    CredentialWidget widget(Credentials::LDAP);
    widget.setUsername(ReaderDn);
    widget.setPassword(QStringLiteral("p"));
    widget.show();
    QSignalSpy changed(&widget, &CredentialWidget::changed);
    // Typed over with the text it had.
    type(field(&widget, "password"), QStringLiteral("p"));
    QCOMPARE(changed.count(), 0);
    QVERIFY(widget.saveButton()->isEnabled());
    QTest::keyClick(field(&widget, "password"), Qt::Key_Q);
    QCOMPARE(changed.count(), 1);
}

void TestCredentialsHandler::rowSaveReachesTheStoreAndTheDirectory()
{
    if (!m_HaveSlapd)
        QSKIP("no /usr/sbin/slapd");
    signIn({{181, "true"}, {182, m_Slapd.url()}, {183, "true"}, {295, "true"}});
    Vorn::Controllers::Search::LdapContactSearch* directory = m_Session->getLdapContactSearch();
    QVERIFY(directory && !directory->getLdapCredentials());
    openPage();
    QSignalSpy enableSave(m_Page.get(), &Widgets::PreferencesWidget::enableSave);

    using Vorn::Controllers::Search::LdapContactSearch;
    QSignalSpy refused(directory, &LdapContactSearch::authFailed);
    QSignalSpy accepted(directory, &LdapContactSearch::authSuccess);
    QSignalSpy results(directory, &LdapContactSearch::searchContactsResults);
    auto searchStars = [directory] {
        directory->startSearch(Vorn::Controllers::Search::ContactSearchData(QStringLiteral("Star*")), 1);
    };

    // A wrong password first: the directory's next search binds with it, and the server says no.
    CredentialWidget* ldap = row(Credentials::LDAP);
    type(field(ldap, "username"), ReaderDn);
    type(field(ldap, "password"), QStringLiteral("wrong"));
    QVERIFY(enableSave.count() >= 1);
    QTest::mouseClick(ldap->saveButton(), Qt::LeftButton);
    QVERIFY(!ldap->saveButton()->isEnabled());
    QVERIFY(directory->getLdapCredentials());
    searchStars();
    QVERIFY(refused.wait(10000));

    // At once, before OK: the store's record, and the directory binds with them.
    type(field(ldap, "password"), LdapPassword);
    QTest::mouseClick(ldap->saveButton(), Qt::LeftButton);
    UserCredentials record;
    QVERIFY(m_Manager->getCredentials(Credentials::LDAP, User, record));
    QCOMPARE(record.getCredentials(Credentials::LDAP).getUsername(), ReaderDn);
    QCOMPARE(record.getCredentials(Credentials::LDAP).getPassword(), LdapPassword);
    QCOMPARE(record.getCredentials(Credentials::IVQ).getPassword(), Password);
    searchStars();
    QVERIFY(results.wait(10000));
    QCOMPARE(results.first().first().value<QList<Vorn::Controllers::Search::ContactSearchResult>>().size(), 1);
    QCOMPARE(accepted.count(), 1);
    QVERIFY(directory->getAuthState());

    CredentialWidget* webcollab = row(Credentials::WebCollab);
    type(field(webcollab, "username"), QStringLiteral("x.share"));
    type(field(webcollab, "password"), QStringLiteral("Share-Pass-5"));
    QTest::mouseClick(webcollab->saveButton(), Qt::LeftButton);
    QCOMPARE(m_Session->webcollabController()->credentials().getUsername(), QStringLiteral("x.share"));
    QVERIFY(m_Manager->getCredentials(Credentials::WebCollab, User, record));
    QCOMPARE(record.getCredentials(Credentials::LDAP).getUsername(), ReaderDn);

    // Opened again in the same run, the page shows what was saved.
    closePage(true);
    openPage();
    QCOMPARE(field(row(Credentials::LDAP), "username")->text(), ReaderDn);
    QCOMPARE(field(row(Credentials::WebCollab), "username")->text(), QStringLiteral("x.share"));
}

void TestCredentialsHandler::clearedWebCollaborationReachesTheStore()
{
    signIn({{295, "true"}});
    UserCredentials withShare = SimFixtures::credentials(User, Password);
    CredentialsData share;
    share.setUsername(QStringLiteral("x.share"));
    share.setPassword(QStringLiteral("Share-Pass-5"));
    withShare.setCredentials(Credentials::WebCollab, share);
    m_Manager->addCredentials(withShare);
    openPage();
    CredentialWidget* webcollab = row(Credentials::WebCollab);
    QCOMPARE(field(webcollab, "username")->text(), QStringLiteral("x.share"));
    type(field(webcollab, "username"), QString());
    type(field(webcollab, "password"), QString());
    QVERIFY(webcollab->saveButton()->isEnabled());
    QTest::mouseClick(webcollab->saveButton(), Qt::LeftButton);
    UserCredentials record;
    QVERIFY(m_Manager->getCredentials(Credentials::WebCollab, User, record));
    QVERIFY(record.getCredentials(Credentials::WebCollab).getUsername().isEmpty());
    QVERIFY(record.getCredentials(Credentials::WebCollab).getPassword().isEmpty());
    QVERIFY(m_Session->webcollabController()->credentials().isEmpty());
}

// Saved and confirmed with OK, the directory's and web collaboration's credentials are in the secret
// store (nowhere else); after a restart (a new credentials manager over the same store) the next
// session binds the directory with them, hands them to web collaboration and the page shows them.
// Emptied web collaboration credentials are removed from the secret store.
void TestCredentialsHandler::directoryAndWebCollaborationCredentialsOutlastARestart()
{
    const ConfigValues values {
        {181, "true"}, {182, QStringLiteral("ldap://127.0.0.1:1/dc=zarn,dc=example")}, {295, "true"}};
    signIn(values);
    openPage();
    type(field(row(Credentials::LDAP), "username"), ReaderDn);
    type(field(row(Credentials::LDAP), "password"), LdapPassword);
    QTest::mouseClick(row(Credentials::LDAP)->saveButton(), Qt::LeftButton);
    type(field(row(Credentials::WebCollab), "username"), QStringLiteral("x.share"));
    type(field(row(Credentials::WebCollab), "password"), QStringLiteral("Share-Pass-5"));
    QTest::mouseClick(row(Credentials::WebCollab)->saveButton(), Qt::LeftButton);
    closePage(true);
    QCOMPARE(filesHolding(m_Stores->dirs.root(), LdapPassword), QStringList());
    QCOMPARE(filesHolding(m_Stores->dirs.root(), QStringLiteral("Share-Pass-5")), QStringList());

    // The program starts again: nothing of the run before is in memory.
    m_Session.reset();
    m_Manager = std::make_unique<CredentialsManager>();
    m_Manager->setStore(m_Store.get());
    QTRY_COMPARE(m_Secrets->pendingCalls(), 0);
    signIn(values);
    QTRY_VERIFY(!m_Manager->hasPendingCalls());
    QVERIFY(m_Session->getLdapContactSearch()->getLdapCredentials());
    QCOMPARE(m_Session->webcollabController()->credentials().getUsername(), QStringLiteral("x.share"));
    QCOMPARE(m_Session->webcollabController()->credentials().getPassword(), QStringLiteral("Share-Pass-5"));
    openPage();
    QCOMPARE(field(row(Credentials::LDAP), "username")->text(), ReaderDn);
    QCOMPARE(field(row(Credentials::LDAP), "password")->text(), LdapPassword);
    QCOMPARE(field(row(Credentials::WebCollab), "username")->text(), QStringLiteral("x.share"));

    // Web collaboration's emptied: gone from the secret store as well.
    const int kept = m_Secrets->secrets().size();
    type(field(row(Credentials::WebCollab), "username"), QString());
    type(field(row(Credentials::WebCollab), "password"), QString());
    QTest::mouseClick(row(Credentials::WebCollab)->saveButton(), Qt::LeftButton);
    closePage(true);
    QCOMPARE(m_Secrets->secrets().size(), kept - 1);
    QVERIFY(!m_Secrets->secrets().values().join(QLatin1Char(' ')).contains(QStringLiteral("Share-Pass-5")));
    QVERIFY(m_Secrets->secrets().values().join(QLatin1Char(' ')).contains(LdapPassword));
}

void TestCredentialsHandler::rowSaveWithoutRecordIsLoggedAndStaysEnabled()
{
    signIn({{295, "true"}});
    openPage();
    // Someone else is remembered now.
    Vorn::writeSetting(SettingsCatalogue::LoginUsername, QStringLiteral("nobody@example.net"));
    CredentialWidget* webcollab = row(Credentials::WebCollab);
    type(field(webcollab, "username"), QStringLiteral("x.share"));
    type(field(webcollab, "password"), QStringLiteral("Share-Pass-5"));
    LogCapture log;
    QTest::mouseClick(webcollab->saveButton(), Qt::LeftButton);
    QVERIFY(webcollab->saveButton()->isEnabled());
    const QStringList warnings = log.messages(3).filter(QStringLiteral("not saved"));
    QCOMPARE(warnings.size(), 1);
    QVERIFY(!log.messages().join(QLatin1Char('\n')).contains(QLatin1String("Share-Pass-5")));
    UserCredentials record;
    QVERIFY(!m_Manager->getCredentials(Credentials::WebCollab, User, record));
    QVERIFY(m_Session->webcollabController()->credentials().isEmpty());
}

void TestCredentialsHandler::okWithoutRecordForgetsTheRememberedUser()
{
    signIn({});
    Vorn::writeSetting(SettingsCatalogue::AutoLogin, true);
    openPage();
    closePage(true);
    QCOMPARE(Vorn::readSetting(SettingsCatalogue::LoginUsername), User);
    QCOMPARE(Vorn::readSetting(SettingsCatalogue::AutoLogin), true);

    Vorn::writeSetting(SettingsCatalogue::LoginUsername, QStringLiteral("gone@example.net"));
    openPage();
    closePage(true);
    QCOMPARE(Vorn::readSetting(SettingsCatalogue::LoginUsername), QString());
    QCOMPARE(Vorn::readSetting(SettingsCatalogue::AutoLogin), false);
}

void TestCredentialsHandler::pinsAreSecrets()
{
    signIn({});
    openPage();
    for (const char* name : {"textHostPin", "textPin2"})
        QCOMPARE(edit(name)->echoMode(), QLineEdit::Password);
    for (const char* name : {"textDialInNumber", "textPin1"})
        QCOMPARE(edit(name)->echoMode(), QLineEdit::Normal);
    // Until typed over, the service's values are shown and nothing is stored.
    QCOMPARE(edit("textPin1")->text(), QStringLiteral("4711"));
    type(edit("textHostPin"), QStringLiteral("80417713"));
    type(edit("textPin2"), QStringLiteral("99887766"));
    closePage(true);
    QCOMPARE(m_Secrets->secrets().size(), 2);
    QVERIFY(m_Secrets->secrets().values().contains(QStringLiteral("80417713")));
    QVERIFY(!Vorn::Settings(Vorn::Settings::User).contains(QStringLiteral("security/myRoomHostPin")));

    // The next opening shows them from the secret store; an emptied one is removed.
    openPage();
    QCOMPARE(edit("textHostPin")->text(), QStringLiteral("80417713"));
    QCOMPARE(edit("textPin2")->text(), QStringLiteral("99887766"));
    type(edit("textPin2"), QString());
    closePage(true);
    QCOMPARE(m_Secrets->secrets().values(), QStringList {"80417713"});

    // Cancel stores nothing.
    openPage();
    type(edit("textHostPin"), QStringLiteral("11112222"));
    closePage(false);
    QCOMPARE(m_Secrets->secrets().values(), QStringList {"80417713"});
}

void TestCredentialsHandler::clearPinIsMigrated()
{
    Vorn::Settings(Vorn::Settings::User).setValue(QStringLiteral("security/myRoomHostPin"), QStringLiteral("55443322"));
    Vorn::Settings(Vorn::Settings::User).setValue(QStringLiteral("security/myRoomPin2"), QString());
    signIn({});
    openPage();
    // Read once: shown, in the secret store, out of the file.
    QCOMPARE(edit("textHostPin")->text(), QStringLiteral("55443322"));
    QCOMPARE(m_Secrets->secrets().values(), QStringList {"55443322"});
    QVERIFY(filesHolding(m_Stores->dirs.root(), QStringLiteral("55443322")).isEmpty());
    QVERIFY(!Vorn::Settings(Vorn::Settings::User).contains(QStringLiteral("security/myRoomPin2")));
    closePage(false);

    openPage();
    QCOMPARE(edit("textHostPin")->text(), QStringLiteral("55443322"));
}

// Without a working secret store the PIN an older version kept in the clear stays in the file, where
// it is the only copy; once the secret store keeps it, it leaves the file.
void TestCredentialsHandler::clearPinStaysUntilTheSecretStoreKeepsIt()
{
    const QString key = QStringLiteral("security/myRoomHostPin");
    Vorn::Settings(Vorn::Settings::User).setValue(key, QStringLiteral("55443322"));
    signIn({});
    m_Secrets->setRefused(true);
    openPage();
    QCOMPARE(edit("textHostPin")->text(), QStringLiteral("55443322"));
    QTRY_VERIFY(!m_Manager->hasPendingCalls());
    QVERIFY(m_Secrets->secrets().isEmpty());
    QCOMPARE(Vorn::Settings(Vorn::Settings::User).value(key).toString(), QStringLiteral("55443322"));
    closePage(false);

    m_Secrets->setRefused(false);
    openPage();
    QCOMPARE(edit("textHostPin")->text(), QStringLiteral("55443322"));
    QTRY_VERIFY(!Vorn::Settings(Vorn::Settings::User).contains(key));
    QCOMPARE(m_Secrets->secrets().values(), QStringList {"55443322"});
}

void TestCredentialsHandler::clearPinNeverReplacesANewerOne_data()
{
    QTest::addColumn<bool>("refusedFirst");
    // The migration failed at an opening; the user typed a new PIN later, which the store took.
    QTest::newRow("migration refused earlier") << true;
    // OK came before the secret store answered the migration of the same opening.
    QTest::newRow("OK before the store answered") << false;
}

// A PIN an older version left in the clear never comes back over one the user typed since.
void TestCredentialsHandler::clearPinNeverReplacesANewerOne()
{
    QFETCH(bool, refusedFirst);
    const QString key = QStringLiteral("security/myRoomHostPin");
    Vorn::Settings(Vorn::Settings::User).setValue(key, QStringLiteral("55443322"));
    signIn({});
    if (refusedFirst) {
        m_Secrets->setRefused(true);
        openPage();
        QCOMPARE(Vorn::Settings(Vorn::Settings::User).value(key).toString(), QStringLiteral("55443322"));
        m_Secrets->setRefused(false);
        type(edit("textHostPin"), QStringLiteral("80417713"));
        closePage(true);
    } else {
        m_Secrets->hold();
        m_Page = std::make_unique<Widgets::PreferencesWidget>(
            m_Session.get(), Widgets::PreferencesWidget::Translators(), 3, nullptr, nullptr);
        m_Page->show();
        QCoreApplication::processEvents();
        type(edit("textHostPin"), QStringLiteral("80417713"));
        emit m_Page->saveSettings();
        m_Page.reset();
        m_Secrets->release();
        QTRY_COMPARE(m_Secrets->pendingCalls(), 0);
        QTRY_VERIFY(!m_Manager->hasPendingCalls());
    }
    QCOMPARE(m_Secrets->secrets().values(), QStringList {"80417713"});
    QVERIFY(!Vorn::Settings(Vorn::Settings::User).contains(key));

    openPage();
    QCOMPARE(edit("textHostPin")->text(), QStringLiteral("80417713"));
    closePage(false);
    QCOMPARE(m_Secrets->secrets().values(), QStringList {"80417713"});

    // A clear one beside a PIN in the secret store is older: it goes, the secret store's stays.
    Vorn::Settings(Vorn::Settings::User).setValue(key, QStringLiteral("55443322"));
    openPage();
    QCOMPARE(edit("textHostPin")->text(), QStringLiteral("80417713"));
    QVERIFY(!Vorn::Settings(Vorn::Settings::User).contains(key));
    closePage(false);
    QCOMPARE(m_Secrets->secrets().values(), QStringList {"80417713"});
}

// A typed PIN the secret store refuses is reported once the store has answered, after the window
// has closed.
void TestCredentialsHandler::refusedPinIsReported()
{
    Dialogs::MessageWindowTestAnswer answers;
    answers.press(QDialogButtonBox::Ok);
    signIn({});
    openPage();
    m_Secrets->setRefused(true);
    type(edit("textHostPin"), QStringLiteral("80417713"));
    type(edit("textPin2"), QStringLiteral("99887766"));
    closePage(true);
    // Two PINs refused: one box.
    QTRY_COMPARE(answers.shown().size(), 1);
    QCOMPARE(answers.shown().at(0).title, QStringLiteral("My Room"));
    QVERIFY(answers.shown().at(0).text.contains(QStringLiteral("not saved")));
    QVERIFY(!answers.shown().at(0).text.contains(QStringLiteral("80417713")));
    QVERIFY(m_Secrets->secrets().isEmpty());
    QTRY_VERIFY(answers.shown().at(0).answered);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCOMPARE(answers.shown().size(), 1);

    // A PIN the store takes is not reported.
    m_Secrets->setRefused(false);
    openPage();
    type(edit("textHostPin"), QStringLiteral("80417713"));
    closePage(true);
    QTRY_VERIFY(!m_Manager->hasPendingCalls());
    QCOMPARE(answers.shown().size(), 1);
    QCOMPARE(m_Secrets->secrets().values(), QStringList {"80417713"});
}

// Directory and web-collaboration credentials the secret store refuses are not only logged: the
// user hears that they are used for this run only, once the store has answered.
void TestCredentialsHandler::refusedServiceCredentialsAreReported()
{
    Dialogs::MessageWindowTestAnswer answers;
    answers.press(QDialogButtonBox::Ok).press(QDialogButtonBox::Ok);
    signIn({{181, "true"}, {182, QStringLiteral("ldap://127.0.0.1:1/dc=zarn,dc=example")}, {295, "true"}});
    openPage();
    m_Secrets->setRefused(true);
    type(field(row(Credentials::LDAP), "username"), ReaderDn);
    type(field(row(Credentials::LDAP), "password"), QStringLiteral("Dir-Pass-77"));
    QTest::mouseClick(row(Credentials::LDAP)->saveButton(), Qt::LeftButton);
    type(field(row(Credentials::WebCollab), "username"), QStringLiteral("x.share"));
    type(field(row(Credentials::WebCollab), "password"), QStringLiteral("Share-Pass-5"));
    QTest::mouseClick(row(Credentials::WebCollab)->saveButton(), Qt::LeftButton);
    closePage(true);
    QTRY_COMPARE(answers.shown().size(), 2);
    QStringList titles;
    for (const auto& shown : answers.shown()) {
        titles << shown.title;
        QVERIFY(shown.text.contains(QStringLiteral("not saved")));
        QVERIFY(shown.text.contains(shown.title));
        QVERIFY(!shown.text.contains(QStringLiteral("Dir-Pass-77"))
            && !shown.text.contains(QStringLiteral("Share-Pass-5")));
    }
    titles.sort();
    QCOMPARE(titles, (QStringList {"Corporate Directory (LDAP)", "Web Collaboration"}));
    // They still serve this run.
    UserCredentials record;
    QVERIFY(m_Manager->getCredentials(Credentials::WebCollab, User, record));
    QCOMPARE(record.getCredentials(Credentials::WebCollab).getUsername(), QStringLiteral("x.share"));

    // Kept: nothing to tell.
    m_Secrets->setRefused(false);
    QTRY_VERIFY(answers.shown().at(1).answered);
    openPage();
    type(field(row(Credentials::WebCollab), "password"), QStringLiteral("Share-Pass-6"));
    QTest::mouseClick(row(Credentials::WebCollab)->saveButton(), Qt::LeftButton);
    closePage(true);
    QCOMPARE(answers.shown().size(), 2);
}

void TestCredentialsHandler::noPasswordOrPinInAnyFileOrLog()
{
    LogCapture log;
    signIn({{181, "true"}, {182, QStringLiteral("ldap://127.0.0.1:1/dc=zarn,dc=example")}, {295, "true"}});
    m_Manager->setSavePassword(true);
    openPage();
    type(field(row(Credentials::LDAP), "username"), ReaderDn);
    type(field(row(Credentials::LDAP), "password"), QStringLiteral("Dir-Pass-77"));
    QTest::mouseClick(row(Credentials::LDAP)->saveButton(), Qt::LeftButton);
    type(field(row(Credentials::WebCollab), "username"), QStringLiteral("x.share"));
    type(field(row(Credentials::WebCollab), "password"), QStringLiteral("Share-Pass-5"));
    QTest::mouseClick(row(Credentials::WebCollab)->saveButton(), Qt::LeftButton);
    type(edit("textHostPin"), QStringLiteral("80417713"));
    type(edit("textPin1"), QStringLiteral("31415926"));
    type(edit("textPin2"), QStringLiteral("99887766"));
    closePage(true);
    QVERIFY(QFileInfo::exists(m_Stores->dirs.path(QStringLiteral("credentials.dat"))));

    for (const QString& secret : {Password, QStringLiteral("Dir-Pass-77"), QStringLiteral("Share-Pass-5"),
             QStringLiteral("80417713"), QStringLiteral("31415926"), QStringLiteral("99887766")}) {
        QCOMPARE(filesHolding(m_Stores->dirs.root(), secret), QStringList());
        for (const QString& line : log.messages())
            QVERIFY2(!line.contains(secret), qPrintable(line));
    }
    // The secret store has what is kept.
    QVERIFY(m_Secrets->secrets().values().contains(Password));
    QVERIFY(m_Secrets->secrets().values().contains(QStringLiteral("31415926")));
}

QTEST_MAIN(TestCredentialsHandler)
#include "tst_credentials_handler.moc"
