/*
 * Parses small configuration documents and checks what can be read back: the name, the path handed
 * in, and values looked up by number. A document counts as valid only with the right root element
 * and a non-empty name; otherwise the object still exists, but with an empty name and no values.
 * Values can be read as a variant or through the typed reads, and both have to agree. An id that
 * is not there gives an invalid variant, which differs from a value that is present but empty.
 */
#include "vorn/configuration/config.h"

#include <QtTest>

#include <memory>

using Vorn::Configuration::Config;
using Vorn::Configuration::Id;

namespace {

// The bytes are gone when this returns, so the configuration must have taken what it needs during
// construction; inputIsNotKept checks that rule on its own.
std::unique_ptr<Config> configFrom(const QString& xml, const QString& path = QString())
{
    const Zu::Bytes bytes = QSTB(xml);
    return std::make_unique<Config>(bytes, path);
}

// values_data repeats these ids and texts, so a change here needs the same change there. Ids 1, 86
// and 999 must stay unused, because unknownIdIsInvalid looks them up.
const QString Sample = QStringLiteral("<?xml version=\"1.0\"?>\n"
                                      "<configuration name=\"Provider One\">\n"
                                      "  <value id=\"0\">false</value>\n"
                                      "  <value id=\"85\">true</value>\n"
                                      "  <value id=\"75\">blind </value>\n"
                                      "  <value id=\"184\">300</value>\n"
                                      "  <value id=\"393\">https://example.org/banner?a=1&amp;b=2</value>\n"
                                      "  <value id=\"397\"></value>\n"
                                      "  <value id=\"16\">Grüße</value>\n"
                                      "  <value id=\"128\">0</value>\n"
                                      "</configuration>\n");

} // namespace

class TestConfig : public QObject
{
    Q_OBJECT

private slots:
    void name();
    void values_data();
    void values();
    void unknownIdIsInvalid();
    void invalidConfigurations_data();
    void invalidConfigurations();
    void firstValueOfAnIdCounts();
    void onlyValuesWithAPlainIdCount_data();
    void onlyValuesWithAPlainIdCount();
    void inputIsNotKept();
};

void TestConfig::name()
{
    const auto config = configFrom(Sample, QStringLiteral("/data/config.xml"));
    QCOMPARE(config->getName(), QStringLiteral("Provider One"));
    QCOMPARE(config->path(), QStringLiteral("/data/config.xml"));
}

// The bool and int columns follow QVariant's conversion of a string: empty, "0" and "false" are
// false and other text is true, so "300" and even "blind " are true. Text that is no number
// converts to 0.
void TestConfig::values_data()
{
    QTest::addColumn<int>("id");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("asBool");
    QTest::addColumn<int>("asInt");

    QTest::newRow("false") << 0 << "false" << false << 0;
    QTest::newRow("true") << 85 << "true" << true << 0;
    QTest::newRow("trailing blank kept") << 75 << "blind " << true << 0;
    QTest::newRow("number") << 184 << "300" << true << 300;
    QTest::newRow("address with entity") << 393 << "https://example.org/banner?a=1&b=2" << true << 0;
    QTest::newRow("set but empty") << 397 << "" << false << 0;
    QTest::newRow("non-ASCII") << 16 << QStringLiteral("Grüße") << true << 0;
    QTest::newRow("digit zero") << 128 << "0" << false << 0;
}

void TestConfig::values()
{
    QFETCH(int, id);
    QFETCH(QString, text);
    QFETCH(bool, asBool);
    QFETCH(int, asInt);

    const auto config = configFrom(Sample);
    const QVariant value = config->value(id);
    // Checked first because an empty value and a missing one give the same text, bool and number;
    // validity alone tells them apart.
    QVERIFY(value.isValid());
    QCOMPARE(value.toString(), text);
    QCOMPARE(value.toBool(), asBool);
    QCOMPARE(value.toInt(), asInt);

    // The named reads convert the same text.
    const Id named = Id(id);
    QCOMPARE(config->value(named), value);
    QCOMPARE(config->flag(named), asBool);
    QCOMPARE(config->text(named), text);
    QCOMPARE(config->number(named), asInt);
    // The free function takes a pointer, so callers may have no configuration; with a real one it
    // must agree with the member.
    QCOMPARE(Vorn::Configuration::flag(config.get(), named), asBool);
}

void TestConfig::unknownIdIsInvalid()
{
    const auto config = configFrom(Sample);
    // 1 and 86 sit right beside the existing ids 0 and 85, so a look-up that settles for the
    // nearest id would be noticed.
    for (int id : {1, 86, 999, -1}) {
        const QVariant value = config->value(id);
        QVERIFY(!value.isValid());
        QCOMPARE(value.toBool(), false);
        QCOMPARE(value.toString(), QString());
        QCOMPARE(value.toInt(), 0);
        QCOMPARE(config->flag(Id(id)), false);
        QCOMPARE(config->text(Id(id)), QString());
        QCOMPARE(config->number(Id(id)), 0);
    }
    // No configuration at all reads every flag as false.
    QCOMPARE(Vorn::Configuration::flag(nullptr, Id::AudioCalls), false);
}

void TestConfig::invalidConfigurations_data()
{
    QTest::addColumn<QString>("xml");

    QTest::newRow("no name") << "<configuration><value id=\"85\">true</value></configuration>";
    QTest::newRow("empty name") << "<configuration name=\"\"><value id=\"85\">true</value></configuration>";
    QTest::newRow("other root") << "<config name=\"A\"><value id=\"85\">true</value></config>";
    // XML names are case-sensitive, so this is a different root element.
    QTest::newRow("root in capitals") << "<Configuration name=\"A\"><value id=\"85\">true</value></Configuration>";
    QTest::newRow("name in a child") << "<configuration><name>A</name><value id=\"85\">true</value></configuration>";
    // The name has been read before the wrong end tag turns up, so a reader that kept its partial
    // result would report "A".
    QTest::newRow("malformed") << "<configuration name=\"A\"><value id=\"85\">true</configuration>";
    QTest::newRow("empty document") << "";
    QTest::newRow("garbage") << "\x01\x02 not xml at all";
}

void TestConfig::invalidConfigurations()
{
    QFETCH(QString, xml);
    const auto config = configFrom(xml);
    // An invalid document raises no error at construction; the empty name is what callers can test
    // for.
    QVERIFY(config->getName().isEmpty());
    QVERIFY(!config->value(85).isValid());
}

// Document order decides between duplicates. An empty element takes the id too: id 6 stays empty
// and "later" is not used to fill it.
void TestConfig::firstValueOfAnIdCounts()
{
    const auto config = configFrom(QStringLiteral("<configuration name=\"A\">"
                                                  "<value id=\"5\">first</value>"
                                                  "<value id=\"5\">second</value>"
                                                  "<value id=\"6\"/>"
                                                  "<value id=\"6\">later</value>"
                                                  "</configuration>"));
    QCOMPARE(config->value(5).toString(), QStringLiteral("first"));
    QVERIFY(config->value(6).isValid());
    QCOMPARE(config->value(6).toString(), QString());
}

// For a refused element, the id column holds the number a more lenient reader might have stored it
// under, such as 7 for "+7" or "7.0". Looking up that number shows that the value did not slip in
// there.
void TestConfig::onlyValuesWithAPlainIdCount_data()
{
    QTest::addColumn<QString>("element");
    QTest::addColumn<int>("id");
    QTest::addColumn<bool>("counted");

    QTest::newRow("plain") << "<value id=\"7\">x</value>" << 7 << true;
    QTest::newRow("leading zeros") << "<value id=\"007\">x</value>" << 7 << true;
    QTest::newRow("zero") << "<value id=\"0\">x</value>" << 0 << true;
    QTest::newRow("negative") << "<value id=\"-7\">x</value>" << -7 << false;
    QTest::newRow("plus sign") << "<value id=\"+7\">x</value>" << 7 << false;
    QTest::newRow("blank") << "<value id=\" 7\">x</value>" << 7 << false;
    QTest::newRow("fraction") << "<value id=\"7.0\">x</value>" << 7 << false;
    QTest::newRow("hex") << "<value id=\"0x7\">x</value>" << 7 << false;
    // A Unicode digit seven: QChar counts it as a digit, but an id takes ASCII digits only.
    QTest::newRow("other digits") << QStringLiteral("<value id=\"٧\">x</value>") << 7 << false;
    // 99999999999 less 23 times 4294967296 leaves 1215752191.
    QTest::newRow("too large") << "<value id=\"99999999999\">x</value>" << 1215752191
                               << false; // what a wrapped 32-bit conversion would give
    // A failed conversion commonly yields 0, so a value without an id must not turn up under id 0.
    QTest::newRow("no id") << "<value>x</value>" << 0 << false;
    QTest::newRow("other element") << "<setting id=\"7\">x</setting>" << 7 << false;
    // Values count only as direct children of the root.
    QTest::newRow("nested deeper") << "<group><value id=\"7\">x</value></group>" << 7 << false;
}

void TestConfig::onlyValuesWithAPlainIdCount()
{
    QFETCH(QString, element);
    QFETCH(int, id);
    QFETCH(bool, counted);
    const auto config = configFrom(QStringLiteral("<configuration name=\"A\">%1</configuration>").arg(element));
    // A refused element is skipped by itself; the configuration around it stays valid.
    QCOMPARE(config->getName(), QStringLiteral("A"));
    QCOMPARE(config->value(id).isValid(), counted);
    if (counted)
        QCOMPARE(config->value(id).toString(), QStringLiteral("x"));
}

void TestConfig::inputIsNotKept()
{
    // Held on the heap so that reset() frees the bytes before the reads below; a configuration
    // still pointing into them would then read freed memory.
    auto bytes
        = std::make_unique<QByteArray>("<configuration name=\"Kept\"><value id=\"1\">yes</value></configuration>");
    const Config config(Zu::Bytes::Use(bytes->constData(), size_t(bytes->size())), QString());
    bytes.reset();
    QCOMPARE(config.getName(), QStringLiteral("Kept"));
    QCOMPARE(config.value(1).toString(), QStringLiteral("yes"));
}

QTEST_GUILESS_MAIN(TestConfig)
#include "tst_config.moc"
