/*
 * Tests the QML items that lay a QWidget combo box over a QML scene, using real focus, keys and
 * clicks. Each test starts on a fresh scene, acts on one side, the QML item or the widget, and
 * checks that the other side follows. The style texts come from a theme store that is filled once,
 * and their placeholders are resolved with the values of the shared Style object. The order
 * matters: the theme must be filled before the first scene loads, and the window must be active
 * before focus and key checks mean anything.
 */
#include "libqml/items/combo_box.h"
#include "libqml/items/combo_box_qml_adapter.h"
#include "libqml/utils/style.h"
#include "support/qml_scene.h"
#include "support/settings_store_fixture.h"
#include "vorn/settings/settings.h"

#include <QApplication>
#include <QClipboard>
#include <QCompleter>
#include <QContextMenuEvent>
#include <QLineEdit>
#include <QListView>
#include <QQuickItem>
#include <QSignalSpy>
#include <QStandardItemModel>
#include <QStringListModel>
#include <QtTest>

#include <memory>

namespace {

// One of each kind beside a QML text field, which takes the focus away from them.
const QByteArray Scene
    = "import QtQuick 2.15\n"
      "import Kalvos 1.0 as K\n"
      "Item { width: 400; height: 300\n"
      "  Item { objectName: \"box\"; x: 10; y: 20; width: 380; height: 200\n"
      "    K.ComboBox { objectName: \"plain\"; x: 5; y: 6; width: 150; height: 24 }\n"
      "    K.LoginComboBox { objectName: \"login\"; y: 40; width: 150; height: 24 }\n"
      "    K.FilterComboBox { objectName: \"filter\"; y: 80; width: 150; height: 24 }\n"
      "    K.NumberSelectorComboBox { objectName: \"number\"; y: 120; width: 150; height: 24 }\n"
      "    K.CommWinNumberSelectorComboBox { objectName: \"commWin\"; y: 160; width: 150; height: 24 }\n"
      "  }\n"
      "  TextInput { objectName: \"input\"; x: 200; y: 250; width: 100; height: 20 }\n"
      "}\n";

// Theme style texts with placeholders; the plain combo's base text comes first in every other one.
const QString BaseCss = QStringLiteral("QComboBox { font-family: '%%font:defaultFontFamily%%'; }");
// The selector ties this rule to the object name of the login combo, and its colour gives
// styleFollowsPaletteAndFont() a value to change.
const QString LoginCss = QStringLiteral("QComboBox#userNameCombo { color: %%colors:darkText%%; }");

} // namespace

// Qt Test runs initTestCase() once, then init() and cleanup() around every test and every data
// row, so no row sees items, text or focus left by another.
class TstQmlComboBoxes : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void comboFollowsTheItem();
    void comboIsDeletedWithTheItem();
    void kindsPresetTheirCombo_data();
    void kindsPresetTheirCombo();
    void styleFollowsPaletteAndFont();
    void commWinComboGetsNewListViewOnEveryStyle();
    void itemsAndCurrentIndex();
    void userActivationIsReported();
    void findTextIgnoresCase_data();
    void findTextIgnoresCase();
    void setItemsKeepsEditText();
    void setModelLeavesCallersModelsAlone();
    void editing();
    void editCommandsNeedLineEdit();
    void tabKeysAreReportedAndKeepFocus_data();
    void tabKeysAreReportedAndKeepFocus();
    void focusFollowsComboAndScene();
    void comboDeclaredWithFocusGetsTheKeyboard();
    void loginCompleterMatchesCase();
    void selectedColorAndSeparator();
    void noContextMenu();
    void maximumWidthAndImplicitSize();

private:
    // Finds an item of the current scene by its objectName. The cast accepts the derived kinds as
    // well and gives null for an item that is no adapter.
    QML::QComboBoxQmlAdapter* adapter(const char* name) const;
    // Uses the adapter without a null check, so the name must belong to a combo of the scene that
    // is loaded at that moment.
    QML::ComboBox* combo(const char* name) const { return adapter(name)->combo(); }

    // Shared by all tests; one that changes a colour or the font relies on cleanup() to restore
    // the defaults.
    QML::Style m_Style;
    // The theme the boxes read, for the whole run.
    std::unique_ptr<SettingsStoreFixture> m_Theme;
    // Replaced for each test. Pointers to its items and combos must not be used after a reset().
    QScopedPointer<QmlScene> m_Scene;
};

void TstQmlComboBoxes::initTestCase()
{
    const int theme = Vorn::Settings::Theme;
    // The fixture has to exist before the texts are set. It is a member and not a local so that
    // the theme is still there when init() loads each scene.
    m_Theme.reset(new SettingsStoreFixture({theme}));
    SettingsStoreFixture::set(theme, QStringLiteral("qml/combo/css"), BaseCss);
    SettingsStoreFixture::set(theme, QStringLiteral("qml/login_combo/css"), LoginCss);
    // These three rules are empty and have no placeholders: their selectors are enough to show
    // which text a combo has taken.
    SettingsStoreFixture::set(theme, QStringLiteral("qml/filter_combo/css"), QStringLiteral("#filterCombo { }"));
    SettingsStoreFixture::set(
        theme, QStringLiteral("qml/number_combo/css"), QStringLiteral("#numberSelectorCombo { }"));
    SettingsStoreFixture::set(
        theme, QStringLiteral("qml/comm_win_number_combo/css"), QStringLiteral("#commWindowNumberSelectorCombo { }"));
}

void TstQmlComboBoxes::init()
{
    m_Scene.reset(new QmlScene);
    QVERIFY2(m_Scene->loadText(Scene), qPrintable(m_Scene->errors()));
    // Qt gives a widget the keyboard focus only in an active window, so without this wait the
    // hasFocus() checks could fail at random.
    QVERIFY(QTest::qWaitForWindowActive(m_Scene->window()));
}

void TstQmlComboBoxes::cleanup()
{
    // The scene goes first, so restoring the style defaults has no combo of the finished test left
    // to restyle.
    m_Scene.reset();
    m_Style.setDefaults();
    QGuiApplication::clipboard()->clear();
}

QML::QComboBoxQmlAdapter* TstQmlComboBoxes::adapter(const char* name) const
{
    return qobject_cast<QML::QComboBoxQmlAdapter*>(m_Scene->item(QString::fromLatin1(name)));
}

void TstQmlComboBoxes::comboFollowsTheItem()
{
    QML::ComboBox* plain = combo("plain");
    QVERIFY(plain);
    QCOMPARE(plain->parentWidget(), m_Scene->view());
    // The widget is a child of the view, so its position is the sum of the item positions: 10 + 5
    // = 15 across and 20 + 6 = 26 down.
    QCOMPARE(plain->geometry(), QRect(15, 26, 150, 24));
    QVERIFY(plain->isVisible());

    // Its own geometry and its ancestors' positions.
    QVERIFY(m_Scene->setProperty(QStringLiteral("plain"), "width", 120));
    QVERIFY(m_Scene->setProperty(QStringLiteral("box"), "x", 30));
    QVERIFY(m_Scene->setProperty(QStringLiteral("box"), "y", 0));
    // Now 30 + 5 = 35 and 0 + 6 = 6, with the new width. The check does not wait, so the combo has
    // to move within the property change itself.
    QCOMPARE(plain->geometry(), QRect(35, 6, 120, 24));

    // Hidden with the item or an ancestor, and while an ancestor is fully transparent.
    QVERIFY(m_Scene->setProperty(QStringLiteral("box"), "visible", false));
    QVERIFY(!plain->isVisible());
    QVERIFY(m_Scene->setProperty(QStringLiteral("box"), "visible", true));
    QVERIFY(plain->isVisible());
    QVERIFY(m_Scene->setProperty(QStringLiteral("box"), "opacity", 0.0));
    QVERIFY(!plain->isVisible());
    // Half transparent is still visible: only an opacity of zero hides the combo.
    QVERIFY(m_Scene->setProperty(QStringLiteral("box"), "opacity", 0.5));
    QVERIFY(plain->isVisible());

    // Disabled with an ancestor.
    QVERIFY(m_Scene->setProperty(QStringLiteral("box"), "enabled", false));
    QVERIFY(!plain->isEnabled());
    QVERIFY(m_Scene->setProperty(QStringLiteral("box"), "enabled", true));
    QVERIFY(plain->isEnabled());

    // Re-parented into another part of the scene, it follows its new ancestors.
    QQuickItem* item = adapter("plain");
    item->setParentItem(m_Scene->root());
    // Directly under the root only the item's own 5, 6 counts.
    QCOMPARE(plain->geometry().topLeft(), QPoint(5, 6));
    QVERIFY(m_Scene->setProperty(QString(), "x", 0));
    // The box is no longer an ancestor, so moving it must leave the combo where it is.
    QVERIFY(m_Scene->setProperty(QStringLiteral("box"), "x", 200));
    QCOMPARE(plain->geometry().topLeft(), QPoint(5, 6));
}

void TstQmlComboBoxes::comboIsDeletedWithTheItem()
{
    // A QPointer turns null when the widget is destroyed, which lets the test tell a hidden combo
    // from a deleted one.
    QPointer<QML::ComboBox> plain = combo("plain");
    // Hiding a focused combo moves its focus, which it must no longer report to the item.
    plain->setFocus(Qt::OtherFocusReason);
    QVERIFY(plain->hasFocus());
    delete adapter("plain");
    // The combo outlives its item for a moment: it is hidden at once, but destroyed only when the
    // event loop runs, which QTRY_VERIFY lets happen.
    QVERIFY(plain);
    QVERIFY(!plain->isVisible());
    QTRY_VERIFY(!plain);
}

void TstQmlComboBoxes::kindsPresetTheirCombo_data()
{
    QTest::addColumn<QByteArray>("name");
    QTest::addColumn<QString>("className");
    QTest::addColumn<QString>("comboName");
    QTest::addColumn<bool>("editable");
    QTest::addColumn<QSizePolicy::Policy>("policy");
    QTest::addColumn<QString>("styleSheet");

    // The base text with its placeholder filled in from the style defaults. The kinds with a
    // preset append their own rule directly, with no separator.
    const QString base = QStringLiteral("QComboBox { font-family: 'Arial'; }");
    // Read from a fresh QComboBox, so the plain row expects whatever this Qt uses and not a fixed
    // value.
    const QSizePolicy::Policy comboDefault = QComboBox().sizePolicy().horizontalPolicy();
    // The plain kind presets nothing: no object name, no line edit, no style sheet.
    QTest::newRow("ComboBox") << QByteArray("plain") << "QML::QComboBoxQmlAdapter" << QString() << false << comboDefault
                              << QString();
    QTest::newRow("LoginComboBox") << QByteArray("login") << "QML::QLoginComboBoxQmlAdapter"
                                   << "userNameCombo" << true << QSizePolicy::Fixed
                                   << base + QStringLiteral("QComboBox#userNameCombo { color: #4E4E4E; }");
    QTest::newRow("FilterComboBox") << QByteArray("filter") << "QML::QFilterComboBoxQmlAdapter"
                                    << "filterCombo" << true << QSizePolicy::Fixed
                                    << base + QStringLiteral("#filterCombo { }");
    QTest::newRow("NumberSelectorComboBox")
        << QByteArray("number") << "QML::QNumberSelectorComboBoxQmlAdapter"
        << "numberSelectorCombo" << true << QSizePolicy::Fixed << base + QStringLiteral("#numberSelectorCombo { }");
    QTest::newRow("CommWinNumberSelectorComboBox")
        << QByteArray("commWin") << "QML::QCommWinNumberSelectorComboBoxQmlAdapter"
        << "commWindowNumberSelectorCombo" << true << QSizePolicy::Fixed
        << base + QStringLiteral("#commWindowNumberSelectorCombo { }");
}

void TstQmlComboBoxes::kindsPresetTheirCombo()
{
    QFETCH(QByteArray, name);
    QFETCH(QString, className);
    QFETCH(QString, comboName);
    QFETCH(bool, editable);
    QFETCH(QSizePolicy::Policy, policy);
    QFETCH(QString, styleSheet);

    QML::QComboBoxQmlAdapter* item = adapter(name.constData());
    QVERIFY(item);
    // The exact class name is compared because adapter() would also accept an item of another
    // derived kind.
    QCOMPARE(QString::fromLatin1(item->metaObject()->className()), className);
    QCOMPARE(item->combo()->objectName(), comboName);
    QCOMPARE(item->editable(), editable);
    QCOMPARE(item->combo()->isEditable(), editable);
    QCOMPARE(item->combo()->sizePolicy().horizontalPolicy(), policy);
    // The kinds with a fixed width are fixed in height too; the plain one keeps the Qt default in
    // both directions.
    QCOMPARE(item->combo()->sizePolicy().verticalPolicy(),
        policy == QSizePolicy::Fixed ? policy : QComboBox().sizePolicy().verticalPolicy());
    QCOMPARE(item->combo()->styleSheet(), styleSheet);
}

void TstQmlComboBoxes::styleFollowsPaletteAndFont()
{
    QML::ComboBox* login = combo("login");
    m_Style.setColor(QStringLiteral("darkText"), QStringLiteral("#123456"));
    QCOMPARE(login->styleSheet(),
        QStringLiteral("QComboBox { font-family: 'Arial'; }QComboBox#userNameCombo { color: #123456; }"));
    m_Style.setFontFamily(QStringLiteral("Verdana"));
    // The font change must not bring the default colour back: the sheet carries the current values
    // of both.
    QCOMPARE(login->styleSheet(),
        QStringLiteral("QComboBox { font-family: 'Verdana'; }QComboBox#userNameCombo { color: #123456; }"));
    // The plain combo keeps the base text for itself and applies nothing.
    QCOMPARE(adapter("plain")->css(), QStringLiteral("QComboBox { font-family: 'Verdana'; }"));
    QCOMPARE(combo("plain")->styleSheet(), QString());
}

void TstQmlComboBoxes::commWinComboGetsNewListViewOnEveryStyle()
{
    QML::ComboBox* commWin = combo("commWin");
    // Guarded, because the combo gives up this view during the test and a raw pointer would
    // dangle.
    QPointer<QAbstractItemView> first = commWin->view();
    // Compares the exact class name, since a cast would let a subclass of QListView pass as well.
    QCOMPARE(QString::fromLatin1(first->metaObject()->className()), QStringLiteral("QListView"));
    // The rule of this combo does not mention the colour, yet the change styles it again, and that
    // is what brings the new view.
    m_Style.setColor(QStringLiteral("darkText"), QStringLiteral("#654321"));
    QAbstractItemView* second = commWin->view();
    QCOMPARE(QString::fromLatin1(second->metaObject()->className()), QStringLiteral("QListView"));
    QVERIFY(second != first.data());
    // Waits, as the old view may be destroyed only once the event loop runs.
    QTRY_VERIFY(!first);
    // Still a working list.
    adapter("commWin")->setItems({QStringLiteral("100"), QStringLiteral("200")});
    QCOMPARE(second->model()->rowCount(), 2);
}

void TstQmlComboBoxes::itemsAndCurrentIndex()
{
    QML::QComboBoxQmlAdapter* plain = adapter("plain");
    QSignalSpy currentIdx(plain, &QML::QComboBoxQmlAdapter::currentIdxChanged);
    QSignalSpy text(plain, &QML::QComboBoxQmlAdapter::textChanged);
    QSignalSpy activated(plain, &QML::QComboBoxQmlAdapter::activatedIdxChanged);

    plain->setItems({QStringLiteral("Alpha"), QStringLiteral("Beta"), QStringLiteral("Gamma")});
    QCOMPARE(plain->getCount(), 3);
    QCOMPARE(plain->getItemText(1), QStringLiteral("Beta"));
    // An index past the end gives an empty text and no error.
    QCOMPARE(plain->getItemText(5), QString());
    // Filling an empty combo makes its first item the current one.
    QCOMPARE(plain->currentIdx(), 0);
    QCOMPARE(plain->text(), QStringLiteral("Alpha"));

    // Filling the list may have emitted signals of its own; cleared here, the counts below belong
    // to the one change from QML.
    currentIdx.clear();
    text.clear();
    QVERIFY(m_Scene->setProperty(QStringLiteral("plain"), "currentIdx", 2));
    QCOMPARE(plain->currentIdx(), 2);
    QCOMPARE(plain->getSelectedIndex(), 2);
    // activatedIdx() follows a change by the program too, although its signal stays silent, as the
    // last spy shows.
    QCOMPARE(plain->activatedIdx(), 2);
    QCOMPARE(m_Scene->property(QStringLiteral("plain"), "text").toString(), QStringLiteral("Gamma"));
    QCOMPARE(currentIdx.count(), 1);
    QCOMPARE(currentIdx.first().first().toInt(), 2);
    QCOMPARE(text.count(), 1);
    QCOMPARE(text.first().first().toString(), QStringLiteral("Gamma"));
    // A change by the program is no activation.
    QCOMPARE(activated.count(), 0);

    // QML empties the list with an empty array.
    QVERIFY(m_Scene->loadText("import QtQuick 2.15\nimport Kalvos 1.0 as K\n"
                              "Item { width: 200; height: 50\n"
                              "  K.CommWinNumberSelectorComboBox { objectName: \"c\"; width: 150; height: 24\n"
                              "    Component.onCompleted: { setItems([\"1\", \"2\"]); setItems([]) } } }\n"));
    QCOMPARE(qobject_cast<QML::QComboBoxQmlAdapter*>(m_Scene->item(QStringLiteral("c")))->getCount(), 0);
}

void TstQmlComboBoxes::userActivationIsReported()
{
    QML::QComboBoxQmlAdapter* plain = adapter("plain");
    plain->setItems({QStringLiteral("Alpha"), QStringLiteral("Beta")});
    QSignalSpy activated(plain, &QML::QComboBoxQmlAdapter::activatedIdxChanged);
    plain->combo()->setFocus();
    // The key moves the selection from 0 to 1 as a user would, which must raise the signal that a
    // change by the program does not.
    QTest::keyClick(plain->combo(), Qt::Key_Down);
    QCOMPARE(activated.count(), 1);
    QCOMPARE(activated.first().first().toInt(), 1);
    QCOMPARE(plain->activatedIdx(), 1);
}

void TstQmlComboBoxes::findTextIgnoresCase_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("index");

    QTest::newRow("same") << "work" << 1;
    QTest::newRow("upper case") << "WORK" << 1;
    QTest::newRow("mixed case") << "MoBiLe" << 2;
    // Both "home" at 0 and "Home" at 3 match without regard to case; the lower index wins.
    QTest::newRow("first of two") << "home" << 0;
    // The whole text has to match, not a part of it, and the dot in the next row stands for itself
    // and not for any character.
    QTest::newRow("part only") << "wor" << -1;
    QTest::newRow("pattern characters are plain") << "w.rk" << -1;
    QTest::newRow("missing") << "fax" << -1;
}

void TstQmlComboBoxes::findTextIgnoresCase()
{
    QFETCH(QString, text);
    QFETCH(int, index);

    QML::QComboBoxQmlAdapter* number = adapter("number");
    number->setItems(
        {QStringLiteral("home"), QStringLiteral("work"), QStringLiteral("mobile"), QStringLiteral("Home")});
    QCOMPARE(number->findText(text), index);
}

void TstQmlComboBoxes::setItemsKeepsEditText()
{
    QML::QComboBoxQmlAdapter* login = adapter("login");
    login->setItems({QStringLiteral("anna"), QStringLiteral("bert")});
    // This text is in neither list, so it can only survive as what was typed: new items must not
    // replace it with "dora".
    login->setText(QStringLiteral("carl@example.org"));
    login->setItems({QStringLiteral("dora"), QStringLiteral("emil")});
    QCOMPARE(login->getCount(), 2);
    QCOMPARE(login->getItemText(0), QStringLiteral("dora"));
    QCOMPARE(login->text(), QStringLiteral("carl@example.org"));
}

void TstQmlComboBoxes::setModelLeavesCallersModelsAlone()
{
    QML::QComboBoxQmlAdapter* filter = adapter("filter");
    filter->setItems({QStringLiteral("own")});
    // Both models live on the stack and belong to the test, so the combo may neither delete nor
    // change them.
    QStringListModel first({QStringLiteral("a1"), QStringLiteral("a2")});
    QStringListModel second({QStringLiteral("b1"), QStringLiteral("b2"), QStringLiteral("b3")});

    filter->setModel(&first);
    QCOMPARE(filter->getCount(), 2);
    QCOMPARE(filter->getItemText(1), QStringLiteral("a2"));

    // Switching models and back to plain items must not empty the program's models.
    filter->setModel(&second);
    QCOMPARE(filter->getCount(), 3);
    QCOMPARE(first.rowCount(), 2);
    // QComboBox::clear() empties whatever model is set, even a foreign one. Plain items therefore
    // have to go into a model other than the caller's, or the second one would lose its three
    // rows.
    filter->setItems({QStringLiteral("x"), QStringLiteral("y")});
    QCOMPARE(filter->getCount(), 2);
    QCOMPARE(filter->getItemText(0), QStringLiteral("x"));
    QCOMPARE(second.rowCount(), 3);
    QCOMPARE(second.stringList().first(), QStringLiteral("b1"));

    // A model that goes away leaves an empty combo that takes items again.
    {
        // Destroyed at the end of the block while the combo still shows it.
        QStringListModel shortLived({QStringLiteral("gone")});
        filter->setModel(&shortLived);
        QCOMPARE(filter->getCount(), 1);
    }
    QCOMPARE(filter->getCount(), 0);
    filter->setItems({QStringLiteral("z")});
    QCOMPARE(filter->getItemText(0), QStringLiteral("z"));
}

void TstQmlComboBoxes::editing()
{
    QML::QComboBoxQmlAdapter* login = adapter("login");
    QSignalSpy text(login, &QML::QComboBoxQmlAdapter::textChanged);
    QSignalSpy selected(login, &QML::QComboBoxQmlAdapter::selectedTextChanged);

    login->combo()->setFocus();
    QTest::keyClicks(login->combo(), QStringLiteral("anna"));
    QCOMPARE(m_Scene->property(QStringLiteral("login"), "text").toString(), QStringLiteral("anna"));
    // One signal for each of the four keys, the last one carrying the whole text.
    QCOMPARE(text.count(), 4);
    QCOMPARE(text.last().first().toString(), QStringLiteral("anna"));

    text.clear();
    QVERIFY(m_Scene->setProperty(QStringLiteral("login"), "text", QStringLiteral("bert")));
    QCOMPARE(login->combo()->lineEdit()->text(), QStringLiteral("bert"));
    // How many signals a replaced text raises is left open; only the last value has to be right.
    QVERIFY(text.count() >= 1);
    QCOMPARE(text.last().first().toString(), QStringLiteral("bert"));

    // Setting the text selects nothing, so the selection below comes from selectAll() alone.
    QCOMPARE(login->selectedText(), QString());
    login->selectAll();
    QCOMPARE(login->selectedText(), QStringLiteral("bert"));
    QVERIFY(selected.count() >= 1);

    login->copy();
    QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("bert"));
    // Works on the selection that copy() has left in place.
    login->cut();
    QCOMPARE(login->text(), QString());
    // Replaces the text left by the cut, so that the paste cannot pass with the old "bert".
    QGuiApplication::clipboard()->setText(QStringLiteral("carl"));
    login->paste();
    QCOMPARE(login->text(), QStringLiteral("carl"));

    // A combo made editable later reports its selection too.
    QML::QComboBoxQmlAdapter* plain = adapter("plain");
    QVERIFY(m_Scene->setProperty(QStringLiteral("plain"), "editable", true));
    QVERIFY(plain->combo()->lineEdit());
    // The line edit exists only since the combo became editable, so its selection signal must have
    // been connected at that point and not just on creation.
    QSignalSpy plainSelected(plain, &QML::QComboBoxQmlAdapter::selectedTextChanged);
    plain->setText(QStringLiteral("dora"));
    plain->selectAll();
    QVERIFY(plainSelected.count() >= 1);
    QCOMPARE(plain->selectedText(), QStringLiteral("dora"));
}

void TstQmlComboBoxes::editCommandsNeedLineEdit()
{
    // Without a line edit there is nothing to edit: each command has to return quietly and leave
    // the clipboard, the text and the item count alone.
    QML::QComboBoxQmlAdapter* plain = adapter("plain");
    plain->setItems({QStringLiteral("Alpha")});
    QGuiApplication::clipboard()->setText(QStringLiteral("kept"));
    plain->selectAll();
    plain->copy();
    plain->cut();
    QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("kept"));
    plain->paste();
    QCOMPARE(plain->text(), QStringLiteral("Alpha"));
    QCOMPARE(plain->getCount(), 1);
    QCOMPARE(plain->selectedText(), QString());
}

void TstQmlComboBoxes::tabKeysAreReportedAndKeepFocus_data()
{
    QTest::addColumn<QByteArray>("name");
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<bool>("forward");

    QTest::newRow("Tab, not editable") << QByteArray("plain") << int(Qt::Key_Tab) << int(Qt::NoModifier) << true;
    QTest::newRow("Tab, editable") << QByteArray("login") << int(Qt::Key_Tab) << int(Qt::NoModifier) << true;
    // A backward Tab can arrive in two forms, as Key_Backtab or as Key_Tab with Shift held. Both
    // must end in keyBacktab.
    QTest::newRow("Backtab") << QByteArray("login") << int(Qt::Key_Backtab) << int(Qt::ShiftModifier) << false;
    QTest::newRow("Shift+Tab") << QByteArray("filter") << int(Qt::Key_Tab) << int(Qt::ShiftModifier) << false;
}

void TstQmlComboBoxes::tabKeysAreReportedAndKeepFocus()
{
    QFETCH(QByteArray, name);
    QFETCH(int, key);
    QFETCH(int, modifiers);
    QFETCH(bool, forward);

    QML::QComboBoxQmlAdapter* item = adapter(name.constData());
    QSignalSpy tab(item, &QML::QComboBoxQmlAdapter::keyTab);
    QSignalSpy backtab(item, &QML::QComboBoxQmlAdapter::keyBacktab);
    item->combo()->setFocus(Qt::OtherFocusReason);
    QVERIFY(item->combo()->hasFocus());

    // The key goes to the widget that really holds the keyboard, as it would for a user.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key(key), Qt::KeyboardModifiers(modifiers));
    QCOMPARE(tab.count(), forward ? 1 : 0);
    QCOMPARE(backtab.count(), forward ? 0 : 1);
    // By default Qt moves the focus to another widget on Tab. Here it has to stay, and QML decides
    // on the signal where it goes.
    QVERIFY(item->combo()->hasFocus());
    QVERIFY(item->hasFocus());
}

void TstQmlComboBoxes::focusFollowsComboAndScene()
{
    QML::QComboBoxQmlAdapter* login = adapter("login");
    QQuickItem* input = m_Scene->item(QStringLiteral("input"));
    // The signal carries the new state as its first argument, which the checks below read.
    QSignalSpy focus(login, &QQuickItem::focusChanged);

    // QML gives the combo the focus.
    QVERIFY(m_Scene->setProperty(QStringLiteral("login"), "focus", true));
    QVERIFY(login->combo()->hasFocus());
    QCOMPARE(m_Scene->property(QStringLiteral("login"), "focus").toBool(), true);
    QCOMPARE(focus.count(), 1);
    QCOMPARE(focus.last().first().toBool(), true);

    // QML moves the focus to its own field: the scene gets the keyboard back.
    input->forceActiveFocus();
    // Both sides must let go: if the widget kept the keyboard, the "xy" typed below would never
    // reach the QML field.
    QVERIFY(!login->combo()->hasFocus());
    QCOMPARE(QApplication::focusWidget(), m_Scene->view());
    QVERIFY(input->hasActiveFocus());
    QCOMPARE(login->hasFocus(), false);
    QCOMPARE(focus.last().first().toBool(), false);
    m_Scene->type(QStringLiteral("xy"));
    QCOMPARE(input->property("text").toString(), QStringLiteral("xy"));

    // The user clicks into the combo: the item follows.
    focus.clear();
    // A click reaches the widget and not the scene, so the item has to take the QML focus over,
    // and with it the field loses its own.
    QTest::mouseClick(login->combo(), Qt::LeftButton, Qt::NoModifier, QPoint(10, 10));
    QVERIFY(login->combo()->hasFocus());
    QCOMPARE(login->hasFocus(), true);
    QCOMPARE(focus.count(), 1);
    QVERIFY(!input->hasFocus());

    // Focus going to another widget of the program clears it.
    adapter("filter")->combo()->setFocus(Qt::OtherFocusReason);
    // No QML call is involved here: the widget's loss of focus alone has to clear the item's.
    QCOMPARE(login->hasFocus(), false);
    QCOMPARE(adapter("filter")->hasFocus(), true);
}

void TstQmlComboBoxes::comboDeclaredWithFocusGetsTheKeyboard()
{
    m_Scene.reset(new QmlScene);
    // The focus is asked for while the scene is still being created, before its window is active,
    // so it has to be kept and handed to the combo later.
    QVERIFY2(m_Scene->loadText("import QtQuick 2.15\nimport Kalvos 1.0 as K\n"
                               "Item { width: 300; height: 100\n"
                               "  K.LoginComboBox { objectName: \"login\"; width: 150; height: 24; focus: true } }\n"),
        qPrintable(m_Scene->errors()));
    QVERIFY(QTest::qWaitForWindowActive(m_Scene->window()));
    // Waits, because the combo may get the keyboard only some events after the window became
    // active.
    QTRY_VERIFY(combo("login")->hasFocus());
    // Typed into whatever has the focus, with no setFocus() by the test, so the text proves where
    // the keyboard went.
    QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("anna"));
    QCOMPARE(adapter("login")->text(), QStringLiteral("anna"));
}

void TstQmlComboBoxes::loginCompleterMatchesCase()
{
    QML::QComboBoxQmlAdapter* login = adapter("login");
    QVERIFY(login->combo()->completer());
    QCOMPARE(login->combo()->completer()->caseSensitivity(), Qt::CaseSensitive);
    // Destroyed at the end of this test while the combo still shows it, since the scene lives
    // until cleanup().
    QStringListModel accounts({QStringLiteral("Anna"), QStringLiteral("anton")});
    login->setModel(&accounts);
    // Checked again because a new model must not bring back Qt's default, which ignores case.
    QCOMPARE(login->combo()->completer()->caseSensitivity(), Qt::CaseSensitive);

    // The other kinds complete as Qt does by default.
    QCOMPARE(combo("filter")->completer()->caseSensitivity(), Qt::CaseInsensitive);
}

void TstQmlComboBoxes::selectedColorAndSeparator()
{
    QML::QComboBoxQmlAdapter* number = adapter("number");
    const QColor color(QStringLiteral("#336699"));
    number->setSelectedColor(color);
    // A palette keeps separate colours for each state, so a colour set for one group only would be
    // lost when the window becomes inactive or the combo disabled.
    for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        QCOMPARE(number->combo()->palette().color(group, QPalette::Text), color);
        QCOMPARE(number->combo()->palette().color(group, QPalette::WindowText), color);
    }

    number->setItems({QStringLiteral("100"), QStringLiteral("200")});
    number->insertSeparator(1);
    // The separator is an entry of its own: it takes index 1 and pushes "200" from 1 to 2, so code
    // that counts items has to allow for it.
    QCOMPARE(number->getCount(), 3);
    QCOMPARE(number->getItemText(2), QStringLiteral("200"));
    // QComboBox marks a separator with this text in the accessible description role, which tells
    // it from an ordinary empty item.
    QCOMPARE(number->combo()->itemData(1, Qt::AccessibleDescriptionRole).toString(), QStringLiteral("separator"));
}

void TstQmlComboBoxes::noContextMenu()
{
    QML::ComboBox* login = combo("login");
    // With this policy a widget passes the request on to its parent, here the combo, so the events
    // are sent to both.
    QCOMPARE(login->lineEdit()->contextMenuPolicy(), Qt::NoContextMenu);
    QContextMenuEvent onCombo(QContextMenuEvent::Mouse, QPoint(5, 5), login->mapToGlobal(QPoint(5, 5)));
    QApplication::sendEvent(login, &onCombo);
    QContextMenuEvent onEdit(QContextMenuEvent::Mouse, QPoint(5, 5), login->lineEdit()->mapToGlobal(QPoint(5, 5)));
    QApplication::sendEvent(login->lineEdit(), &onEdit);
    // A menu opened from a queued event would show up only now.
    QCoreApplication::processEvents();
    QCOMPARE(QApplication::activePopupWidget(), nullptr);

    // Also after a combo became editable.
    adapter("plain")->setEditable(true);
    // The line edit is created by setEditable(), so the policy has to be set again on each new
    // one.
    QCOMPARE(combo("plain")->lineEdit()->contextMenuPolicy(), Qt::NoContextMenu);
}

void TstQmlComboBoxes::maximumWidthAndImplicitSize()
{
    QML::QComboBoxQmlAdapter* plain = adapter("plain");
    plain->setMaximumWidth(100);
    QVERIFY(m_Scene->setProperty(QStringLiteral("plain"), "width", 140));
    // The limit applies to the widget: the item asks for 140 and the combo stops at 100.
    QCOMPARE(plain->combo()->width(), 100);

    // A combo QML gives no size takes the size it asks for.
    QVERIFY(m_Scene->loadText("import QtQuick 2.15\nimport Kalvos 1.0 as K\n"
                              "Item { width: 300; height: 50; K.FilterComboBox { objectName: \"c\" } }\n"));
    QQuickItem* item = m_Scene->item(QStringLiteral("c"));
    auto* filter = qobject_cast<QML::QComboBoxQmlAdapter*>(item);
    QVERIFY(filter);
    // Width and height are both missing in QML, so the item takes them from the widget's size hint
    // and the widget in turn gets the item's size.
    QCOMPARE(QSizeF(item->width(), item->height()), QSizeF(filter->combo()->sizeHint()));
    QCOMPARE(filter->combo()->size(), filter->combo()->sizeHint());
}

QTEST_MAIN(TstQmlComboBoxes)

#include "tst_qml_combo_boxes.moc"
