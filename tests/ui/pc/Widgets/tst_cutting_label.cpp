/*
 * Checks a label that cuts its text to its width and keeps the longer text in its tool tip. The
 * expected cuts are computed with QFontMetrics from the label's own font, and line breaks in tool
 * tips are measured against half the primary screen, so the tests do not depend on a certain font
 * or screen size. The tool tip limit comes from the installation settings, which are reset before
 * each test; a test that needs a limit must store it before it creates the label. Further tests
 * cover plain text, rich text and the translated ellipsis.
 */
#include "Widgets/cutting_label.h"

#include "support/marking_translator.h"
#include "support/settings_store_fixture.h"
#include "vorn/settings/settings.h"

#include <QHBoxLayout>
#include <QScreen>
#include <QTextDocument>
#include <QtTest>

using Widgets::CuttingLabel;

namespace {

const char MaxToolTipLengthKey[] = "widgets/cuttingLabel/maxTooltipTextLength";

// What a tool tip shows: Qt takes text that might be markup for markup.
QString shownText(const QString& text)
{
    // Text that does not look like markup is shown as it is. Otherwise the document resolves tags
    // and entities, so an escaped tool tip comes back as the text the user reads.
    if (!Qt::mightBeRichText(text))
        return text;
    QTextDocument document;
    document.setHtml(text);
    return document.toPlainText();
}

int halfScreenWidth()
{
    return int(QGuiApplication::primaryScreen()->geometry().width() * 0.5);
}

// A word twice as wide as half the screen and a bit.
QString longWord(const QFontMetrics& metrics, QChar letter, int extraLetters)
{
    // Grows letter by letter until the word is wider than two halves of the screen. With a half of
    // 960 pixels it ends just above 1920, and then the extra letters are added to vary the length.
    // One repeated letter lets pieces of equal length be compared by width.
    QString word(1, letter);
    while (metrics.horizontalAdvance(word) <= 2 * halfScreenWidth())
        word += letter;
    return word + QString(extraLetters, letter);
}

} // namespace

class TestCuttingLabel : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();

    void elidesToItsWidth_data();
    void elidesToItsWidth();
    void elidesInALayout();
    void sizeHints();
    void twoLinesShowTheFirst();

    void toolTipLength_data();
    void toolTipLength();
    void toolTipLengthIsReadOnce();
    void longWordsAreBrokenInTheToolTip_data();
    void longWordsAreBrokenInTheToolTip();
    void toolTipKeepsLinesAndBreaksOnlyLongOnes();

    void showsOutsideTextAsPlainText_data();
    void showsOutsideTextAsPlainText();
    void plainTextIsDrawnLiterally();
    void richTextLosesAnUnfinishedTag();
    void richTextElisionNeverEndsInsideATag();
    void ellipsisIsTranslated();

private:
    void setMaxToolTipLength(const QVariant& length);

    SettingsStoreFixture m_Stores {Vorn::Settings::Installation};
};

void TestCuttingLabel::initTestCase()
{
    QVERIFY(QDir(m_Stores.directory(Vorn::Settings::Installation)).exists());
    QVERIFY(QGuiApplication::primaryScreen());
}

// Runs before each test function and each data row, so a limit stored by one of them does not
// reach the next.
void TestCuttingLabel::init()
{
    setMaxToolTipLength(QVariant());
}

void TestCuttingLabel::setMaxToolTipLength(const QVariant& length)
{
    Vorn::Settings settings(Vorn::Settings::Installation);
    // Only an invalid QVariant removes the key. A zero is a valid value and gets stored, which
    // keeps "no limit" apart from "setting missing".
    if (length.isValid())
        settings.setValue(MaxToolTipLengthKey, length);
    else
        settings.remove(MaxToolTipLengthKey);
}

void TestCuttingLabel::elidesToItsWidth_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QList<int>>("widths");

    QTest::newRow("fits") << "Sales" << QList<int> {300};
    // Growing back from 40 to 600 must bring the whole name back, so the label has to cut from the
    // full text and not from what it showed last.
    QTest::newRow("narrowing, then widening")
        << "Customer Service, North" << QList<int> {600, 200, 120, 60, 40, 150, 600};
    QTest::newRow("single long word") << "Supercalifragilisticexpialidocious" << QList<int> {400, 90, 45, 400};
    QTest::newRow("empty") << "" << QList<int> {100, 40};
}

void TestCuttingLabel::elidesToItsWidth()
{
    QFETCH(QString, text);
    QFETCH(QList<int>, widths);

    CuttingLabel label(text);
    label.show();
    QVERIFY(QTest::qWaitForWindowExposed(&label));
    const QFontMetrics metrics(label.font());
    // Narrower than half the screen, so the tool tip is not broken into lines.
    QVERIFY(metrics.horizontalAdvance(text) <= halfScreenWidth());
    for (int width : widths) {
        label.resize(width, 20);
        // Guards the data: a width below the label's minimum of 40 would be raised by resize(),
        // and the expected text would then belong to another width.
        QCOMPARE(label.width(), width);
        QCOMPARE(label.text(), metrics.elidedText(text, Qt::ElideRight, width));
        // A text wider than the label is really cut.
        QCOMPARE(label.text() == text, metrics.horizontalAdvance(text) <= width);
        QCOMPARE(label.toolTip(), text);
    }
}

void TestCuttingLabel::elidesInALayout()
{
    const QString name = QStringLiteral("Second Level Support Queue, Weekend Shift");
    QWidget window;
    auto* layout = new QHBoxLayout(&window);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* label = new CuttingLabel(name, &window);
    layout->addWidget(label);
    // Half the preferred width forces a cut. This works only if the label lets the layout make it
    // narrower than its size hint.
    window.resize(label->sizeHint().width() / 2, 30);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));

    QVERIFY(label->width() < label->sizeHint().width());
    // The width is the one the layout has given, so this covers resizing without a direct call to
    // resize().
    QCOMPARE(label->text(), QFontMetrics(label->font()).elidedText(name, Qt::ElideRight, label->width()));
    QVERIFY(label->text() != name);
}

void TestCuttingLabel::sizeHints()
{
    const QString name = QStringLiteral("Technical Support, Level Two");
    CuttingLabel label(name);
    // The hint is measured from the full text, so a label that is cut can still ask for the room
    // it needs.
    QCOMPARE(label.sizeHint(), QFontMetrics(label.font()).size(Qt::TextSingleLine, name));
    QCOMPARE(label.minimumSizeHint(), QSize(40, 20));
    QCOMPARE(label.minimumSize(), QSize(40, 20));
    // The minimum hint follows a minimum size set later and is not fixed at 40 by 20.
    label.setMinimumSize(60, 24);
    QCOMPARE(label.minimumSizeHint(), QSize(60, 24));
}

void TestCuttingLabel::twoLinesShowTheFirst()
{
    const QString text = QStringLiteral("Front Desk\nBuilding 4");
    CuttingLabel label(text);
    label.show();
    QVERIFY(QTest::qWaitForWindowExposed(&label));
    // Wide enough for both lines together, so the dots come from the line break and not from a
    // lack of room.
    label.resize(QFontMetrics(label.font()).horizontalAdvance(text) + 200, 20);
    QCOMPARE(label.text(), QStringLiteral("Front Desk..."));
    QCOMPARE(label.toolTip(), text);
}

void TestCuttingLabel::toolTipLength_data()
{
    QTest::addColumn<QVariant>("limit");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("toolTip");

    const QString name = QStringLiteral("Alpha Bet Gamma Delta Epsilon");
    QTest::newRow("setting missing") << QVariant() << name << name;
    QTest::newRow("no limit") << QVariant(0) << name << name;
    QTest::newRow("negative is no limit") << QVariant(-4) << name << name;
    // The first ten characters are "Alpha Bet " with a blank at the end; it is dropped before the
    // dots are added.
    QTest::newRow("blank at the limit") << QVariant(10) << name << "Alpha Bet...";
    QTest::newRow("cut inside a word") << QVariant(8) << name << "Alpha Be...";
    QTest::newRow("exactly the limit") << QVariant(10) << "0123456789"
                                       << "0123456789";
    QTest::newRow("shorter than the limit") << QVariant(10) << "Short"
                                            << "Short";
    // The three characters within the limit are all blanks. Nothing is left after trimming, and
    // then no dots are added either.
    QTest::newRow("only blanks within the limit") << QVariant(3) << "   Name"
                                                  << "";
}

void TestCuttingLabel::toolTipLength()
{
    QFETCH(QVariant, limit);
    QFETCH(QString, text);
    QFETCH(QString, toolTip);

    // Has to come before the label is created, since a label keeps the limit it has read.
    setMaxToolTipLength(limit);
    CuttingLabel label(text);
    label.resize(1000, 20);
    QCOMPARE(label.toolTip(), toolTip);
    // The label itself still shows the whole text.
    QCOMPARE(label.text(), QFontMetrics(label.font()).elidedText(text, Qt::ElideRight, label.width()));
}

void TestCuttingLabel::toolTipLengthIsReadOnce()
{
    setMaxToolTipLength(5);
    CuttingLabel label(QStringLiteral("Accounting"));
    QCOMPARE(label.toolTip(), QStringLiteral("Accou..."));
    // Removing the key does not affect the existing label, which still cuts "Marketing" after five
    // characters. Only the label created afterwards sees that there is no limit.
    setMaxToolTipLength(QVariant());
    label.setText(QStringLiteral("Marketing"));
    QCOMPARE(label.toolTip(), QStringLiteral("Marke..."));
    CuttingLabel fresh(QStringLiteral("Marketing"));
    QCOMPARE(fresh.toolTip(), QStringLiteral("Marketing"));
}

void TestCuttingLabel::longWordsAreBrokenInTheToolTip_data()
{
    QTest::addColumn<QChar>("letter");
    QTest::addColumn<int>("extraLetters");

    // Different lengths give different remainders when the word is divided into pieces, so both an
    // even split and a leftover can occur.
    for (int extra : {0, 1, 3, 7, 11})
        QTest::addRow("W + %d", extra) << QChar('W') << extra;
    for (int extra : {0, 2, 5})
        QTest::addRow("i + %d", extra) << QChar('i') << extra;
}

void TestCuttingLabel::longWordsAreBrokenInTheToolTip()
{
    QFETCH(QChar, letter);
    QFETCH(int, extraLetters);

    CuttingLabel label;
    const QFontMetrics metrics(label.font());
    const QString word = longWord(metrics, letter, extraLetters);
    label.setText(word);
    const int half = halfScreenWidth();

    const QStringList pieces = label.toolTip().split(QLatin1Char('\n'));
    QVERIFY2(pieces.size() > 1, qPrintable(label.toolTip()));
    // Joined without the line breaks, the pieces must give the word again: no letter is lost,
    // doubled or replaced by a hyphen.
    QCOMPARE(pieces.join(QString()), word);
    const int chunk = pieces.first().size();
    for (int i = 0; i < pieces.size() - 1; ++i) {
        QCOMPARE(pieces.at(i).size(), chunk);
        QVERIFY(metrics.horizontalAdvance(pieces.at(i)) <= half);
    }
    // A shorter rest joins the piece before it, which is narrower than half the screen.
    const QString last = pieces.last();
    // With pieces of 10 letters, a word of 27 becomes 10 and 17, because the rest of 7 is not left
    // on its own line. A word of 30 becomes three times 10, the one case in which the last piece
    // has the common length.
    QVERIFY(last.size() >= chunk && last.size() < 2 * chunk);
    QCOMPARE(last.size() == chunk, word.size() % chunk == 0);
}

void TestCuttingLabel::toolTipKeepsLinesAndBreaksOnlyLongOnes()
{
    CuttingLabel label;
    const QString word = longWord(QFontMetrics(label.font()), QChar('m'), 1);
    label.setText(QStringLiteral("Queue\n\n") + word + QLatin1Char('\n') + word + QStringLiteral("\nend"));

    QStringList lines = label.toolTip().split(QLatin1Char('\n'));
    // Three lines are "Queue", the blank one and "end", so more than 7 leaves at least five pieces
    // for the two long words.
    QVERIFY(lines.size() > 7);
    QCOMPARE(lines.takeFirst(), QStringLiteral("Queue"));
    // The blank line between the two line breaks must survive the splitting.
    QCOMPARE(lines.takeFirst(), QString());
    QCOMPARE(lines.takeLast(), QStringLiteral("end"));
    // Both long lines are broken alike, wherever they stand in the text.
    QCOMPARE(lines.size() % 2, 0);
    // Both words are the same, so an equal split puts all pieces of the first into one half and
    // those of the second into the other.
    const QStringList first = lines.mid(0, lines.size() / 2);
    const QStringList second = lines.mid(lines.size() / 2);
    QCOMPARE(first, second);
    QCOMPARE(first.join(QString()), word);
}

void TestCuttingLabel::showsOutsideTextAsPlainText_data()
{
    QTest::addColumn<QString>("text");

    QTest::newRow("bold") << "<b>x</b>";
    QTest::newRow("image") << "<img src=\"file:///etc/passwd\">";
    QTest::newRow("link") << "<a href=\"http://example.com\">click</a>";
    // The entities must stay as typed: neither the label nor the tool tip may turn them into angle
    // brackets.
    QTest::newRow("escaped entity") << "Tom &lt;admin&gt;";
    // In plain text an open bracket is ordinary text and is kept, unlike in the rich text test
    // below.
    QTest::newRow("unfinished tag") << "Sales <team";
    QTest::newRow("mail address") << "Jane <jane@example.com>";
}

void TestCuttingLabel::showsOutsideTextAsPlainText()
{
    QFETCH(QString, text);

    CuttingLabel label(text);
    // The spare 50 pixels rule out a cut, so a difference can come only from the handling of
    // markup.
    label.resize(QFontMetrics(label.font()).horizontalAdvance(text) + 50, 20);
    QCOMPARE(label.textFormat(), Qt::PlainText);
    QCOMPARE(label.text(), text);
    // The tool tip has no format of its own and may hold escaped text, so what counts is what it
    // displays.
    QCOMPARE(shownText(label.toolTip()), text);
}

void TestCuttingLabel::plainTextIsDrawnLiterally()
{
    const QString text = QStringLiteral("<b>x</b>");
    const QSize size(200, 24);
    CuttingLabel label(text);
    label.resize(size);
    QLabel plain(text);
    plain.setTextFormat(Qt::PlainText);
    plain.resize(size);
    QLabel rich(text);
    rich.setTextFormat(Qt::RichText);
    rich.resize(size);

    const QImage shown = label.grab().toImage();
    QCOMPARE(shown, plain.grab().toImage());
    // Shows that the comparison above can tell the two apart: the same text drawn as markup must
    // give a different picture.
    QVERIFY(shown != rich.grab().toImage());
}

void TestCuttingLabel::richTextLosesAnUnfinishedTag()
{
    const QString text = QStringLiteral("Team <b>Blue</b> <i");
    CuttingLabel label;
    label.setTextFormat(Qt::RichText);
    label.resize(600, 20);
    label.setText(text);
    // The text is cut at the bracket that is never closed. The blank before it stays, and the
    // finished bold tag is untouched.
    QCOMPARE(label.text(), QStringLiteral("Team <b>Blue</b> "));
    QCOMPARE(label.toolTip(), QStringLiteral("Team <b>Blue</b> "));
}

void TestCuttingLabel::richTextElisionNeverEndsInsideATag()
{
    const QString text = QStringLiteral("Team <b>Blue</b> and <i>Green</i> together");
    CuttingLabel label;
    label.setTextFormat(Qt::RichText);
    label.setText(text);
    label.show();
    QVERIFY(QTest::qWaitForWindowExposed(&label));
    const QFontMetrics metrics(label.font());
    int cut = 0;
    // Starts at the label's minimum width and goes just beyond the full text. The steps of 3
    // pixels let the cut fall at many places, inside tags as well as between them.
    for (int width = 40; width <= metrics.horizontalAdvance(text) + 10; width += 3) {
        label.resize(width, 20);
        const QString elided = metrics.elidedText(text, Qt::ElideRight, width);
        const QString shown = label.text();
        // The label may only shorten the normal elision further, never show something else. A cut
        // within "<b>" has to go back to "Team ", which drops the ellipsis too.
        QVERIFY(elided.startsWith(shown));
        // Looking at the last opening bracket is enough here, because a cut at the end can leave
        // only the last tag unfinished.
        const int open = shown.lastIndexOf(QLatin1Char('<'));
        QVERIFY2(open < 0 || shown.indexOf(QLatin1Char('>'), open) > open, qPrintable(shown));
        if (shown != elided)
            ++cut;
    }
    // Some widths did end inside a tag.
    QVERIFY(cut > 0);
}

void TestCuttingLabel::ellipsisIsTranslated()
{
    MarkingTranslator translator("Widgets::CuttingLabel");
    QVERIFY(QCoreApplication::installTranslator(&translator));
    setMaxToolTipLength(4);
    // One text covers both places that add an ellipsis: the label shows only the first line, and
    // the tool tip is cut after four characters.
    CuttingLabel label(QStringLiteral("Lobby\nNorth"));
    label.resize(400, 20);
    // The texts compared below were built while the translator was installed, so they must still
    // carry its marked ellipsis.
    QCoreApplication::removeTranslator(&translator);
    QCOMPARE(label.text(), QStringLiteral("Lobby<...>"));
    QCOMPARE(label.toolTip(), QStringLiteral("Lobb<...>"));
}

QTEST_MAIN(TestCuttingLabel)
#include "tst_cutting_label.moc"
