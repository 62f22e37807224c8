/*
 * Checks the contact search in an LDAP directory from the escaped filter to the finished result.
 * The filter, the URL and the conversion of entries are tested on values alone; the searches run
 * against a private slapd that is started once and shared, or against local servers that refuse
 * TLS, stay silent or are not there. A search is started, returns at once and answers by signal
 * from the event loop, so the tests set up their spies before starting it and then wait. The
 * names, password and attributes expected later come from the entries loaded at the start.
 */
#include "support/private_slapd.h"
#include "vorn/controllers/search/ldap_contact_search.h"
#include "vorn/ldap/directory.h"
#include "vorn/ldap/entry.h"

#include <QSignalSpy>
#include <QTcpServer>
#include <QTcpSocket>
#include <QtTest>

using Vorn::Controllers::Search::ContactSearchData;
using Vorn::Controllers::Search::ContactSearchResult;
using Vorn::Controllers::Search::LdapContactSearch;
using Vorn::Ldap::Attribute;
using Vorn::Ldap::Directory;

// Lets a list of attributes be a column of test data. The macro has to stand at global scope and
// before the first use of the type in a column.
Q_DECLARE_METATYPE(QList<Attribute>)

namespace {

// A person whose name holds every filter metacharacter and a NUL, and people a wrongly escaped
// term would find too.
QByteArray directoryEntries()
{
    // The length is given because the name holds a NUL: without it the array would end after the
    // 19 bytes up to "back" instead of holding all 23.
    const QByteArray odd("Star *(paren)\\ back\0nul", 23);
    // In LDIF a double colon marks a base64 value, the way to write a name with a NUL in it. The
    // blank line after each entry separates it from the next.
    return QByteArrayLiteral("dn: uid=odd,dc=zarn,dc=example\nobjectClass: inetOrgPerson\nuid: odd\nsn: Odd\n"
                             "telephoneNumber: +49 30 555 0001\ncn:: ")
        + odd.toBase64()
        + "\n\n"
          "dn: uid=bright,dc=zarn,dc=example\nobjectClass: inetOrgPerson\nuid: bright\nsn: Bright\n"
          "givenName: Star\ncn: Star Bright\nmail: star.bright@zarn.example\ntitle: Engineer\nl: Berlin\n\n"
          "dn: uid=paren,dc=zarn,dc=example\nobjectClass: inetOrgPerson\nuid: paren\nsn: Paren\n"
          "cn: Star (paren) back\n\n"
          "dn: uid=reader,dc=zarn,dc=example\nobjectClass: inetOrgPerson\nuid: reader\nsn: Reader\n"
          "cn: Directory Reader\nuserPassword: reader-secret\n\n";
}

// The one entry with a userPassword, so the only one a test can bind as.
const QString ReaderDn = QStringLiteral("uid=reader,dc=zarn,dc=example");

// A server promises no order for its entries, so the names are sorted, and a list of several
// expected names must be sorted too.
QStringList names(const QList<ContactSearchResult>& results)
{
    QStringList result;
    for (const ContactSearchResult& entry : results)
        result << entry.displayName();
    result.sort();
    return result;
}

} // namespace

class TestLdapDirectory : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void filterEscapesMetacharacters_data();
    void filterEscapesMetacharacters();
    void urlPercentEncodesTheFilter();
    void entryBecomesResult_data();
    void entryBecomesResult();
    void searchFindsPeopleWithoutBlocking();
    void metacharactersFindOnlyTheirEntry();
    void credentialsRefusedThenAccepted();
    void credentialsChangedByTheUserBindFromTheNextSearch();
    void credentialsGoOverLdaps();
    void credentialsNeverGoOverAnOpenConnection();
    void silentServerIsGivenUp();
    void unreachableServerFails();
    void cancelledSearchNeverAnswers();

private:
    // Starts a search and waits for its results. The list is empty when nothing matched and also
    // when no results came within ten seconds, as after a failure.
    QList<ContactSearchResult> search(LdapContactSearch& ldap, const QString& term);

    // Shared by the tests, which only search it, so none depends on what another left behind.
    PrivateSlapd m_Slapd;
};

void TestLdapDirectory::initTestCase()
{
    // A skip here skips the whole class, including the tests that need no server.
    if (!PrivateSlapd::available())
        QSKIP("no /usr/sbin/slapd");
    QString error;
    // The last argument asks for a server with TLS, which the tests that send credentials to it
    // need.
    QVERIFY2(m_Slapd.start(directoryEntries(), &error, true), qPrintable(error));
    // Read by libldap once, at its first use: the server's own certificate is the one trusted.
    qputenv("LDAPTLS_CACERT", m_Slapd.certificateFile().toUtf8());
}

QList<ContactSearchResult> TestLdapDirectory::search(LdapContactSearch& ldap, const QString& term)
{
    QSignalSpy results(&ldap, &LdapContactSearch::searchContactsResults);
    // The 7 is the caller's number for this search, and comes back as the signal's second
    // argument.
    ldap.startSearch(ContactSearchData(term), 7);
    if (!results.wait(10000))
        return {};
    // QCOMPARE leaves its function with a plain return, which does not compile in one that returns
    // a list. Inside the lambda it does; a mismatch still fails the test, though the results are
    // returned.
    [&] { QCOMPARE(results.first().at(1).value<quint32>(), 7u); }();
    return results.first().at(0).value<QList<ContactSearchResult>>();
}

void TestLdapDirectory::filterEscapesMetacharacters_data()
{
    QTest::addColumn<QString>("term");
    QTest::addColumn<QByteArray>("value");
    QTest::newRow("plain prefix") << "Ada*" << QByteArray("Ada*");
    QTest::newRow("exact") << "Ada" << QByteArray("Ada");
    // Only a star at the end is a wildcard. The one inside becomes \2a, so "A*d*" gives A\2ad*,
    // where the d after 2a is the term's own letter.
    QTest::newRow("star inside") << "A*d*" << QByteArray("A\\2ad*");
    QTest::newRow("parentheses") << "(x)*" << QByteArray("\\28x\\29*");
    QTest::newRow("backslash") << "a\\b" << QByteArray("a\\5cb");
    // The length 4 keeps the NUL and what follows it in the term.
    QTest::newRow("nul") << QString::fromUtf8("a\0b*", 4) << QByteArray("a\\00b*");
    QTest::newRow("only a star") << "*" << QByteArray("*");
    // The last star stays the wildcard and the one before it is literal: any value that begins
    // with a star.
    QTest::newRow("two stars") << "**" << QByteArray("\\2a*");
    QTest::newRow("non-ASCII stays UTF-8") << QString::fromUtf8("Jürgen*") << QByteArray("J\xc3\xbcrgen*");
}

void TestLdapDirectory::filterEscapesMetacharacters()
{
    QFETCH(QString, term);
    QFETCH(QByteArray, value);
    const QByteArray filter = Directory::searchFilter(term);
    // The filter is an "or" over several attributes with cn first, each compared with the same
    // escaped value. For "(x)*" it begins (|(cn=\28x\29*)( and goes on with the next attribute.
    QVERIFY2(filter.startsWith("(|(cn=" + value + ")("), filter.constData());
    QVERIFY(filter.contains("(sn=" + value + ")"));
    QVERIFY(filter.endsWith(")"));
}

void TestLdapDirectory::urlPercentEncodesTheFilter()
{
    const Directory directory(QUrl(QStringLiteral("ldap://127.0.0.1:389/dc=zarn,dc=example")));
    const QString url = directory.searchUrl(QStringLiteral("a?b#c (x)*"));
    // After the base come the attributes, the scope and the filter, divided by question marks. The
    // attributes are left empty, hence the two marks in a row, and "sub" searches the whole
    // subtree.
    QVERIFY2(url.startsWith(QLatin1String("ldap://127.0.0.1:389/dc=zarn,dc=example??sub?")), qPrintable(url));
    // Field 3 runs to the end of the URL, so a question mark left unencoded in the term would
    // still be in it and be caught below.
    const QString filter = url.section(QLatin1Char('?'), 3);
    // Nothing of the term reads as a URL delimiter or a blank.
    QVERIFY2(!filter.contains(QLatin1Char('#')) && !filter.contains(QLatin1Char(' '))
            && !filter.contains(QLatin1Char('?')) && !filter.contains(QLatin1Char('(')),
        qPrintable(filter));
    // Decoding has to give back the very filter, so the encoding neither loses nor doubles an
    // escape.
    QCOMPARE(QByteArray::fromPercentEncoding(filter.toLatin1()), Directory::searchFilter("a?b#c (x)*"));
}

void TestLdapDirectory::entryBecomesResult_data()
{
    QTest::addColumn<QList<Attribute>>("entry");
    QTest::addColumn<QString>("displayName");
    QTest::addColumn<QString>("firstName");
    QTest::addColumn<QVariantMap>("additional");
    QTest::newRow("names in any case") << QList<Attribute> {{"CN", {"Ada Lovelace"}}, {"GivenName", {"Ada"}}}
                                       << "Ada Lovelace"
                                       << "Ada" << QVariantMap();
    QTest::newRow("first value") << QList<Attribute> {{"cn", {"First", "Second"}}} << "First" << QString()
                                 << QVariantMap();
    // An attribute without values does not take the member's place: the empty cn is passed over,
    // "Later" fills the name, and "Last" comes too late.
    QTest::newRow("attribute without a value passed over")
        << QList<Attribute> {{"cn", {}}, {"cn", {"Later"}}, {"cn", {"Last"}}} << "Later" << QString() << QVariantMap();
    // Both ou and departmentNumber feed the department, and the first in the entry wins, so "42"
    // is dropped.
    QTest::newRow("first attribute of a member")
        << QList<Attribute> {{"ou", {"Research"}}, {"departmentNumber", {"42"}}, {"mail", {"a@zarn.example"}}}
        << QString() << QString() << QVariantMap {{"department", "Research"}, {"mail", "a@zarn.example"}};
    // The NUL and the markup have to survive in the name. The byte ff is not valid UTF-8 and only
    // must not upset the rest of the entry.
    QTest::newRow("any byte is text") << QList<Attribute> {{"cn", {QByteArray("a\0<b>", 5)}}, {"sn", {"\xff"}}}
                                      << QString::fromUtf8("a\0<b>", 5) << QString() << QVariantMap();
    QTest::newRow("unknown attributes left out")
        << QList<Attribute> {{"userPassword", {"secret"}}, {"jpegPhoto", {"\xff\xd8\xff"}}} << QString() << QString()
        << QVariantMap();
}

void TestLdapDirectory::entryBecomesResult()
{
    QFETCH(QList<Attribute>, entry);
    QFETCH(QString, displayName);
    QFETCH(QString, firstName);
    QFETCH(QVariantMap, additional);
    // The path a found entry takes: its attributes become a record, and the record becomes the
    // result.
    const ContactSearchResult result = ContactSearchResult::fromRecord(Vorn::Ldap::entryRecord(entry));
    QCOMPARE(result.displayName(), displayName);
    QCOMPARE(result.firstName(), firstName);
    QCOMPARE(result.additionalData(), additional);
    // Holds for every row: a directory entry gives neither a URI nor a JID.
    QVERIFY(result.uri().isEmpty() && result.jid().isEmpty());
}

void TestLdapDirectory::searchFindsPeopleWithoutBlocking()
{
    // With false the search needs no credentials; the tests that bind pass true.
    LdapContactSearch ldap(new Directory(QUrl(m_Slapd.url())), false, nullptr);
    QSignalSpy results(&ldap, &LdapContactSearch::searchContactsResults);
    QSignalSpy searching(&ldap, &LdapContactSearch::searching);
    ldap.startSearch(ContactSearchData(QStringLiteral("Bri*")), 3);
    // The answer comes from the event loop, never from inside the call.
    QCOMPARE(results.count(), 0);
    QVERIFY(ldap.isSearching());
    QVERIFY(results.wait(10000));
    const auto found = results.first().at(0).value<QList<ContactSearchResult>>();
    // "Bri*" finds her by the surname, since her cn begins with "Star".
    QCOMPARE(names(found), QStringList {"Star Bright"});
    QCOMPARE(found.first().firstName(), QStringLiteral("Star"));
    QCOMPARE(found.first().lastName(), QStringLiteral("Bright"));
    QCOMPARE(found.first().additionalData().value("mail").toString(), QStringLiteral("star.bright@zarn.example"));
    QCOMPARE(found.first().additionalData().value("title").toString(), QStringLiteral("Engineer"));
    QCOMPARE(found.first().additionalData().value("l").toString(), QStringLiteral("Berlin"));
    // One signal for the start of the search and one for its end.
    QCOMPARE(searching.count(), 2);
    QVERIFY(!ldap.isSearching());

    // The connection stays for the next search.
    QStringList everyStar {"Star (paren) back", "Star Bright", QString::fromUtf8("Star *(paren)\\ back\0nul", 23)};
    // Sorted at run time to match what names() does.
    everyStar.sort();
    QCOMPARE(names(search(ldap, QStringLiteral("Star*"))), everyStar);
    QVERIFY(search(ldap, QStringLiteral("Nobody*")).isEmpty());
}

void TestLdapDirectory::metacharactersFindOnlyTheirEntry()
{
    LdapContactSearch ldap(new Directory(QUrl(m_Slapd.url())), false, nullptr);
    const QString odd = QString::fromUtf8("Star *(paren)\\ back\0nul", 23);
    // The whole name with a wildcard after it: each star, parenthesis, backslash and NUL inside
    // has to reach the server as a literal character.
    const QList<ContactSearchResult> found = search(ldap, odd + QLatin1Char('*'));
    QCOMPARE(names(found), QStringList {odd});
    // This member is filled from the entry's uid.
    QCOMPARE(found.first().halcyrauid(), QStringLiteral("odd"));
    QCOMPARE(found.first().phone(), QStringLiteral("+49 30 555 0001"));
    // The term without its trailing wildcard is the whole name.
    QCOMPARE(names(search(ldap, odd)), QStringList {odd});
    // Up to the star, as a literal star, finds it and nothing else.
    QCOMPARE(names(search(ldap, QStringLiteral("Star **"))), QStringList {odd});
}

void TestLdapDirectory::credentialsRefusedThenAccepted()
{
    LdapContactSearch ldap(new Directory(QUrl(m_Slapd.url())), true, nullptr);
    // Tells whether credentials are set, not whether the server accepted them: it turns true below
    // with the wrong password.
    QVERIFY(!ldap.getLdapCredentials());
    ldap.setCredentials(ReaderDn, QStringLiteral("wrong"));
    QVERIFY(ldap.getLdapCredentials());
    QSignalSpy failed(&ldap, &LdapContactSearch::searchFailed);
    QSignalSpy refused(&ldap, &LdapContactSearch::authFailed);
    QSignalSpy accepted(&ldap, &LdapContactSearch::authSuccess);
    ldap.startSearch(ContactSearchData(QStringLiteral("Star*")), 0);
    QVERIFY(failed.wait(10000));
    // A refused bind is reported twice, as refused credentials and as a failed search, and the
    // first must be there by the time the second arrives.
    QCOMPARE(refused.count(), 1);
    QVERIFY(!ldap.getAuthState());
    QVERIFY(!ldap.isSearching());

    // The same object takes the new credentials and binds with them at its next search; the
    // refusal does not stick.
    ldap.setCredentials(ReaderDn, QStringLiteral("reader-secret"));
    QCOMPARE(search(ldap, QStringLiteral("Bright")).size(), 1);
    QCOMPARE(accepted.count(), 1);
    QVERIFY(ldap.getAuthState());
    // Still the one failure of the first attempt.
    QCOMPARE(failed.count(), 1);
}

void TestLdapDirectory::credentialsChangedByTheUserBindFromTheNextSearch()
{
    namespace Credentials = Vorn::Utils::Credentials;
    LdapContactSearch ldap(new Directory(QUrl(m_Slapd.url())), true, nullptr);
    QSignalSpy refused(&ldap, &LdapContactSearch::authFailed);
    QSignalSpy accepted(&ldap, &LdapContactSearch::authSuccess);
    // Builds a set of credentials that holds just one service's user and password.
    auto record = [](Credentials::Type type, const QString& user, const QString& password) {
        Credentials::CredentialsData data;
        data.setUsername(user);
        data.setPassword(password);
        Credentials::UserCredentials credentials;
        credentials.setCredentials(type, data);
        return credentials;
    };

    QSignalSpy failed(&ldap, &LdapContactSearch::searchFailed);
    // The last argument names the service whose credentials changed, and the search goes by it.
    ldap.onCredentialsChanged(record(Credentials::LDAP, ReaderDn, QStringLiteral("wrong")), {}, Credentials::LDAP);
    QVERIFY(ldap.getLdapCredentials());
    ldap.startSearch(ContactSearchData(QStringLiteral("Bright")), 0);
    QVERIFY(failed.wait(10000));
    QCOMPARE(refused.count(), 1);

    // Another service's credentials leave the directory's alone.
    ldap.onCredentialsChanged(
        record(Credentials::WebCollab, ReaderDn, QStringLiteral("reader-secret")), {}, Credentials::WebCollab);
    ldap.startSearch(ContactSearchData(QStringLiteral("Bright")), 0);
    QVERIFY(failed.wait(10000));
    // The other service's record held the right password. Had it been taken over, this search
    // would have succeeded, so a second refusal shows that the wrong one is still in use.
    QCOMPARE(refused.count(), 2);
    QCOMPARE(accepted.count(), 0);

    ldap.onCredentialsChanged(
        record(Credentials::LDAP, ReaderDn, QStringLiteral("reader-secret")), {}, Credentials::LDAP);
    QCOMPARE(names(search(ldap, QStringLiteral("Bright"))), QStringList {"Star Bright"});
    QCOMPARE(accepted.count(), 1);
    QVERIFY(ldap.getAuthState());
}

void TestLdapDirectory::credentialsGoOverLdaps()
{
    // Here TLS comes before any LDAP message, so no StartTLS is needed. The server's certificate
    // is accepted through the LDAPTLS_CACERT set in initTestCase.
    LdapContactSearch ldap(new Directory(QUrl(m_Slapd.ldapsUrl())), true, nullptr);
    ldap.setCredentials(ReaderDn, QStringLiteral("reader-secret"));
    QCOMPARE(names(search(ldap, QStringLiteral("Bright"))), QStringList {"Star Bright"});
    QVERIFY(ldap.getAuthState());
    QVERIFY(ldap.errorText().isEmpty());
}

void TestLdapDirectory::credentialsNeverGoOverAnOpenConnection()
{
    const QString password = QStringLiteral("reader-secret");
    // A server without TLS refuses StartTLS: no bind follows, and the user is told why.
    PrivateSlapd plain;
    QString error;
    // Started without the last argument, so this server has no TLS.
    QVERIFY2(plain.start(directoryEntries(), &error), qPrintable(error));
    LdapContactSearch ldap(new Directory(QUrl(plain.url())), true, nullptr);
    ldap.setCredentials(ReaderDn, password);
    QSignalSpy failed(&ldap, &LdapContactSearch::searchFailed);
    QSignalSpy refused(&ldap, &LdapContactSearch::authFailed);
    QSignalSpy results(&ldap, &LdapContactSearch::searchContactsResults);
    ldap.startSearch(ContactSearchData(QStringLiteral("Star*")), 0);
    QVERIFY(failed.wait(10000));
    QCOMPARE(results.count(), 0);
    // No bind was tried, so this counts as a failed search and not as refused credentials.
    QCOMPARE(refused.count(), 0);
    QVERIFY2(ldap.errorText().contains(QLatin1String("StartTLS")), qPrintable(ldap.errorText()));
    QVERIFY(!ldap.isSearching());

    // What goes over the wire to a server that takes anything: the request for TLS, never the
    // password.
    QTcpServer server;
    QVERIFY(server.listen(QHostAddress::LocalHost));
    QByteArray received;
    // The server lives in the same thread as the search and is served only while the test waits
    // below, so a search that blocked the thread would never get its connection accepted here.
    QObject::connect(&server, &QTcpServer::newConnection, &server, [&server, &received] {
        QTcpSocket* socket = server.nextPendingConnection();
        QObject::connect(socket, &QTcpSocket::readyRead, socket, [socket, &received] {
            received += socket->readAll();
            // The object identifier of StartTLS, which the request carries as readable text.
            // Closing the socket then ends the client's wait, and the bytes are gathered because a
            // request may come in pieces.
            if (received.contains("1.3.6.1.4.1.1466.20037"))
                socket->close();
        });
    });
    LdapContactSearch open(
        new Directory(QUrl(QStringLiteral("ldap://127.0.0.1:%1/dc=zarn,dc=example").arg(server.serverPort()))), true,
        nullptr);
    open.setCredentials(ReaderDn, password);
    QSignalSpy openFailed(&open, &LdapContactSearch::searchFailed);
    open.startSearch(ContactSearchData(QStringLiteral("Star*")), 0);
    QVERIFY(openFailed.wait(10000));
    QVERIFY(received.contains("1.3.6.1.4.1.1466.20037"));
    // A simple bind carries the password as it is, so it would show up in these bytes if one had
    // been sent.
    QVERIFY(!received.contains(password.toUtf8()));
}

void TestLdapDirectory::silentServerIsGivenUp()
{
    // Takes the connection and never answers.
    QTcpServer server;
    QVERIFY(server.listen(QHostAddress::LocalHost));
    LdapContactSearch ldap(
        new Directory(QUrl(QStringLiteral("ldap://127.0.0.1:%1/dc=zarn,dc=example").arg(server.serverPort()))), false,
        nullptr);
    QCOMPARE(ldap.timeLimit(), 20);
    // One second instead of the default 20 keeps the test short; the 15 seconds of the wait below
    // leave room for a slow machine.
    ldap.setTimeLimit(1);
    QSignalSpy failed(&ldap, &LdapContactSearch::searchFailed);
    ldap.startSearch(ContactSearchData(QStringLiteral("Star*")), 0);
    QVERIFY(failed.wait(15000));
    // The connection was made, so the search failed for want of an answer and not because the
    // server was unreachable.
    QVERIFY(server.hasPendingConnections());
    QVERIFY(!ldap.isSearching());
    QVERIFY2(ldap.errorText().contains(QLatin1String("in time")), qPrintable(ldap.errorText()));
}

void TestLdapDirectory::unreachableServerFails()
{
    LdapContactSearch ldap(
        new Directory(QUrl(QStringLiteral("ldap://127.0.0.1:%1/dc=zarn,dc=example").arg(PrivateSlapd::freePort()))),
        false, nullptr);
    QSignalSpy failed(&ldap, &LdapContactSearch::searchFailed);
    QSignalSpy results(&ldap, &LdapContactSearch::searchContactsResults);
    ldap.startSearch(ContactSearchData(QStringLiteral("Star*")), 0);
    // Even a connection refused at once is not reported from inside startSearch, so a caller may
    // connect or set its state after the call.
    QCOMPARE(failed.count(), 0);
    QVERIFY(failed.wait(10000));
    QCOMPARE(results.count(), 0);
    QVERIFY(!ldap.isSearching());

    // No server configured: refused from the event loop as well.
    LdapContactSearch none(new Directory(QUrl(QStringLiteral("http://127.0.0.1/dc=zarn"))), false, nullptr);
    // An http URL names no directory server, which counts as none configured.
    QSignalSpy noneFailed(&none, &LdapContactSearch::searchFailed);
    none.startSearch(ContactSearchData(QStringLiteral("Star*")), 0);
    QCOMPARE(noneFailed.count(), 0);
    QVERIFY(noneFailed.wait(5000));
}

void TestLdapDirectory::cancelledSearchNeverAnswers()
{
    LdapContactSearch ldap(new Directory(QUrl(m_Slapd.url())), false, nullptr);
    QSignalSpy results(&ldap, &LdapContactSearch::searchContactsResults);
    ldap.startSearch(ContactSearchData(QStringLiteral("Star*")), 1);
    ldap.cancelSearch();
    // Cancelling takes effect within the call, without a turn of the event loop.
    QVERIFY(!ldap.isSearching());
    // Keeps the event loop running, so that an answer still on its way would arrive and be
    // counted.
    QTest::qWait(300);
    QCOMPARE(results.count(), 0);
    // A newer search replaces an older one: only its answer comes.
    ldap.startSearch(ContactSearchData(QStringLiteral("Star*")), 2);
    // Started without cancelling the one before, which startSearch has to drop itself.
    ldap.startSearch(ContactSearchData(QStringLiteral("Bright*")), 3);
    QVERIFY(results.wait(10000));
    // Time for a second answer, from the replaced search, to show up if there were one.
    QTest::qWait(200);
    QCOMPARE(results.count(), 1);
    // The number tells whose answer it is: 3 belongs to the newer search.
    QCOMPARE(results.first().at(1).value<quint32>(), 3u);
    QCOMPARE(names(results.first().at(0).value<QList<ContactSearchResult>>()), QStringList {"Star Bright"});
}

QTEST_GUILESS_MAIN(TestLdapDirectory)
#include "tst_ldap_directory.moc"
