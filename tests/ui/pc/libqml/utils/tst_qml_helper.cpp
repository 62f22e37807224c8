/*
 * Checks the strings, colours and image paths that QmlHelper hands to QML, one table of cases per
 * group of methods. QtTest runs a slot ending in _data first to fill the table, then the slot of
 * the same name once per row, which fetches the row and compares it with what the helper returns.
 * The locale has to be fixed before anything reads it, so main() sets it ahead of the application
 * object and initTestCase() confirms it before a row runs. The translation cases install a
 * translator around the helper calls, and the last pair repeats some calls through a QML engine to
 * cover invocation from script.
 */
#include "libqml/utils/qml_helper.h"

#include "support/marking_translator.h"
#include "vorn/actions/action.h"
#include "vorn/actions/actions_provider_factory.h"
#include "vorn/actions/provider.h"
#include "vorn/contacts/igroup.h"
#include "vorn/models/timeline_entry.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QQmlContext>
#include <QQmlEngine>
#include <QQmlExpression>
#include <QTemporaryFile>
#include <QtTest>

using QML::QmlHelper;

// QtTest finds the tests through the private slots and pairs a test with its table purely by the
// _data suffix. Rename both slots of a pair together: a test whose table is not found has no row
// for QFETCH to read.
class TestQmlHelper : public QObject
{
    Q_OBJECT

private slots:
    // QtTest calls this slot by its reserved name before the first test, and a failure here keeps
    // the others from running.
    void initTestCase();

    void checkResource_data();
    void checkResource();

    void modifyStyle_data();
    void modifyStyle();

    void formatTime_data();
    void formatTime();
    void formatDateTime_data();
    void formatDateTime();
    void formatHistoryEntryTime_data();
    void formatHistoryEntryTime();
    void formatSize_data();
    void formatSize();

    void formatDuration_data();
    void formatDuration();
    void formatHistoryEntryDurationinMsecs_data();
    void formatHistoryEntryDurationinMsecs();

    void stripWhiteSpaceChars_data();
    void stripWhiteSpaceChars();

    void getPresenceIcon_data();
    void getPresenceIcon();
    void getBlfIcon_data();
    void getBlfIcon();

    void formatXmlToTree_data();
    void formatXmlToTree();

    void getSaturatedColor_data();
    void getSaturatedColor();

    void getSharePanelTooltip_data();
    void getSharePanelTooltip();
    void getTooltip_data();
    void getTooltip();

    void getGroupName_data();
    void getGroupName();
    void historyEntryImages_data();
    void historyEntryImages();
    void getHistoryEntrySubTypeString_data();
    void getHistoryEntrySubTypeString();

    void textsAreTranslatedInTheirContext_data();
    void textsAreTranslatedInTheirContext();

    void callableFromQml_data();
    void callableFromQml();

private:
    // The test object lives for the whole run, so the rows share this helper; callableFromQml() is
    // the exception and makes its own. A result must therefore not depend on which rows ran
    // earlier.
    QmlHelper m_Helper;
};

void TestQmlHelper::initTestCase()
{
    // main() made the system locale C; the expected times below rely on its formats.
    QCOMPARE(QLocale::system().timeFormat(QLocale::ShortFormat), QStringLiteral("HH:mm:ss"));
}

// Covers the three spellings of a location: a qrc: URL, a ":/" resource path and a plain file
// path. The marker resource has to be built into the test binary for its two rows to hold.
void TestQmlHelper::checkResource_data()
{
    QTest::addColumn<QString>("resource");
    QTest::addColumn<bool>("exists");

    // Static, because QTemporaryFile deletes its file when destroyed. A plain local would be gone
    // when this function returns, before checkResource() gets to the "existing file" row.
    static QTemporaryFile file;
    QVERIFY(file.open());
    const QString path = file.fileName();
    // The path has to be absolute, since the row that prepends "qrc:" needs the result to look
    // like a real qrc:/ URL.
    QVERIFY(path.startsWith(QLatin1Char('/')));

    QTest::newRow("qrc url of a resource") << "qrc:/qml_helper/marker.txt" << true;
    QTest::newRow("qrc url the resources lack") << "qrc:/qml_helper/missing.txt" << false;
    QTest::newRow("resource path") << ":/qml_helper/marker.txt" << true;
    QTest::newRow("existing file") << path << true;
    // Appending a suffix to the name of a file that was just created gives a path in an existing
    // directory, so only the file itself is lacking.
    QTest::newRow("missing file") << path + QStringLiteral(".missing") << false;
    // The qrc prefix makes it a resource path, which no resource has.
    QTest::newRow("qrc url naming a file") << QStringLiteral("qrc:") + path << false;
    QTest::newRow("empty") << QString() << false;
}

void TestQmlHelper::checkResource()
{
    QFETCH(QString, resource);
    QFETCH(bool, exists);
    QCOMPARE(m_Helper.checkResource(resource), exists);
}

// The rows fix three rules: matching ignores case, the matched letters are shown as they stand in
// the text, and the text comes out escaped whether or not something matched.
void TestQmlHelper::modifyStyle_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("search");
    QTest::addColumn<QString>("style");
    QTest::addColumn<QString>("result");

    QTest::newRow("every match") << "Anna Annabel"
                                 << "ann"
                                 << "color:red"
                                 << "<span style=\"color:red\">Ann</span>a <span style=\"color:red\">Ann</span>abel";
    // Searching "a" showed "Anna" as "AnnA": each match keeps its own letters.
    QTest::newRow("each match keeps its own letters")
        << "hannah Anna"
        << "ANN"
        << "color:red"
        << "h<span style=\"color:red\">ann</span>ah <span style=\"color:red\">Ann</span>a";
    QTest::newRow("one letter") << "Anna"
                                << "a"
                                << "s"
                                << "<span style=\"s\">A</span>nn<span style=\"s\">a</span>";
    // The scan resumes after a match. In "aaa" the search "aa" takes the first two letters, and
    // the one left over is too short to match again.
    QTest::newRow("matches do not overlap") << "aaa"
                                            << "aa"
                                            << "x"
                                            << "<span style=\"x\">aa</span>a";
    // An empty search matches at every position in principle, so it has to be treated as no
    // search: the text comes back without a span.
    QTest::newRow("empty search") << "Anna"
                                  << ""
                                  << "color:red"
                                  << "Anna";
    QTest::newRow("no match") << "Anna"
                              << "bob"
                              << "color:red"
                              << "Anna";
    QTest::newRow("known tag shows literally") << "<b>Anna</b>"
                                               << "anna"
                                               << "color:red"
                                               << "&lt;b&gt;<span style=\"color:red\">Anna</span>&lt;/b&gt;";
    QTest::newRow("known tag without match") << "<b>Anna</b>"
                                             << "bob"
                                             << "s"
                                             << "&lt;b&gt;Anna&lt;/b&gt;";
    // Qt's rich-text guess only looks at the first line, so this markup passed through unescaped.
    QTest::newRow("markup after a line break")
        << "Eve\n<a href=\"x\">Eve</a>"
        << "eve"
        << "s"
        << "<span style=\"s\">Eve</span>\n&lt;a href=&quot;x&quot;&gt;<span style=\"s\">Eve</span>&lt;/a&gt;";
    QTest::newRow("markup after a line break without match") << "Eve\n<img src=x>"
                                                             << ""
                                                             << "s"
                                                             << "Eve\n&lt;img src=x&gt;";
    // Matching has to work on the raw text, with escaping applied to the pieces afterwards. If the
    // text were escaped first, the search "t" would also hit the t of "&lt;" and split the entity.
    QTest::newRow("search never matches inside an entity") << "<b>Tom</b>"
                                                           << "t"
                                                           << "s"
                                                           << "&lt;b&gt;<span style=\"s\">T</span>om&lt;/b&gt;";
    // The reverse case of the row above: "<" is found only in the raw text, and the match is then
    // escaped inside its span.
    QTest::newRow("search for a markup character") << "a<b"
                                                   << "<"
                                                   << "s"
                                                   << "a<span style=\"s\">&lt;</span>b";
    QTest::newRow("ampersand") << "Tom & Jerry"
                               << "jerry"
                               << "s"
                               << "Tom &amp; <span style=\"s\">Jerry</span>";
    // The style is escaped as well. Its quotes become &quot;, so the whole string remains the
    // value of the one style attribute and no second attribute appears.
    QTest::newRow("style stays inside its attribute")
        << "Anna"
        << "a"
        << "c\" onclick=\"x"
        << "<span style=\"c&quot; onclick=&quot;x\">A</span>nn<span style=\"c&quot; onclick=&quot;x\">a</span>";
}

void TestQmlHelper::modifyStyle()
{
    QFETCH(QString, text);
    QFETCH(QString, search);
    QFETCH(QString, style);
    QFETCH(QString, result);
    QCOMPARE(m_Helper.modifyStyle(text, search, style), result);
}

// The seconds are cut off, not rounded: 14:05:59 gives 14:05. The hour keeps its leading zero, as
// the midnight row shows.
void TestQmlHelper::formatTime_data()
{
    QTest::addColumn<QDateTime>("dateTime");
    QTest::addColumn<QString>("text");

    QTest::newRow("afternoon") << QDateTime(QDate(2026, 5, 4), QTime(14, 5, 59)) << "14:05";
    QTest::newRow("midnight") << QDateTime(QDate(2026, 5, 4), QTime(0, 0)) << "00:00";
}

void TestQmlHelper::formatTime()
{
    QFETCH(QDateTime, dateTime);
    QFETCH(QString, text);
    QCOMPARE(m_Helper.formatTime(dateTime), text);
}

void TestQmlHelper::formatDateTime_data()
{
    QTest::addColumn<QDateTime>("dateTime");
    QTest::addColumn<QString>("text");

    const QDate date(2026, 5, 4);
    // The date part is taken from the system locale instead of being spelled out, so the row
    // follows whatever narrow format that locale has.
    const QString narrowDate = QLocale::system().toString(date, QLocale::NarrowFormat);
    // With an empty date the expected text would shrink to the time alone, and the row would no
    // longer say anything about the date.
    QVERIFY(!narrowDate.isEmpty());

    QTest::newRow("valid") << QDateTime(date, QTime(14, 5, 59)) << narrowDate + QStringLiteral(" 14:05");
    // An invalid date and time gives an empty string, not a lone separator between two empty
    // parts.
    QTest::newRow("invalid") << QDateTime() << QString();
}

void TestQmlHelper::formatDateTime()
{
    QFETCH(QDateTime, dateTime);
    QFETCH(QString, text);
    QCOMPARE(m_Helper.formatDateTime(dateTime), text);
}

// The helper treats the current day differently from the rest, so the dates are built around
// today. Yesterday and tomorrow enclose it, which shows that a future day is not taken for today
// either.
void TestQmlHelper::formatHistoryEntryTime_data()
{
    QTest::addColumn<QDateTime>("dateTime");
    QTest::addColumn<QString>("text");

    const QDate today = QDate::currentDate();
    const QLocale locale = QLocale::system();
    const QDateTime yesterday(today.addDays(-1), QTime(9, 15, 42));
    const QDateTime tomorrow(today.addDays(1), QTime(9, 15, 42));

    QTest::newRow("today") << QDateTime(today, QTime(9, 15, 42)) << "Today, 09:15";
    // The first moment of the day still counts as today; the decision rests on the date and not on
    // the hours elapsed.
    QTest::newRow("today at midnight") << QDateTime(today, QTime(0, 0)) << "Today, 00:00";
    QTest::newRow("yesterday") << yesterday << locale.toString(yesterday, QLocale::NarrowFormat);
    QTest::newRow("tomorrow") << tomorrow << locale.toString(tomorrow, QLocale::NarrowFormat);
}

void TestQmlHelper::formatHistoryEntryTime()
{
    QFETCH(QDateTime, dateTime);
    QFETCH(QString, text);
    const QString formatted = m_Helper.formatHistoryEntryTime(dateTime);
    QCOMPARE(formatted, text);
    // For other days the expected text comes from the same kind of locale call the result should
    // match, so equality alone would accept a format that leaves parts out. These checks look for
    // the parts themselves.
    if (dateTime.date() != QDate::currentDate()) {
        // A whole date and time, seconds included.
        QVERIFY(formatted.contains(QStringLiteral("09:15:42")));
        QVERIFY(formatted.contains(QString::number(dateTime.date().day())));
    }
}

// Units step by 1024: 1023 is still shown in bytes, 1536 / 1024 gives 1.5 KB, and 2 to the power
// of 30 is exactly 1.0 GB. Bytes have no decimals, the larger units here have one.
void TestQmlHelper::formatSize_data()
{
    QTest::addColumn<qlonglong>("size");
    QTest::addColumn<QString>("text");

    // QtTest wants the streamed value to have exactly the type of its column, so a plain int
    // literal would not do here.
    QTest::newRow("bytes") << qlonglong(1023) << "1023 B";
    QTest::newRow("kilobytes") << qlonglong(1536) << "1.5 KB";
    QTest::newRow("gigabytes") << (qlonglong(1) << 30) << "1.0 GB";
}

void TestQmlHelper::formatSize()
{
    QFETCH(qlonglong, size);
    QFETCH(QString, text);
    QCOMPARE(m_Helper.formatSize(size), text);
}

// The hours appear only from one hour on: 5 minutes 7 seconds gives 05:07, while one full hour
// gives 01:00:00. Milliseconds are dropped, so 59.999 seconds stays at 00:59, and an invalid time
// gives an empty string.
void TestQmlHelper::formatDuration_data()
{
    QTest::addColumn<QTime>("time");
    QTest::addColumn<QString>("text");

    QTest::newRow("minutes and seconds") << QTime(0, 5, 7) << "05:07";
    QTest::newRow("zero") << QTime(0, 0) << "00:00";
    QTest::newRow("milliseconds dropped") << QTime(0, 0, 59, 999) << "00:59";
    QTest::newRow("one hour") << QTime(1, 0) << "01:00:00";
    QTest::newRow("hours") << QTime(1, 2, 3) << "01:02:03";
    QTest::newRow("last second of the day") << QTime(23, 59, 59) << "23:59:59";
    QTest::newRow("invalid") << QTime() << QString();
}

void TestQmlHelper::formatDuration()
{
    QFETCH(QTime, time);
    QFETCH(QString, text);
    // Both methods must show a duration alike, so one table serves them. A change to the format of
    // just one of them fails here.
    QCOMPARE(m_Helper.formatHistoryEntryDuration(time), text);
    QCOMPARE(m_Helper.formatActiveCommsEntryTime(time), text);
}

// Unlike the QTime variant, this one has to go past 24 hours, which a QTime cannot hold. 90062000
// ms is 90062 s, that is 25 hours (90000 s) and 62 s, hence 25:01:02.
void TestQmlHelper::formatHistoryEntryDurationinMsecs_data()
{
    QTest::addColumn<qlonglong>("msecs");
    QTest::addColumn<QString>("text");

    QTest::newRow("zero") << qlonglong(0) << "00:00";
    QTest::newRow("below a second") << qlonglong(999) << "00:00";
    QTest::newRow("minutes and seconds") << qlonglong(307000) << "05:07";
    // The value is cut down to whole seconds before it is split: 3599999 ms is 3599 s, so it stays
    // at 59:59 and does not gain an hours part.
    QTest::newRow("last millisecond below an hour") << qlonglong(3599999) << "59:59";
    QTest::newRow("hours") << qlonglong(3723000) << "01:02:03";
    QTest::newRow("last millisecond of a day") << qlonglong(86399999) << "23:59:59";
    QTest::newRow("one day") << qlonglong(86400000) << "24:00:00";
    QTest::newRow("a day and more") << qlonglong(90062000) << "25:01:02";
    QTest::newRow("a hundred hours") << qlonglong(360000000) << "100:00:00";
    // 2147483648 ms is one more than a signed 32-bit integer holds. It makes 2147483 s, which is
    // 596 hours, 31 minutes and 23 seconds. The cast comes before the shift so that the shift
    // itself is done in 64 bits.
    QTest::newRow("beyond 32 bits") << (qlonglong(1) << 31) << "596:31:23";
    // A negative duration gives an empty string instead of a text with a minus sign.
    QTest::newRow("negative") << qlonglong(-1000) << QString();
}

void TestQmlHelper::formatHistoryEntryDurationinMsecs()
{
    QFETCH(qlonglong, msecs);
    QFETCH(QString, text);
    QCOMPARE(m_Helper.formatHistoryEntryDurationinMsecs(msecs), text);
}

// Control characters and the vertical bar turn into blanks, and blanks at both ends are removed.
// Inner blanks are not merged.
void TestQmlHelper::stripWhiteSpaceChars_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("stripped");

    QTest::newRow("tab") << "Anna\tSmith"
                         << "Anna Smith";
    QTest::newRow("line breaks at the ends") << "\r\n Anna \n"
                                             << "Anna";
    QTest::newRow("form feed and vertical tab") << "a\fb\vc"
                                                << "a b c";
    QTest::newRow("vertical bar") << "A|B"
                                  << "A B";
    // Two tabs give two blanks. Collapsing runs of blanks would break this row.
    QTest::newRow("each character becomes one blank") << "a\t\tb"
                                                      << "a  b";
    QTest::newRow("plain name unchanged") << "Anna Smith"
                                          << "Anna Smith";
    // Guards the set of replaced characters: f, r, n, t and v must be matched as escapes only,
    // since a lost backslash would blank out ordinary letters in names.
    QTest::newRow("letters of the escapes stay") << "frntv"
                                                 << "frntv";
    QTest::newRow("empty") << ""
                           << "";
}

void TestQmlHelper::stripWhiteSpaceChars()
{
    QFETCH(QString, name);
    QFETCH(QString, stripped);
    QCOMPARE(m_Helper.stripWhiteSpaceChars(name), stripped);
}

// The user's own presence draws on a separate set of icons with no size in the name, so large has
// no effect together with self. An id without an icon gives an empty string in both sets.
void TestQmlHelper::getPresenceIcon_data()
{
    QTest::addColumn<int>("id");
    QTest::addColumn<bool>("large");
    QTest::addColumn<bool>("self");
    QTest::addColumn<QString>("icon");

    const QString p = QStringLiteral("qrc:/presence/");
    QTest::newRow("18 is busy") << 18 << false << false << p + "presence_busy_small.png";
    QTest::newRow("18 is busy, large") << 18 << true << false << p + "presence_busy_large.png";
    QTest::newRow("own 18") << 18 << false << true << p + "ownpresence_busy.png";
    // Ids 0 and 1 behave in opposite ways in the two sets. Pending (1) has an icon for others but
    // none for the user, while 0 has none for others but shows the user as offline.
    QTest::newRow("own pending") << 1 << false << true << QString();
    QTest::newRow("pending") << 1 << false << false << p + "presence_pending_small.png";
    QTest::newRow("none") << 0 << false << false << QString();
    QTest::newRow("none, large") << 0 << true << false << QString();
    QTest::newRow("own none") << 0 << false << true << p + "ownpresence_offline.png";
    QTest::newRow("offline") << 3 << true << false << p + "presence_inactive_large.png";
    QTest::newRow("desk phone") << 8 << false << false << p + "presence_ondesk_small.png";
    // Both flags are set here, and self wins: the name carries no "large".
    QTest::newRow("own mobile") << 9 << true << true << p + "ownpresence_onlineonmobile.png";
    QTest::newRow("own available") << 10 << false << true << p + "ownpresence_online.png";
    QTest::newRow("meeting") << 13 << true << false << p + "presence_inmeeting_large.png";
    QTest::newRow("own call") << 14 << false << true << p + "ownpresence_busyincall.png";
    QTest::newRow("do not disturb") << 19 << false << false << p + "presence_dnd_small.png";
    // The own set shows 19 with the same busy image as 18, whereas the set for others tells the
    // two apart.
    QTest::newRow("own do not disturb") << 19 << false << true << p + "ownpresence_busy.png";
    QTest::newRow("unknown") << 20 << false << false << QString();
    QTest::newRow("own unknown") << 20 << false << true << QString();
    QTest::newRow("negative") << -1 << true << false << QString();
}

void TestQmlHelper::getPresenceIcon()
{
    QFETCH(int, id);
    QFETCH(bool, large);
    QFETCH(bool, self);
    QFETCH(QString, icon);
    QCOMPARE(m_Helper.getPresenceIcon(id, large, self), icon);
}

// States 3 and 4 share the ringing image. The values 0 and 6 lie just outside the range that has
// icons and give an empty string.
void TestQmlHelper::getBlfIcon_data()
{
    QTest::addColumn<int>("state");
    QTest::addColumn<QString>("icon");

    const QString p = QStringLiteral("qrc:/windows/TeamTelephony/");
    QTest::newRow("0") << 0 << QString();
    QTest::newRow("offline") << 1 << p + "blf_offline.png";
    QTest::newRow("available") << 2 << p + "blf_available.png";
    QTest::newRow("ringing 3") << 3 << p + "blf_ringing.png";
    QTest::newRow("ringing 4") << 4 << p + "blf_ringing.png";
    QTest::newRow("in call") << 5 << p + "blf_incall.png";
    QTest::newRow("6") << 6 << QString();
}

void TestQmlHelper::getBlfIcon()
{
    QFETCH(int, state);
    QFETCH(QString, icon);
    QCOMPARE(m_Helper.getBlfIcon(state), icon);
}

// Each level is indented by four blanks and the output ends with a line break. An element that
// holds only text stays on one line, as body does.
void TestQmlHelper::formatXmlToTree_data()
{
    QTest::addColumn<QString>("xml");
    QTest::addColumn<QString>("tree");

    QTest::newRow("nested")
        << "<message to=\"a@b\"><body>hi</body><x><y/></x></message>"
        << "<message to=\"a@b\">\n    <body>hi</body>\n    <x>\n        <y/>\n    </x>\n</message>\n";
    // Blanks between the tags of the input must be discarded before indenting. Otherwise the old
    // two-blank layout would mix with the new one.
    QTest::newRow("already indented differently") << "<a>\n  <b/>\n</a>"
                                                  << "<a>\n    <b/>\n</a>\n";
    // Input that cannot be parsed gives an empty string, not the input itself.
    QTest::newRow("not xml") << "hello"
                             << "";
    QTest::newRow("empty") << ""
                           << "";
}

void TestQmlHelper::formatXmlToTree()
{
    QFETCH(QString, xml);
    QFETCH(QString, tree);
    QCOMPARE(m_Helper.formatXmlToTree(xml), tree);
}

// The saturation is multiplied by the factor and held within 0 to 255: 200 * 2.0 would be 400 and
// ends at 255, and -1.0 ends at 0. Fractions are cut off, so 101 * 1.5 = 151.5 gives 151.
void TestQmlHelper::getSaturatedColor_data()
{
    QTest::addColumn<QColor>("color");
    QTest::addColumn<double>("factor");
    QTest::addColumn<int>("saturation");

    QTest::newRow("capped at 255") << QColor::fromHsv(120, 200, 180) << 2.0 << 255;
    QTest::newRow("doubled") << QColor::fromHsv(30, 100, 90, 128) << 2.0 << 200;
    QTest::newRow("truncated") << QColor::fromHsv(300, 101, 250) << 1.5 << 151;
    QTest::newRow("halved") << QColor::fromHsv(10, 100, 50) << 0.5 << 50;
    // A hue of -1 is how QColor marks a colour without hue. It has to survive, because the test
    // compares the hue as well.
    QTest::newRow("grey stays grey") << QColor::fromHsv(-1, 0, 128) << 2.0 << 0;
    QTest::newRow("negative factor") << QColor::fromHsv(200, 100, 100) << -1.0 << 0;
    // The limit has to be applied while the product is still a double. Converting a value as large
    // as 1e302 to int is undefined in C++.
    QTest::newRow("huge factor") << QColor::fromHsv(200, 100, 100) << 1e300 << 255;
}

void TestQmlHelper::getSaturatedColor()
{
    QFETCH(QColor, color);
    QFETCH(double, factor);
    QFETCH(int, saturation);

    const QColor saturated = m_Helper.getSaturatedColor(color, factor);
    QVERIFY(saturated.isValid());
    QCOMPARE(saturated.hsvSaturation(), saturation);
    // This also holds when the saturation drops to 0, as with the negative factor, where hue 200
    // is still expected. The result must stay in HSV form for that: a round trip through RGB would
    // lose the hue of a grey.
    QCOMPARE(saturated.hsvHue(), color.hsvHue());
    QCOMPARE(saturated.value(), color.value());
    QCOMPARE(saturated.alpha(), color.alpha());
}

// Control over the panel is decided first, and then only visibility chooses between hide and show.
// Without control the visibility is ignored, and viewing chooses between the two remaining texts.
void TestQmlHelper::getSharePanelTooltip_data()
{
    QTest::addColumn<bool>("panelVisible");
    QTest::addColumn<bool>("controlsPanel");
    QTest::addColumn<bool>("viewing");
    QTest::addColumn<QString>("tooltip");

    QTest::newRow("controls, visible") << true << true << false << "Hide Share Panel";
    QTest::newRow("controls, visible, viewing") << true << true << true << "Hide Share Panel";
    QTest::newRow("controls, hidden") << false << true << true << "Show Share Panel";
    QTest::newRow("viewing") << true << false << true << "Share Active";
    QTest::newRow("viewing, hidden") << false << false << true << "Share Active";
    QTest::newRow("view only") << true << false << false << "Share is View-only";
}

void TestQmlHelper::getSharePanelTooltip()
{
    QFETCH(bool, panelVisible);
    QFETCH(bool, controlsPanel);
    QFETCH(bool, viewing);
    QFETCH(QString, tooltip);
    QCOMPARE(m_Helper.getSharePanelTooltip(panelVisible, controlsPanel, viewing), tooltip);
}

// The provider column holds a keyword, since the object itself is created anew in getTooltip() for
// every row: "none" is a null pointer, "provider" comes from the factory, and "other" is a plain
// QObject that the helper has to tolerate.
void TestQmlHelper::getTooltip_data()
{
    QTest::addColumn<int>("actionId");
    QTest::addColumn<QString>("provider");
    QTest::addColumn<QString>("tooltip");

    using Vorn::Actions::Action;
    QTest::newRow("call, no provider") << int(Action::Call) << "none"
                                       << "Call";
    QTest::newRow("call, a provider") << int(Action::Call) << "provider"
                                      << "Call";
    QTest::newRow("call, not a provider") << int(Action::Call) << "other"
                                          << "Call";
    QTest::newRow("desk phone") << int(Action::IvqCall) << "provider"
                                << "Call from Phone";
    // The text stays "Video Call" although a provider is passed along, so the provider does not
    // change it.
    QTest::newRow("video, never the add-mode text") << int(Action::VideoCall) << "provider"
                                                    << "Video Call";
    QTest::newRow("share") << int(Action::Webcollab) << "none"
                           << "Share Desktop";
    QTest::newRow("no text") << int(Action::Queues) << "provider" << QString();
}

void TestQmlHelper::getTooltip()
{
    QFETCH(int, actionId);
    QFETCH(QString, provider);
    QFETCH(QString, tooltip);

    // The factory stays in scope until after the comparison, as does the owner handed to it, so
    // the provider can be used throughout the helper call.
    Vorn::Actions::ActionsProviderFactory factory(nullptr, {}, nullptr);
    QObject owner;
    QObject* prov = nullptr;
    if (provider == QLatin1String("provider"))
        prov = factory.createActionsProvider(&owner, true);
    else if (provider == QLatin1String("other"))
        prov = &owner;
    QCOMPARE(m_Helper.getTooltip(actionId, prov), tooltip);
}

// Angle brackets mark a text that went through the translator. "Family" is expected without them
// because a name the user chose is shown as it is.
void TestQmlHelper::getGroupName_data()
{
    QTest::addColumn<int>("id"); // -1: not a group
    QTest::addColumn<bool>("asGroupPointer"); // the variant holds IGroup* rather than QObject*
    QTest::addColumn<QString>("name");

    using Vorn::Contacts::IGroup;
    QTest::newRow("user's group") << 5 << false << "Family";
    QTest::newRow("user's group, typed pointer") << 5 << true << "Family";
    // The list's own groups read in the user's language, whatever name the platform gave them.
    QTest::newRow("all contacts") << int(IGroup::AllContactsId) << false << "<All Contacts>";
    QTest::newRow("favourites") << int(IGroup::FavouritesId) << true << "<Favorites>";
    QTest::newRow("not a group") << -1 << false << "";
}

void TestQmlHelper::getGroupName()
{
    QFETCH(int, id);
    QFETCH(bool, asGroupPointer);
    QFETCH(QString, name);

    Vorn::Contacts::IGroup group(id, QStringLiteral("Family"));
    QObject other;
    // The plain object carries the same name as the group, so a helper that read the object name
    // of whatever it was given would be caught by the "not a group" row.
    other.setObjectName(QStringLiteral("Family"));
    QVariant value;
    // The three branches differ in the type stored in the variant. Deduction stores IGroup* for
    // the group, so the last branch names QObject* explicitly to get the base pointer. The helper
    // has to unpack both.
    if (id < 0)
        value = QVariant::fromValue(&other);
    else if (asGroupPointer)
        value = QVariant::fromValue(&group);
    else
        value = QVariant::fromValue<QObject*>(&group);

    MarkingTranslator translator("QML::QmlHelper");
    QVERIFY(QCoreApplication::installTranslator(&translator));
    // The text is fetched while the translator is installed and compared once it is removed, so
    // the marks can come only from this call.
    const QString shown = m_Helper.getGroupName(value);
    QCoreApplication::removeTranslator(&translator);
    QCOMPARE(shown, name);
    // An empty variant and one holding a string instead of an object both give an empty name, even
    // when the string happens to be a group's name.
    QCOMPARE(m_Helper.getGroupName(QVariant()), QString());
    QCOMPARE(m_Helper.getGroupName(QStringLiteral("Family")), QString());
}

// The status column is a base name without extension, while the voice mail column is a complete
// file name. A voice mail has both images, a call only the first, and a chat neither.
void TestQmlHelper::historyEntryImages_data()
{
    using Vorn::History::Record;
    QTest::addColumn<int>("type");
    QTest::addColumn<bool>("incoming");
    QTest::addColumn<bool>("missed");
    QTest::addColumn<bool>("video");
    QTest::addColumn<QString>("status");
    QTest::addColumn<QString>("voicemail");

    const QString history = QStringLiteral("qrc:/windows/MainWindow/History/");
    QTest::newRow("missed call") << int(Record::Call) << true << true << false << history + "history_missed"
                                 << "";
    // The video flag is set on purpose: for a call it must neither change the status image nor
    // bring up the voice mail indicator.
    QTest::newRow("answered call") << int(Record::Call) << true << false << true << history + "history_incoming"
                                   << "";
    // Only an incoming call can be missed: an outgoing one shows as outgoing whatever the flag says.
    QTest::newRow("outgoing call") << int(Record::Call) << false << true << false << history + "history_outgoing"
                                   << "";
    QTest::newRow("audio voice mail") << int(Record::VoiceMail) << true << false << false
                                      << "qrc:/windows/options_dotted" << history + "vm_audio.png";
    QTest::newRow("video voice mail") << int(Record::VoiceMail) << true << false << true
                                      << "qrc:/windows/options_dotted" << history + "vm_video.png";
    QTest::newRow("chat") << int(Record::Chat) << true << false << false << ""
                          << "";
}

void TestQmlHelper::historyEntryImages()
{
    QFETCH(int, type);
    QFETCH(bool, incoming);
    QFETCH(bool, missed);
    QFETCH(bool, video);
    QFETCH(QString, status);
    QFETCH(QString, voicemail);

    Vorn::History::Record record;
    // The table carries the type as an int, which needs no metatype registration for the enum, so
    // it is cast back here.
    record.type = Vorn::History::Record::Type(type);
    record.incoming = incoming;
    record.missed = missed;
    record.video = video;
    record.address = QStringLiteral("anna@example.com");
    Vorn::Models::TimelineEntry entry(record, nullptr, nullptr);
    QCOMPARE(m_Helper.getTimelineStatusImageBase(&entry), status);
    QCOMPARE(m_Helper.getVoicemailTypeIndicatorImage(&entry), voicemail);

    // Anything but an entry has no images.
    QObject other;
    QCOMPARE(m_Helper.getTimelineStatusImageBase(&other), QString());
    QCOMPARE(m_Helper.getVoicemailTypeIndicatorImage(nullptr), QString());
}

// The brackets show that a known type is looked up in the translation context of the helper.
// Unknown and negative values must give a truly empty string, not an empty pair of brackets.
void TestQmlHelper::getHistoryEntrySubTypeString_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<QString>("text");

    using Vorn::Models::TimelineEntry;
    QTest::newRow("audio") << int(TimelineEntry::Audio) << "<Audio>";
    QTest::newRow("video") << int(TimelineEntry::Video) << "<Video>";
    QTest::newRow("fax") << int(TimelineEntry::Fax) << "<Fax>";
    QTest::newRow("without key") << 42 << "";
    QTest::newRow("negative") << -1 << "";
}

void TestQmlHelper::getHistoryEntrySubTypeString()
{
    QFETCH(int, type);
    QFETCH(QString, text);

    MarkingTranslator translator("QML::QmlHelper");
    QVERIFY(QCoreApplication::installTranslator(&translator));
    const QString shown = m_Helper.getHistoryEntrySubTypeString(type);
    QCoreApplication::removeTranslator(&translator);
    QCOMPARE(shown, text);
}

// The first column is a key into the hash built by the test, not a text to translate. The brackets
// enclose the whole result, date and time included, so the translated unit is the complete pattern
// and a translation can reorder its parts.
void TestQmlHelper::textsAreTranslatedInTheirContext_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("translated");

    const QDate today = QDate::currentDate();
    const QString narrowDate = QLocale::system().toString(today, QLocale::NarrowFormat);
    QTest::newRow("today") << "today"
                           << "<Today, 09:15>";
    QTest::newRow("date and time") << "dateTime"
                                   << "<" + narrowDate + " 09:15>";
    QTest::newRow("hide") << "hide"
                          << "<Hide Share Panel>";
    QTest::newRow("show") << "show"
                          << "<Show Share Panel>";
    QTest::newRow("active") << "active"
                            << "<Share Active>";
    QTest::newRow("view only") << "viewOnly"
                               << "<Share is View-only>";
}

void TestQmlHelper::textsAreTranslatedInTheirContext()
{
    QFETCH(QString, text);
    QFETCH(QString, translated);

    MarkingTranslator translator("QML::QmlHelper");
    QVERIFY(QCoreApplication::installTranslator(&translator));
    const QDateTime morning(QDate::currentDate(), QTime(9, 15, 42));
    // Every text is built for each row while the translator is active, and the row then picks one.
    // A key missing from the hash yields an empty string, which matches none of the expected texts
    // and so fails.
    const QHash<QString, QString> texts = {
        {QStringLiteral("today"), m_Helper.formatHistoryEntryTime(morning)},
        {QStringLiteral("dateTime"), m_Helper.formatDateTime(morning)},
        {QStringLiteral("hide"), m_Helper.getSharePanelTooltip(true, true, false)},
        {QStringLiteral("show"), m_Helper.getSharePanelTooltip(false, true, false)},
        {QStringLiteral("active"), m_Helper.getSharePanelTooltip(false, false, true)},
        {QStringLiteral("viewOnly"), m_Helper.getSharePanelTooltip(false, false, false)},
    };
    QCoreApplication::removeTranslator(&translator);
    QCOMPARE(texts.value(text), translated);
}

// These rows are about the call from script more than the values: that the methods can be invoked,
// that JavaScript numbers, null and objects convert to their parameters, and that the result
// converts back.
void TestQmlHelper::callableFromQml_data()
{
    QTest::addColumn<QString>("expression");
    QTest::addColumn<QVariant>("result");

    // The third argument is left out, so this relies on its default reaching QML. The next row
    // passes true and gets the user's own icon instead.
    QTest::newRow("presence icon without self")
        << "qmlHelper.getPresenceIcon(18, false)" << QVariant(QStringLiteral("qrc:/presence/presence_busy_small.png"));
    QTest::newRow("presence icon with self") << "qmlHelper.getPresenceIcon(18, false, true)"
                                             << QVariant(QStringLiteral("qrc:/presence/ownpresence_busy.png"));
    // The number is passed as a JavaScript number and has to arrive undamaged in the 64-bit
    // parameter.
    QTest::newRow("duration in msecs") << "qmlHelper.formatHistoryEntryDurationinMsecs(90062000)"
                                       << QVariant(QStringLiteral("25:01:02"));
    QTest::newRow("highlight") << "qmlHelper.modifyStyle('Anna Annabel', 'ann', 'color:red')"
                               << QVariant(QStringLiteral("<span style=\"color:red\">Ann</span>a "
                                                          "<span style=\"color:red\">Ann</span>abel"));
    QTest::newRow("size") << "qmlHelper.formatSize(1536)" << QVariant(QStringLiteral("1.5 KB"));
    QTest::newRow("resource") << "qmlHelper.checkResource('qrc:/qml_helper/marker.txt')" << QVariant(true);
    QTest::newRow("tool tip") << "qmlHelper.getTooltip(3, null)" << QVariant(QStringLiteral("Chat"));
    QTest::newRow("group name") << "qmlHelper.getGroupName(favourites)" << QVariant(QStringLiteral("Favorites"));
    QTest::newRow("no group") << "qmlHelper.getGroupName(null)" << QVariant(QString());
}

void TestQmlHelper::callableFromQml()
{
    QFETCH(QString, expression);
    QFETCH(QVariant, result);

    QQmlEngine engine;
    QmlHelper helper;
    // A context property does not hand ownership to the engine, so the helper and the group can
    // live on the stack. Both names have to be set before the expression is evaluated, or the
    // script would not find them.
    engine.rootContext()->setContextProperty(QStringLiteral("qmlHelper"), &helper);
    // Named as the platform names it; the helper gives the list's own name.
    Vorn::Contacts::IGroup favourites(Vorn::Contacts::IGroup::FavouritesId, QStringLiteral("Starred"));
    engine.rootContext()->setContextProperty(QStringLiteral("favourites"), &favourites);
    QQmlExpression qml(engine.rootContext(), nullptr, expression);
    const QVariant value = qml.evaluate();
    // Checked before the value, because a failed script returns an invalid variant. The comparison
    // alone would report only a mismatch and hide the script's own message.
    QVERIFY2(!qml.hasError(), qPrintable(qml.error().toString()));
    QCOMPARE(value, result);
}

// Written out instead of using a QTEST_MAIN macro, since the environment has to change before the
// application object exists. LC_ALL takes precedence over LANG and the single LC_ variables, so
// nothing set on the machine interferes.
int main(int argc, char** argv)
{
    // A system locale whose formats the expected texts can name, whatever the machine uses.
    qputenv("LC_ALL", "C.UTF-8");
    // Has to outlive the test run: installing translators and creating a QML engine both need an
    // application object.
    QGuiApplication app(argc, argv);
    TestQmlHelper test;
    // The result is nonzero when tests fail, and returning it as the exit code is what lets a test
    // runner notice.
    return QTest::qExec(&test, argc, argv);
}

#include "tst_qml_helper.moc"
