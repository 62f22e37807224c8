// The Credentials page as the user meets it (credentials_page_fixture.h): which groups and rows it
// shows for the configuration and the installation, saving one row into the store, web
// collaboration and a private LDAP server. The PINs and what reaches files and the log are in
// tst_credentials_secrets.
#include "credentials_page_fixture.h"
#include "support/private_slapd.h"

using namespace CredentialsPage;

namespace {

// Drives the Credentials page through simulated sign-ins: it checks which rows a configuration
// shows, types into them, presses Save or OK and follows the values on. A row's Save goes at once
// to the credentials manager's record and to the session's directory search or web collaboration.
// OK also settles the remembered user and, as the restart test shows, comes before values are
// looked for in the secret store. signIn() has to come before openPage(), since the page reflects
// the session's configuration. The entries built here fill a private directory server, started
// once for the whole class.
QByteArray ldapEntries()
{
    return QByteArrayLiteral("dn: uid=bright,dc=zarn,dc=example\nobjectClass: inetOrgPerson\nuid: bright\n"
                             "sn: Bright\ncn: Star Bright\n\n"
                             "dn: uid=reader,dc=zarn,dc=example\nobjectClass: inetOrgPerson\nuid: reader\n"
                             "sn: Reader\ncn: Directory Reader\nuserPassword: reader-secret\n\n");
}

} // namespace

class TestCredentialsHandler : public Fixture
{
    Q_OBJECT
private slots:
    void initTestCase();
    // Runs before every data row as well, so each row starts with its own stores.
    void init() { setUpStores(); }
    void cleanup() { tearDown(); }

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

private:
    // Shared by the whole class, unlike the stores and the session.
    PrivateSlapd m_Slapd;
    bool m_HaveSlapd = false;
};

void TestCredentialsHandler::initTestCase()
{
    // Lets the type travel as a signal argument that QSignalSpy can record.
    qRegisterMetaType<Credentials::Type>();
    // A machine without the server is no failure: m_HaveSlapd stays false and the test that needs
    // real answers skips itself.
    if (!PrivateSlapd::available())
        return;
    QString error;
    QVERIFY2(m_Slapd.start(ldapEntries(), &error, true), qPrintable(error));
    // The OpenLDAP client library takes the certificate authority it trusts from this variable. It
    // is set here, before the first connection, so that the private server's certificate is
    // accepted.
    qputenv("LDAPTLS_CACERT", m_Slapd.certificateFile().toUtf8());
    m_HaveSlapd = true;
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

    // The rows using this address need a directory to be configured, not one that answers.
    const QString ldapUrl = QStringLiteral("ldap://127.0.0.1:1/dc=zarn,dc=example");
    const QString downloaded
        = QStringLiteral("The credentials below are downloaded from the network, they cannot be modified here.");
    // The second sentence is added when the web collaboration row is shown, as that is the part
    // the user can edit above the note.
    const QString editable = downloaded + QStringLiteral(" Web Collaboration credentials can be edited above.");
    const QStringList hidden {QStringLiteral("hidden")};
    // Calls and chat sign in with the login's credentials, under the addresses the service gave.
    const QStringList chatAndLogin {QStringLiteral("1:") + User, QStringLiteral("2:") + User};

    QTest::newRow("login only") << ConfigValues {} << QString() << hidden << hidden << chatAndLogin << downloaded
                                << true;
    // The directory row comes with 181 and 182, the web collaboration row with 295, and the extra
    // "0:" row with 85.
    QTest::newRow("every type") << ConfigValues {{85, "true"}, {181, "true"}, {182, ldapUrl}, {295, "true"}}
                                << QString() << QStringList {"4:"} << QStringList {"3:"}
                                << (QStringList {QStringLiteral("0:") + User} + chatAndLogin) << editable << true;
    // 295 alone would show the web collaboration row; 300 here, and 296 in the next row, take it
    // away again, and the note loses its second sentence.
    QTest::newRow("provider's own sharing") << ConfigValues {{295, "true"}, {300, "true"}} << QString() << hidden
                                            << hidden << chatAndLogin << downloaded << true;
    QTest::newRow("several shares") << ConfigValues {{295, "true"}, {296, "true"}} << QString() << hidden << hidden
                                    << chatAndLogin << downloaded << true;
    // The preset hides the protocol rows, the note and device management, but the two editable
    // groups stay as they are.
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
    // A hidden label is read as an empty text, so an empty expected note means that the label must
    // not be visible.
    QCOMPARE(label->isVisible() ? label->text() : QString(), note);
    QCOMPARE(m_Page->findChild<QGroupBox*>(QStringLiteral("groupDeviceManagement"))->isVisible(), deviceManagement);
    if (deviceManagement)
        QCOMPARE(edit("textDMUrl")->text(), QStringLiteral("https://dm.example.net/config"));
    // Only the editable rows have Save, and none can remove its account.
    for (const CredentialWidget* each : m_Page->findChildren<CredentialWidget*>()) {
        const bool editableRow
            = each->credentialType() == Credentials::LDAP || each->credentialType() == Credentials::WebCollab;
        // isVisibleTo() asks whether the widget would show if the page did, so the answer rests on
        // what was hidden inside the page and not on the window's state.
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
    // 68 keeps the group on the page but locks its fields, while 61 in the next row hides the
    // group altogether.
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
    // Stored before the sign-in, so that it is there when the page chooses between this number and
    // the service's.
    Vorn::writeSetting(SettingsCatalogue::MyRoomDialInNumber, QStringLiteral("+1 555 0199"));
    signIn(values, QString(), myRoom);
    openPage();
    QCOMPARE(m_Page->findChild<QGroupBox*>(QStringLiteral("myRoomConfigBox"))->isVisible(), shown);
    // The fields are checked in the hidden rows too, where they stay editable because only 68
    // locks them.
    for (const char* name : {"textDialInNumber", "textHostPin", "textPin1", "textPin2"})
        QCOMPARE(edit(name)->isReadOnly(), readOnly);
    // The stored number, else the service's; read-only values are still written back on OK.
    QCOMPARE(edit("textDialInNumber")->text(), QStringLiteral("+1 555 0199"));
    QCOMPARE(edit("textHostPin")->text(), myRoom ? QStringLiteral("1357") : QString());
    // Closing with OK must bring the number back unchanged, even from a locked field or a hidden
    // group.
    closePage(true);
    QCOMPARE(Vorn::readSetting(SettingsCatalogue::MyRoomDialInNumber), QStringLiteral("+1 555 0199"));
}

void TestCredentialsHandler::saveEnabledRules_data()
{
    QTest::addColumn<int>("credentialType");
    QTest::addColumn<QString>("username");
    QTest::addColumn<QString>("password");
    QTest::addColumn<bool>("enabled");

    // Plain numbers keep the data column an int; saveEnabledRules() turns them back into
    // Credentials::Type, with 3 for the directory and 4 for web collaboration.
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
    // Filling the fields from code is not an edit, so Save must still be off before the typing
    // starts.
    QVERIFY(!widget.saveButton()->isEnabled());
    // An empty value from the data row clears the "old" text, so the row ends with exactly the two
    // texts it names.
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
    // Save and changed() follow different rules: typing over the field enables Save even if the
    // text ends up the same, while changed() is sent only for a different text.
    QVERIFY(widget.saveButton()->isEnabled());
    // The added letter makes the text differ from the one set at the start, which gives the single
    // signal.
    QTest::keyClick(field(&widget, "password"), Qt::Key_Q);
    QCOMPARE(changed.count(), 1);
}

void TestCredentialsHandler::rowSaveReachesTheStoreAndTheDirectory()
{
    if (!m_HaveSlapd)
        QSKIP("no /usr/sbin/slapd");
    signIn({{181, "true"}, {182, m_Slapd.url()}, {183, "true"}, {295, "true"}});
    Vorn::Controllers::Search::LdapContactSearch* directory = m_Session->getLdapContactSearch();
    // The directory starts without credentials, so those found after Save must have come from the
    // row.
    QVERIFY(directory && !directory->getLdapCredentials());
    openPage();
    QSignalSpy enableSave(m_Page.get(), &Widgets::PreferencesWidget::enableSave);

    using Vorn::Controllers::Search::LdapContactSearch;
    QSignalSpy refused(directory, &LdapContactSearch::authFailed);
    QSignalSpy accepted(directory, &LdapContactSearch::authSuccess);
    QSignalSpy results(directory, &LdapContactSearch::searchContactsResults);
    // The search runs asynchronously; its outcome is seen only through the spies. "Star*" matches
    // one of the two entries, "Star Bright", hence the single result expected later.
    auto searchStars = [directory] {
        directory->startSearch(Vorn::Controllers::Search::ContactSearchData(QStringLiteral("Star*")), 1);
    };

    // A wrong password first: the directory's next search binds with it, and the server says no.
    CredentialWidget* ldap = row(Credentials::LDAP);
    type(field(ldap, "username"), ReaderDn);
    type(field(ldap, "password"), QStringLiteral("wrong"));
    // Typing already offers OK for the page, before the row's own Save is pressed.
    QVERIFY(enableSave.count() >= 1);
    QTest::mouseClick(ldap->saveButton(), Qt::LeftButton);
    QVERIFY(!ldap->saveButton()->isEnabled());
    // Save hands the credentials over without testing them, so the directory holds the wrong ones
    // until a search is refused.
    QVERIFY(directory->getLdapCredentials());
    searchStars();
    // wait() runs the event loop until the signal comes and fails after ten seconds.
    QVERIFY(refused.wait(10000));

    // At once, before OK: the store's record, and the directory binds with them.
    type(field(ldap, "password"), LdapPassword);
    QTest::mouseClick(ldap->saveButton(), Qt::LeftButton);
    UserCredentials record;
    // Fills the record with all the credentials of this user, not just the type asked for, which
    // is why the login's password can be checked from it below.
    QVERIFY(m_Manager->getCredentials(Credentials::LDAP, User, record));
    QCOMPARE(record.getCredentials(Credentials::LDAP).getUsername(), ReaderDn);
    QCOMPARE(record.getCredentials(Credentials::LDAP).getPassword(), LdapPassword);
    QCOMPARE(record.getCredentials(Credentials::IVQ).getPassword(), Password);
    searchStars();
    QVERIFY(results.wait(10000));
    QCOMPARE(results.first().first().value<QList<Vorn::Controllers::Search::ContactSearchResult>>().size(), 1);
    // One success in total: the refused attempt before must not have been reported as accepted.
    QCOMPARE(accepted.count(), 1);
    QVERIFY(directory->getAuthState());

    CredentialWidget* webcollab = row(Credentials::WebCollab);
    type(field(webcollab, "username"), QStringLiteral("x.share"));
    type(field(webcollab, "password"), QStringLiteral("Share-Pass-5"));
    QTest::mouseClick(webcollab->saveButton(), Qt::LeftButton);
    QCOMPARE(m_Session->webcollabController()->credentials().getUsername(), QStringLiteral("x.share"));
    QVERIFY(m_Manager->getCredentials(Credentials::WebCollab, User, record));
    // Saving one type must leave the others in the record, so the directory's user name is looked
    // up again after web collaboration was saved.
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
    // The new record contains the login as well as the share, so adding it does not leave the user
    // without sign-in credentials.
    UserCredentials withShare = SimFixtures::credentials(User, Password);
    CredentialsData share;
    share.setUsername(QStringLiteral("x.share"));
    share.setPassword(QStringLiteral("Share-Pass-5"));
    withShare.setCredentials(Credentials::WebCollab, share);
    // Has to happen before openPage(), because the page fills its rows when it opens.
    m_Manager->addCredentials(withShare);
    openPage();
    CredentialWidget* webcollab = row(Credentials::WebCollab);
    QCOMPARE(field(webcollab, "username")->text(), QStringLiteral("x.share"));
    type(field(webcollab, "username"), QString());
    type(field(webcollab, "password"), QString());
    QVERIFY(webcollab->saveButton()->isEnabled());
    QTest::mouseClick(webcollab->saveButton(), Qt::LeftButton);
    UserCredentials record;
    // The cleared type is still found, now with empty fields. That differs from a type that was
    // never saved, for which getCredentials() returns false, as
    // rowSaveWithoutRecordIsLoggedAndStaysEnabled() shows.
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
    // No server answers for this test; it checks that the credentials are handed over, not that a
    // bind succeeds.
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
    // Searches the files below the test's root directory for the plain passwords; an empty list
    // means that none of them holds one.
    QCOMPARE(filesHolding(m_Stores->dirs.root(), LdapPassword), QStringList());
    QCOMPARE(filesHolding(m_Stores->dirs.root(), QStringLiteral("Share-Pass-5")), QStringList());

    // The program starts again: nothing of the run before is in memory.
    m_Session.reset();
    m_Manager = std::make_unique<CredentialsManager>();
    m_Manager->setStore(m_Store.get());
    // The secret store answers later, through the event loop, so its open calls must finish before
    // the next sign-in relies on what was read.
    QTRY_COMPARE(m_Secrets->pendingCalls(), 0);
    signIn(values);
    // Signing in may start further calls; the checks below would come too early without this wait.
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
    // The page was opened for one user, but the remembered name now belongs to nobody with a
    // record, so this Save finds no record to write to.
    CredentialWidget* webcollab = row(Credentials::WebCollab);
    type(field(webcollab, "username"), QStringLiteral("x.share"));
    type(field(webcollab, "password"), QStringLiteral("Share-Pass-5"));
    LogCapture log;
    QTest::mouseClick(webcollab->saveButton(), Qt::LeftButton);
    // Save stays enabled after the failure, so the typed values are not taken for saved and the
    // user can try again.
    QVERIFY(webcollab->saveButton()->isEnabled());
    const QStringList warnings = log.messages(3).filter(QStringLiteral("not saved"));
    QCOMPARE(warnings.size(), 1);
    // The warning may say that saving failed but must not carry the password.
    QVERIFY(!log.messages().join(QLatin1Char('\n')).contains(QLatin1String("Share-Pass-5")));
    UserCredentials record;
    QVERIFY(!m_Manager->getCredentials(Credentials::WebCollab, User, record));
    // The session must not get credentials that the store did not take, or the two would disagree.
    QVERIFY(m_Session->webcollabController()->credentials().isEmpty());
}

void TestCredentialsHandler::okWithoutRecordForgetsTheRememberedUser()
{
    signIn({});
    Vorn::writeSetting(SettingsCatalogue::AutoLogin, true);
    openPage();
    closePage(true);
    // The counterpart to the second half: the remembered user has a record here, so OK leaves the
    // name and the automatic login alone.
    QCOMPARE(Vorn::readSetting(SettingsCatalogue::LoginUsername), User);
    QCOMPARE(Vorn::readSetting(SettingsCatalogue::AutoLogin), true);

    Vorn::writeSetting(SettingsCatalogue::LoginUsername, QStringLiteral("gone@example.net"));
    openPage();
    closePage(true);
    // Without a record the remembered name is emptied and automatic login goes with it, as there
    // is nothing left to sign in with.
    QCOMPARE(Vorn::readSetting(SettingsCatalogue::LoginUsername), QString());
    QCOMPARE(Vorn::readSetting(SettingsCatalogue::AutoLogin), false);
}

QTEST_MAIN(TestCredentialsHandler)
#include "tst_credentials_handler.moc"
