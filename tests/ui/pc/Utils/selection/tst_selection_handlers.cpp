/*
 * Exercises the handlers that turn clicks, modifier keys and arrow steps on a list into a
 * selection, and that report this selection as objects, contacts or a string of ids. A test fills
 * a small item model with rows carrying a kind and an object, puts a selection model on it and
 * gives both to a handler. It then drives the handler and reads back the rows from the selection
 * model, and the current row and derived values from the handler. The click and key cases share
 * one fixture, rebuilt for each data row; tests needing other kinds of objects build their own
 * lists. The models keep plain pointers to the objects, so the objects must outlive the rows.
 */
#include "Utils/selection/active_selection_handler.h"
#include "Utils/selection/blf_selection_handler.h"
#include "Utils/selection/contact_selection_handler.h"
#include "Utils/selection/participant_selection_handler.h"
#include "Utils/selection/timeline_selection_handler.h"
#include "vorn/backend/contacts/properties.h"
#include "vorn/contacts/contacts.h"
#include "vorn/controllers/communication_session.h"
#include "vorn/models/timeline_entry.h"

#include <QItemSelectionModel>
#include <QSignalSpy>
#include <QStandardItemModel>
#include <QtTest>

#include <memory>

using Vorn::Contacts::IContact;

namespace {
// Held as plain ints, the form in which select() is given the modifiers and lastModifiers() is
// compared; kCtrl | kShift stays an int as well.
const int kShift = Qt::ShiftModifier;
const int kCtrl = Qt::ControlModifier;

// One row of a list fixture: its kind and the object in the kind's role.
QStandardItem* makeRow(int kind, int objectRole, QObject* object, bool selectable = true)
{
    // The item has no owner until appendRow() hands it to a model, which then deletes it. The
    // object is only pointed to and stays with the caller. The text plays no part in the checks.
    auto* item = new QStandardItem(object ? object->objectName() : QStringLiteral("header"));
    item->setData(kind, Utils::SelectionHandlerBase::kItemKindRole);
    // A null object is still stored as a typed QObject pointer, so a header row has the role set
    // and yields null from it.
    item->setData(QVariant::fromValue(object), objectRole);
    item->setSelectable(selectable);
    return item;
}

// Returns one entry per selected index, which equals one per row only because the fixtures have a
// single column.
QList<int> selectedRows(const QItemSelectionModel& selection)
{
    QList<int> rows;
    const QModelIndexList indexes = selection.selectedIndexes();
    for (const QModelIndex& index : indexes)
        rows.append(index.row());
    // The selection model returns indexes in the order of its internal ranges, which depends on
    // the order of the clicks. Sorting makes the result comparable with a fixed list.
    std::sort(rows.begin(), rows.end());
    return rows;
}
} // namespace

// Qt Test finds the tests through the private slots. The names init, cleanup and the _data suffix
// have a meaning there: init() and cleanup() run around each test function, and around each data
// row of clicksAndKeys(), so no selection leaks from one case to the next.
class TestSelectionHandlers : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void clicksAndKeys_data();
    void clicksAndKeys();
    void currentIndexIsAnnounced();
    void emptyListIgnoresKeys();
    void activeSelection();
    void activeSessionLookup();
    void platformSessionsDriveTheActiveSelection();
    void timelineMissedEntries();
    void participantsAndTheirString();
    void contactSelectionCarriesStoredIds();
    void contactSelectionWithoutManager();

private:
    // 0 header (selectable in the model, holding an object of its own), 1 contact 12, 2 contact
    // 15, 3 header (not selectable), 4 contact 20, 5 contact 21.
    std::unique_ptr<QStandardItemModel> m_Model;
    // Refers to m_Model, so it is created after it and must be released before it.
    std::unique_ptr<QItemSelectionModel> m_Selection;
    // Owned here through plain pointers and deleted in cleanup(). The position in this list is not
    // the row: m_Contacts[3] is contact 20 in row 4, because row 3 has no object.
    QList<IContact*> m_Contacts;
};

void TestSelectionHandlers::init()
{
    m_Model = std::make_unique<QStandardItemModel>();
    m_Selection = std::make_unique<QItemSelectionModel>(m_Model.get());
    // The order matters, since the rows below pick contacts by position. 99 belongs to the header
    // in row 0, so an id of 99 in a result would mean that a header got through.
    for (int id : {99, 12, 15, 20, 21})
        m_Contacts.append(new IContact(id));
    const int role = Utils::SelectionHandlerBase::kContactObjectRole;
    m_Model->appendRow(makeRow(0, role, m_Contacts[0]));
    m_Model->appendRow(makeRow(1, role, m_Contacts[1]));
    m_Model->appendRow(makeRow(1, role, m_Contacts[2]));
    // Qt leaves rows without the selectable flag out of selectedIndexes(). A range from 1 to 5 is
    // therefore reported as 1, 2, 4, 5.
    m_Model->appendRow(makeRow(0, role, nullptr, false));
    m_Model->appendRow(makeRow(1, role, m_Contacts[3]));
    m_Model->appendRow(makeRow(1, role, m_Contacts[4]));
}

void TestSelectionHandlers::cleanup()
{
    // Runs against the order of creation: the selection model refers to the model, and the model's
    // items point to the contacts, so the contacts go last.
    m_Selection.reset();
    m_Model.reset();
    qDeleteAll(m_Contacts);
    m_Contacts.clear();
}

// Steps: "click:R", "ctrl:R", "shift:R", "ctrl+shift:R", "down", "up", "view:R" (the list view
// moves its current index to R), "remove:R", "clear".
void TestSelectionHandlers::clicksAndKeys_data()
{
    QTest::addColumn<QStringList>("steps");
    // The rows expected in the selection model, in ascending order. They can include header row 0,
    // which the model allows to be selected, while the expected ids leave it out.
    QTest::addColumn<QList<int>>("rows");
    // The expected current row, which also serves as the anchor of shift ranges; -1 means none. It
    // can lie outside the selection.
    QTest::addColumn<int>("current");
    QTest::addColumn<QString>("ids");

    using L = QList<int>;
    QTest::newRow("click selects only that row") << QStringList {"click:1", "click:2"} << L {2} << 2 << "15";
    QTest::newRow("click on a multi-row selection")
        << QStringList {"click:1", "ctrl:4", "ctrl:5", "click:4"} << L {4} << 4 << "20";
    QTest::newRow("ctrl adds") << QStringList {"click:1", "ctrl:4"} << L {1, 4} << 4 << "12,20";
    QTest::newRow("ctrl removes and becomes current")
        << QStringList {"click:1", "ctrl:2", "ctrl:1"} << L {2} << 1 << "15";
    // Click 1 gives {1}; ctrl 2 gives {1, 2} with 2 current; ctrl 1 leaves {2} but makes 1
    // current. Shift 5 then ranges from 1 to 5, and row 3 drops out as not selectable. The anchor
    // is thus the last row clicked without shift, even if that click deselected it.
    QTest::newRow("shift after ctrl-deselect ranges from it")
        << QStringList {"click:1", "ctrl:2", "ctrl:1", "shift:5"} << L {1, 2, 4, 5} << 1 << "12,15,20,21";
    QTest::newRow("shift without current ranges from row 0, header left out of the ids")
        << QStringList {"shift:2"} << L {0, 1, 2} << -1 << "12,15";
    QTest::newRow("shift on the current row") << QStringList {"click:2", "shift:2"} << L {2} << 2 << "15";
    QTest::newRow("shift upwards keeps the anchor current")
        << QStringList {"click:5", "shift:1"} << L {1, 2, 4, 5} << 5 << "12,15,20,21";
    QTest::newRow("shift replaces") << QStringList {"click:1", "ctrl:5", "shift:4"} << L {4, 5} << 5 << "20,21";
    // Before the last step both this case and the one above have {1, 5} with 5 current. Plain
    // shift to 4 leaves {4, 5}, whereas ctrl+shift keeps row 1 as well.
    QTest::newRow("ctrl+shift adds the range")
        << QStringList {"click:1", "ctrl:5", "ctrl+shift:4"} << L {1, 4, 5} << 5 << "12,20,21";
    // Row 2 stays current through both shift clicks. The second range is 2 to 1, so rows 4 and 5
    // from the first one are dropped.
    QTest::newRow("successive shift clicks share the anchor")
        << QStringList {"click:2", "shift:5", "shift:1"} << L {1, 2} << 2 << "12,15";
    // With no current row the search starts before row 0, passes the header there although the
    // model lets it be selected, and stops at row 1.
    QTest::newRow("down from nothing reaches the first contact") << QStringList {"down"} << L {1} << 1 << "12";
    QTest::newRow("up from nothing does nothing") << QStringList {"up"} << L {} << -1 << "";
    QTest::newRow("down steps over a header") << QStringList {"click:2", "down"} << L {4} << 4 << "20";
    QTest::newRow("up steps over a header") << QStringList {"click:4", "up"} << L {2} << 2 << "15";
    QTest::newRow("down on the last row stays") << QStringList {"click:5", "down"} << L {5} << 5 << "21";
    QTest::newRow("up on the first contact stays") << QStringList {"click:1", "up"} << L {1} << 1 << "12";
    QTest::newRow("arrow replaces a multi-row selection")
        << QStringList {"click:1", "ctrl:5", "up"} << L {4} << 4 << "20";
    // Expecting 4 rather than 1 shows that the click made row 3 current, even though that row
    // cannot be selected.
    QTest::newRow("down from a header row") << QStringList {"click:3", "down"} << L {4} << 4 << "20";
    // The direction comes from the previous current row: 4 to 3 is a move up, so the handler goes
    // on to 2. In the next case 2 to 3 is a move down and ends on 4.
    QTest::newRow("view moves onto a header from below") << QStringList {"click:4", "view:3"} << L {2} << 2 << "15";
    QTest::newRow("view moves onto a header from above") << QStringList {"click:2", "view:3"} << L {4} << 4 << "20";
    QTest::newRow("view moves onto a contact") << QStringList {"click:1", "view:5"} << L {5} << 5 << "21";
    // Row 5 is neither selected nor current, yet its removal empties the whole selection. The
    // current row stays at 2, unlike after "clear", which resets it to -1.
    QTest::newRow("removing a row clears the selection")
        << QStringList {"click:1", "ctrl:2", "remove:5"} << L {} << 2 << "";
    QTest::newRow("clear drops the current row too") << QStringList {"click:1", "clear"} << L {} << -1 << "";
}

// Replays the steps of one data row on a new handler, then compares the end state only. A case
// that needs an intermediate state checked has to be split into rows of its own.
void TestSelectionHandlers::clicksAndKeys()
{
    QFETCH(QStringList, steps);
    QFETCH(QList<int>, rows);
    QFETCH(int, current);
    QFETCH(QString, ids);

    // Declared before the handler that receives its address, so it is destroyed after it.
    QObject window;
    Utils::BlfSelectionHandler handler(m_Model.get(), m_Selection.get(), &window);
    for (const QString& step : steps) {
        const QString name = step.section(QLatin1Char(':'), 0, 0);
        // Steps without a colon, such as "down", give an empty section and so row 0, which their
        // branches do not use.
        const int row = step.section(QLatin1Char(':'), 1, 1).toInt();
        if (name == "click")
            handler.select(row, 0);
        else if (name == "ctrl")
            handler.select(row, kCtrl);
        else if (name == "shift")
            handler.select(row, kShift);
        else if (name == "ctrl+shift")
            handler.select(row, kCtrl | kShift);
        else if (name == "down" || name == "up")
            handler.moveSelection(name == "up");
        else if (name == "view")
            handler.setProperty("currentIndex", row);
        else if (name == "remove")
            m_Model->removeRow(row);
        else if (name == "clear")
            QVERIFY(QMetaObject::invokeMethod(&handler, "clearSelection"));
        else
            QFAIL(qPrintable("unknown step " + step));
    }

    QCOMPARE(selectedRows(*m_Selection), rows);
    // Read through the meta-object, as are the string and the list below, because QML reaches them
    // that way. A renamed property or a method that is no longer invokable fails here even if the
    // C++ calls still compile.
    QCOMPARE(handler.property("currentIndex").toInt(), current);
    QString viaQml;
    QVERIFY(QMetaObject::invokeMethod(&handler, "selectionAsString", Q_RETURN_ARG(QString, viaQml)));
    QCOMPARE(viaQml, ids);
    // The header's own object never shows in the selection.
    const auto objects = handler.property("selection").value<QList<QObject*>>();
    QVERIFY(!objects.contains(m_Contacts[0]));
    // One object per id: "12,20" has one comma and needs two objects. The empty string has no
    // comma either, so it is treated apart to give 0 and not 1.
    QCOMPARE(objects.size(), ids.isEmpty() ? 0 : ids.count(QLatin1Char(',')) + 1);
}

// Checks that the signal follows changes of the current row, not of the selection, and that the
// last modifiers are kept per action, with an arrow step resetting them to 0.
void TestSelectionHandlers::currentIndexIsAnnounced()
{
    Utils::BlfSelectionHandler handler(m_Model.get(), m_Selection.get(), nullptr);
    QSignalSpy changed(&handler, &Utils::SelectionHandlerBase::currentIndexChanged);
    handler.select(2, kCtrl);
    QCOMPARE(changed.count(), 1);
    QCOMPARE(handler.lastModifiers(), kCtrl);
    handler.select(4, kShift); // a range of several rows: the current row stays
    QCOMPARE(changed.count(), 1);
    QCOMPARE(handler.lastModifiers(), kShift);
    handler.moveSelection(false); // from row 2 to 4
    QCOMPARE(changed.count(), 2);
    QCOMPARE(handler.lastModifiers(), 0);
}

// With no rows, neither keys, a direct index nor a click past the end may set a current row: 0 and
// 3 are both out of range, so it stays at -1.
void TestSelectionHandlers::emptyListIgnoresKeys()
{
    QStandardItemModel empty;
    QItemSelectionModel selection(&empty);
    Utils::BlfSelectionHandler handler(&empty, &selection, nullptr);
    handler.moveSelection(false);
    handler.setCurrentIndex(0);
    handler.select(3, kShift);
    QCOMPARE(handler.currentIndex(), -1);
    QVERIFY(selection.selectedIndexes().isEmpty());
    QCOMPARE(handler.selectionAsString(), QString());
}

void TestSelectionHandlers::activeSelection()
{
    // Two sessions with the same contact, one without a contact, and a header.
    QObject first, second, lonely;
    // Stored explicitly as a QObject pointer, so the variant's type is not that of the contact
    // class.
    first.setProperty("contact", QVariant::fromValue<QObject*>(m_Contacts[1]));
    second.setProperty("contact", QVariant::fromValue<QObject*>(m_Contacts[1]));
    const int role = Utils::SelectionHandlerBase::kActiveSessionObjectRole;
    QStandardItemModel list;
    list.appendRow(makeRow(0, role, nullptr));
    list.appendRow(makeRow(2, role, &first));
    list.appendRow(makeRow(2, role, &lonely));
    list.appendRow(makeRow(2, role, &second));
    QItemSelectionModel selection(&list);
    Utils::ActiveSelectionHandler handler(&list, &selection, nullptr);

    // There is no current row yet, so the range starts at row 0. The header is left out of
    // selection(), which leaves the three sessions.
    handler.select(3, kShift); // rows 0 to 3
    QCOMPARE(handler.selection().size(), 3);
    // Contacts are listed once however many sessions share them, while the id string below has one
    // entry per session with a contact: 12 for the first, nothing for the session without one, 12
    // again for the second.
    QCOMPARE(handler.selectionAsContacts(), QList<QObject*> {m_Contacts[1]});
    QCOMPARE(handler.selectionAsString(), QStringLiteral("12,12"));

    handler.clearSelection();
    handler.moveSelection(false);
    QCOMPARE(handler.currentIndex(), 1);
}

// Uses real session objects, where activeSessionLookup() uses plain objects with dynamic
// properties. Together they pin down that the handler's property names match those of the session
// class.
void TestSelectionHandlers::platformSessionsDriveTheActiveSelection()
{
    using Vorn::Controllers::CommunicationSession;
    // A connected call and a chat with the same contact.
    CommunicationSession call(1, nullptr);
    call.setContact(m_Contacts[1]);
    call.setCall(new Vorn::MediaEngine::CallBasePtr(0, Vorn::MediaEngine::CallBasePtr::Connected, nullptr));
    call.setState(CommunicationSession::CallState);
    CommunicationSession chat(2, nullptr);
    chat.setContact(m_Contacts[1]);
    chat.setState(CommunicationSession::ChatState);
    const int role = Utils::SelectionHandlerBase::kActiveSessionObjectRole;
    QStandardItemModel list;
    list.appendRow(makeRow(2, role, &call));
    list.appendRow(makeRow(2, role, &chat));
    QItemSelectionModel selection(&list);
    Utils::ActiveSelectionHandler handler(&list, &selection, nullptr);

    handler.activeSelectionSessionLookup();
    QCOMPARE(selectedRows(selection), QList<int> {0});
    // The lookup selected row 0 without making it current, so this shift range still starts at row
    // 0 for want of an anchor and covers both sessions.
    handler.select(1, kShift);
    QCOMPARE(handler.selectionAsContacts(), QList<QObject*> {m_Contacts[1]});
    QCOMPARE(handler.selectionAsString(), QStringLiteral("12,12"));

    // A held call is not the one that needs the user.
    call.getCall()->setCallState(Vorn::MediaEngine::CallBasePtr::Held);
    // Starting from the chat row makes the result telling: had the held call been picked, the
    // selection would be {0}.
    handler.select(1, 0);
    handler.activeSelectionSessionLookup();
    QCOMPARE(selectedRows(selection), QList<int> {1});
}

void TestSelectionHandlers::activeSessionLookup()
{
    QObject call, chat;
    // Plain objects with dynamic properties are enough, as the handler reads the session state by
    // property name.
    call.setProperty("callActive", true);
    call.setProperty("callState", 3);
    chat.setProperty("callActive", false);
    const int role = Utils::SelectionHandlerBase::kActiveSessionObjectRole;
    QStandardItemModel list;
    list.appendRow(makeRow(2, role, &call));
    list.appendRow(makeRow(2, role, &chat));
    QItemSelectionModel selection(&list);
    Utils::ActiveSelectionHandler handler(&list, &selection, nullptr);
    QSignalSpy changed(&selection, &QItemSelectionModel::selectionChanged);

    handler.select(1, 0);
    // Drops the signals caused by the click.
    changed.clear();
    handler.activeSelectionSessionLookup();
    QCOMPARE(selectedRows(selection), QList<int> {0});
    QCOMPARE(handler.currentIndex(), 1); // the current row does not move

    // Already the only selected row: the change is still announced.
    changed.clear();
    handler.activeSelectionSessionLookup();
    QCOMPARE(selectedRows(selection), QList<int> {0});
    // A selection model emits nothing when the selection stays the same, so the handler has to
    // force the announcement. The number of signals this takes is left open.
    QVERIFY(changed.count() >= 1);

    // A call that is not connected yet is not picked.
    call.setProperty("callState", 1);
    handler.select(1, 0);
    handler.activeSelectionSessionLookup();
    QCOMPARE(selectedRows(selection), QList<int> {1});
}

void TestSelectionHandlers::timelineMissedEntries()
{
    Vorn::History::Record seen;
    seen.type = Vorn::History::Record::Call;
    Vorn::History::Record missed = seen;
    missed.missed = true;
    missed.unread = true;
    // Declared before the list and the handler, so the entries given to it as owner are still
    // there when those two are destroyed.
    QObject owner;
    auto* seenEntry = new Vorn::Models::TimelineEntry(seen, nullptr, &owner);
    auto* missedEntry = new Vorn::Models::TimelineEntry(missed, nullptr, &owner);
    const int role = Utils::SelectionHandlerBase::kTimelineEntryObjectRole;
    QStandardItemModel list;
    list.appendRow(makeRow(4, role, seenEntry));
    list.appendRow(makeRow(4, role, missedEntry));
    QItemSelectionModel selection(&list);
    Utils::TimelineSelectionHandler handler(&list, &selection, nullptr);

    // An empty selection counts as having no missed entries.
    QVERIFY(!handler.selectionHasAnyMissedEntries());
    handler.select(0, 0);
    QVERIFY(!handler.selectionHasAnyMissedEntries());
    // Ctrl keeps the seen entry selected, so this shows that one missed entry among others is
    // enough.
    handler.select(1, kCtrl);
    QVERIFY(handler.selectionHasAnyMissedEntries());
    // Timeline rows have no string form; the result is empty even with two rows selected.
    QCOMPARE(handler.selectionAsString(), QString());
}

void TestSelectionHandlers::participantsAndTheirString()
{
    QObject alice, bob;
    const int role = Utils::SelectionHandlerBase::kParticipantObjectRole;
    QStandardItemModel list;
    list.appendRow(makeRow(3, role, &alice));
    list.appendRow(makeRow(1, role, &bob)); // not a participant row
    QItemSelectionModel selection(&list);
    Utils::ParticipantSelectionHandler handler(&list, &selection, nullptr);
    handler.select(1, kShift);
    QCOMPARE(handler.selectionAsParticipantsList(), handler.selection());
    QCOMPARE(handler.selectionAsString(), QString());
    handler.clearSelection();
    // Up from nothing leaves the current row unset, so the step down after it lands on row 0 and
    // not on a later row.
    handler.moveSelection(true);
    handler.moveSelection(false);
    QCOMPARE(handler.currentIndex(), 0);
    handler.moveSelection(false); // bob's row is not selectable here
    QCOMPARE(handler.currentIndex(), 0);
}

// Checks how each kind of row becomes an id: a stored contact gives its own, a search result that
// matches a stored contact gives the stored one's, and an unmatched result gives the id of a
// temporary copy held by the manager.
void TestSelectionHandlers::contactSelectionCarriesStoredIds()
{
    using Vorn::Contacts::ContactRecord;
    using Vorn::Contacts::Properties;
    Vorn::Contacts::Contacts contacts;
    ContactRecord ada;
    ada.id = 12;
    ada.properties.insert(Properties::FirstName, QStringLiteral("Ada"));
    ada.properties.insert(Properties::ImAddress, QStringLiteral("ada@example.net"));
    ContactRecord bert;
    bert.id = 15;
    bert.properties.insert(Properties::FirstName, QStringLiteral("Bert"));
    bert.properties.insert(Properties::WorkPhone, QStringLiteral("+49 (30) 1234"));
    contacts.load(ContactRecord(), {ada, bert}, {});

    // A directory result for Bert and one for a stranger.
    std::unique_ptr<IContact> bertResult(contacts.createContact(-1));
    // The same number as Bert's stored one but without the brackets, so matching has to ignore the
    // formatting for this row to become 15.
    bertResult->setPropertyValue(Properties::WorkPhone, QStringLiteral("+49 30 1234"));
    // Owned by the test, not by the manager, which is why its copy below must be a different
    // object.
    std::unique_ptr<IContact> stranger(contacts.createContact(-1));
    stranger->setPropertyValue(Properties::WorkPhone, QStringLiteral("+1 555 0199"));

    const int role = Utils::SelectionHandlerBase::kContactObjectRole;
    QStandardItemModel list;
    list.appendRow(makeRow(0, role, nullptr));
    list.appendRow(makeRow(1, role, contacts.getContact(12)));
    list.appendRow(makeRow(1, role, bertResult.get()));
    list.appendRow(makeRow(1, role, stranger.get()));
    list.appendRow(makeRow(1, role, contacts.getContact(15)));
    QItemSelectionModel selection(&list);
    Utils::ContactSelectionHandler handler(&list, &selection, &contacts, nullptr);

    handler.select(4, kShift);
    // The stranger travels as the manager's copy of it, which the receiver finds by its id.
    const QStringList ids = handler.selectionAsString().split(QLatin1Char(','));
    QCOMPARE(ids.size(), 4);
    // Ids follow the row order and repeat: Bert appears as a search result and as a stored
    // contact, so 15 comes twice. The third id is chosen by the manager and is looked up instead
    // of being compared with a fixed value.
    QCOMPARE(QStringList({ids[0], ids[1], ids[3]}), (QStringList {"12", "15", "15"}));
    IContact* copy = contacts.getContact(ids[2].toInt());
    QVERIFY(copy);
    QVERIFY(copy != stranger.get());
    QVERIFY(copy->isTemporary());
    QCOMPARE(copy->getPropertyValue(Properties::WorkPhone).toString(), QStringLiteral("+1 555 0199"));
    QVERIFY(!contacts.getContacts().contains(copy)); // not added to the user's list
    // Dragged again, or found again by a new search: the same copy.
    QCOMPARE(handler.selectionAsString(), ids.join(QLatin1Char(',')));
    std::unique_ptr<IContact> strangerAgain(contacts.createContact(-1));
    strangerAgain->setPropertyValue(Properties::WorkPhone, QStringLiteral("+1 555 0199"));
    // A new object with the same phone number leads to the existing copy, so repeated searches do
    // not pile up copies of one person.
    QCOMPARE(contacts.cloneSearchContact(strangerAgain.get()), copy);
    // Only contacts from the user's list can be removed. The stranger is left out, and Bert is
    // listed once although two rows lead to him.
    QCOMPARE(
        handler.selectionAsRemovableContacts(), (QList<IContact*> {contacts.getContact(12), contacts.getContact(15)}));
}

void TestSelectionHandlers::contactSelectionWithoutManager()
{
    // Kept on the heap so that it can be destroyed while the handler is still alive.
    auto contacts = std::make_unique<Vorn::Contacts::Contacts>();
    Vorn::Contacts::ContactRecord ada;
    ada.id = 12;
    contacts->load(Vorn::Contacts::ContactRecord(), {ada}, {});
    QStandardItemModel list;
    list.appendRow(makeRow(1, Utils::SelectionHandlerBase::kContactObjectRole, contacts->getContact(12)));
    QItemSelectionModel selection(&list);
    Utils::ContactSelectionHandler handler(&list, &selection, contacts.get(), nullptr);
    handler.select(0, 0);
    QCOMPARE(handler.selectionAsString(), QStringLiteral("12"));
    list.clear(); // the rows go before their contacts do
    contacts.reset();
    // The handler has outlived the manager it was given, and asking it for the ids must yield an
    // empty string.
    QCOMPARE(handler.selectionAsString(), QString());
}

// Supplies main() with an application object and runs the slots. The moc file is included after it
// because the Q_OBJECT class is defined in a source file, not in a header.
QTEST_MAIN(TestSelectionHandlers)
#include "tst_selection_handlers.moc"
