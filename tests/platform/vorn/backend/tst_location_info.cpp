/*
 * Exercises the text fields of a location record through its setters and getters, and checks which
 * of them decide emptiness and equality. The tests name a field by a plain string, so setField,
 * getField and kFields have to agree on the same names. The IP address is stored, copied and
 * cleared like the rest, but neither isEmpty() nor the comparisons take it into account, and the
 * "counts" column carries that difference into the checks.
 */
#include "vorn/backend/utils/location_info.h"

#include <QtTest>

using Vorn::Utils::Location::Info;

namespace {

// An unknown name aborts the run, so a mistyped data row cannot pass unnoticed.
void setField(Info& info, const QString& field, const QString& value)
{
    if (field == QLatin1String("ip address"))
        info.setIpAddress(value);
    else if (field == QLatin1String("time zone"))
        info.setTimeZone(value);
    else if (field == QLatin1String("manual location"))
        info.setManualLocation(value);
    else if (field == QLatin1String("city"))
        info.setCity(value);
    else if (field == QLatin1String("country"))
        info.setCountry(value);
    else if (field == QLatin1String("state"))
        info.setState(value);
    else
        qFatal("unknown field %s", qPrintable(field));
}

QString getField(const Info& info, const QString& field)
{
    if (field == QLatin1String("ip address"))
        return info.getIpAddress();
    if (field == QLatin1String("time zone"))
        return info.getTimeZone();
    if (field == QLatin1String("manual location"))
        return info.getManualLocation();
    if (field == QLatin1String("city"))
        return info.getCity();
    if (field == QLatin1String("country"))
        return info.getCountry();
    // Whatever matched none of the names above reads the state, so a further field needs its own
    // branch here.
    return info.getState();
}

const QStringList kFields {"ip address", "time zone", "manual location", "city", "country", "state"};

// Gives each field a text of its own, such as "city value", so that two mixed-up fields would
// show.
Info filled()
{
    Info info;
    for (const QString& field : kFields)
        setField(info, field, field + QStringLiteral(" value"));
    return info;
}

} // namespace

class TestLocationInfo : public QObject
{
    Q_OBJECT

private slots:
    void newRecordIsEmpty();
    void fields_data();
    void fields();
    void clearEmptiesEverything();
    void copiesAreIndependent();
};

void TestLocationInfo::newRecordIsEmpty()
{
    const Info info;
    QVERIFY(info.isEmpty());
    for (const QString& field : kFields)
        QCOMPARE(getField(info, field), QString());
    QVERIFY(info == Info());
}

void TestLocationInfo::fields_data()
{
    QTest::addColumn<QString>("field");
    QTest::addColumn<bool>("counts");

    // The IP address is where the location was looked up from, not part of the place.
    QTest::newRow("ip address") << "ip address" << false;
    QTest::newRow("time zone") << "time zone" << true;
    QTest::newRow("manual location") << "manual location" << true;
    QTest::newRow("city") << "city" << true;
    QTest::newRow("country") << "country" << true;
    QTest::newRow("state") << "state" << true;
}

void TestLocationInfo::fields()
{
    QFETCH(QString, field);
    QFETCH(bool, counts);

    Info only;
    setField(only, field, QStringLiteral("Ljubljana"));
    QCOMPARE(getField(only, field), QStringLiteral("Ljubljana"));
    for (const QString& other : kFields)
        if (other != field)
            QCOMPARE(getField(only, other), QString());
    // With just the IP address set, the record still reports empty and equals a new one, although
    // the getter returns "Ljubljana".
    QCOMPARE(only.isEmpty(), !counts);
    QCOMPARE(only == Info(), !counts);

    Info a = filled();
    Info b = filled();
    // No filled value is "elsewhere", so a and b now differ in exactly this field.
    setField(b, field, QStringLiteral("elsewhere"));
    QCOMPARE(a == b, !counts);
    QCOMPARE(b == a, !counts);
    QCOMPARE(a != b, counts);
}

void TestLocationInfo::clearEmptiesEverything()
{
    Info info = filled();
    QVERIFY(!info.isEmpty());
    info.clear();
    QVERIFY(info.isEmpty());
    // isEmpty() ignores the IP address, so each field is read to notice one that clear() left
    // behind.
    for (const QString& field : kFields)
        QCOMPARE(getField(info, field), QString());
}

void TestLocationInfo::copiesAreIndependent()
{
    Info original = filled();
    const Info copy = original;
    QVERIFY(copy == original);
    original.setCity(QStringLiteral("Maribor"));
    QCOMPARE(copy.getCity(), QStringLiteral("city value"));
    QVERIFY(!(copy == original));
}

QTEST_GUILESS_MAIN(TestLocationInfo)
#include "tst_location_info.moc"
