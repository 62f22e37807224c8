// The room configuration dialog (create and edit: the name's rules, the form it submits, the member
// list, the connection's state, cancelling), its round trip from the service and back, and the room
// deletion question (delete, cancel, close, the "always ask" setting, a refused deletion).
#include "Models/Chat/room_members_model.h"
#include "Utils/rooms/configure_room.h"
#include "Utils/rooms/delete_room_dialog.h"
#include "libqml/components/communications/window_manager_chat_helper.h"
#include "support/message_window_test_answer.h"
#include "support/settings_store_fixture.h"
#include "support/sim_fixtures.h"
#include "support/sim_session.h"
#include "vorn/contacts/contacts.h"
#include "vorn/controllers/room_form.h"
#include "vorn/controllers/xmpp_chat_controller.h"
#include "vorn/models/chat_rooms_model.h"
#include "vorn/models/smileys.h"
#include "vorn/settings/settings.h"
#include "vorn/settings/settings_catalogue.h"
#include "vorn/sim/rooms_domain.h"

#include <QAbstractItemModelTester>
#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QtTest>

using Dialogs::ConfigureRoom;
using Dialogs::DeleteRoomDialog;
using Vorn::Controllers::RoomForm;
using Vorn::Controllers::XmppChatController;

namespace {

// The same address as the room in the fixture below, because the service is asked about it and the
// signals are expected to carry it as their first argument.
const QString Room = QStringLiteral("team@rooms.example.net");
const QString User = QStringLiteral("x@example.net");

// Zed is a member but not a contact, so the tests can tell a member shown by contact name from one
// shown by address. The names, the history of 5 and the two members are the starting values that
// the round trip reads back and then changes.
const QByteArray Members
    = SimFixtures::json("'contacts': [{'id': 1, 'name': 'Ada', 'im': 'ada@example.net'}, {'id': 2, 'name': 'Ben', "
                        "'im': 'ben@example.net'}],"
                        " 'rooms': [{'jid': 'team@rooms.example.net', 'name': 'Team Room', 'owner': true, 'history': 5,"
                        " 'members': ['ada@example.net', 'zed@example.net']}]");

// A form as the service sends it: the six fields the dialog knows, and one it does not.
RoomForm serverForm(bool membersOnly, int history, const QString& name)
{
    // The public, persistent and password values are the opposite of what submittedForm() expects
    // to come out, so a dialog that merely passed them through would fail there. The description
    // is the field that must survive untouched.
    RoomForm form = RoomForm::of({{"name", name}, {"description", "kept"}, {"public", false}, {"persistent", false},
        {"passwordProtected", true}, {"membersOnly", membersOnly}, {"history", history}});
    return form;
}

// A missing key gives an invalid QVariant, which converts to 0, false or an empty string. Whether
// a field is there at all can therefore only be told with isValid(), as submittedForm() does for
// the password.
QVariant field(const RoomForm& form, const char* key)
{
    for (const RoomForm::Field& entry : form.fields()) {
        if (entry.key() == QLatin1String(key))
            return entry.value();
    }
    return QVariant();
}

// Searches the whole widget tree by object name and gives null when either the name or the type
// does not match. Callers use the result unchecked, so renaming a widget in the dialog or changing
// its class means changing the tests too.
template <typename T> T* child(QWidget* dialog, const char* name)
{
    return dialog->findChild<T*>(QLatin1String(name));
}

} // namespace

// Qt Test calls init() before and cleanup() after each test function, and for each data row, so
// every row starts with its own settings, simulated service and session. A function ending in
// _data fills the table for the test of the same name, which reads its row with QFETCH.
class TestRoomDialogs : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void createModeOffersNameAndHistoryOnly();
    void editModeReadsTheForm_data();
    void editModeReadsTheForm();
    void nameRules_data();
    void nameRules();
    void submittedForm_data();
    void submittedForm();
    void lostConnectionDisablesCreateOnly();
    void closingWithoutAcceptingCancelsOnce();
    void membersAreListedCheckedAndRemoved();
    void publicRoomHidesTheMembers();
    void configurationRoundTripThroughTheService();
    void deletionQuestion_data();
    void deletionQuestion();
    void refusedDeletionKeepsTheRoom();
    void deletionQuestionIsReadInFull_data();
    void deletionQuestionIsReadInFull();

private:
    // Builds, shows and registers a dialog for cleanup(). The default count of 5 is the number
    // that the tool tip test expects to find in the text.
    ConfigureRoom* dialog(const RoomForm& form, bool createMode, int historyCount = 5);

    std::unique_ptr<SettingsStoreFixture> m_Stores;
    SimSession m_Sim;
    // Several dialogs delete themselves once they are answered. The guarded pointers turn null
    // then, so cleanup() does not delete them a second time.
    QList<QPointer<QWidget>> m_Dialogs;
};

void TestRoomDialogs::initTestCase()
{
    // The form travels as a signal argument, and QSignalSpy can only record argument types known
    // to the meta-type system.
    qRegisterMetaType<RoomForm>();
}

void TestRoomDialogs::init()
{
    // The settings must be fresh for each row: deletionQuestion() stores "do not ask" in one row
    // and expects the setting to be on again in the next.
    m_Stores.reset(new SettingsStoreFixture({Vorn::Settings::User}));
    m_Sim.load(SimFixtures::oneAccount(Members));
    // Even without latency the answers arrive through the event loop, not inside the request call.
    // That is why the tests can start a request first and then wait() on the spy.
    m_Sim.service->setLatency(0);
    // The dialogs take their contacts manager from the session, so signing in has to come before
    // dialog() is called.
    m_Sim.signIn(User, QStringLiteral("p"));
}

void TestRoomDialogs::cleanup()
{
    // Deleting null is harmless, so dialogs that are already gone need no check here.
    for (const QPointer<QWidget>& widget : qAsConst(m_Dialogs))
        delete widget.data();
    m_Dialogs.clear();
    // Notices the dialogs left open, and windows already closed that wait for the event loop.
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (qobject_cast<Widgets::Window*>(widget))
            widget->deleteLater();
    }
    // deleteLater() only posts an event. Sending the deferred deletes now destroys the windows
    // while the session they were given still exists; the reset below must not come first.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    m_Sim.reset();
    m_Stores.reset();
}

ConfigureRoom* TestRoomDialogs::dialog(const RoomForm& form, bool createMode, int historyCount)
{
    // Without a parent the dialog is a top-level window that nothing else owns, so it is entered
    // in m_Dialogs at once and is freed even when a check fails halfway.
    auto* result = new ConfigureRoom(Room, form, createMode, historyCount, m_Sim.session->contactsManager(), nullptr);
    m_Dialogs << result;
    result->show();
    return result;
}

void TestRoomDialogs::createModeOffersNameAndHistoryOnly()
{
    ConfigureRoom* room = dialog(serverForm(true, 0, QString()), true);
    QCOMPARE(room->windowTitle(), QStringLiteral("Create Room"));
    QCOMPARE(room->helpContext(), QStringLiteral("createRoom"));
    // isHidden() asks whether the widget itself was hidden, whatever the state of its parents, so
    // the result does not depend on the window being on screen.
    QVERIFY(child<QPushButton>(room, "editButton")->isHidden());
    QVERIFY(!child<QPushButton>(room, "createButton")->isHidden());
    QVERIFY(child<QWidget>(room, "membersWidget")->isHidden());
    // The form says a history of 0, yet the box is checked: create mode starts with history on. In
    // edit mode the same 0 leaves the box unchecked, as the "public without history" row shows.
    QVERIFY(child<QCheckBox>(room, "enableHistory")->isChecked());
    QVERIFY(child<QRadioButton>(room, "privateRoomButton")->isChecked());
    QCOMPARE(child<QCheckBox>(room, "enableHistory")->toolTip(),
        QStringLiteral("If you enable the history anyone joining this room will see the last 5 messages sent"));
    // An empty name cannot be created.
    QVERIFY(!child<QPushButton>(room, "createButton")->isEnabled());
}

void TestRoomDialogs::editModeReadsTheForm_data()
{
    QTest::addColumn<bool>("membersOnly");
    QTest::addColumn<int>("history");
    QTest::addColumn<QString>("name");

    // The markup in the name has to reach the line edit as plain characters, neither interpreted
    // nor escaped.
    QTest::newRow("private with history") << true << 20 << "Team <b>Room</b>";
    QTest::newRow("public without history") << false << 0 << "Lobby";
}

void TestRoomDialogs::editModeReadsTheForm()
{
    QFETCH(bool, membersOnly);
    QFETCH(int, history);
    QFETCH(QString, name);
    // The last argument is the history count given to the dialog, separate from the history in the
    // form. It is 0 here even for the row whose form says 20, so the check box follows the form
    // while the tool tip follows the count.
    ConfigureRoom* room = dialog(serverForm(membersOnly, history, name), false, 0);
    QCOMPARE(room->windowTitle(), QStringLiteral("Edit Room"));
    QCOMPARE(room->helpContext(), QStringLiteral("editRoom"));
    QVERIFY(child<QPushButton>(room, "createButton")->isHidden());
    QVERIFY(!child<QPushButton>(room, "editButton")->isHidden());
    QCOMPARE(child<QRadioButton>(room, "privateRoomButton")->isChecked(), membersOnly);
    QCOMPARE(child<QRadioButton>(room, "publicRoomButton")->isChecked(), !membersOnly);
    QCOMPARE(child<QCheckBox>(room, "enableHistory")->isChecked(), history > 0);
    QCOMPARE(child<QLineEdit>(room, "nameEdit")->text(), name);
    QVERIFY(child<QPushButton>(room, "editButton")->isEnabled());
    // No history count, no tool tip.
    QVERIFY(child<QCheckBox>(room, "enableHistory")->toolTip().isEmpty());
}

void TestRoomDialogs::nameRules_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<int>("cursor");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<bool>("valid");

    // Each forbidden character becomes exactly one blank, so the length and the cursor position
    // stay valid. For example, the tab in "Te\tam" turns into a blank and a cursor at 3 still
    // stands just before the "a".
    QTest::newRow("plain") << "Team" << 4 << "Team" << true;
    QTest::newRow("a tab") << "Te\tam" << 3 << "Te am" << true;
    QTest::newRow("a vertical bar") << "a|b" << 2 << "a b" << true;
    // Carriage return and line feed are replaced one by one, not as a pair: four characters go in
    // and four come out, with two blanks in the middle.
    QTest::newRow("line breaks") << "a\r\nb" << 1 << "a  b" << true;
    QTest::newRow("form feed and vertical tab") << "\fx\v" << 2 << " x " << true;
    QTest::newRow("blanks only") << "   " << 1 << "   " << false;
    // Validity is judged after the replacement: the tab becomes a blank, and a name of blanks
    // alone does not count as a name.
    QTest::newRow("only a tab") << "\t" << 1 << " " << false;
    QTest::newRow("empty") << "" << 0 << "" << false;
}

void TestRoomDialogs::nameRules()
{
    QFETCH(QString, typed);
    QFETCH(int, cursor);
    QFETCH(QString, shown);
    QFETCH(bool, valid);
    // Both buttons follow the name in both modes, including the one that the mode hides.
    for (bool createMode : {true, false}) {
        ConfigureRoom* room = dialog(serverForm(true, 0, QStringLiteral("x")), createMode);
        auto* edit = child<QLineEdit>(room, "nameEdit");
        edit->setText(typed);
        // setText() moves the cursor to the end, so the position is set afterwards. A replacement
        // that did not put the cursor back would be noticed in the rows where it stands before the
        // end.
        edit->setCursorPosition(cursor);
        room->enableCreateIfValidName();
        QCOMPARE(edit->text(), shown);
        QCOMPARE(edit->cursorPosition(), cursor);
        QCOMPARE(child<QPushButton>(room, "createButton")->isEnabled(), valid);
        QCOMPARE(child<QPushButton>(room, "editButton")->isEnabled(), valid);
    }
}

void TestRoomDialogs::submittedForm_data()
{
    QTest::addColumn<bool>("createMode");
    QTest::addColumn<bool>("wasPrivate");
    QTest::addColumn<bool>("makePrivate");
    QTest::addColumn<bool>("history");
    QTest::addColumn<int>("historyCount");
    QTest::addColumn<int>("submittedHistory");
    QTest::addColumn<bool>("notice");

    // The submitted history is the dialog's count when the box is checked and 0 otherwise. The
    // form itself says 3 in all rows, so a 5 or 7 can only come from the count.
    QTest::newRow("create a private room") << true << true << true << true << 5 << 5 << false;
    QTest::newRow("create without history") << true << true << true << false << 5 << 0 << false;
    QTest::newRow("history on with a count of 0") << true << true << false << true << 0 << 0 << false;
    // The only row with a notice: it takes an existing room that was public and becomes private.
    // Creating a private room, or leaving a private one private, must stay silent.
    QTest::newRow("public made private") << false << false << true << true << 7 << 7 << true;
    QTest::newRow("private made public") << false << true << false << false << 7 << 0 << false;
    QTest::newRow("private stays private") << false << true << true << true << 7 << 7 << false;
}

void TestRoomDialogs::submittedForm()
{
    QFETCH(bool, createMode);
    QFETCH(bool, wasPrivate);
    QFETCH(bool, makePrivate);
    QFETCH(bool, history);
    QFETCH(int, historyCount);
    QFETCH(int, submittedHistory);
    QFETCH(bool, notice);
    Dialogs::MessageWindowTestAnswer answer;
    // The answer is prepared before the click, so that a notice opened by accepting is pressed
    // away and recorded instead of waiting for a user.
    answer.press(QDialogButtonBox::Ok);
    QPointer<ConfigureRoom> room = dialog(serverForm(wasPrivate, 3, QStringLiteral("Old")), createMode, historyCount);
    QSignalSpy accepted(room.data(), &ConfigureRoom::roomConfigAccepted);
    QSignalSpy canceled(room.data(), &ConfigureRoom::roomConfigCanceled);
    // The outer blanks must be trimmed on submission, while the inner blank and the angle brackets
    // stay.
    child<QLineEdit>(room, "nameEdit")->setText(QStringLiteral("  New <Room>  "));
    room->enableCreateIfValidName();
    child<QRadioButton>(room, makePrivate ? "privateRoomButton" : "publicRoomButton")->setChecked(true);
    child<QCheckBox>(room, "enableHistory")->setChecked(history);

    QTest::mouseClick(child<QPushButton>(room, createMode ? "createButton" : "editButton"), Qt::LeftButton);
    // The signal is emitted during the click itself, so no waiting is needed. Its arguments are
    // the room, the form and whether this was a creation.
    QCOMPARE(accepted.count(), 1);
    QCOMPARE(accepted.at(0).at(0).toString(), Room);
    QCOMPARE(accepted.at(0).at(2).toBool(), createMode);
    const auto form = accepted.at(0).at(1).value<RoomForm>();
    QCOMPARE(form.type(), RoomForm::Submit);
    QCOMPARE(field(form, RoomForm::RoomName).toString(), QStringLiteral("New <Room>"));
    // These three values are fixed, whatever the form held before and even for a private room.
    // Privacy is carried by the members-only field alone.
    QCOMPARE(field(form, RoomForm::PublicRoom).toBool(), true);
    QCOMPARE(field(form, RoomForm::PersistentRoom).toBool(), true);
    QCOMPARE(field(form, RoomForm::PasswordProtected).toBool(), false);
    QCOMPARE(field(form, RoomForm::MembersOnly).toBool(), makePrivate);
    QCOMPARE(field(form, RoomForm::MaxHistoryFetch).toInt(), submittedHistory);
    // Fields the dialog does not know keep their values; none is added.
    QCOMPARE(field(form, RoomForm::Description).toString(), QStringLiteral("kept"));
    QVERIFY(!field(form, RoomForm::Password).isValid());
    // An accepted dialog deletes itself through the event loop. Counting cancellations only after
    // that shows that closing on the way out is not reported as a cancellation as well.
    QTRY_VERIFY(!room);
    QCOMPARE(canceled.count(), 0);
    if (notice) {
        QTRY_COMPARE(answer.shown().size(), 1);
        QCOMPARE(answer.shown().at(0).title, QStringLiteral("Room Changed to Private Room"));
        QCOMPARE(answer.shown().at(0).text,
            QStringLiteral("Chat room changed to private room, re-invite members to chat room."));
    } else {
        // Nothing is to come: only a short wait can show it.
        QTest::qWait(20);
        QCOMPARE(answer.shown().size(), 0);
    }
}

void TestRoomDialogs::lostConnectionDisablesCreateOnly()
{
    for (bool createMode : {true, false}) {
        ConfigureRoom* room = dialog(serverForm(true, 0, QStringLiteral("Named")), createMode);
        child<QLineEdit>(room, "nameEdit")->setText(QStringLiteral("Named"));
        room->enableCreateIfValidName();
        // The session argument is null, so the dialog's slot has to work from the state alone and
        // must not dereference the session.
        room->onXmppSessionStateChanged(nullptr, Vorn::Sessions::SubSession::Reconnecting);
        QVERIFY(!child<QPushButton>(room, "createButton")->isEnabled());
        QVERIFY(child<QPushButton>(room, "editButton")->isEnabled());
        // Typing does not bring Create back while disconnected.
        room->enableCreateIfValidName();
        QVERIFY(!child<QPushButton>(room, "createButton")->isEnabled());
        // Reconnecting is enough to enable Create again, without any typing, because the name in
        // the field is still valid.
        room->onXmppSessionStateChanged(nullptr, Vorn::Sessions::SubSession::Connected);
        QVERIFY(child<QPushButton>(room, "createButton")->isEnabled());
    }
}

void TestRoomDialogs::closingWithoutAcceptingCancelsOnce()
{
    QPointer<ConfigureRoom> room = dialog(serverForm(true, 3, QStringLiteral("Old")), false);
    QSignalSpy accepted(room.data(), &ConfigureRoom::roomConfigAccepted);
    QSignalSpy canceled(room.data(), &ConfigureRoom::roomConfigCanceled);
    child<QLineEdit>(room, "nameEdit")->setText(QStringLiteral("Changed"));
    child<QRadioButton>(room, "publicRoomButton")->setChecked(true);
    // The window's close button.
    QCloseEvent close;
    // Sending the event runs the close handler without the hiding that close() does. The close()
    // that follows then brings a second close request, which must not emit the cancellation again.
    QApplication::sendEvent(room.data(), &close);
    QCOMPARE(canceled.count(), 1);
    QCOMPARE(canceled.at(0).at(0).toString(), Room);
    room->close();
    QCOMPARE(canceled.count(), 1);
    QCOMPARE(accepted.count(), 0);

    QPointer<ConfigureRoom> other = dialog(serverForm(true, 3, QStringLiteral("Old")), false);
    QSignalSpy otherCanceled(other.data(), &ConfigureRoom::roomConfigCanceled);
    QTest::mouseClick(child<QPushButton>(other, "cancelButton"), Qt::LeftButton);
    QCOMPARE(otherCanceled.count(), 1);
    // Cancelling, like accepting, ends with the dialog deleting itself.
    QTRY_VERIFY(!other);
}

void TestRoomDialogs::membersAreListedCheckedAndRemoved()
{
    ConfigureRoom* room = dialog(serverForm(true, 3, QStringLiteral("Team")), false);
    Models::Chat::RoomMembersModel* members = room->membersModel();
    // The tester listens to the model's signals and turns any inconsistency during the insertions
    // and removals below into a test failure.
    QAbstractItemModelTester tester(members, QAbstractItemModelTester::FailureReportingMode::QtTest);
    QSignalSpy inserted(members, &QAbstractItemModel::rowsInserted);
    room->setMembers(
        {QStringLiteral("ada@example.net"), QStringLiteral("zed@example.net"), QStringLiteral("ben@example.net")});
    // The rows are announced one at a time, in the order given and unsorted: Ada, zed, Ben.
    QCOMPARE(inserted.count(), 3);
    QCOMPARE(members->index(0).data().toString(), QStringLiteral("Ada"));
    // An address without a contact is shown as it is.
    QCOMPARE(members->index(1).data().toString(), QStringLiteral("zed@example.net"));
    QCOMPARE(members->index(2).data(Qt::CheckStateRole).toInt(), int(Qt::Unchecked));
    QVERIFY(members->flags(members->index(0)) & Qt::ItemIsUserCheckable);
    // Only the check state can be written, and only for an existing row: another role and row 7 of
    // 3 are both refused.
    QVERIFY(!members->setData(members->index(0), 2, Qt::DisplayRole));
    QVERIFY(!members->setData(members->index(7), 2, Qt::CheckStateRole));
    QVERIFY(!members->index(0).data(Qt::DecorationRole).isValid());

    QVERIFY(members->setData(members->index(0), Qt::Checked, Qt::CheckStateRole));
    // The checked rows are deliberately not adjacent. Once row 0 is gone, Ben moves from row 2 to
    // row 1, so a removal that relied on the old row numbers would take out the wrong member or
    // none.
    QVERIFY(members->setData(members->index(2), Qt::Checked, Qt::CheckStateRole));
    QSignalSpy removed(room, &ConfigureRoom::removeParticipants);
    QSignalSpy removedRows(members, &QAbstractItemModel::rowsRemoved);
    QTest::mouseClick(child<QPushButton>(room, "removeButton"), Qt::LeftButton);
    // Both addresses go out in a single signal, in list order, while the rows leave the model one
    // by one. Nothing is connected to the signal here, so the dialog removes the rows itself
    // without waiting for the service.
    QCOMPARE(removed.count(), 1);
    QCOMPARE(removed.at(0).at(0).toString(), Room);
    QCOMPARE(removed.at(0).at(1).toStringList(),
        (QStringList {QStringLiteral("ada@example.net"), QStringLiteral("ben@example.net")}));
    QCOMPARE(removedRows.count(), 2);
    QCOMPARE(members->rowCount(), 1);
    QCOMPARE(members->index(0).data().toString(), QStringLiteral("zed@example.net"));
}

void TestRoomDialogs::publicRoomHidesTheMembers()
{
    ConfigureRoom* room = dialog(serverForm(true, 3, QStringLiteral("Team")), false);
    room->setMembers({QStringLiteral("ada@example.net"), QStringLiteral("ben@example.net")});
    room->membersModel()->setData(room->membersModel()->index(1), Qt::Checked, Qt::CheckStateRole);
    auto* list = child<QListView>(room, "membersList");
    child<QRadioButton>(room, "publicRoomButton")->setChecked(true);
    QVERIFY(!child<QWidget>(room, "membersWidget")->isEnabled());
    QVERIFY(list->model() != room->membersModel());
    // The view may have no model at all or an empty one; both count as hiding the members.
    QCOMPARE(list->model() ? list->model()->rowCount() : 0, 0);
    child<QRadioButton>(room, "privateRoomButton")->setChecked(true);
    QVERIFY(child<QWidget>(room, "membersWidget")->isEnabled());
    QCOMPARE(list->model(), room->membersModel());
    // Ben's check mark survives the switch, because only the view is detached and the members
    // model keeps its rows.
    QCOMPARE(list->model()->index(1, 0).data(Qt::CheckStateRole).toInt(), int(Qt::Checked));

    // Creating ignores the switch: its member list stays hidden.
    ConfigureRoom* created = dialog(serverForm(true, 0, QString()), true);
    child<QRadioButton>(created, "publicRoomButton")->setChecked(true);
    QVERIFY(child<QWidget>(created, "membersWidget")->isHidden());
    QCOMPARE(child<QListView>(created, "membersList")->model(), created->membersModel());
}

void TestRoomDialogs::configurationRoundTripThroughTheService()
{
    XmppChatController* chat = m_Sim.session->getXmppChatController();
    QSignalSpy received(chat, &XmppChatController::xmppRoomConfigReceived);
    QSignalSpy applied(chat, &XmppChatController::roomConfigurationApplied);
    QSignalSpy members(chat, &XmppChatController::memberListReceived);
    chat->requestRoomConfiguration(Room);
    QVERIFY(received.wait());
    QPointer<ConfigureRoom> room = dialog(received.at(0).at(1).value<RoomForm>(), false, 5);
    // The dialog only emits signals; these connections carry its results to the controller and the
    // member list back to it.
    connect(room.data(), &ConfigureRoom::roomConfigAccepted, chat, &XmppChatController::roomConfigured);
    connect(room.data(), &ConfigureRoom::removeParticipants, chat, &XmppChatController::removeParticipantsFromChat);
    // With the dialog as context object, the connection ends when the dialog is destroyed, so a
    // late member list cannot reach it.
    connect(
        chat, &XmppChatController::memberListReceived, room.data(), [room](const QString&, const QStringList& jids) {
            if (room)
                room->setMembers(jids);
        });
    QCOMPARE(child<QLineEdit>(room, "nameEdit")->text(), QStringLiteral("Team Room"));
    QVERIFY(child<QRadioButton>(room, "publicRoomButton")->isChecked());
    QVERIFY(child<QCheckBox>(room, "enableHistory")->isChecked());

    chat->requestRoomMembers(Room);
    QVERIFY(members.wait());
    QCOMPARE(room->membersModel()->rowCount(), 2);
    // The member list is disabled while the room is public, so the switch comes before the
    // removal. It also makes this a public room turned private, which is why a notice is expected
    // further down.
    child<QRadioButton>(room, "privateRoomButton")->setChecked(true);
    // Row 1 is zed, so Ada alone must remain in the service's member list.
    room->membersModel()->setData(room->membersModel()->index(1), Qt::Checked, Qt::CheckStateRole);
    QTest::mouseClick(child<QPushButton>(room, "removeButton"), Qt::LeftButton);
    child<QLineEdit>(room, "nameEdit")->setText(QStringLiteral("Team & Co"));
    child<QCheckBox>(room, "enableHistory")->setChecked(false);
    Dialogs::MessageWindowTestAnswer answer;
    answer.press(QDialogButtonBox::Ok);
    QTest::mouseClick(child<QPushButton>(room, "editButton"), Qt::LeftButton);

    // The service's settings are read only after the controller reports the change as applied;
    // before that they could still hold the old values.
    QVERIFY(applied.wait());
    const QVariantMap settings = m_Sim.service->rooms().roomSettings(Room);
    QCOMPARE(settings.value("name").toString(), QStringLiteral("Team & Co"));
    QCOMPARE(settings.value("membersOnly").toBool(), true);
    QCOMPARE(settings.value("history").toInt(), 0);
    QCOMPARE(settings.value("members").toStringList(), QStringList {QStringLiteral("ada@example.net")});
    QTRY_COMPARE(answer.shown().size(), 1);
    // The rooms list shows the new name at once.
    QStringList listed;
    Vorn::Models::ChatRoomsModel* list = chat->chatRoomsModel();
    for (int row = 0; row < list->rowCount(); ++row)
        listed << list->index(row, 0).data(Vorn::Models::ChatRoomsModel::RoomNameRole).toString();
    QVERIFY2(listed.contains(QStringLiteral("Team & Co")), qPrintable(listed.join(QLatin1Char('|'))));
    QVERIFY(!listed.contains(QStringLiteral("Team Room")));
}

void TestRoomDialogs::deletionQuestion_data()
{
    QTest::addColumn<QString>("answer");
    QTest::addColumn<bool>("keepAsking");
    QTest::addColumn<bool>("destroyed");
    QTest::addColumn<bool>("askNextTime");

    // Both Delete and Cancel store the check box, so unchecking it counts even when the room is
    // kept. Closing the window stores nothing: in the last row the box is unchecked, yet the
    // setting stays on.
    QTest::newRow("delete") << "delete" << true << true << true;
    QTest::newRow("delete, ask no more") << "delete" << false << true << false;
    QTest::newRow("cancel") << "cancel" << true << false << true;
    QTest::newRow("cancel, ask no more") << "cancel" << false << false << false;
    QTest::newRow("close button leaves the setting") << "close" << false << false << true;
}

void TestRoomDialogs::deletionQuestion()
{
    QFETCH(QString, answer);
    QFETCH(bool, keepAsking);
    QFETCH(bool, destroyed);
    QFETCH(bool, askNextTime);
    // The name holds a "%1" and markup, so a second round of argument substitution or rich text
    // display would alter the question.
    QPointer<DeleteRoomDialog> question = new DeleteRoomDialog(Room, QStringLiteral("50%1 <b>off</b>"), nullptr);
    m_Dialogs << question.data();
    question->show();
    QCOMPARE(question->windowTitle(), QStringLiteral("Delete Room?"));
    // The two escapes are Unicode direction isolates around the name, which keep a name in a
    // right-to-left script from reordering the sentence. Each escape takes four hex digits, so the
    // 50 already belongs to the name.
    QCOMPARE(question->questionLabel()->text(),
        QStringLiteral("Are you sure you want to delete \u206850%1 <b>off</b>\u2069?"));
    QCOMPARE(question->questionLabel()->textFormat(), Qt::PlainText);
    QVERIFY(question->alwaysAskCheckBox()->isChecked());
    // The signal is overloaded, so the variant carrying the room address has to be picked
    // explicitly.
    QSignalSpy accepted(question.data(), qOverload<const QString&>(&DeleteRoomDialog::accepted));
    question->alwaysAskCheckBox()->setChecked(keepAsking);

    if (answer == "delete")
        QTest::mouseClick(question->yesButton(), Qt::LeftButton);
    else if (answer == "cancel")
        QTest::mouseClick(question->noButton(), Qt::LeftButton);
    else
        question->close();
    QCOMPARE(accepted.count(), destroyed ? 1 : 0);
    if (destroyed)
        QCOMPARE(accepted.at(0).at(0).toString(), Room);
    QCOMPARE(Vorn::readSetting(Vorn::SettingsCatalogue::ConfirmDeleteChatRoom), askNextTime);
    QTRY_VERIFY(!question);
}

void TestRoomDialogs::deletionQuestionIsReadInFull_data()
{
    QTest::addColumn<QString>("name");
    QTest::newRow("short name") << "Team";
    // Long enough to make the question wrap over several lines.
    QTest::newRow("long name") << "The quarterly planning room of the northern region's sales and support teams";
}

void TestRoomDialogs::deletionQuestionIsReadInFull()
{
    QFETCH(QString, name);
    QPointer<DeleteRoomDialog> question = new DeleteRoomDialog(Room, name, nullptr);
    m_Dialogs << question.data();
    question->show();
    // The sizes are only meaningful once the window has been laid out and shown, so the measuring
    // waits for that.
    QVERIFY(QTest::qWaitForWindowExposed(question));
    QLabel* label = question->questionLabel();
    // The wrapped question gets all the lines it needs, and the buttons stay inside the window.
    QVERIFY2(label->height() >= label->heightForWidth(label->width()),
        qPrintable(QStringLiteral("%1 < %2").arg(label->height()).arg(label->heightForWidth(label->width()))));
    const QRect buttons = question->noButton()->geometry();
    QVERIFY(question->rect().contains(buttons));
    QVERIFY(!label->geometry().intersects(question->alwaysAskCheckBox()->geometry()));
}

void TestRoomDialogs::refusedDeletionKeepsTheRoom()
{
    XmppChatController* chat = m_Sim.session->getXmppChatController();
    Utils::WindowManagerChatHelper helper(nullptr, nullptr);
    helper.Initialize(m_Sim.session->contactsManager(), m_Sim.session.get(), nullptr, Vorn::Models::SmileysPtr());
    QSignalSpy failed(chat, &XmppChatController::roomDestructionFailed);
    // Arranged before the question is answered, so the deletion request sent by the Yes button is
    // the one refused.
    m_Sim.service->failNext(
        Vorn::Backend::Request::DestroyRoom, Vorn::Backend::RequestError(Vorn::Backend::RequestError::Refused));
    // The helper creates the question itself and returns no pointer to it, so the test has to look
    // for it among the top-level windows until a visible one turns up.
    helper.deleteRoom(Room, QStringLiteral("Team Room"));
    DeleteRoomDialog* question = nullptr;
    QTRY_VERIFY((question = [] {
        for (QWidget* widget : QApplication::topLevelWidgets()) {
            if (auto* found = qobject_cast<DeleteRoomDialog*>(widget); found && found->isVisible())
                return found;
        }
        // The cast gives this return the same type as the one in the loop, which the lambda's
        // deduced return type requires.
        return static_cast<DeleteRoomDialog*>(nullptr);
    }()));
    QTest::mouseClick(question->yesButton(), Qt::LeftButton);
    QVERIFY(failed.wait());
    QCOMPARE(failed.at(0).at(0).toString(), Room);
    // The refusal must leave the room both in the controller's count and in the service's data.
    QCOMPARE(chat->roomCount(), 1);
    QVERIFY(!m_Sim.service->rooms().roomSettings(Room).isEmpty());
}

// Creates the QApplication that widgets need and runs the slots. The include after it brings in
// the meta-object code, needed because the Q_OBJECT class is declared in a source file and not in
// a header.
QTEST_MAIN(TestRoomDialogs)
#include "tst_room_dialogs.moc"
