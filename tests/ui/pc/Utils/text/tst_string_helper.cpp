/*
 * Checks helpers that name event types, keep a window on top, move times to a UTC offset, format
 * sizes and times, and turn numeric codes into texts. Most tests take their input and expected
 * result from rows. Some depend on the process environment: main() sets the time zone and locale
 * before the application object exists, and initTestCase() confirms that both took effect. A last
 * test collects texts with a marking translator installed to see that they are looked up in the
 * right context.
 */
#include "Utils/text/string_helper.h"

#include "support/marking_translator.h"

#include <QApplication>
#include <QEvent>
#include <QTimeZone>
#include <QWidget>
#include <QtTest>

#include <ctime>

using Utils::StringHelper;

class TestStringHelper : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();

    void eventTypeName_data();
    void eventTypeName();
    void setWindowTopmost();

    void timeAtUtcOffset_data();
    void timeAtUtcOffset();
    void timeInDaylightSavingGapKeepsItsClock();
    void malformedOffset_data();
    void malformedOffset();
    void currentTimeAtUtcOffset_data();
    void currentTimeAtUtcOffset();

    void formatSize_data();
    void formatSize();
    void formatTimeWithoutSeconds_data();
    void formatTimeWithoutSeconds();
    void formatTimeWithoutSecondsUsesTheSystemLocale();
    void shortFormatsWithoutSecondsStayUnchanged();

    void codeTexts_data();
    void codeTexts();
    void textsAreTranslatedInTheirContext();
};

// If a check here fails, QtTest runs none of the test functions, so a wrong environment cannot
// pass for a good result.
void TestStringHelper::initTestCase()
{
    // main() chose the local zone; without it the daylight-saving cases prove nothing.
    QVERIFY(!QDateTime(QDate(2026, 3, 29), QTime(2, 30), Qt::LocalTime).isValid());
    QVERIFY(QLocale::system().timeFormat(QLocale::ShortFormat).contains(QLatin1Char('s')));
}

void TestStringHelper::eventTypeName_data()
{
    // A plain int and not QEvent::Type, so that numbers without an enumerator can be passed too.
    QTest::addColumn<int>("type");
    QTest::addColumn<QString>("name");

    QTest::newRow("None") << int(QEvent::None) << "None";
    QTest::newRow("MouseButtonPress") << int(QEvent::MouseButtonPress) << "MouseButtonPress";
    QTest::newRow("Show") << int(QEvent::Show) << "Show";
    QTest::newRow("WindowActivate") << int(QEvent::WindowActivate) << "WindowActivate";
    QTest::newRow("User") << int(QEvent::User) << "User";
    // User is 1000, and 1001 has no enumerator of its own, so the name is empty and not that of
    // the nearest one.
    QTest::newRow("no key") << int(QEvent::User) + 1 << "";
    QTest::newRow("negative") << -1 << "";
}

void TestStringHelper::eventTypeName()
{
    QFETCH(int, type);
    QFETCH(QString, name);
    QCOMPARE(StringHelper::eventTypeName(type), name);
}

void TestStringHelper::setWindowTopmost()
{
    QWidget window;
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));

    QVERIFY(StringHelper::setWindowTopmost(&window, true));
    QVERIFY(window.windowFlags() & Qt::WindowStaysOnTopHint);
    // Changing window flags through QWidget hides a visible window, so this catches a helper that
    // sets the flag without showing the window again.
    QVERIFY(window.isVisible());
    QVERIFY(StringHelper::setWindowTopmost(&window, false));
    QVERIFY(!(window.windowFlags() & Qt::WindowStaysOnTopHint));
    QVERIFY(window.isVisible());

    // A null window is reported as false and must not crash.
    QVERIFY(!StringHelper::setWindowTopmost(nullptr, true));
}

void TestStringHelper::timeAtUtcOffset_data()
{
    QTest::addColumn<QDateTime>("instant");
    QTest::addColumn<QString>("offset");
    QTest::addColumn<QDateTime>("clock"); // what a clock at the offset reads, as a plain date and time
    QTest::addColumn<int>("offsetSeconds");

    const QDateTime noon(QDate(2026, 1, 15), QTime(12, 0), Qt::UTC);
    const auto clock
        = [](int day, int hour, int minute) { return QDateTime(QDate(2026, 1, day), QTime(hour, minute)); };
    // 12:00 plus 5 h 30 min is 17:30, and 5 * 3600 + 30 * 60 gives 19800 seconds.
    QTest::newRow("plus") << noon << "+05:30" << clock(15, 17, 30) << 19800;
    QTest::newRow("no sign counts as plus") << noon << "05:30" << clock(15, 17, 30) << 19800;
    QTest::newRow("minus") << noon << "-05:30" << clock(15, 6, 30) << -19800;
    // The sign has to apply to the minutes as well. Taken from the hours alone it would be lost,
    // because -00 is just 0; the right result is 12:00 less 45 minutes, 11:15.
    QTest::newRow("minus minutes only") << noon << "-00:45" << clock(15, 11, 15) << -2700;
    QTest::newRow("zero") << noon << "+00:00" << clock(15, 12, 0) << 0;
    // The instant is 23:00 UTC, so three hours more give 02:00 on the 16th.
    QTest::newRow("into the next day") << noon.addSecs(11 * 3600) << "+03:00" << clock(16, 2, 0) << 10800;
    // The instant is 01:00 UTC on the 15th, and ten hours less give 15:00 on the 14th.
    QTest::newRow("into the previous day") << noon.addSecs(-11 * 3600) << "-10:00" << clock(14, 15, 0) << -36000;

    // The clock at +02:00 reads 02:30 while Berlin skips from 02:00 to 03:00.
    const QDateTime gap(QDate(2026, 3, 29), QTime(2, 30));
    QTest::newRow("in Berlin's gap, from UTC")
        << QDateTime(QDate(2026, 3, 29), QTime(0, 30), Qt::UTC) << "+02:00" << gap << 7200;
    // Before the change Berlin is at +01:00, so 01:30 there is 00:30 UTC, the same instant as in
    // the row above.
    QTest::newRow("in Berlin's gap, from Berlin")
        << QDateTime(QDate(2026, 3, 29), QTime(1, 30), QTimeZone("Europe/Berlin")) << "+02:00" << gap << 7200;
    // New York is already on summer time, four hours behind UTC, so 20:30 on the 28th is again
    // 00:30 UTC on the 29th.
    QTest::newRow("Berlin summer time, from New York")
        << QDateTime(QDate(2026, 3, 28), QTime(20, 30), QTimeZone("America/New_York")) << "+02:00" << gap << 7200;
}

void TestStringHelper::timeAtUtcOffset()
{
    QFETCH(QDateTime, instant);
    QFETCH(QString, offset);
    QFETCH(QDateTime, clock);
    QFETCH(int, offsetSeconds);
    // Rows built from a named zone are invalid if the system lacks data for that zone; this tells
    // such a case from a wrong result.
    QVERIFY(instant.isValid());

    const QDateTime result = StringHelper::timeAtUtcOffset(instant, offset);
    QVERIFY(result.isValid());
    // Date and time are compared one by one, since comparing whole QDateTime values would compare
    // instants, and the expected clock is labelled as local time.
    QCOMPARE(result.date(), clock.date());
    QCOMPARE(result.time(), clock.time());
    QCOMPARE(result.offsetFromUtc(), offsetSeconds);
    // Still the same moment, not one relabelled into local time.
    QCOMPARE(result.toUTC(), instant.toUTC());
}

void TestStringHelper::timeInDaylightSavingGapKeepsItsClock()
{
    const QDateTime instant(QDate(2026, 3, 29), QTime(0, 30), Qt::UTC);
    const QDateTime result = StringHelper::timeAtUtcOffset(instant, QStringLiteral("+02:00"));
    QCOMPARE(result.toString(QStringLiteral("yyyy-MM-dd HH:mm")), QStringLiteral("2026-03-29 02:30"));
    // QTime carries no zone, so the formatted text cannot be shifted out of the gap to 03:30.
    QCOMPARE(StringHelper::formatTimeWithoutSeconds(result.time()), QStringLiteral("02:30"));
}

// The rows outline the accepted form: at most one sign, two digits, a colon and two digits, with
// nothing before or after.
void TestStringHelper::malformedOffset_data()
{
    QTest::addColumn<QString>("offset");

    QTest::newRow("empty") << "";
    QTest::newRow("one-digit hours") << "5:30";
    QTest::newRow("one-digit minutes") << "05:3";
    QTest::newRow("no colon") << "0530";
    QTest::newRow("two signs") << "+-05:30";
    QTest::newRow("seconds") << "05:30:00";
    QTest::newRow("trailing blank") << "05:30 ";
    QTest::newRow("letters") << "ab:cd";
    QTest::newRow("zone name") << "UTC+05:30";
}

void TestStringHelper::malformedOffset()
{
    QFETCH(QString, offset);
    const QDateTime instant(QDate(2026, 1, 15), QTime(12, 0), Qt::UTC);
    // Both functions report a malformed offset through an invalid QDateTime, which callers have to
    // check for.
    QVERIFY(!StringHelper::timeAtUtcOffset(instant, offset).isValid());
    QVERIFY(!StringHelper::currentTimeAtUtcOffset(offset).isValid());
}

void TestStringHelper::currentTimeAtUtcOffset_data()
{
    QTest::addColumn<QString>("offset");
    QTest::addColumn<int>("offsetSeconds");

    QTest::newRow("minus five thirty") << "-05:30" << -19800;
    QTest::newRow("five thirty") << "05:30" << 19800;
    QTest::newRow("plus five thirty") << "+05:30" << 19800;
    QTest::newRow("plus fourteen") << "+14:00" << 50400;
}

void TestStringHelper::currentTimeAtUtcOffset()
{
    QFETCH(QString, offset);
    QFETCH(int, offsetSeconds);

    // The current time cannot be known in advance, so the result is enclosed between two readings
    // taken just before and after the call.
    const QDateTime before = QDateTime::currentDateTimeUtc();
    const QDateTime result = StringHelper::currentTimeAtUtcOffset(offset);
    const QDateTime after = QDateTime::currentDateTimeUtc();

    QCOMPARE(result.offsetFromUtc(), offsetSeconds);
    // QDateTime compares instants, so values with different offsets can be compared directly.
    QVERIFY(before <= result && result <= after);
    // Its clock reads the current UTC time shifted by the offset.
    const QDateTime clock(result.date(), result.time(), Qt::UTC);
    QVERIFY(before.addSecs(offsetSeconds) <= clock && clock <= after.addSecs(offsetSeconds));
}

void TestStringHelper::formatSize_data()
{
    QTest::addColumn<qint64>("bytes");
    QTest::addColumn<QString>("text");

    const qint64 KB = 1024, MB = KB * 1024, GB = MB * 1024;
    QTest::newRow("zero") << qint64(0) << "0 B";
    // A negative count stays in bytes, as it is below the first limit of 1024.
    QTest::newRow("negative") << qint64(-5) << "-5 B";
    QTest::newRow("largest bytes") << KB - 1 << "1023 B";
    QTest::newRow("one KB") << KB << "1.0 KB";
    QTest::newRow("one and a half KB") << KB + KB / 2 << "1.5 KB";
    // The unit is chosen from the byte count before rounding: 1048575 is still below one MB, yet
    // 1023.999 KB rounds to 1024.0.
    QTest::newRow("largest KB rounds up") << MB - 1 << "1024.0 KB";
    QTest::newRow("one MB") << MB << "1.0 MB";
    // MB / 10 * 7 is integer arithmetic and gives 733999 bytes, so the value is a little under 3.7
    // and must be rounded, not cut off to 3.6.
    QTest::newRow("rounds to one decimal") << MB * 3 + MB / 10 * 7 << "3.7 MB";
    QTest::newRow("largest MB rounds up") << GB - 1 << "1024.0 MB";
    QTest::newRow("one GB") << GB << "1.0 GB";
    // GB is the largest unit, so 5 * 1024 GB is written out as 5120.0.
    QTest::newRow("terabytes stay GB") << GB * 5 * 1024 << "5120.0 GB";
}

void TestStringHelper::formatSize()
{
    QFETCH(qint64, bytes);
    QFETCH(QString, text);
    QCOMPARE(StringHelper::formatSize(bytes), text);
}

void TestStringHelper::formatTimeWithoutSeconds_data()
{
    QTest::addColumn<QLocale>("locale");
    QTest::addColumn<QTime>("time");
    QTest::addColumn<QString>("text");

    QTest::newRow("C drops the seconds") << QLocale::c() << QTime(14, 5, 37) << "14:05";
    // Seconds are cut off, not rounded: 00:00:59 must not become 00:01.
    QTest::newRow("C at midnight") << QLocale::c() << QTime(0, 0, 59) << "00:00";
    QTest::newRow("US without seconds") << QLocale(QLocale::English, QLocale::UnitedStates) << QTime(14, 5, 37)
                                        << "2:05 PM";
    QTest::newRow("German without seconds") << QLocale(QLocale::German, QLocale::Germany) << QTime(9, 7, 1) << "09:07";
    // An invalid time gives an empty text.
    QTest::newRow("invalid time") << QLocale::c() << QTime() << "";
}

void TestStringHelper::formatTimeWithoutSeconds()
{
    QFETCH(QLocale, locale);
    QFETCH(QTime, time);
    QFETCH(QString, text);
    QCOMPARE(StringHelper::formatTimeWithoutSeconds(time, locale), text);
}

void TestStringHelper::formatTimeWithoutSecondsUsesTheSystemLocale()
{
    // main() made the system locale C, whose short format has seconds.
    QCOMPARE(StringHelper::formatTimeWithoutSeconds(QTime(23, 59, 58)), QStringLiteral("23:59"));
}

void TestStringHelper::shortFormatsWithoutSecondsStayUnchanged()
{
    const QTime time(13, 47, 29);
    int checked = 0;
    // Goes through the locales Qt knows and keeps those whose short format has no seconds; for
    // them the helper must return exactly what Qt does.
    for (const QLocale& locale :
        QLocale::matchingLocales(QLocale::AnyLanguage, QLocale::AnyScript, QLocale::AnyCountry)) {
        if (locale.timeFormat(QLocale::ShortFormat).contains(QLatin1Char('s')))
            continue;
        QCOMPARE(StringHelper::formatTimeWithoutSeconds(time, locale), locale.toString(time, QLocale::ShortFormat));
        ++checked;
    }
    // Guards against an empty success: if nearly all locales were skipped, the comparisons above
    // would prove nothing.
    QVERIFY(checked > 100);
}

// The texts are computed while the rows are built, so one test body can compare the results of
// several functions.
void TestStringHelper::codeTexts_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("expected");

    QTest::newRow("credentials 0") << StringHelper::credentialsTypeName(0) << "SIP";
    QTest::newRow("credentials 1") << StringHelper::credentialsTypeName(1) << "XMPP";
    QTest::newRow("credentials 2") << StringHelper::credentialsTypeName(2) << "Zelvana (Ivq)";
    QTest::newRow("credentials 3") << StringHelper::credentialsTypeName(3) << "Unknown credentials type";
    QTest::newRow("credentials -1") << StringHelper::credentialsTypeName(-1) << "Unknown credentials type";

    QTest::newRow("video 12") << StringHelper::videoProfileName(12) << "Small";
    QTest::newRow("video 20") << StringHelper::videoProfileName(20) << "Medium";
    QTest::newRow("video 30") << StringHelper::videoProfileName(30) << "Large";
    QTest::newRow("video 31") << StringHelper::videoProfileName(31) << "HD";
    // A number without a profile, whether 0 or 21 right after a known one, gives an empty name and
    // no default.
    QTest::newRow("video 0") << StringHelper::videoProfileName(0) << "";
    QTest::newRow("video 21") << StringHelper::videoProfileName(21) << "";

    QTest::newRow("initiate") << StringHelper::shareInitiateErrorText(500) << "Error initiating share. ( 500 )";
    // Only 409 has a text of its own; its neighbours 408 and 410 get the general one. The code
    // follows in parentheses either way.
    QTest::newRow("join 409") << StringHelper::shareJoinErrorText(409)
                              << "You are already in the share. Please log out from your other clients. ( 409 )";
    QTest::newRow("join 408") << StringHelper::shareJoinErrorText(408) << "Error joining share. ( 408 )";
    QTest::newRow("join 410") << StringHelper::shareJoinErrorText(410) << "Error joining share. ( 410 )";
    QTest::newRow("start") << StringHelper::shareStartErrorText(-3) << "Error starting share. ( -3 )";

    // Unlike the share errors, a platform code without an entry gives an empty text, so the number
    // is not shown anywhere. 100020 checks this right beside the listed 100019.
    QTest::newRow("platform 0") << StringHelper::platformErrorText(0) << "";
    QTest::newRow("platform 1") << StringHelper::platformErrorText(1) << "Please set your credentials";
    QTest::newRow("platform 2") << StringHelper::platformErrorText(2) << "Authentication failed";
    QTest::newRow("platform 3") << StringHelper::platformErrorText(3) << "Network error";
    QTest::newRow("platform 4") << StringHelper::platformErrorText(4) << "";
    QTest::newRow("platform 100019") << StringHelper::platformErrorText(
        100019) << "Client encountered an error when trying to add participant. Maximum active call count reached.";
    QTest::newRow("platform 101002") << StringHelper::platformErrorText(
        101002) << "Client encountered an error when trying locate participant. Call/Participant not found.";
    QTest::newRow("platform 110649") << StringHelper::platformErrorText(
        110649) << "Client encountered an error when trying to add participant. Maximum participant count reached.";
    QTest::newRow("platform 100020") << StringHelper::platformErrorText(100020) << "";
}

void TestStringHelper::codeTexts()
{
    QFETCH(QString, text);
    QFETCH(QString, expected);
    QCOMPARE(text, expected);
}

void TestStringHelper::textsAreTranslatedInTheirContext()
{
    MarkingTranslator translator("Utils::StringHelper");
    QVERIFY(QCoreApplication::installTranslator(&translator));
    // Collected while the translator is installed, because the lookup happens at the moment of the
    // call.
    const QStringList texts {
        StringHelper::credentialsTypeName(2),
        StringHelper::credentialsTypeName(9),
        StringHelper::formatSize(3),
        StringHelper::formatSize(1536),
        StringHelper::videoProfileName(31),
        StringHelper::shareJoinErrorText(409),
        StringHelper::shareStartErrorText(1),
        StringHelper::platformErrorText(110649),
    };
    QCoreApplication::removeTranslator(&translator);

    // The brackets are the translator's mark; a text looked up in another context would come back
    // without them. They also enclose the numbers, so a number is part of the translated text and
    // not attached afterwards.
    const QStringList expected {
        "<Zelvana (Ivq)>",
        "<Unknown credentials type>",
        "<3 B>",
        "<1.5 KB>",
        "<HD>",
        "<You are already in the share. Please log out from your other clients. ( 409 )>",
        "<Error starting share. ( 1 )>",
        "<Client encountered an error when trying to add participant. Maximum participant count reached.>",
    };
    QCOMPARE(texts, expected);
}

// Takes the place of QTEST_MAIN, which would create the application before the environment could
// be set.
int main(int argc, char** argv)
{
    // A local zone with a daylight-saving gap, and a system locale whose short time has seconds,
    // whatever the machine uses.
    qputenv("TZ", "Europe/Berlin");
    // Makes the C library read TZ again, as changing the variable alone need not affect a zone it
    // has already loaded.
    tzset();
    qputenv("LC_ALL", "C.UTF-8");
    // A full QApplication is needed because one test shows a widget.
    QApplication app(argc, argv);
    TestStringHelper test;
    // The number of failed tests becomes the exit status, so zero means success.
    return QTest::qExec(&test, argc, argv);
}

#include "tst_string_helper.moc"
