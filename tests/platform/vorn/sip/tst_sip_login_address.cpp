/*
 * Checks LoginAddress::parse(), which turns a typed address into host, port, registrar URI and
 * watched lines, or gives an empty optional. The rows of the two tables fix the grammar: the
 * scheme sip, a host, an optional port, then optional transport and watch parameters, each at most
 * once. accepted() compares the parsed fields, while refused() asks only that there is no result.
 */
#include "vorn/sip/login_address.h"

#include <QtTest>

using Vorn::Sip::LoginAddress;

// The SIP configuration's login address: what the sign-in registers at, and what it refuses.
class TestSipLoginAddress : public QObject
{
    Q_OBJECT
private slots:
    void accepted_data();
    void accepted();
    void refused_data();
    void refused();
};

void TestSipLoginAddress::accepted_data()
{
    // The first column is the input, the other four what must come out of it; a row's values have
    // to follow this order and these types.
    QTest::addColumn<QString>("address");
    QTest::addColumn<QString>("host");
    QTest::addColumn<int>("port");
    QTest::addColumn<QString>("registrar");
    QTest::addColumn<QStringList>("watched");
    // Without port and transport the address means 5060 over udp, and the registrar URI spells
    // both out.
    QTest::newRow("name, defaults") << "sip://pbx.example.com"
                                    << "pbx.example.com" << 5060 << "sip:pbx.example.com:5060;transport=udp"
                                    << QStringList();
    QTest::newRow("tls takes its own default port")
        << "sip://pbx.example.com;transport=tls"
        << "pbx.example.com" << 5061 << "sip:pbx.example.com:5061;transport=tls" << QStringList();
    QTest::newRow("port and tcp") << "sip://10.0.0.5:5070;transport=tcp"
                                  << "10.0.0.5" << 5070 << "sip:10.0.0.5:5070;transport=tcp" << QStringList();
    // Outer spaces go, and scheme, host and parameters are read in any case. The given port 5080
    // wins over the 5061 that tls would bring.
    QTest::newRow("case and spaces") << "  SIP://PBX.Example.com:5080;Transport=TLS "
                                     << "pbx.example.com" << 5080 << "sip:pbx.example.com:5080;transport=tls"
                                     << QStringList();
    // The brackets only keep the address's colons apart from the port's: host drops them, the
    // registrar URI puts them back.
    QTest::newRow("ipv6") << "sip://[::1]:5062;transport=tls"
                          << "::1" << 5062 << "sip:[::1]:5062;transport=tls" << QStringList();
    // The lines keep their order and may name a domain of their own; they do not show up in the
    // registrar URI.
    QTest::newRow("watched lines") << "sip://pbx.example.com;watch=bob,carol@example.org,d.e-f_1"
                                   << "pbx.example.com" << 5060 << "sip:pbx.example.com:5060;transport=udp"
                                   << QStringList {"bob", "carol@example.org", "d.e-f_1"};
    // The default port depends on the transport wherever that stands: tls comes last here and
    // still gives 5061, not 5060.
    QTest::newRow("watched lines before the transport")
        << "sip://pbx.example.com;watch=bob;transport=tls"
        << "pbx.example.com" << 5061 << "sip:pbx.example.com:5061;transport=tls" << QStringList {"bob"};
}

void TestSipLoginAddress::accepted()
{
    QFETCH(QString, address);
    QFETCH(QString, host);
    QFETCH(int, port);
    QFETCH(QString, registrar);
    QFETCH(QStringList, watched);
    const std::optional<LoginAddress> parsed = LoginAddress::parse(address);
    // Leaves the test when there is no result, so the lines below never reach into an empty
    // optional.
    QVERIFY(parsed);
    QCOMPARE(parsed->host, host);
    QCOMPARE(parsed->port, port);
    QCOMPARE(parsed->registrarUri(), registrar);
    QCOMPARE(parsed->watched, watched);
}

// Each row should have a single fault: refused() cannot tell why an address was refused, so a
// second fault would hide that the first is no longer caught.
void TestSipLoginAddress::refused_data()
{
    QTest::addColumn<QString>("address");
    QTest::newRow("empty") << "";
    QTest::newRow("no host") << "sip://";
    QTest::newRow("other scheme") << "xmpp://pbx.example.com";
    QTest::newRow("sips is not the form") << "sips://pbx.example.com";
    QTest::newRow("a user") << "sip://alice@pbx.example.com";
    QTest::newRow("a path") << "sip://pbx.example.com/register";
    QTest::newRow("port zero") << "sip://pbx.example.com:0";
    // Together with the row above this marks the range: 1 to 65535, the largest 16-bit number.
    QTest::newRow("port too large") << "sip://pbx.example.com:65536";
    QTest::newRow("unknown transport") << "sip://pbx.example.com;transport=sctp";
    QTest::newRow("another parameter") << "sip://pbx.example.com;maddr=10.0.0.1";
    QTest::newRow("empty label") << "sip://pbx..example.com";
    QTest::newRow("hyphen at a label's end") << "sip://pbx-.example.com";
    QTest::newRow("not an ipv6 address") << "sip://[1:2:3]";
    // In a SIP message a line break ends a header, so the rest of this address would become a
    // header of its own.
    QTest::newRow("line break") << "sip://pbx.example.com\r\nVia: x";
    QTest::newRow("transport twice") << "sip://pbx.example.com;transport=tcp;transport=tls";
    QTest::newRow("watch twice") << "sip://pbx.example.com;watch=bob;watch=carol";
    QTest::newRow("no watched line") << "sip://pbx.example.com;watch=";
    QTest::newRow("an empty watched line") << "sip://pbx.example.com;watch=bob,,carol";
    // Lines are compared without regard to case, so bob and Bob are one.
    QTest::newRow("a line watched twice") << "sip://pbx.example.com;watch=bob,Bob";
    QTest::newRow("a watched URI with parameters") << "sip://pbx.example.com;watch=sip:bob@x;lr";
    QTest::newRow("a watched line with a space") << "sip://pbx.example.com;watch=bob smith";
    QStringList many;
    // Counting up to and including MaxWatched gives one name more than allowed. The names differ,
    // so the row cannot be refused for a repeated line instead.
    for (int i = 0; i <= LoginAddress::MaxWatched; ++i)
        many.append(QStringLiteral("user%1").arg(i));
    QTest::newRow("too many watched lines") << "sip://pbx.example.com;watch=" + many.join(QLatin1Char(','));
}

void TestSipLoginAddress::refused()
{
    QFETCH(QString, address);
    QVERIFY(!LoginAddress::parse(address));
}

QTEST_GUILESS_MAIN(TestSipLoginAddress)
#include "tst_sip_login_address.moc"
