/*
 * Checks that Os::LocalTimeZone::pin() points TZ at a zone file only while TZ is unset, and that a
 * living LocalTimeZone object makes the process follow that file when it is replaced. TZ and the C
 * library's zone belong to the whole process, so init() resets both before each test and each
 * table row. The effect is measured as the UTC offset of one fixed instant. Zone files are copied
 * from the system's database, and without it the suite is skipped.
 */
#include "os/local_time_zone.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <ctime>

namespace {

const QString ZoneInfo = QStringLiteral("/usr/share/zoneinfo/");
// Winter in both zones: one hour east of UTC in Berlin, nine in Tokyo.
const QDateTime Instant(QDate(2026, 1, 15), QTime(12, 0), Qt::UTC);

int localOffset()
{
    return Instant.toLocalTime().offsetFromUtc();
}

// Puts a copy of the zone at file as the system's tools do: a new file moved over the old one.
bool installZone(const QString& zone, const QString& file)
{
    const QString staged = file + QLatin1String(".new");
    // QFile::copy() does not overwrite, so a leftover staged file would make the copy fail. The
    // staged file lies beside the target, which keeps the rename within one file system.
    QFile::remove(staged);
    return QFile::copy(ZoneInfo + zone, staged) && std::rename(qPrintable(staged), qPrintable(file)) == 0;
}

} // namespace

class TestLocalTimeZone : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void pinsOnlyAnUnsetZone_data();
    void pinsOnlyAnUnsetZone();
    void followsTheZoneFileWhenItChanges();

private:
    QTemporaryDir m_Dir;
};

void TestLocalTimeZone::initTestCase()
{
    if (!QFileInfo::exists(ZoneInfo + QLatin1String("Europe/Berlin")))
        QSKIP("the time zone database is not installed");
    QVERIFY(m_Dir.isValid());
}

void TestLocalTimeZone::init()
{
    qunsetenv("TZ");
    tzset();
}

void TestLocalTimeZone::pinsOnlyAnUnsetZone_data()
{
    QTest::addColumn<QByteArray>("tz");
    QTest::addColumn<bool>("fileExists");
    QTest::addColumn<bool>("pinned");
    QTest::addColumn<QByteArray>("expectedTz");
    QTest::addColumn<int>("expectedOffset");

    // FILE stands for the path of the row's zone file, which the test fills in.
    QTest::newRow("unset") << QByteArray() << true << true << QByteArray(":FILE") << 3600;
    QTest::newRow("set by the user") << QByteArray("Asia/Tokyo") << true << false << QByteArray("Asia/Tokyo")
                                     << 9 * 3600;
    QTest::newRow("no zone file") << QByteArray() << false << false << QByteArray() << 0;
}

void TestLocalTimeZone::pinsOnlyAnUnsetZone()
{
    QFETCH(QByteArray, tz);
    QFETCH(bool, fileExists);
    QFETCH(bool, pinned);
    QFETCH(QByteArray, expectedTz);
    QFETCH(int, expectedOffset);

    // The file name comes from the row's tag, so "no zone file" looks for a file that no other row
    // has created.
    const QString file = m_Dir.filePath(QString::fromLatin1(QTest::currentDataTag()).replace(' ', '_'));
    if (fileExists)
        QVERIFY(installZone(QStringLiteral("Europe/Berlin"), file));
    // A null array leaves TZ unset; an empty but non-null one would count as set.
    if (!tz.isNull()) {
        qputenv("TZ", tz);
        tzset();
    }

    QCOMPARE(Os::LocalTimeZone::pin(file), pinned);
    QCOMPARE(qgetenv("TZ"), expectedTz.replace("FILE", QFile::encodeName(file)));
    QCOMPARE(localOffset(), expectedOffset);
}

void TestLocalTimeZone::followsTheZoneFileWhenItChanges()
{
    const QString file = m_Dir.filePath(QStringLiteral("localtime"));
    QVERIFY(installZone(QStringLiteral("Europe/Berlin"), file));
    QVERIFY(Os::LocalTimeZone::pin(file));
    Os::LocalTimeZone zone;
    QCOMPARE(localOffset(), 3600);

    // Set anew, and set back: each change is read, whichever spelling TZ has by then.
    QVERIFY(installZone(QStringLiteral("Asia/Tokyo"), file));
    // The change arrives through the event loop, which QTRY_COMPARE keeps running while it
    // retries.
    QTRY_COMPARE(localOffset(), 9 * 3600);
    QVERIFY(installZone(QStringLiteral("Europe/Berlin"), file));
    QTRY_COMPARE(localOffset(), 3600);
    QVERIFY(installZone(QStringLiteral("America/New_York"), file));
    QTRY_COMPARE(localOffset(), -5 * 3600);
}

QTEST_GUILESS_MAIN(TestLocalTimeZone)
#include "tst_local_time_zone.moc"
