/*
 * Tests a style object, which holds named colours and a font family, and a detector for a
 * two-letter key combination. The style tests build a Style of their own, change it through its
 * setters or a CSV file, and read the outcome back from the palette, from substituted CSS, from
 * signal spies or from captured log records. Spies and captures are created just before the call
 * they watch, because they count from that point on. Files live in a temporary directory that is
 * replaced around each test run. The key tests replay lists of steps and compare the positions at
 * which the detector fires.
 */
#include "libqml/utils/style.h"
#include "libqml/utils/style_key_chord.h"

#include "support/log_capture.h"
#include "support/text_files.h"

#include <QKeyEvent>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include <vector>

using QML::Style;
using QML::StyleKeyChord;
using Zu::Core::Logging::Debug;
using Zu::Core::Logging::Warning;

namespace {

// Row ending that exportCsv is expected to write on any platform; csvLines splits on it, so a bare
// LF would leave rows joined and upset the line counts.
const QString Crlf = QStringLiteral("\r\n");

// The colours as the palette shows them, QColor values in their "#rrggbb" form.
QMap<QString, QString> colorTexts(const Style& style)
{
    // The palette mixes plain strings with QColor values, the latter appearing after invertAll or
    // randomizeAll. Turning both into text lets palettes of different origin be compared, as the
    // round trip test does. Strings pass through untouched, so "#F78F1E" keeps its capitals, while
    // QColor::name() gives lower case and leaves out alpha.
    QMap<QString, QString> result;
    const QVariantMap colors = style.colors();
    for (auto it = colors.constBegin(); it != colors.constEnd(); ++it)
        result.insert(it.key(), it->userType() == QMetaType::QColor ? it->value<QColor>().name() : it->toString());
    return result;
}

QStringList csvLines(const QString& text)
{
    // For "a,1\r\nb,2\r\n" the split gives "a,1", "b,2" and an empty string. Only that final empty
    // entry is dropped, so a blank row in the middle still shows up in the counts. Empty text
    // gives an empty list.
    QStringList lines = text.split(Crlf);
    // The last line ends with CR LF too, which leaves one empty string.
    if (!lines.isEmpty() && lines.constLast().isEmpty())
        lines.removeLast();
    return lines;
}

// Warning records that name the file.
int warningsAbout(const LogCapture& capture, const QString& path)
{
    // Counts messages, not occurrences, so one message that repeats the path adds 1. Filtering by
    // path keeps unrelated warnings out of the result.
    int count = 0;
    for (const QString& message : capture.messages(Warning))
        if (message.contains(path))
            ++count;
    return count;
}

} // namespace

// Qt Test runs the private slots as tests in the order of declaration and pairs a slot with its
// table by the _data suffix, so renaming one of a pair means renaming the other. The class sits in
// a .cpp file with Q_OBJECT, which is why the moc output is included at the end.
class TestStyle : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    // Palette and instance.
    void defaultPalette();
    void instanceIsLastConstructed();
    void colorLookup();

    // Placeholders.
    void replaceCss_data();
    void replaceCss();
    void replaceCssFollowsChanges();
    void unknownPlaceholderIsLogged();

    // Changing colours and the font.
    void setColor_data();
    void setColor();
    void setColorSameValueIsSilent();
    void refusedValueForUnknownNameAddsNothing();
    void acceptedValueForUnknownNameIsAdded();
    void fontFamilyChange();
    void setDefaults();
    void invertAll();
    void randomizeAll();

    // Colour files.
    void exportWithoutFont();
    void exportWithFont();
    void exportWritesInvertedColoursInLowerCase();
    void importLines();
    void importLineBreaks_data();
    void importLineBreaks();
    void importFontAlwaysSignals();
    void exportImportRoundTrip();
    void unreadableFile_data();
    void unreadableFile();
    void unwritableFile_data();
    void unwritableFile();

    // The editor's key combination.
    void keyChord_data();
    void keyChord();

private:
    // Owned by the fixture: created in init(), deleted in cleanup(), and null in between. Deleting
    // the object removes the directory with its files.
    QTemporaryDir* m_Dir = nullptr;
    QString path(const QString& name) const { return m_Dir->filePath(name); }
};

// Runs before each row of a data-driven test as well as before each plain test. Rows therefore
// never see files left by an earlier row, and a failure here keeps the test function from running.
void TestStyle::init()
{
    m_Dir = new QTemporaryDir;
    QVERIFY(m_Dir->isValid());
}

void TestStyle::cleanup()
{
    delete m_Dir;
    m_Dir = nullptr;
}

void TestStyle::defaultPalette()
{
    Style style;
    const QMap<QString, QString> colors = colorTexts(style);
    // The size of the default palette. Other tests depend on it: 90 after one name is added or
    // when the font row is exported, and 88 when transparentBackground is left out. A new default
    // colour means adjusting all of these.
    QCOMPARE(colors.size(), 89);
    QCOMPARE(style.colorNames().size(), 89);
    QCOMPARE(style.colorNames().constFirst(), QStringLiteral("activeBackground"));
    QStringList sorted = style.colorNames();
    std::sort(sorted.begin(), sorted.end());
    QCOMPARE(style.colorNames(), sorted);

    // Letter case is kept as written.
    QCOMPARE(colors.value("activeIndicator"), QStringLiteral("#F78F1E"));
    // Same colour as activeIndicator but in other letter case. Comparing text rather than QColor
    // is what makes the difference visible.
    QCOMPARE(colors.value("defaultButton"), QStringLiteral("#f78f1e"));
    QCOMPARE(colors.value("whiteBackground"), QStringLiteral("#FFFFFF"));
    QCOMPARE(colors.value("group6_color_normal"), QStringLiteral("#ffffff"));
    QCOMPARE(colors.value("transparentBackground"), QStringLiteral("transparent"));
    QCOMPARE(colors.value("group1_color_normal"), QStringLiteral("#757575"));
    QCOMPARE(style.fontFamily().toString(), QStringLiteral("Arial"));
}

void TestStyle::instanceIsLastConstructed()
{
    Style first;
    QCOMPARE(Style::instance(), &first);
    {
        // The inner scope destroys the newer object while the older one is still alive. The
        // expected result is a null instance, not a return to first, so callers of instance() have
        // to be ready for null even when some Style exists.
        Style second;
        QCOMPARE(Style::instance(), &second);
    }
    // The one that was current is gone: no dangling pointer.
    QCOMPARE(Style::instance(), static_cast<Style*>(nullptr));
}

void TestStyle::colorLookup()
{
    Style style;
    QCOMPARE(style.color("errorText"), QColor(0xc0, 0x00, 0x00));
    // A direct lookup of an unknown name yields an invalid QColor, whereas replaceCssWithStyle
    // puts #ff0000 in its place.
    QVERIFY(!style.color("noSuchColour").isValid());
    QCOMPARE(style.color("transparentBackground").alpha(), 0);
}

void TestStyle::replaceCss_data()
{
    QTest::addColumn<QString>("css");
    QTest::addColumn<QString>("expected");
    // Expected return value of replaceCssWithStyle. It is false only in the rows where a colour
    // placeholder lacks its closing marks; an unknown colour name still counts as complete.
    QTest::addColumn<bool>("complete");

    QTest::newRow("known colour") << "color: %%colors:errorText%%;"
                                  << "color: #c00000;" << true;
    QTest::newRow("unknown colour") << "color: %%colors:noSuchColour%%;"
                                    << "color: #ff0000;" << true;
    QTest::newRow("font only") << "%%font:defaultFontFamily%%"
                               << "Arial" << true;
    QTest::newRow("several") << "a{color:%%colors:errorText%%;background:%%colors:transparentBackground%%}"
                                "b{font-family:%%font:defaultFontFamily%%;color:%%colors:replyButton%%}"
                             << "a{color:#c00000;background:transparent}b{font-family:Arial;color:#7ac043}" << true;
    // The four percent signs are the end of one placeholder and the start of the next. The
    // capitals in #FF0000 show that redText came from the palette, as the fallback for unknown
    // names is written #ff0000.
    QTest::newRow("adjacent") << "%%colors:redText%%%%colors:errorText%%"
                              << "#FF0000#c00000" << true;
    QTest::newRow("font twice") << "%%font:defaultFontFamily%%,%%font:defaultFontFamily%%"
                                << "Arial,Arial" << true;
    QTest::newRow("no placeholder") << "p { margin: 0 }"
                                    << "p { margin: 0 }" << true;
    QTest::newRow("empty") << ""
                           << "" << true;
    QTest::newRow("no closing marks") << "color: %%colors:errorText;"
                                      << "color: %%colors:errorText;" << false;
    // Colours before the unclosed placeholder are already replaced when the call gives up, yet the
    // font placeholder stays although it stands earlier in the text. This fixes the order: colours
    // are handled first, and the font only if that pass succeeds.
    QTest::newRow("no closing marks keeps earlier and font")
        << "%%colors:errorText%% %%font:defaultFontFamily%% %%colors:redText"
        << "#c00000 %%font:defaultFontFamily%% %%colors:redText" << false;
    QTest::newRow("single percent") << "%colors:errorText%"
                                    << "%colors:errorText%" << true;
    QTest::newRow("case differs") << "%%Colors:errorText%% %%font:DefaultFontFamily%%"
                                  << "%%Colors:errorText%% %%font:DefaultFontFamily%%" << true;
    // Unlike unknown colours, an unknown font name gets no fallback; the text stays as it was and
    // the call still succeeds.
    QTest::newRow("other font name") << "%%font:otherFont%%"
                                     << "%%font:otherFont%%" << true;
    // An empty name is treated like any unknown one, and the text after the closing marks is kept.
    QTest::newRow("empty name") << "%%colors:%%x"
                                << "#ff0000x" << true;
}

void TestStyle::replaceCss()
{
    QFETCH(QString, css);
    QFETCH(QString, expected);
    QFETCH(bool, complete);

    Style style;
    // The argument is edited in place, so the call has to come before css is compared.
    QCOMPARE(style.replaceCssWithStyle(css), complete);
    QCOMPARE(css, expected);
}

void TestStyle::replaceCssFollowsChanges()
{
    Style style;
    style.setColor("errorText", "#123456");
    style.setFontFamily(QStringLiteral("DejaVu Sans"));
    QString css = QStringLiteral("%%colors:errorText%% %%font:defaultFontFamily%% %%colors:whiteBackground%%");
    // The CSS text already exists at this point, which shows that values are looked up when the
    // replacement runs. The colour set above is inverted channel by channel: 12, 34, 56 become ed,
    // cb, a9. The font is unaffected.
    style.invertAll();
    QVERIFY(style.replaceCssWithStyle(css));
    // Inverted values are QColors and read back in "#rrggbb" form.
    QCOMPARE(css, QStringLiteral("#edcba9 DejaVu Sans #000000"));
}

void TestStyle::unknownPlaceholderIsLogged()
{
    Style style;
    LogCapture capture;
    QString css = QStringLiteral("x %%colors:noSuchColour%% %%colors:errorText%%");
    QVERIFY(style.replaceCssWithStyle(css));
    // Comparing the whole list also proves that the known colour in the same text logs nothing.
    // The message carries the placeholder with its percent signs, not just the name.
    QCOMPARE(capture.messages(Debug),
        QStringList {QStringLiteral("!!!color %%colors:noSuchColour%% not found, using default")});
}

void TestStyle::setColor_data()
{
    QTest::addColumn<QString>("value");
    QTest::addColumn<bool>("accepted");

    QTest::newRow("colour name") << "red" << true;
    QTest::newRow("six digits") << "#00ff00" << true;
    QTest::newRow("three digits") << "#0f0" << true;
    QTest::newRow("transparent") << "transparent" << true;
    // QColor itself can parse this form, as alpha plus RGB, and the twelve-digit one below. Both
    // must still be refused, so a validity check by QColor alone would not be enough.
    QTest::newRow("eight digits") << "#ff00ff00" << false;
    QTest::newRow("twelve digits") << "#ffff0000ffff" << false;
    QTest::newRow("not a colour") << "reddish" << false;
    QTest::newRow("empty") << "" << false;
}

void TestStyle::setColor()
{
    QFETCH(QString, value);
    QFETCH(bool, accepted);

    Style style;
    LogCapture capture;
    QSignalSpy changed(&style, &Style::colorsChanged);
    style.setColor("errorText", value);

    // The signal is expected for refused values too, so a receiver can't take it as proof that a
    // colour changed.
    QCOMPARE(changed.count(), 1);
    // An accepted value is stored as the text that was given: "red" stays "red" and "#0f0" is not
    // expanded. A refused one leaves the default in place.
    QCOMPARE(style.colors().value("errorText").toString(), accepted ? value : QStringLiteral("#c00000"));
    QCOMPARE(capture.count(Debug, QStringLiteral("invalid color: ") + value), accepted ? 0 : 1);
}

void TestStyle::setColorSameValueIsSilent()
{
    Style style;
    LogCapture capture;
    QSignalSpy changed(&style, &Style::colorsChanged);
    // Setting the text already stored ends early: no signal and no log record, in contrast to a
    // refused value, which produces both.
    style.setColor("errorText", "#c00000");
    QCOMPARE(changed.count(), 0);
    QVERIFY(capture.records().isEmpty());
}

void TestStyle::refusedValueForUnknownNameAddsNothing()
{
    Style style;
    const QStringList names = style.colorNames();
    // Refusal must not leave an empty or invalid entry behind under the new name. Such an entry
    // would appear in colorNames() and could keep the CSS fallback from applying.
    style.setColor("noSuchColour", "#11223344");
    style.setColor("otherColour", "");

    QCOMPARE(style.colorNames(), names);
    QVERIFY(!style.colors().contains("noSuchColour"));
    QVERIFY(!style.colors().contains("otherColour"));
    QString css = QStringLiteral("%%colors:noSuchColour%%/%%colors:otherColour%%");
    QVERIFY(style.replaceCssWithStyle(css));
    QCOMPARE(css, QStringLiteral("#ff0000/#ff0000"));
}

void TestStyle::acceptedValueForUnknownNameIsAdded()
{
    Style style;
    QSignalSpy changed(&style, &Style::colorsChanged);
    style.setColor("brandNew", "#123abc");
    QCOMPARE(changed.count(), 1);
    QCOMPARE(style.colorNames().size(), 90);
    QVERIFY(style.colorNames().contains("brandNew"));
    QString css = QStringLiteral("%%colors:brandNew%%");
    QVERIFY(style.replaceCssWithStyle(css));
    QCOMPARE(css, QStringLiteral("#123abc"));
}

void TestStyle::fontFamilyChange()
{
    Style style;
    QSignalSpy changed(&style, &Style::fontFamilyChanged);
    style.setFontFamily(QStringLiteral("Arial"));
    QCOMPARE(changed.count(), 0);
    // QObject::setProperty returns true only for a declared property that accepts the value; for
    // an undeclared name it would create a dynamic property and return false. The check thus
    // proves that QML-style access reaches the same setter and signal.
    QVERIFY(style.setProperty("fontFamily", QStringLiteral("Liberation Sans")));
    QCOMPARE(changed.count(), 1);
    QCOMPARE(style.fontFamily().toString(), QStringLiteral("Liberation Sans"));
    style.setFontFamily(QStringLiteral("Liberation Sans"));
    QCOMPARE(changed.count(), 1);
}

void TestStyle::setDefaults()
{
    Style style;
    const QMap<QString, QString> defaults = colorTexts(style);
    style.setColor("errorText", "#010203");
    style.setColor("brandNew", "#040506");
    style.invertAll();

    QSignalSpy colorsChanged(&style, &Style::colorsChanged);
    QSignalSpy fontChanged(&style, &Style::fontFamilyChanged);
    style.setDefaults();
    // One signal covers the whole reset, although several colours change. The map comparison that
    // follows also requires brandNew to be gone, so defaults replace the palette instead of being
    // merged into it.
    QCOMPARE(colorsChanged.count(), 1);
    QCOMPARE(fontChanged.count(), 0);
    QCOMPARE(colorTexts(style), defaults);

    style.setFontFamily(QStringLiteral("Other"));
    // Drops the signal from the setFontFamily call just above, so that the count below belongs to
    // the reset alone.
    fontChanged.clear();
    style.setDefaults();
    QCOMPARE(fontChanged.count(), 1);
    QCOMPARE(style.fontFamily().toString(), QStringLiteral("Arial"));
}

void TestStyle::invertAll()
{
    Style style;
    // Gives an ordinary colour the value "transparent" to show that invertAll skips entries by
    // value, not by the name transparentBackground.
    style.setColor("group1_color_normal", "transparent");
    QSignalSpy changed(&style, &Style::colorsChanged);
    style.invertAll();
    QCOMPARE(changed.count(), 1);

    const QVariantMap colors = style.colors();
    QCOMPARE(colors.value("transparentBackground").toString(), QStringLiteral("transparent"));
    QCOMPARE(colors.value("group1_color_normal").toString(), QStringLiteral("transparent"));
    QCOMPARE(colors.value("whiteBackground").userType(), int(QMetaType::QColor));
    QCOMPARE(colors.value("whiteBackground").value<QColor>(), QColor(0, 0, 0));
    // Each channel becomes 255 minus itself: c0 is 192, which gives 63 or 3f, and 00 gives ff.
    // Alpha is left out of this, since an inverted alpha would make opaque colours invisible.
    QCOMPARE(colors.value("errorText").value<QColor>(), QColor(0x3f, 0xff, 0xff));
    QCOMPARE(colors.value("errorText").value<QColor>().alpha(), 255);

    // Inverting twice gives the colours back.
    style.invertAll();
    QCOMPARE(style.color("activeIndicator"), QColor(0xf7, 0x8f, 0x1e));
}

void TestStyle::randomizeAll()
{
    Style style;
    QSignalSpy changed(&style, &Style::colorsChanged);
    style.randomizeAll();
    QCOMPARE(changed.count(), 1);

    // Collects the colours seen so far, because the random palette must not use one twice. On a
    // repeat the failure message names the entry.
    QSet<QRgb> seen;
    const QVariantMap colors = style.colors();
    for (auto it = colors.constBegin(); it != colors.constEnd(); ++it) {
        if (it.key() == QLatin1String("transparentBackground")) {
            QCOMPARE(it->toString(), QStringLiteral("transparent"));
            continue;
        }
        QCOMPARE(it->userType(), int(QMetaType::QColor));
        const QColor color = it->value<QColor>();
        QCOMPARE(color.alpha(), 255);
        QVERIFY2(!seen.contains(color.rgb()), qPrintable(it.key()));
        seen.insert(color.rgb());
    }
    // The 89 defaults less transparentBackground, which keeps its text and is skipped above.
    QCOMPARE(seen.size(), 88);
}

void TestStyle::exportWithoutFont()
{
    Style style;
    const QString file = path("colors.csv");
    style.exportCsv(file, false);

    const QString text = readText(file);
    QVERIFY(text.endsWith(Crlf));
    const QStringList lines = csvLines(text);
    QCOMPARE(lines.size(), 89);
    QCOMPARE(lines.constFirst(), QStringLiteral("activeBackground,#f78f1e"));
    QVERIFY(lines.contains("activeIndicator,#F78F1E"));
    QVERIFY(lines.contains("transparentBackground,transparent"));
    QVERIFY(!text.contains("defaultFontFamily"));
    // No stray line breaks inside a line.
    QCOMPARE(text.count('\n'), 89);
    QCOMPARE(text.count('\r'), 89);
    // Sorting whole rows gives the same order as sorting names, because the comma after a name
    // comes before letters, digits and the underscore in character order.
    QStringList sorted = lines;
    std::sort(sorted.begin(), sorted.end());
    QCOMPARE(lines, sorted);
}

void TestStyle::exportWithFont()
{
    Style style;
    style.setFontFamily(QStringLiteral("Noto Sans"));
    const QString file = path("style.csv");
    // Writes 5200 characters first, so that an export which failed to truncate the file could
    // leave old text behind its own rows.
    writeText(file, QStringLiteral("old content that must go\r\n").repeated(200));
    style.exportCsv(file, true);

    const QStringList lines = csvLines(readText(file));
    QCOMPARE(lines.size(), 90);
    const int font = lines.indexOf("defaultFontFamily,Noto Sans");
    // Rules out -1 for a missing row and also index 0, which would make the access to the previous
    // row invalid. The font row is sorted in among the colours: "defaultFontFamily" follows
    // "defaultButton" because B comes before F.
    QVERIFY(font > 0);
    QVERIFY(lines.at(font - 1).startsWith("defaultButton,"));
    QVERIFY(!lines.join("").contains("old content"));
}

void TestStyle::exportWritesInvertedColoursInLowerCase()
{
    Style style;
    style.invertAll();
    const QString file = path("inverted.csv");
    style.exportCsv(file, false);
    const QStringList lines = csvLines(readText(file));
    // The default #F78F1E is exported with its capitals, but after inversion the entry is a QColor
    // and is written in lower case: f7, 8f, 1e become 08, 70, e1.
    QVERIFY(lines.contains("activeIndicator,#0870e1"));
    QVERIFY(lines.contains("whiteBackground,#000000"));
    QVERIFY(lines.contains("transparentBackground,transparent"));
}

void TestStyle::importLines()
{
    Style style;
    const QString file = path("import.csv");
    // Only rows with exactly two fields take effect, so the errorText row with three and the row
    // with a bare name are ignored. The hoverButton row has the right shape but a refused value,
    // and replyButton appears twice to show that the later row wins.
    writeText(file,
        QStringLiteral("redText,#00ff00\r\n"
                       "errorText,#111111,extra\r\n"
                       "brandNew,#abcdef\r\n"
                       "hoverButton,#ff00ff00\r\n"
                       "replyButton,#222222\r\n"
                       "replyButton,#333333\r\n"
                       "onlyName\r\n"
                       " mediumText,#444444\r\n"));
    QSignalSpy changed(&style, &Style::colorsChanged);
    LogCapture capture;
    style.importCsv(file);

    const QVariantMap colors = style.colors();
    QCOMPARE(colors.value("redText").toString(), QStringLiteral("#00ff00"));
    QCOMPARE(colors.value("errorText").toString(), QStringLiteral("#c00000"));
    QCOMPARE(colors.value("brandNew").toString(), QStringLiteral("#abcdef"));
    QCOMPARE(colors.value("hoverButton").toString(), QStringLiteral("#f7bd2f"));
    QCOMPARE(colors.value("replyButton").toString(), QStringLiteral("#333333"));
    // Names are not trimmed: the line with a leading blank names another colour.
    QCOMPARE(colors.value("mediumText").toString(), QStringLiteral("#868686"));
    QCOMPARE(colors.value(" mediumText").toString(), QStringLiteral("#444444"));
    QVERIFY(!colors.contains("onlyName"));
    QCOMPARE(capture.count(Debug, QStringLiteral("invalid color: #ff00ff00")), 1);
    // One signal per line that reached the palette, the refused one included.
    QCOMPARE(changed.count(), 5);
}

void TestStyle::importLineBreaks_data()
{
    QTest::addColumn<QString>("text");
    QTest::newRow("CR LF") << "redText,#010101\r\nerrorText,#020202\r\n";
    // Also covers a last row without any line break after it.
    QTest::newRow("LF") << "redText,#010101\nerrorText,#020202";
    QTest::newRow("CR") << "redText,#010101\rerrorText,#020202\r";
    QTest::newRow("blank lines") << "\r\n\r\nredText,#010101\n\n\rerrorText,#020202\r\n\r\n";
}

void TestStyle::importLineBreaks()
{
    QFETCH(QString, text);
    Style style;
    const QString file = path("breaks.csv");
    writeText(file, text);
    style.importCsv(file);
    QCOMPARE(style.colors().value("redText").toString(), QStringLiteral("#010101"));
    QCOMPARE(style.colors().value("errorText").toString(), QStringLiteral("#020202"));
    // Blank rows must not add a colour with an empty name, which would raise the count to 90.
    QCOMPARE(style.colorNames().size(), 89);
}

void TestStyle::importFontAlwaysSignals()
{
    Style style;
    const QString file = path("font.csv");
    // Arial is already the default, so setFontFamily would stay silent here. An import is expected
    // to signal all the same.
    writeText(file, QStringLiteral("defaultFontFamily,Arial\r\n"));
    QSignalSpy changed(&style, &Style::fontFamilyChanged);
    style.importCsv(file);
    QCOMPARE(changed.count(), 1);

    writeText(file, QStringLiteral("defaultFontFamily,Ubuntu Mono\r\n"));
    style.importCsv(file);
    QCOMPARE(changed.count(), 2);
    QCOMPARE(style.fontFamily().toString(), QStringLiteral("Ubuntu Mono"));
    // The font row shares the file format with the colours but must not end up in the palette as
    // one.
    QVERIFY(!style.colors().contains("defaultFontFamily"));
}

void TestStyle::exportImportRoundTrip()
{
    const QString file = path("round.csv");
    QMap<QString, QString> exported;
    {
        // The source mixes the kinds of value that have to survive the file: QColor entries from
        // the inversion, a colour given by name, a name outside the defaults and a font family
        // with non-ASCII letters.
        Style source;
        source.invertAll();
        source.setColor("errorText", "red");
        source.setColor("brandNew", "#0a0b0c");
        source.setFontFamily(QStringLiteral("Fira Sans ünïcode"));
        source.exportCsv(file, true);
        // Taken as text because the source holds QColor values where the importing object will
        // hold strings; comparing the raw maps would fail on type.
        exported = colorTexts(source);
    }

    Style target;
    target.importCsv(file);
    QCOMPARE(colorTexts(target), exported);
    QCOMPARE(target.fontFamily().toString(), QStringLiteral("Fira Sans ünïcode"));
}

void TestStyle::unreadableFile_data()
{
    QTest::addColumn<QString>("name");
    QTest::newRow("missing") << "missing.csv";
    // The path exists but is a directory, so a mere check for existence would not catch this case.
    QTest::newRow("directory") << "folder";
}

void TestStyle::unreadableFile()
{
    QFETCH(QString, name);
    // Runs for both rows, and mkdir fails if the directory is already there. It works because
    // init() supplies a new temporary directory for each row.
    QVERIFY(QDir(m_Dir->path()).mkdir("folder"));
    const QString file = path(name);

    Style style;
    const QVariantMap before = style.colors();
    QSignalSpy colorsChanged(&style, &Style::colorsChanged);
    QSignalSpy fontChanged(&style, &Style::fontFamilyChanged);
    LogCapture capture;
    style.importCsv(file);

    QCOMPARE(warningsAbout(capture, file), 1);
    QCOMPARE(colorsChanged.count(), 0);
    QCOMPARE(fontChanged.count(), 0);
    // Together with the silent spies this shows that a failed import leaves the style as it was,
    // without first resetting or clearing the palette.
    QCOMPARE(style.colors(), before);
}

void TestStyle::unwritableFile_data()
{
    QTest::addColumn<QString>("name");
    // The export is expected to fail here, not to create the missing parent directories.
    QTest::newRow("missing directory") << "no/such/dir/colors.csv";
    QTest::newRow("directory") << "folder";
}

void TestStyle::unwritableFile()
{
    QFETCH(QString, name);
    QVERIFY(QDir(m_Dir->path()).mkdir("folder"));
    const QString file = path(name);

    Style style;
    LogCapture capture;
    style.exportCsv(file, true);

    QCOMPARE(warningsAbout(capture, file), 1);
    // Holds for both rows: nothing exists at the first path, and the second is still a directory.
    QVERIFY(!QFileInfo(file).isFile());
}

namespace {

// One key event fed to the detector: a press or a release of key with the modifiers held.
struct KeyStep
{
    bool press;
    int key;
    Qt::KeyboardModifiers modifiers;
};

const Qt::KeyboardModifiers CtrlShift = Qt::ControlModifier | Qt::ShiftModifier;

KeyStep press(int key, Qt::KeyboardModifiers modifiers = CtrlShift)
{
    return {true, key, modifiers};
}

// The key and modifiers of a release serve only as a description for the reader, since
// keyReleased() takes no arguments and keyChord() doesn't pass them on.
KeyStep release(int key, Qt::KeyboardModifiers modifiers = CtrlShift)
{
    return {false, key, modifiers};
}

} // namespace

// Lets QVariant carry the step list, which addColumn and QFETCH need. It has to stand at global
// scope, after KeyStep is complete and before keyChord_data() uses the type.
Q_DECLARE_METATYPE(std::vector<KeyStep>)

void TestStyle::keyChord_data()
{
    QTest::addColumn<std::vector<KeyStep>>("steps");
    // Index of each step at which the detector reports the combination.
    QTest::addColumn<QList<int>>("triggers");

    const Qt::KeyboardModifiers ctrl = Qt::ControlModifier;
    const Qt::KeyboardModifiers shift = Qt::ShiftModifier;
    const Qt::KeyboardModifiers all = CtrlShift | Qt::AltModifier;
    // A modifier key's own press carries the state from before it, as the window system sends it;
    // QKeyEvent adds the key's own modifier.

    QTest::newRow("C then S") << std::vector<KeyStep> {press(Qt::Key_Control, Qt::NoModifier),
        press(Qt::Key_Shift, ctrl), press(Qt::Key_C), press(Qt::Key_S)}
                              << QList<int> {3};
    QTest::newRow("S then C") << std::vector<KeyStep> {press(Qt::Key_S), press(Qt::Key_C)} << QList<int> {1};
    QTest::newRow("other letter between")
        << std::vector<KeyStep> {press(Qt::Key_C), press(Qt::Key_X), press(Qt::Key_S)} << QList<int> {2};
    // Both letters have to be down together; having been pressed one after the other is not
    // enough.
    QTest::newRow("C released before S") << std::vector<KeyStep> {press(Qt::Key_C), release(Qt::Key_C),
        press(Qt::Key_S)} << QList<int> {};
    QTest::newRow("only Ctrl") << std::vector<KeyStep> {press(Qt::Key_C, ctrl), press(Qt::Key_S, ctrl)}
                               << QList<int> {};
    QTest::newRow("only Shift") << std::vector<KeyStep> {press(Qt::Key_C, shift), press(Qt::Key_S, shift)}
                                << QList<int> {};
    // The modifiers may come last. Both letters are held with Ctrl only, and the Shift press
    // completes the set at step 2, so the detector must remember letters pressed before the
    // modifiers are complete.
    QTest::newRow("Shift added last") << std::vector<KeyStep> {press(Qt::Key_C, ctrl), press(Qt::Key_S, ctrl),
        press(Qt::Key_Shift, ctrl)} << QList<int> {2};
    QTest::newRow("extra modifier") << std::vector<KeyStep> {press(Qt::Key_C, all), press(Qt::Key_S, all)}
                                    << QList<int> {1};
    QTest::newRow("S alone") << std::vector<KeyStep> {press(Qt::Key_S), press(Qt::Key_S)} << QList<int> {};
    // Step 1 fires and clears both letters. Step 2 therefore finds S alone and stays quiet, and
    // step 3 adds C and fires again. Without the clearing, step 2 would fire as well.
    QTest::newRow("held keys forgotten after trigger") << std::vector<KeyStep> {press(Qt::Key_C), press(Qt::Key_S),
        press(Qt::Key_S), press(Qt::Key_C)} << QList<int> {1, 3};
    // Any release resets the detector, even that of a key outside the combination, so the C
    // pressed before it no longer counts.
    QTest::newRow("release of a modifier breaks it")
        << std::vector<KeyStep> {press(Qt::Key_C), release(Qt::Key_Alt), press(Qt::Key_S)} << QList<int> {};
    QTest::newRow("again after release") << std::vector<KeyStep> {press(Qt::Key_C), press(Qt::Key_S),
        release(Qt::Key_S), release(Qt::Key_C), press(Qt::Key_C), press(Qt::Key_S)}
                                         << QList<int> {1, 5};
}

void TestStyle::keyChord()
{
    QFETCH(std::vector<KeyStep>, steps);
    QFETCH(QList<int>, triggers);

    // The detector keeps state between events, so each row starts with a new one and then feeds
    // all its steps to that same object.
    StyleKeyChord chord;
    QList<int> reported;
    for (int i = 0; i < int(steps.size()); ++i) {
        const KeyStep& step = steps.at(std::size_t(i));
        if (step.press) {
            const QKeyEvent event(QEvent::KeyPress, step.key, step.modifiers);
            if (chord.keyPressed(event))
                reported.append(i);
        } else {
            chord.keyReleased();
        }
    }
    // Comparing the whole list catches extra reports as well as missing ones.
    QCOMPARE(reported, triggers);
}

// Starts the tests with a QCoreApplication only. No window system is needed, as colours and key
// events are used as plain values and the font is just a family name.
QTEST_GUILESS_MAIN(TestStyle)
#include "tst_style.moc"
