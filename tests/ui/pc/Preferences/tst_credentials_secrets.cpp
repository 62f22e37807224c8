// The secrets of the Credentials page as the user meets it (credentials_page_fixture.h): the My Room
// PINs go to the secret store, also those an older version kept in the clear, a store that refuses
// one is reported, and no password or PIN reaches a file or the log.
#include "credentials_page_fixture.h"

using namespace CredentialsPage;

class TestCredentialsSecrets : public Fixture
{
    Q_OBJECT
private slots:
    void initTestCase() { qRegisterMetaType<Credentials::Type>(); }
    void init() { setUpStores(); }
    void cleanup() { tearDown(); }

    void pinsAreSecrets();
    void clearPinIsMigrated();
    void clearPinStaysUntilTheSecretStoreKeepsIt();
    void clearPinNeverReplacesANewerOne_data();
    void clearPinNeverReplacesANewerOne();
    void refusedPinIsReported();
    void refusedServiceCredentialsAreReported();
    void noPasswordOrPinInAnyFileOrLog();
};

void TestCredentialsSecrets::pinsAreSecrets()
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

void TestCredentialsSecrets::clearPinIsMigrated()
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
void TestCredentialsSecrets::clearPinStaysUntilTheSecretStoreKeepsIt()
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

void TestCredentialsSecrets::clearPinNeverReplacesANewerOne_data()
{
    QTest::addColumn<bool>("refusedFirst");
    // The migration failed at an opening; the user typed a new PIN later, which the store took.
    QTest::newRow("migration refused earlier") << true;
    // OK came before the secret store answered the migration of the same opening.
    QTest::newRow("OK before the store answered") << false;
}

// A PIN an older version left in the clear never comes back over one the user typed since.
void TestCredentialsSecrets::clearPinNeverReplacesANewerOne()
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
void TestCredentialsSecrets::refusedPinIsReported()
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
void TestCredentialsSecrets::refusedServiceCredentialsAreReported()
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

void TestCredentialsSecrets::noPasswordOrPinInAnyFileOrLog()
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

QTEST_MAIN(TestCredentialsSecrets)
#include "tst_credentials_secrets.moc"
