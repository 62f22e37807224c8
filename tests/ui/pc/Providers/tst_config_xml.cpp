/*
 * Checks how a configuration, whose values are found by numeric id, turns into the read-only
 * properties that QML sees. configWith() writes the values as XML and parses them, a
 * Providers::ConfigXML is built from the result, and propertiesOf() reads it back through the
 * meta-object. The outcome is compared with ConfigSnapshot's list of names and its map of
 * defaults, so a property that changes by mistake is noticed too. The properties are constant, so
 * the values have to be taken when the object is built, and one test deletes the configuration
 * before reading them.
 */
#include "Providers/config_xml.h"
#include "support/config_snapshot.h"
#include "vorn/configuration/config.h"

#include <QMetaEnum>
#include <QMetaProperty>
#include <QPointer>
#include <QtTest>

#include <memory>

namespace {

// A configuration holding the given ids; a null text leaves the id out.
std::unique_ptr<Vorn::Configuration::Config> configWith(const QMap<int, QString>& values)
{
    QString xml = QStringLiteral("<configuration name=\"Test\">");
    // The text is escaped because a bare ampersand, as in the banner address below, would break
    // the XML. An empty text that is not null still writes its element, which keeps "empty" and
    // "absent" apart in the data rows.
    for (auto it = values.constBegin(); it != values.constEnd(); ++it)
        if (!it.value().isNull())
            xml += QStringLiteral("<value id=\"%1\">%2</value>").arg(it.key()).arg(it.value().toHtmlEscaped());
    xml += QStringLiteral("</configuration>");
    return std::make_unique<Vorn::Configuration::Config>(QSTB(xml), QString());
}

// Every property through the meta-object, as QML reads them.
QVariantMap propertiesOf(const QObject& object)
{
    QVariantMap values;
    // A name without a property gives an invalid QVariant, so a missing property makes the map
    // comparison fail instead of passing unseen.
    for (const QString& name : ConfigSnapshot::propertyNames())
        values.insert(name, object.property(name.toLatin1().constData()));
    return values;
}

} // namespace

// The tests share no state: each builds its own configuration and snapshot, so there is no init()
// or cleanup().
class TestConfigXml : public QObject
{
    Q_OBJECT

private slots:
    void propertiesForQml();
    void transferTypeEnumeration();
    void withoutConfiguration();
    void eachValueFromItsId_data();
    void eachValueFromItsId();
    void callTransferType_data();
    void callTransferType();
    void voiceMailEnabled_data();
    void voiceMailEnabled();
    void snapshotOutlivesTheConfiguration();
    void ownedByItsParent();
};

void TestConfigXml::propertiesForQml()
{
    const QMetaObject& meta = QML::ConfigXML::staticMetaObject;
    QStringList names;
    // Starting at propertyOffset() leaves out what is inherited, such as QObject's objectName.
    for (int i = meta.propertyOffset(); i < meta.propertyCount(); ++i) {
        const QMetaProperty property = meta.property(i);
        names.append(QString::fromLatin1(property.name()));
        // A constant property tells QML that a binding need not watch it, which fits values that
        // never change after construction and have no notify signal.
        QVERIFY2(property.isConstant(), property.name());
        QVERIFY2(!property.isWritable(), property.name());
        QVERIFY2(!property.hasNotifySignal(), property.name());
    }
    // Compares the order as well, so a property added to the class needs its name at the same
    // place in ConfigSnapshot's list.
    QCOMPARE(names, ConfigSnapshot::propertyNames());
    QCOMPARE(meta.property(meta.indexOfProperty("bannerUrl")).type(), QVariant::String);
    QCOMPARE(meta.property(meta.indexOfProperty("bannerHeight")).type(), QVariant::Int);
    QCOMPARE(meta.property(meta.indexOfProperty("callTransferType")).type(), QVariant::Int);
    QCOMPARE(meta.property(meta.indexOfProperty("presenceEnabled")).type(), QVariant::Bool);
}

void TestConfigXml::transferTypeEnumeration()
{
    // fromType() works only for an enumeration registered with the meta-object system, which QML
    // needs as well to know its keys.
    const QMetaEnum type = QMetaEnum::fromType<QML::ConfigXML::CallTransferType>();
    QCOMPARE(QString::fromLatin1(type.name()), QStringLiteral("CallTransferType"));
    QCOMPARE(type.keyCount(), 4);
    // The numbers matter because callTransferType is an int property, and its value is compared
    // with these keys.
    QCOMPARE(type.keyToValue("NoCT"), 0);
    QCOMPARE(type.keyToValue("TalkFirstCT"), 1);
    QCOMPARE(type.keyToValue("BlindCT"), 2);
    QCOMPARE(type.keyToValue("FullCT"), 3);
}

void TestConfigXml::withoutConfiguration()
{
    // A null configuration is allowed and gives the default for every property.
    const Providers::ConfigXML snapshot(nullptr, nullptr);
    QCOMPARE(propertiesOf(snapshot), ConfigSnapshot::unconfiguredValues());
}

// Each row is named after its id and sets that id alone, with a text that moves its property away
// from the default. The expected value is a QVariant because the properties are of type bool, int
// and string.
void TestConfigXml::eachValueFromItsId_data()
{
    QTest::addColumn<int>("id");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("property");
    QTest::addColumn<QVariant>("expected");

    QTest::newRow("86") << 86 << "true"
                        << "playingFileIntoCall" << QVariant(true);
    QTest::newRow("75") << 75 << "full"
                        << "callTransferType" << QVariant(3);
    QTest::newRow("132") << 132 << "true"
                         << "offlineMsgIndicatorEnabled" << QVariant(true);
    QTest::newRow("68") << 68 << "true"
                        << "conferenceBridgeAutoDetect" << QVariant(true);
    QTest::newRow("61") << 61 << "true"
                        << "roomsUseQDM" << QVariant(true);
    QTest::newRow("70") << 70 << "true"
                        << "conferenceModeratorControls" << QVariant(true);
    QTest::newRow("6") << 6 << "true"
                       << "presenceEnabled" << QVariant(true);
    QTest::newRow("395") << 395 << "true"
                         << "locationEnabled" << QVariant(true);
    QTest::newRow("63") << 63 << "true"
                        << "projectRoomsEnabled" << QVariant(true);
    // Unlike the "true" rows, this property is on because there is a text at all, as
    // voiceMailEnabled_data() shows in detail.
    QTest::newRow("128") << 128 << "8000"
                         << "voiceMailEnabled" << QVariant(true);
    QTest::newRow("126") << 126 << "true"
                         << "visualVoiceMailEnabled" << QVariant(true);
    QTest::newRow("392") << 392 << "true"
                         << "bannerEnabled" << QVariant(true);
    // The ampersand has to come back unchanged after being escaped by configWith() and parsed
    // again.
    QTest::newRow("393") << 393 << "https://example.org/banner?a=1&b=2"
                         << "bannerUrl" << QVariant(QStringLiteral("https://example.org/banner?a=1&b=2"));
    QTest::newRow("394") << 394 << "72"
                         << "bannerHeight" << QVariant(72);
}

void TestConfigXml::eachValueFromItsId()
{
    QFETCH(int, id);
    QFETCH(QString, text);
    QFETCH(QString, property);
    QFETCH(QVariant, expected);

    const auto config = configWith({{id, text}});
    const Providers::ConfigXML snapshot(config.get(), nullptr);
    // That property changes, every other one keeps its default.
    QVariantMap values = ConfigSnapshot::unconfiguredValues();
    // Replaces the default under the same key, so the map keeps its size and the comparison covers
    // the untouched properties too.
    values.insert(property, expected);
    QCOMPARE(propertiesOf(snapshot), values);
}

// The text must match exactly. Another case, a blank before or after it, or the number of the type
// all give NoCT, just as an empty or absent value does.
void TestConfigXml::callTransferType_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("type");

    QTest::newRow("talk-first") << "talk-first" << int(QML::ConfigXML::TalkFirstCT);
    QTest::newRow("blind") << "blind" << int(QML::ConfigXML::BlindCT);
    QTest::newRow("full") << "full" << int(QML::ConfigXML::FullCT);
    QTest::newRow("capital letter") << "Blind" << int(QML::ConfigXML::NoCT);
    QTest::newRow("trailing blank") << "blind " << int(QML::ConfigXML::NoCT);
    QTest::newRow("leading blank") << " full" << int(QML::ConfigXML::NoCT);
    QTest::newRow("talk first") << "talk first" << int(QML::ConfigXML::NoCT);
    QTest::newRow("number") << "2" << int(QML::ConfigXML::NoCT);
    QTest::newRow("empty") << "" << int(QML::ConfigXML::NoCT);
    // A null QString makes configWith() leave the id out, while "" in the row above writes an
    // empty value.
    QTest::newRow("absent") << QString() << int(QML::ConfigXML::NoCT);
}

void TestConfigXml::callTransferType()
{
    QFETCH(QString, text);
    QFETCH(int, type);
    const auto config = configWith({{75, text}});
    const Providers::ConfigXML snapshot(config.get(), nullptr);
    QCOMPARE(snapshot.callTransferType(), type);
    // Reads the value as QML does, which must agree with the direct call.
    QCOMPARE(snapshot.property("callTransferType").toInt(), type);
}

// Any text that is not empty switches it on, even "false" and "0", because the value is not read
// as a boolean.
void TestConfigXml::voiceMailEnabled_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("enabled");

    QTest::newRow("number") << "8000" << true;
    QTest::newRow("false") << "false" << true;
    QTest::newRow("zero") << "0" << true;
    // A single blank counts as text, so it must survive the parsing of the XML.
    QTest::newRow("blank") << " " << true;
    QTest::newRow("empty") << "" << false;
    QTest::newRow("absent") << QString() << false;
}

void TestConfigXml::voiceMailEnabled()
{
    QFETCH(QString, text);
    QFETCH(bool, enabled);
    const auto config = configWith({{128, text}});
    QCOMPARE(Providers::ConfigXML(config.get(), nullptr).voiceMailEnabled(), enabled);
}

void TestConfigXml::snapshotOutlivesTheConfiguration()
{
    // The "false" for 126 and the empty text for 128 leave their properties at the default, so
    // neither is added to the expected map below.
    auto config = configWith(
        {{6, "true"}, {75, "talk-first"}, {393, "https://example.org/b"}, {394, "40"}, {126, "false"}, {128, ""}});
    const Providers::ConfigXML snapshot(config.get(), nullptr);
    // From here on, a getter that still looked into the configuration would read freed memory. All
    // values must have been copied by the constructor.
    config.reset();

    QVariantMap values = ConfigSnapshot::unconfiguredValues();
    values.insert(QStringLiteral("presenceEnabled"), true);
    values.insert(QStringLiteral("callTransferType"), 1);
    values.insert(QStringLiteral("bannerUrl"), QStringLiteral("https://example.org/b"));
    values.insert(QStringLiteral("bannerHeight"), 40);
    QCOMPARE(propertiesOf(snapshot), values);
    QCOMPARE(snapshot.presenceEnabled(), true);
    QCOMPARE(snapshot.bannerUrl(), QStringLiteral("https://example.org/b"));
    QCOMPARE(snapshot.bannerHeight(), 40);
}

void TestConfigXml::ownedByItsParent()
{
    auto parent = std::make_unique<QObject>();
    // QPointer turns null when its object is deleted, so it can show that the parent deleted the
    // snapshot without touching freed memory.
    QPointer<QML::ConfigXML> snapshot = new Providers::ConfigXML(nullptr, parent.get());
    QCOMPARE(snapshot->parent(), parent.get());
    parent.reset();
    QVERIFY(snapshot.isNull());
}

// Nothing here needs a window, so a QCoreApplication is enough and the test runs without a
// display.
QTEST_GUILESS_MAIN(TestConfigXml)
#include "tst_config_xml.moc"
