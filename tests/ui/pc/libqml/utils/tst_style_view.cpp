/*
 * Drives the style view with synthetic keys and clicks, then checks the outcome in three places:
 * the items of its QML scene, the palette held by Style, and the CSV files it reads and writes.
 * Most tests call open() first, which sets the view pointer that the item, key and click helpers
 * work through. The palette is reached through one Style member that outlives the single tests, so
 * cleanup() deletes the view and restores the defaults after each run. Data-driven tests take
 * their keys, buttons and expected values from the matching _data() function.
 */
#include "Dialogs/file_dialog.h"
#include "libqml/utils/style.h"
#include "libqml/utils/style_view.h"
#include "support/file_dialog_test_answer.h"
#include "support/qml_scene.h"
#include "support/text_files.h"

#include <QApplication>
#include <QPointer>
#include <QQuickItem>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

using Dialogs::FileDialog;
using Dialogs::FileDialogTestAnswer;
using QML::Style;
using QML::StyleView;

namespace {

const Qt::KeyboardModifiers CtrlShift = Qt::ControlModifier | Qt::ShiftModifier;

// Hidden windows count too, since topLevelWidgets() lists them. That exposes a second style view
// which StyleView::instance(), returning a single pointer, could not show.
int styleViewCount()
{
    int count = 0;
    const QWidgetList windows = QApplication::topLevelWidgets();
    for (QWidget* window : windows)
        if (qobject_cast<StyleView*>(window))
            ++count;
    return count;
}

// Both keys must be down together, so presses and releases are sent separately: C is still held
// when S arrives. A keyClick() for each key would release C before S.
void pressStyleChord(QWidget* view)
{
    QTest::keyPress(view, Qt::Key_C, CtrlShift);
    QTest::keyPress(view, Qt::Key_S, CtrlShift);
    QTest::keyRelease(view, Qt::Key_S, CtrlShift);
    QTest::keyRelease(view, Qt::Key_C, CtrlShift);
}

// List rows are items of the list, not QObject children of the scene: walk the item tree.
QQuickItem* findItem(QQuickItem* parent, const QString& objectName)
{
    // Depth first, and the first match wins. The parent itself is not compared, and null means
    // that no such item exists at the moment, which is normal for a list row without a delegate.
    const QList<QQuickItem*> children = parent->childItems();
    for (QQuickItem* child : children) {
        if (child->objectName() == objectName)
            return child;
        if (QQuickItem* found = findItem(child, objectName))
            return found;
    }
    return nullptr;
}

// Palette values are either QColor or plain text. A QColor becomes lower-case "#rrggbb", while
// text comes back as it was written, so "red" stays "red" and "#FF0000" keeps its capitals.
// Expected strings in the tests depend on this difference.
QString valueText(const QVariant& value)
{
    return value.userType() == QMetaType::QColor ? value.value<QColor>().name() : value.toString();
}

} // namespace

class TstStyleView : public QObject
{
    Q_OBJECT

private slots:
    void cleanup();

    // Opening and closing.
    void chordInAnyViewOpensOneStyleView();
    void chordInTheStyleViewReloadsIt();
    void escapeClosesAndClearsInstance();

    // The list.
    void rows();
    void navigation_data();
    void navigation();
    void clickMakesRowCurrent();
    void fontRow();
    void fontChangeRevealsFontRow();

    // Buttons and files.
    void buttons_data();
    void buttons();
    void fileChoice_data();
    void fileChoice();
    void cancelledFileChoiceChangesNothing_data();
    void cancelledFileChoiceChangesNothing();

private:
    // Gives null if the window is not exposed in time, so callers wrap it in QVERIFY and stop
    // there.
    StyleView* open();
    // Looks the item up afresh on each call, because reloading the scene or scrolling the list can
    // replace items. Gives null without a view, a loaded scene or a match.
    QQuickItem* item(const QString& objectName) const;
    QQuickItem* input(const QString& colorName) const;
    int currentIndex() const;
    void setCurrentIndex(int index);
    void click(const QString& objectName);
    void key(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier);
    void retype(const QString& text);

    // Not handed to StyleView::open(), yet the tests expect the view to follow changes made here
    // and to write its own edits back here.
    Style m_Style;
    // Turns null by itself when the view is destroyed, which is how the Escape test sees the
    // window go.
    QPointer<StyleView> m_View;
};

// QtTest runs this after every test function, and after every data row of the data-driven ones, so
// no row sees the window or colours of the one before.
void TstStyleView::cleanup()
{
    // Deleting null is fine here, for tests that have already closed their view.
    delete StyleView::instance();
    // File dialogs go after their owner.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // Comes after the deferred deletions have been carried out, so a view still waiting for
    // deletion is not counted.
    QCOMPARE(styleViewCount(), 0);
    m_Style.setDefaults();
}

StyleView* TstStyleView::open()
{
    m_View = StyleView::open();
    if (!QTest::qWaitForWindowExposed(m_View.data()))
        return nullptr;
    // The tests check active focus inside the scene, so the widget that hosts the scene needs the
    // keyboard focus first.
    m_View->view()->setFocus();
    return m_View.data();
}

QQuickItem* TstStyleView::item(const QString& objectName) const
{
    QQuickItem* root = m_View ? m_View->view()->rootObject() : nullptr;
    return root ? findItem(root, objectName) : nullptr;
}

// The "value_" item is the frame of the field; its "input" property leads to the text editor
// inside, which holds the text and the focus. Null if the row has no delegate now.
QQuickItem* TstStyleView::input(const QString& colorName) const
{
    QQuickItem* field = item(QStringLiteral("value_") + colorName);
    return field ? field->property("input").value<QQuickItem*>() : nullptr;
}

// Needs a loaded scene, so call it only after open() has succeeded.
int TstStyleView::currentIndex() const
{
    return item(QStringLiteral("colorList"))->property("currentIndex").toInt();
}

void TstStyleView::setCurrentIndex(int index)
{
    item(QStringLiteral("colorList"))->setProperty("currentIndex", index);
    // Lets the list act on the new index before the caller looks for items of that row.
    QCoreApplication::processEvents();
}

void TstStyleView::click(const QString& objectName)
{
    QQuickItem* target = item(objectName);
    QVERIFY2(target, qPrintable(objectName));
    // The centre of the item in scene coordinates, which serve as widget coordinates here. For a
    // 50 by 16 item the point is (25, 8) from its top left corner.
    const QPoint pos = target->mapToScene(QPointF(target->width() / 2, target->height() / 2)).toPoint();
    QTest::mouseClick(m_View->view(), Qt::LeftButton, Qt::NoModifier, pos);
    QCoreApplication::processEvents();
}

void TstStyleView::key(Qt::Key key, Qt::KeyboardModifiers modifiers)
{
    QTest::keyClick(m_View->view(), key, modifiers);
}

// Ctrl+A selects the old text so that the typed text replaces it. The field must already have the
// focus, and the new text is only committed by the key that follows, such as Tab or Return.
void TstStyleView::retype(const QString& text)
{
    key(Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(m_View->view(), text);
}

void TstStyleView::chordInAnyViewOpensOneStyleView()
{
    QmlScene scene;
    // The scene is a bare Item without key handling of its own, so the chord has to be caught
    // outside its QML.
    QVERIFY(scene.loadText("import QtQuick 2.15\nItem { width: 100; height: 100 }\n"));
    QVERIFY(!StyleView::instance());

    pressStyleChord(scene.view());
    QPointer<StyleView> first = StyleView::instance();
    QVERIFY(first);
    QVERIFY(first->isVisible());
    QCOMPARE(first->windowTitle(), QStringLiteral("Style view"));
    QCOMPARE(first->size(), QSize(375, 600));
    QCOMPARE(first->minimumSize(), QSize(375, 400));
    // Guarded pointer to the root item: it turns null once the scene is torn down, which proves a
    // reload rather than a mere repaint.
    QPointer<QQuickItem> firstScene = first->view()->rootObject();
    QVERIFY(firstScene);
    QCOMPARE(first->view()->source(), QUrl(QStringLiteral("qrc:/windows/StyleView.qml")));
    QVERIFY(first->view()->errors().isEmpty());

    // Closed by hand meanwhile would be a new one; hidden it is the same one, shown again.
    first->hide();
    // The chord on a hidden view must keep the window but load its scene again: same instance, old
    // root gone, new root present.
    pressStyleChord(scene.view());
    QCOMPARE(StyleView::instance(), first.data());
    QVERIFY(first->isVisible());
    QVERIFY(!firstScene);
    QVERIFY(first->view()->rootObject());
    QCOMPARE(styleViewCount(), 1);
}

void TstStyleView::chordInTheStyleViewReloadsIt()
{
    QVERIFY(open());
    QPointer<QQuickItem> firstScene = m_View->view()->rootObject();
    pressStyleChord(m_View->view());
    QCOMPARE(StyleView::instance(), m_View.data());
    // The window survives while its root item is replaced. The lookup of the list then goes
    // through the new root.
    QVERIFY(!firstScene);
    QVERIFY(item(QStringLiteral("colorList")));
    QCOMPARE(styleViewCount(), 1);
}

void TstStyleView::escapeClosesAndClearsInstance()
{
    QVERIFY(open());
    key(Qt::Key_Escape);
    // Waits with the event loop running, so the window may be destroyed some time after the key
    // press.
    QTRY_VERIFY(!m_View);
    QVERIFY(!StyleView::instance());

    // The next chord makes a new one.
    QmlScene scene;
    QVERIFY(scene.loadText("import QtQuick 2.15\nItem { width: 100; height: 100 }\n"));
    pressStyleChord(scene.view());
    QVERIFY(StyleView::instance());
}

void TstStyleView::rows()
{
    QVERIFY(open());
    const QStringList names = m_Style.colorNames();
    QQuickItem* list = item(QStringLiteral("colorList"));
    QCOMPARE(list->property("count").toInt(), names.size());

    QQuickItem* field = item(QStringLiteral("value_") + names.at(0));
    QVERIFY(field);
    // The field is a direct child of the row, so its parent gives the row height.
    QCOMPARE(field->parentItem()->height(), 22.0);
    QQuickItem* swatch = item(QStringLiteral("swatch_") + names.at(0));
    QCOMPARE(QSizeF(swatch->width(), swatch->height()), QSizeF(50, 16));
    QCOMPARE(swatch->property("color").value<QColor>(), QColor(QStringLiteral("#f78f1e")));
    QCOMPARE(input(names.at(0))->property("text").toString(), QStringLiteral("#f78f1e"));
    QCOMPARE(item(QStringLiteral("name_") + names.at(0))->property("text").toString(), names.at(0));

    // Group colours stand out; look them up as the current row, which always exists.
    const int group = names.indexOf(QStringLiteral("group1_color_active"));
    setCurrentIndex(group);
    QVERIFY(item(QStringLiteral("name_group1_color_active"))->property("font").value<QFont>().bold());
    QVERIFY(!item(QStringLiteral("name_") + names.at(0))->property("font").value<QFont>().bold());

    // The swatch follows the palette.
    m_Style.setColor(names.at(0), QStringLiteral("#123456"));
    // The swatch was looked up before the change and no events are run in between, so the existing
    // item must be updated in place and at once.
    QCOMPARE(swatch->property("color").value<QColor>(), QColor(QStringLiteral("#123456")));
    QCOMPARE(input(names.at(0))->property("text").toString(), QStringLiteral("#123456"));
}

// An empty "typed" leaves the field alone. An empty "stored" stands for the colour the start row
// has by default, which navigation() fills in. "changes" is the expected number of colorsChanged
// signals.
void TstStyleView::navigation_data()
{
    QTest::addColumn<int>("start");
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<int>("expected");
    QTest::addColumn<QString>("stored");
    QTest::addColumn<int>("changes");

    const int last = m_Style.colorNames().size() - 1;
    const int none = Qt::NoModifier;
    // Row 5 is "bottomBarBackground", "#eaeaea".
    const QString old = QStringLiteral("#eaeaea");
    QTest::newRow("tab") << 5 << int(Qt::Key_Tab) << none << QString() << 6 << old << 0;
    QTest::newRow("enter") << 5 << int(Qt::Key_Enter) << none << QString() << 6 << old << 0;
    QTest::newRow("return") << 5 << int(Qt::Key_Return) << none << QString() << 6 << old << 0;
    QTest::newRow("down") << 5 << int(Qt::Key_Down) << none << QString() << 6 << old << 0;
    // Shift+Tab can arrive as Tab with the Shift modifier or as Backtab, so both forms must move
    // from row 5 to row 4.
    QTest::newRow("shift tab") << 5 << int(Qt::Key_Tab) << int(Qt::ShiftModifier) << QString() << 4 << old << 0;
    QTest::newRow("backtab") << 5 << int(Qt::Key_Backtab) << none << QString() << 4 << old << 0;
    QTest::newRow("up") << 5 << int(Qt::Key_Up) << none << QString() << 4 << old << 0;
    QTest::newRow("tab wraps at the end") << last << int(Qt::Key_Tab) << none << QString() << 0 << QString() << 0;
    QTest::newRow("down wraps at the end") << last << int(Qt::Key_Down) << none << QString() << 0 << QString() << 0;
    QTest::newRow("up wraps at the start") << 0 << int(Qt::Key_Up) << none << QString() << last << QString() << 0;
    QTest::newRow("shift tab wraps at the start")
        << 0 << int(Qt::Key_Tab) << int(Qt::ShiftModifier) << QString() << last << QString() << 0;
    QTest::newRow("edit, tab") << 5 << int(Qt::Key_Tab) << none << "#123456" << 6 << "#123456" << 1;
    // A colour name is kept as typed: the palette holds "red", not "#ff0000".
    QTest::newRow("edit, return") << 5 << int(Qt::Key_Return) << none << "red" << 6 << "red" << 1;
    QTest::newRow("edit, up") << 5 << int(Qt::Key_Up) << none << "#00ff00" << 4 << "#00ff00" << 1;
    QTest::newRow("edit at the end, tab wraps") << last << int(Qt::Key_Tab) << none << "#0000ff" << 0 << "#0000ff" << 1;
    QTest::newRow("same text again") << 5 << int(Qt::Key_Tab) << none << "#eaeaea" << 6 << old << 0;
    // The signal is expected once although the palette keeps "#eaeaea", and the field must drop
    // the refused text and show the old colour again.
    QTest::newRow("refused value") << 5 << int(Qt::Key_Tab) << none << "#12345678" << 6 << old << 1;
}

// Makes the start row current, types if asked, then sends the one key under test and checks the
// new row, the signal count, the stored value and the text of the row left behind. That last check
// is skipped if the row has no delegate any more, as can happen after a wrap to the other end.
void TstStyleView::navigation()
{
    QFETCH(int, start);
    QFETCH(int, key);
    QFETCH(int, modifiers);
    QFETCH(QString, typed);
    QFETCH(int, expected);
    QFETCH(QString, stored);
    QFETCH(int, changes);

    QVERIFY(open());
    const QStringList names = m_Style.colorNames();
    const QString name = names.at(start);
    if (stored.isEmpty())
        stored = valueText(m_Style.colors().value(name));
    setCurrentIndex(start);
    // The row and its focus may come a little later. The null check comes first because the
    // expression is evaluated repeatedly while the item may still be absent.
    QTRY_VERIFY(input(name) && input(name)->hasActiveFocus());
    if (!typed.isEmpty())
        retype(typed);

    // Starts after the typing, so only signals caused by the key itself are counted.
    QSignalSpy colorsChanged(&m_Style, &Style::colorsChanged);
    // The fetched column hides the method of the same name, hence the explicit this.
    this->key(Qt::Key(key), Qt::KeyboardModifiers(modifiers));
    QCOMPARE(currentIndex(), expected);
    QTRY_VERIFY(input(names.at(expected)) && input(names.at(expected))->hasActiveFocus());
    QCOMPARE(colorsChanged.count(), changes);
    QCOMPARE(valueText(m_Style.colors().value(name)), stored);
    // The field shows what the palette holds, also after a refused value.
    if (QQuickItem* left = input(name))
        QCOMPARE(left->property("text").toString(), stored);
}

// A click on the label and a click on the value field must both make the row current and put the
// focus in its editor.
void TstStyleView::clickMakesRowCurrent()
{
    QVERIFY(open());
    const QString name = m_Style.colorNames().at(3);
    click(QStringLiteral("name_") + name);
    QCOMPARE(currentIndex(), 3);
    QVERIFY(input(name)->hasActiveFocus());

    const QString other = m_Style.colorNames().at(7);
    click(QStringLiteral("value_") + other);
    QCOMPARE(currentIndex(), 7);
    QVERIFY(input(other)->hasActiveFocus());
}

void TstStyleView::fontRow()
{
    QVERIFY(open());
    QQuickItem* row = item(QStringLiteral("fontRow"));
    QVERIFY(!row->isVisible());
    key(Qt::Key_F, CtrlShift);
    QVERIFY(row->isVisible());
    QCOMPARE(m_View->view()->rootObject()->property("fontSelectorVisible").toBool(), true);

    QQuickItem* field = item(QStringLiteral("fontValue"));
    QQuickItem* fontInput = field->property("input").value<QQuickItem*>();
    QCOMPARE(fontInput->property("text").toString(), QStringLiteral("Arial"));
    click(QStringLiteral("fontValue"));
    QVERIFY(fontInput->hasActiveFocus());
    // One committed edit must give one signal. The later Tab leaves the text as it is, so the
    // count has to stay at 1.
    QSignalSpy fontChanged(&m_Style, &Style::fontFamilyChanged);
    retype(QStringLiteral("DejaVu Sans"));
    key(Qt::Key_Return);
    QCOMPARE(m_Style.fontFamily().toString(), QStringLiteral("DejaVu Sans"));
    QCOMPARE(fontChanged.count(), 1);
    // Unchanged text sets nothing.
    key(Qt::Key_Tab);
    QCOMPARE(fontChanged.count(), 1);
}

// Here the font is changed from code, without the key chord, and the row must appear at once with
// the new name in its field.
void TstStyleView::fontChangeRevealsFontRow()
{
    QVERIFY(open());
    QVERIFY(!item(QStringLiteral("fontRow"))->isVisible());
    m_Style.setFontFamily(QStringLiteral("Serif"));
    QVERIFY(item(QStringLiteral("fontRow"))->isVisible());
    QCOMPARE(item(QStringLiteral("fontValue"))->property("input").value<QQuickItem*>()->property("text").toString(),
        QStringLiteral("Serif"));
}

// The row names are also test data: buttons() compares them with the captions on the buttons, so
// renaming a row breaks the test.
void TstStyleView::buttons_data()
{
    QTest::addColumn<QString>("button");
    QTest::newRow("Randomize all") << QStringLiteral("randomizeButton");
    QTest::newRow("Invert all") << QStringLiteral("invertButton");
    QTest::newRow("Defaults") << QStringLiteral("defaultsButton");
}

void TstStyleView::buttons()
{
    QFETCH(QString, button);

    QVERIFY(open());
    QCOMPARE(item(button)->property("text").toString(), QString::fromLatin1(QTest::currentDataTag()));
    // Gives Invert a known input and Defaults something to undo. Both changes are made before the
    // spy exists, so they do not add to its count.
    m_Style.setColor(QStringLiteral("redText"), QStringLiteral("#00ff00"));
    m_Style.setFontFamily(QStringLiteral("Serif"));
    const QVariantMap before = m_Style.colors();
    QSignalSpy colorsChanged(&m_Style, &Style::colorsChanged);
    click(button);
    // One signal for the whole palette, not one for each colour changed.
    QCOMPARE(colorsChanged.count(), 1);
    const QVariantMap after = m_Style.colors();
    // This entry has to stay the text "transparent" whichever button is clicked.
    QCOMPARE(after.value(QStringLiteral("transparentBackground")).toString(), QStringLiteral("transparent"));

    if (button == QLatin1String("randomizeButton")) {
        QSet<QString> seen;
        for (auto it = after.constBegin(); it != after.constEnd(); ++it) {
            if (it.key() == QLatin1String("transparentBackground"))
                continue;
            QCOMPARE(it->userType(), int(QMetaType::QColor));
            seen.insert(valueText(*it));
        }
        // All random colours must differ from one another: a repeated one would leave the set
        // smaller than the palette without its transparent entry.
        QCOMPARE(seen.size(), after.size() - 1);
    } else if (button == QLatin1String("invertButton")) {
        QCOMPARE(valueText(after.value(QStringLiteral("whiteBackground"))), QStringLiteral("#000000"));
        // Each channel is subtracted from 255, so the "#00ff00" set above becomes "#ff00ff".
        QCOMPARE(valueText(after.value(QStringLiteral("redText"))), QStringLiteral("#ff00ff"));
        QCOMPARE(m_Style.fontFamily().toString(), QStringLiteral("Serif"));
    } else {
        // Capitals, because the default is restored as text and not as a QColor.
        QCOMPARE(valueText(after.value(QStringLiteral("redText"))), QStringLiteral("#FF0000"));
        QCOMPARE(m_Style.fontFamily().toString(), QStringLiteral("Arial"));
        // The map taken before the click is a copy and must not follow the reset.
        QCOMPARE(valueText(before.value(QStringLiteral("redText"))), QStringLiteral("#00ff00"));
    }
    // The rows show the new values.
    const QString first = m_Style.colorNames().at(0);
    QCOMPARE(input(first)->property("text").toString(), valueText(after.value(first)));
}

// "viewMode" is compared with the view's fileMode() and "dialogMode" with the mode of the dialog
// shown. Both exports use the same dialog mode, and whether the font row is visible decides
// between modes 2 and 3.
void TstStyleView::fileChoice_data()
{
    QTest::addColumn<QString>("button");
    QTest::addColumn<bool>("fontShown");
    QTest::addColumn<int>("viewMode");
    QTest::addColumn<int>("dialogMode");
    QTest::addColumn<QString>("offeredName");

    QTest::newRow("1 import") << "importButton" << false << 1 << int(FileDialog::OpenCsv) << QString();
    QTest::newRow("2 export colours") << "exportButton" << false << 2 << int(FileDialog::SaveCsv) << "colors.csv";
    QTest::newRow("3 export colours and font")
        << "exportButton" << true << 3 << int(FileDialog::SaveCsv) << "style.csv";
}

void TstStyleView::fileChoice()
{
    QFETCH(QString, button);
    QFETCH(bool, fontShown);
    QFETCH(int, viewMode);
    QFETCH(int, dialogMode);
    QFETCH(QString, offeredName);

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("palette.csv"));
    const bool importing = viewMode == 1;
    // Two usable lines and one with three fields. The odd line must not keep the colour and the
    // font from being taken over.
    if (importing)
        writeText(path, QStringLiteral("redText,#00ff00\r\ndefaultFontFamily,Serif\r\nbroken,line,here\r\n"));

    QVERIFY(open());
    // Showing the font row is what turns the export into colours and font.
    if (fontShown)
        key(Qt::Key_F, CtrlShift);
    FileDialogTestAnswer answer;
    // The answer has to be prepared before the click, as the click brings up the dialog.
    answer.choose(path);
    click(button);
    QCOMPARE(m_View->fileMode(), viewMode);
    QCOMPARE(answer.shown().size(), 1);
    // A copy taken while the dialog is up. The wait for "answered" below reads the list again,
    // because this copy would not change.
    const FileDialogTestAnswer::Shown shown = answer.shown().at(0);
    QCOMPARE(shown.mode, dialogMode);
    QCOMPARE(shown.parent, m_View.data());
    // Import offers no name, so there is nothing to compare in that case.
    if (!offeredName.isEmpty())
        QCOMPARE(QFileInfo(shown.selectedFiles.value(0)).fileName(), offeredName);
    QTRY_VERIFY(answer.shown().at(0).answered);

    if (importing) {
        QTRY_COMPARE(valueText(m_Style.colors().value(QStringLiteral("redText"))), QStringLiteral("#00ff00"));
        QCOMPARE(m_Style.fontFamily().toString(), QStringLiteral("Serif"));
        QVERIFY(item(QStringLiteral("fontRow"))->isVisible());
        return;
    }
    QTRY_VERIFY(QFileInfo::exists(path));
    // Skipping empty parts drops the piece after the final line break, which would otherwise count
    // as a line.
    const QStringList lines = readText(path).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
    // One line for each of 89 colours, plus the defaultFontFamily line when the font is exported.
    QCOMPARE(lines.size(), fontShown ? 90 : 89);
    QCOMPARE(lines.at(0), QStringLiteral("activeBackground,#f78f1e"));
    QCOMPARE(lines.contains(QStringLiteral("defaultFontFamily,Arial")), fontShown);
}

void TstStyleView::cancelledFileChoiceChangesNothing_data()
{
    QTest::addColumn<QString>("button");
    QTest::newRow("import") << QStringLiteral("importButton");
    QTest::newRow("export") << QStringLiteral("exportButton");
}

void TstStyleView::cancelledFileChoiceChangesNothing()
{
    QFETCH(QString, button);

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QVERIFY(open());
    const QVariantMap before = m_Style.colors();
    QSignalSpy colorsChanged(&m_Style, &Style::colorsChanged);
    FileDialogTestAnswer answer;
    answer.cancel();
    click(button);
    // Asks for an entry before reading the first one, since the list is empty until the dialog has
    // been shown.
    QTRY_VERIFY(!answer.shown().isEmpty() && answer.shown().at(0).answered);
    // Nothing is to come: only a short wait can show it.
    QTest::qWait(20);
    QCOMPARE(colorsChanged.count(), 0);
    QCOMPARE(m_Style.colors(), before);
    QVERIFY(QDir(dir.path()).isEmpty());
    // A relative name, so this looks in the working directory, where an export under the offered
    // name could land despite the cancel.
    QVERIFY(!QFileInfo::exists(QStringLiteral("colors.csv")));
}

// The class is declared in this source file, so the moc output has to be included below for its
// meta-object and slots to be built.
QTEST_MAIN(TstStyleView)
#include "tst_style_view.moc"
