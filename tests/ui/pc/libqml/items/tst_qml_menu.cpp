/*
 * Checks the QML items that turn the rows of an item model into the checkable entries of a QMenu,
 * and the variant that marks one entry as the classification of the current call. For each test
 * init() creates two menus, a model and a QML scene with both items, fill() puts rows into the
 * model, setting the model on an item builds the entries, and entries() reads them back for
 * comparison. The menus, the model and the contacts belong to the test and are only lent to the
 * items, so the tests also cover a model or an item going away during use.
 */
#include "libqml/items/qml_menu.h"
#include "libqml/items/qml_security_class_menu.h"
#include "libqml/utils/style.h"
#include "support/marking_translator.h"
#include "support/qml_scene.h"
#include "vorn/backend/contacts/properties.h"
#include "vorn/contacts/icontact.h"

#include <QAction>
#include <QMenu>
#include <QSignalSpy>
#include <QStandardItemModel>
#include <QtTest>

namespace {

// The names testMenu and securityMenu are context properties, which init() has to set before this
// text is loaded. The handler writes into the root item so that a test can see from outside that
// the signal reached QML. popupAt() returns true to let the caller check that it really ran.
const QByteArray Scene = "import QtQuick 2.15\n"
                         "import Kalvos 1.0 as K\n"
                         "Item { width: 300; height: 200\n"
                         "  property string lastTriggered\n"
                         "  function popupAt(x, y) { menuItem.showPopup(Qt.point(x, y)); return true }\n"
                         "  K.Menu { id: menuItem; objectName: \"menu\"; menu: testMenu\n"
                         "    onTriggered: parent.lastTriggered = action.text }\n"
                         "  K.SecurityClassificationMenu { objectName: \"security\"; menu: securityMenu }\n"
                         "}\n";

// One row of a model as the lists give it: its text, its check mark and maybe a contact.
struct Row
{
    QString text;
    bool checked;
    // 0 is a valid id, so the test for a contact is >= 0 and not a check for zero.
    int contactId; // -1 for none
    QString uiName;
};

// One entry as the menu shows it; every entry is checkable.
struct Entry
{
    QString text;
    // The id of the row's contact, or the plain row text for an entry marked as the current
    // classification. It is an invalid QVariant for other rows.
    QVariant data;
    bool checked;
    // Has a default so that expected entries can be written with three values; entries() fills in
    // the real state.
    bool checkable = true;
};

} // namespace

// Needed to pass lists of these types through QTest columns. The macro has to stand at global
// scope, outside the unnamed namespace.
Q_DECLARE_METATYPE(Row)
Q_DECLARE_METATYPE(Entry)

class TstQmlMenu : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void entriesFromModel_data();
    void entriesFromModel();
    void nothingBeforeAModel();
    void followsTheModel();
    void relaysTriggeredEntriesOfItsMenuOnly();
    void securityMenuMarksTheCurrentClassification();
    void securityMarkFollowsTheLanguage();
    void showPopupRebuildsAndPopsUpAtTheScenePoint();
    void poppedUpMenuClosesWhenItsSourceGoes_data();
    void poppedUpMenuClosesWhenItsSourceGoes();

private:
    void fill(const QList<Row>& rows);
    QList<Entry> entries(QMenu* menu) const;
    // Gives null when no item has this object name or when it is of another type. The result
    // belongs to the scene and ends with it.
    QML::QmlMenu* item(const char* name) const
    {
        return qobject_cast<QML::QmlMenu*>(m_Scene->item(QString::fromLatin1(name)));
    }

    QML::Style m_Style;
    QScopedPointer<QmlScene> m_Scene;
    QScopedPointer<QMenu> m_Menu;
    QScopedPointer<QMenu> m_SecurityMenu;
    QScopedPointer<QStandardItemModel> m_Model;
    // Owns the contacts. The model rows hold plain pointers to them.
    QList<Vorn::Contacts::IContact*> m_Contacts;
};

// Runs before every test and every data row, so no entries or rows carry over. If the scene does
// not load, QtTest skips the test function.
void TstQmlMenu::init()
{
    m_Menu.reset(new QMenu);
    m_SecurityMenu.reset(new QMenu);
    m_Model.reset(new QStandardItemModel);
    m_Scene.reset(new QmlScene);
    // The menus are made known before loadText(), because the bindings in the scene read them
    // while it loads.
    m_Scene->setContextProperty(QStringLiteral("testMenu"), m_Menu.data());
    m_Scene->setContextProperty(QStringLiteral("securityMenu"), m_SecurityMenu.data());
    QVERIFY2(m_Scene->loadText(Scene), qPrintable(m_Scene->errors()));
}

void TstQmlMenu::cleanup()
{
    // The scene goes first, so its items are gone before the menus and the model they refer to.
    // The contacts follow after the model, whose rows point to them. A test may have reset the
    // model already; a second reset does no harm.
    m_Scene.reset();
    m_Menu.reset();
    m_SecurityMenu.reset();
    m_Model.reset();
    qDeleteAll(m_Contacts);
    m_Contacts.clear();
}

void TstQmlMenu::fill(const QList<Row>& rows)
{
    for (const Row& row : rows) {
        auto* item = new QStandardItem(row.text);
        // Role data is set while the item is not yet in the model, so filling causes row
        // insertions but no data change signals. showPopupRebuildsAndPopsUpAtTheScenePoint()
        // relies on that difference.
        item->setData(row.checked, QML::QmlMenu::CheckedRole);
        if (row.contactId >= 0) {
            m_Contacts << new Vorn::Contacts::IContact(row.contactId);
            m_Contacts.last()->setPropertyValue(Vorn::Contacts::Properties::DisplayName, row.uiName);
            item->setData(QVariant::fromValue<QObject*>(m_Contacts.last()), QML::QmlMenu::ContactRole);
        }
        // The model takes ownership of the item here.
        m_Model->appendRow(item);
    }
}

QList<Entry> TstQmlMenu::entries(QMenu* menu) const
{
    QList<Entry> result;
    const QList<QAction*> actions = menu->actions();
    for (const QAction* action : actions)
        result << Entry {action->text(), action->data(), action->isChecked(), action->isCheckable()};
    return result;
}

void TstQmlMenu::entriesFromModel_data()
{
    QTest::addColumn<bool>("useUiName");
    QTest::addColumn<QList<Row>>("rows");
    QTest::addColumn<QList<Entry>>("expected");

    // With useUiName on, the second row shows "Anna Berg" in place of its own text, the first
    // keeps its text because it has no contact, and the third because its contact's name is empty.
    // The entry data is the contact id in both modes, including 0 for the last row.
    const QList<Row> rows = {
        {QStringLiteral("Plain row"), false, -1, QString()},
        {QStringLiteral("Anna's row"), true, 42, QStringLiteral("Anna Berg")},
        {QStringLiteral("Nameless row"), false, 7, QString()},
        {QStringLiteral("Own row"), false, 0, QStringLiteral("Me")},
    };
    QTest::newRow("row texts") << false << rows
                               << QList<Entry> {{QStringLiteral("Plain row"), QVariant(), false},
                                      {QStringLiteral("Anna's row"), 42, true},
                                      {QStringLiteral("Nameless row"), 7, false},
                                      {QStringLiteral("Own row"), 0, false}};
    QTest::newRow("contacts' names") << true << rows
                                     << QList<Entry> {{QStringLiteral("Plain row"), QVariant(), false},
                                            {QStringLiteral("Anna Berg"), 42, true},
                                            {QStringLiteral("Nameless row"), 7, false},
                                            {QStringLiteral("Me"), 0, false}};
    QTest::newRow("empty model") << true << QList<Row>() << QList<Entry>();
}

void TstQmlMenu::entriesFromModel()
{
    QFETCH(bool, useUiName);
    QFETCH(QList<Row>, rows);
    QFETCH(QList<Entry>, expected);

    fill(rows);
    // An entry that did not come from the model. It has to be gone afterwards, which the empty
    // model row checks with nothing else in the menu.
    m_Menu->addAction(QStringLiteral("left over"));
    QML::QmlMenu* menu = item("menu");
    QSignalSpy modelChanged(menu, &QML::QmlMenu::modelChanged);
    // Set before the model, so the entries are built with this choice from the start.
    menu->setUseUiName(useUiName);
    // Goes through the QML property and not the C++ setter, to show that a scene can assign a
    // model as a plain QObject.
    QVERIFY(m_Scene->setProperty(QStringLiteral("menu"), "model", QVariant::fromValue<QObject*>(m_Model.data())));
    QCOMPARE(modelChanged.count(), 1);
    QCOMPARE(menu->model(), m_Model.data());
    QVERIFY(menu->isReady());

    const QList<Entry> actual = entries(m_Menu.data());
    // Compared before the loop, because at() must not be called beyond the end of the shorter
    // list.
    QCOMPARE(actual.size(), expected.size());
    for (int i = 0; i < expected.size(); ++i) {
        QCOMPARE(actual.at(i).text, expected.at(i).text);
        QCOMPARE(actual.at(i).data, expected.at(i).data);
        QCOMPARE(actual.at(i).checked, expected.at(i).checked);
        QVERIFY(actual.at(i).checkable);
    }
}

void TstQmlMenu::nothingBeforeAModel()
{
    QML::QmlMenu* menu = item("menu");
    m_Menu->addAction(QStringLiteral("kept"));
    // Without a model an update must neither clear the menu nor make the item ready, so entries
    // added by others survive.
    menu->dataChanged();
    QCOMPARE(m_Menu->actions().size(), 1);
    QVERIFY(!menu->isReady());

    // Once a model was set, taking it away empties the menu.
    fill({{QStringLiteral("one"), false, -1, QString()}});
    menu->setModel(m_Model.data());
    QCOMPARE(m_Menu->actions().size(), 1);
    QCOMPARE(m_Menu->actions().first()->text(), QStringLiteral("one"));
    menu->setModel(nullptr);
    QVERIFY(m_Menu->actions().isEmpty());
    // Being ready means that a model was set at some time, not that there is one now.
    QVERIFY(menu->isReady());
}

void TstQmlMenu::followsTheModel()
{
    fill({{QStringLiteral("one"), false, -1, QString()}, {QStringLiteral("two"), false, -1, QString()}});
    QML::QmlMenu* menu = item("menu");
    menu->setModel(m_Model.data());
    // The item is in the model by now, so this emits a data change and the entry follows without
    // further calls.
    m_Model->item(1)->setData(true, QML::QmlMenu::CheckedRole);
    QCOMPARE(m_Menu->actions().at(1)->isChecked(), true);
    m_Model->item(0)->setText(QStringLiteral("uno"));
    QCOMPARE(m_Menu->actions().at(0)->text(), QStringLiteral("uno"));

    // An old model's changes no longer reach the menu.
    QStandardItemModel other;
    other.appendRow(new QStandardItem(QStringLiteral("other")));
    menu->setModel(&other);
    m_Model->item(0)->setText(QStringLiteral("stale"));
    QCOMPARE(m_Menu->actions().size(), 1);
    QCOMPARE(m_Menu->actions().first()->text(), QStringLiteral("other"));
}

void TstQmlMenu::relaysTriggeredEntriesOfItsMenuOnly()
{
    fill({{QStringLiteral("one"), false, -1, QString()}, {QStringLiteral("two"), false, -1, QString()}});
    QML::QmlMenu* menu = item("menu");
    menu->setModel(m_Model.data());
    QSignalSpy triggered(menu, &QML::QmlMenu::triggered);
    m_Menu->actions().at(1)->trigger();
    QCOMPARE(triggered.count(), 1);
    QCOMPARE(triggered.first().first().value<QAction*>(), m_Menu->actions().at(1));
    QCOMPARE(m_Scene->property(QString(), "lastTriggered").toString(), QStringLiteral("two"));

    QSignalSpy menuChanged(menu, &QML::QmlMenu::menuChanged);
    QMenu other;
    // From here on the item listens to the other menu. The old menu keeps its entries, and
    // triggering one must not raise the count.
    menu->setMenu(&other);
    QCOMPARE(menuChanged.count(), 1);
    m_Menu->actions().at(0)->trigger();
    QCOMPARE(triggered.count(), 1);
    // Added by hand and not built from a row: the relay depends on the menu alone.
    QAction* entry = other.addAction(QStringLiteral("three"));
    entry->trigger();
    QCOMPARE(triggered.count(), 2);
    QCOMPARE(m_Scene->property(QString(), "lastTriggered").toString(), QStringLiteral("three"));
}

void TstQmlMenu::securityMenuMarksTheCurrentClassification()
{
    fill({{QStringLiteral("Restricted"), false, -1, QString()}, {QStringLiteral("Secret"), true, -1, QString()}});
    auto* security = qobject_cast<QML::QmlSecurityClassMenu*>(item("security"));
    QVERIFY(security);
    security->setModel(m_Model.data());
    // Called by name to show that the method is reachable through the meta object, as QML needs
    // it. The direct call further down uses the same method.
    QVERIFY(QMetaObject::invokeMethod(
        security, "setInCallSecurityClassification", Q_ARG(QString, QStringLiteral("Secret"))));

    QList<Entry> actual = entries(m_SecurityMenu.data());
    QCOMPARE(actual.size(), 2);
    QCOMPARE(actual.at(0).text, QStringLiteral("Restricted"));
    QCOMPARE(actual.at(0).data, QVariant());
    QCOMPARE(actual.at(1).text, QStringLiteral("Secret (Current Call)"));
    // The entry's text now includes the mark, so the plain classification is kept in its data for
    // whoever handles the entry.
    QCOMPARE(actual.at(1).data, QVariant(QStringLiteral("Secret")));
    QCOMPARE(actual.at(1).checked, true);

    // The plain menu marks nothing, whatever the rows say.
    QML::QmlMenu* plain = item("menu");
    plain->setModel(m_Model.data());
    QCOMPARE(m_Menu->actions().at(1)->text(), QStringLiteral("Secret"));

    // Moves the mark at once, without setting the model again: the new entry gets it and the old
    // one goes back to its plain text.
    security->setInCallSecurityClassification(QStringLiteral("Restricted"));
    actual = entries(m_SecurityMenu.data());
    QCOMPARE(actual.at(0).text, QStringLiteral("Restricted (Current Call)"));
    QCOMPARE(actual.at(1).text, QStringLiteral("Secret"));
}

void TstQmlMenu::securityMarkFollowsTheLanguage()
{
    fill({{QStringLiteral("Secret"), false, -1, QString()}});
    auto* security = qobject_cast<QML::QmlSecurityClassMenu*>(item("security"));
    security->setModel(m_Model.data());
    security->setInCallSecurityClassification(QStringLiteral("Secret"));
    MarkingTranslator translator("QML::QmlSecurityClassMenu");
    QCoreApplication::installTranslator(&translator);
    // Installing a translator does not change entries that already exist; updateLanguage() is what
    // builds their texts anew.
    QCOMPARE(m_SecurityMenu->actions().first()->text(), QStringLiteral("Secret (Current Call)"));
    security->updateLanguage();
    // Only the mark is translated. The row text comes from the model and stays outside the angle
    // brackets.
    QCOMPARE(m_SecurityMenu->actions().first()->text(), QStringLiteral("Secret <(Current Call)>"));
    QCoreApplication::removeTranslator(&translator);
}

void TstQmlMenu::showPopupRebuildsAndPopsUpAtTheScenePoint()
{
    // The expected position is in global coordinates, which are reliable only once the window is
    // on screen.
    QVERIFY(QTest::qWaitForWindowActive(m_Scene->window()));
    QML::QmlMenu* menu = item("menu");
    fill({{QStringLiteral("one"), false, -1, QString()}});
    menu->setModel(m_Model.data());
    // Rows added without a data change show up at the next popup.
    m_Model->appendRow(new QStandardItem(QStringLiteral("two")));
    QCOMPARE(m_Menu->actions().size(), 1);

    QVERIFY(m_Scene->call(QString(), "popupAt", {20, 30}).toBool());
    QVERIFY(m_Menu->isVisible());
    QCOMPARE(m_Menu->actions().size(), 2);
    // The point is given in scene coordinates and has to be turned into a screen position, so the
    // menu opens at (20, 30) inside the window wherever that stands.
    QCOMPARE(m_Menu->pos(), m_Scene->view()->mapToGlobal(QPoint(20, 30)));
    m_Menu->hide();

    // Without a menu nothing pops up.
    menu->setMenu(nullptr);
    menu->showPopup(QPoint(20, 30));
    QVERIFY(!m_Menu->isVisible());
}

void TstQmlMenu::poppedUpMenuClosesWhenItsSourceGoes_data()
{
    QTest::addColumn<bool>("itemGoes"); // else the model goes
    QTest::newRow("the item goes") << true;
    QTest::newRow("the model goes") << false;
}

void TstQmlMenu::poppedUpMenuClosesWhenItsSourceGoes()
{
    QFETCH(bool, itemGoes);
    QVERIFY(QTest::qWaitForWindowActive(m_Scene->window()));
    // Guarded, because one of the rows deletes the item and leaves this pointer null.
    QPointer<QML::QmlMenu> menu = item("menu");
    fill({{QStringLiteral("one"), false, -1, QString()}, {QStringLiteral("two"), true, -1, QString()}});
    menu->setModel(m_Model.data());
    QVERIFY(m_Scene->call(QString(), "popupAt", {20, 30}).toBool());
    QVERIFY(m_Menu->isVisible());
    QSignalSpy triggered(menu.data(), &QML::QmlMenu::triggered);

    // Its window stays: nothing else closes the popup.
    if (itemGoes) {
        delete menu.data();
    } else {
        // Deletes the model while the popup is open, so the item has to react to the loss on its
        // own.
        m_Model.reset();
        // The rows are gone: so are their entries.
        QVERIFY(m_Menu->actions().isEmpty());
    }
    QVERIFY(!m_Menu->isVisible());
    // When the item is deleted, entries may remain in the menu, and triggering them must not reach
    // it any more. When the model is deleted, no entries are left and the loop does nothing.
    for (QAction* action : m_Menu->actions())
        action->trigger();
    QCOMPARE(triggered.count(), 0);
}

QTEST_MAIN(TstQmlMenu)

#include "tst_qml_menu.moc"
