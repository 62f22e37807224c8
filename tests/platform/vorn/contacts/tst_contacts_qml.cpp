/*
 * Loads a small QML scene over the contact list's model chain and checks that roles, contact
 * properties and selection arrive in QML bindings. A Contacts object supplies the groups model, a
 * sort proxy orders it, and a selection handler on top of the proxy is what the scene knows as
 * contactModel. init() builds this chain anew before a test and cleanup() takes it down from the
 * QML end. The tests change data through m_Contacts or m_Selection and read the outcome back as
 * properties of the objects the Instantiator made.
 */
#include "support/contact_records.h"
#include "vorn/contacts/contacts.h"
#include "vorn/models/contact_group_sort_proxy.h"
#include "vorn/models/groups.h"
#include "vorn/models/selection_handler.h"

#include <QItemSelectionModel>
#include <QQmlComponent>
#include <QQmlContext>
#include <QQmlEngine>
#include <QtTest>

#include <memory>

using Vorn::Contacts::Contacts;
using Vorn::Presence::PresenceData;

namespace {

// One object per row of contactModel, with what the contact list's delegates read.
const QByteArray kScene = R"qml(
import QtQml 2.15
import QtQml.Models 2.15
Instantiator {
    model: contactModel
    delegate: QtObject {
        readonly property int kind: itemType
        readonly property bool selected: isSelected
        readonly property string name: contact ? contact.uiName : group.name + " (" + group.contactCount + ")"
        readonly property int presence: contact && contact.presence ? contact.presence.internalPresence : -1
        readonly property string status: contact && contact.presence ? contact.presence.statusText : ""
        readonly property string hit: searchHitString
    }
}
)qml";

} // namespace

// The roles and properties the contact list's QML reads, as QML sees them.
class TestContactsQml : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void rowsReadInQml();
    void presenceChangeUpdatesBindings();
    void selectionReachesDelegates();

private:
    QObject* row(int index) const;

    // Declared from the source of the data to its reader: the raw pointers passed on in init()
    // point to members further up, so the default destruction order, last member first, suits them
    // too.
    std::unique_ptr<Contacts> m_Contacts;
    std::unique_ptr<Vorn::Models::ContactGroupSortProxy> m_Proxy;
    std::unique_ptr<Vorn::Models::SelectionHandler> m_List;
    std::unique_ptr<QItemSelectionModel> m_Selection;
    std::unique_ptr<QQmlEngine> m_Engine;
    std::unique_ptr<QObject> m_Root;
};

void TestContactsQml::init()
{
    m_Contacts = std::make_unique<Contacts>();
    m_Contacts->load(ContactRecords::own(), ContactRecords::six(), {QStringLiteral("Team"), QStringLiteral("Family")});
    m_Proxy = std::make_unique<Vorn::Models::ContactGroupSortProxy>();
    m_Proxy->setSourceModel(m_Contacts->getGroupsModel(1));
    m_Proxy->sort(0);
    m_List = std::make_unique<Vorn::Models::SelectionHandler>(m_Proxy.get(), 1);
    m_Selection = std::make_unique<QItemSelectionModel>(m_List.get());
    m_List->setSelectionModel(m_Selection.get());
    m_Engine = std::make_unique<QQmlEngine>();
    // Has to be set before create(), because the scene's bindings look up contactModel while its
    // objects are being made.
    m_Engine->rootContext()->setContextProperty("contactModel", m_List.get());
    QQmlComponent component(m_Engine.get());
    component.setData(kScene, QUrl(QStringLiteral("file:///contacts.qml")));
    // create() returns null when the scene does not compile, and the check below then prints the
    // QML errors. Otherwise the caller owns the object, which therefore outlives the local
    // component.
    m_Root.reset(component.create());
    QVERIFY2(m_Root, qPrintable(component.errorString()));
}

void TestContactsQml::cleanup()
{
    // The bindings read m_List through the engine's context, so the scene goes first, then the
    // engine, then the models from the outermost inwards.
    m_Root.reset();
    m_Engine.reset();
    m_Selection.reset();
    m_List.reset();
    m_Proxy.reset();
    m_Contacts.reset();
}

QObject* TestContactsQml::row(int index) const
{
    // Stays null if the call fails or the Instantiator has no object at that index. The tests use
    // the result without a check, so they must ask for rows below count.
    QObject* object = nullptr;
    QMetaObject::invokeMethod(m_Root.get(), "objectAt", Q_RETURN_ARG(QObject*, object), Q_ARG(int, index));
    return object;
}

void TestContactsQml::rowsReadInQml()
{
    // Group headers count as rows, and a contact has one row per group it is shown in: Ada is at
    // row 1 and again at row 4.
    QCOMPARE(m_Root->property("count").toInt(), 13);
    QCOMPARE(row(0)->property("kind").toInt(), 0);
    QCOMPARE(row(0)->property("name").toString(), QStringLiteral("Favorites (2)"));
    QCOMPARE(row(1)->property("kind").toInt(), 1);
    QCOMPARE(row(1)->property("name").toString(), QStringLiteral("Ada Lovelace"));
    QCOMPARE(row(1)->property("presence").toInt(), 10);
    QCOMPARE(row(1)->property("hit").toString(), QString());
    // Dirk has no IM address, so no presence.
    QCOMPARE(row(12)->property("name").toString(), QStringLiteral("Fay Vance"));
    QCOMPARE(row(11)->property("name").toString(), QStringLiteral("Dirk Xu"));
    // The scene's own fallback of -1, which keeps a contact without a presence object apart from
    // one whose presence has some state.
    QCOMPARE(row(11)->property("presence").toInt(), -1);
}

void TestContactsQml::presenceChangeUpdatesBindings()
{
    // A copy of the loaded record, so that presence state and status text are all that differs
    // when it is handed back.
    ContactRecords::ContactRecord ada = ContactRecords::six().first();
    ada.presenceState = PresenceData::Busy;
    ada.statusText = QStringLiteral("Do not disturb");
    m_Contacts->updateContact(ada);
    // Read without running the event loop in between: the change must have reached the bindings by
    // the time updateContact() returns.
    QCOMPARE(row(1)->property("presence").toInt(), 11);
    QCOMPARE(row(1)->property("status").toString(), QStringLiteral("Do not disturb"));
    // The same contact under Team follows as well.
    QCOMPARE(row(4)->property("name").toString(), QStringLiteral("Ada Lovelace"));
    QCOMPARE(row(4)->property("presence").toInt(), 11);
}

void TestContactsQml::selectionReachesDelegates()
{
    QVERIFY(!row(2)->property("selected").toBool());
    // The index has to come from m_List, the model m_Selection was built on, and not from the
    // proxy or the groups model beneath it.
    m_Selection->select(m_List->index(2, 0), QItemSelectionModel::ClearAndSelect);
    QVERIFY(row(2)->property("selected").toBool());
    m_Selection->clearSelection();
    QVERIFY(!row(2)->property("selected").toBool());
}

QTEST_MAIN(TestContactsQml)
#include "tst_contacts_qml.moc"
