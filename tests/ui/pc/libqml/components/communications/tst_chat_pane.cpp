// The chat pane alone, without a window: the page's model and smileys, the unread count (without a
// session, and over a signed-in session of the simulated service), the session a message makes the
// one the user works in, the input's text-field menu handed to the window, and over such a session:
// the "dismissed" boxes naming other people as text, the list of file types not allowed, and an
// offered file suggested into the user's download folder under a name that is safe to have.
#include "Dialogs/message_window.h"
#include "Models/Chat/message_model.h"
#include "libqml/components/communications/chat_pane.h"
#include "support/comms_window_rig.h"
#include "support/file_dialog_test_answer.h"
#include "support/message_window_test_answer.h"
#include "vorn/configuration/config_id.h"
#include "vorn/contacts/contacts.h"
#include "vorn/controllers/ft_controller.h"
#include "vorn/data/ft_adapter.h"
#include "vorn/models/ft_model.h"
#include "vorn/sim/chat_domain.h"

#include <QApplication>
#include <QMenu>
#include <QMessageBox>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QStringListModel>
#include <QWidget>
#include <QtTest>

#include <memory>

using QML::Communications::ChatPane;
using QML::Communications::PaneContext;

// Tests that need no communication build the pane with three null pointers and a window; the
// others take a CommsWindowRig, sign a user in to the simulated service and hand the pane a
// session or its configuration. The pane's slots are called directly or a model's signals emitted
// by hand, and signal spies and getters show what came of it. A pane declared after its rig is
// destroyed before the rig's session and factory.
class TestChatPane : public QObject
{
    Q_OBJECT

private slots:
    void cleanup();

    void messageModelIsTheChatsUntilItEnds();
    void smileysAreAnnouncedOnce();
    void activatingTheChatClearsTheCount();
    void unseenMessagesOfASessionCountAndAlert();
    void messageMakesItsSessionTheCurrentOne();
    void textFieldMenuGoesToTheWindow();
    void dismissedBoxesShowNamesAsText();
    void prohibitedFileTypesAreListed();
    void offeredFileIsSuggestedIntoTheDownloads();

private:
    // No test here shows this window, so it stays inactive, which the alert test relies on. As a
    // member it outlives the panes built on the stack.
    QWidget m_Window;
};

// QtTest runs this after each test function, one that failed half-way included, so a message
// window left open cannot turn up in the next test.
void TestChatPane::cleanup()
{
    // Boxes that close themselves go at the next turn of the event loop; the test ends first.
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (qobject_cast<Dialogs::MessageWindow*>(widget))
            widget->deleteLater();
    }
    // A null receiver delivers the deletions pending for any object at once, without a running
    // event loop.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// Follows one model through set, set again, release and release again: messageModelChanged brings
// the count to 1 and then 2, and the two repeats add nothing.
void TestChatPane::messageModelIsTheChatsUntilItEnds()
{
    // The null pointers stand where other tests pass the session, the signed-in user session and
    // the factory, so the pane has to work without them.
    ChatPane pane(PaneContext {nullptr, nullptr, nullptr, &m_Window}, nullptr);
    QSignalSpy changed(&pane, &ChatPane::messageModelChanged);
    Models::Chat::MessageModel model(Vorn::Utils::SharedPointer<Vorn::Contacts::Contacts>(), false);
    pane.setMessageModel(&model);
    QCOMPARE(changed.count(), 1);
    QCOMPARE(pane.messageModel(), &model);
    QCOMPARE(pane.property("messageModel").value<Models::Chat::MessageModel*>(), &model);
    pane.setMessageModel(&model);
    QCOMPARE(changed.count(), 1);

    pane.releaseMessageModel();
    QCOMPARE(changed.count(), 2);
    QVERIFY(!pane.messageModel());
    // Released, the model no longer reaches the pane.
    QSignalSpy counted(&pane, &ChatPane::newMessageCountChanged);
    emit model.incomingMessage();
    QCOMPARE(counted.count(), 0);
    pane.releaseMessageModel();
    QCOMPARE(changed.count(), 2);
}

void TestChatPane::smileysAreAnnouncedOnce()
{
    ChatPane pane(PaneContext {nullptr, nullptr, nullptr, &m_Window}, nullptr);
    QSignalSpy changed(&pane, &ChatPane::smileysChanged);
    QStringListModel smileys({QStringLiteral(":)")});
    pane.setSmileys(&smileys);
    pane.setSmileys(&smileys);
    QCOMPARE(changed.count(), 1);
    QCOMPARE(pane.smileys(), &smileys);
}

void TestChatPane::activatingTheChatClearsTheCount()
{
    ChatPane pane(PaneContext {nullptr, nullptr, nullptr, &m_Window}, nullptr);
    QSignalSpy counted(&pane, &ChatPane::newMessageCountChanged);
    QSignalSpy alerted(&pane, &ChatPane::alertRequested);
    // Without a session a message counts for nothing.
    pane.incomingMessage();
    QCOMPARE(pane.newMessageCount(), 0);
    QCOMPARE(counted.count(), 0);
    QCOMPARE(alerted.count(), 0);
    // Activation announces the count even when it was 0 already, so the spy goes from 0 to 1 while
    // the value does not change.
    pane.onChatActivated();
    QCOMPARE(pane.newMessageCount(), 0);
    QCOMPARE(counted.count(), 1);

    // Over a session whose chat is not active the count rises first, so that clearing it shows.
    CommsWindowRig rig;
    rig.signIn(SimFixtures::oneAccount(
        SimFixtures::json("'contacts': [{'id': 1, 'name': 'Ada Lovelace', 'numbers': {'work': '+49 30 1'}}]")));
    Vorn::Controllers::CommunicationSession* session = rig.place(QStringLiteral("+49 30 1"));
    QVERIFY(session);
    ChatPane sessionPane(PaneContext {session, rig.sim.session.get(), rig.factory.get(), &m_Window}, nullptr);
    QSignalSpy sessionCounted(&sessionPane, &ChatPane::newMessageCountChanged);
    sessionPane.incomingMessage();
    sessionPane.incomingMessage();
    QCOMPARE(sessionPane.newMessageCount(), 2);
    sessionPane.onChatActivated();
    QCOMPARE(sessionPane.newMessageCount(), 0);
    // Two messages raise the count and one activation clears it: 2 + 1 = 3 signals.
    QCOMPARE(sessionCounted.count(), 3);
}

// Counting and alerting depend on different things: the count on whether the session's chat is
// active, the alert on whether the window is. Changing the first while the second stays the same
// shows them apart.
void TestChatPane::unseenMessagesOfASessionCountAndAlert()
{
    CommsWindowRig rig;
    rig.signIn(SimFixtures::oneAccount(
        SimFixtures::json("'contacts': [{'id': 1, 'name': 'Ada Lovelace', 'numbers': {'work': '+49 30 1'}}]")));
    Vorn::Controllers::CommunicationSession* session = rig.place(QStringLiteral("+49 30 1"));
    QVERIFY(session);
    ChatPane pane(PaneContext {session, rig.sim.session.get(), rig.factory.get(), &m_Window}, nullptr);
    QSignalSpy counted(&pane, &ChatPane::newMessageCountChanged);
    QSignalSpy alerted(&pane, &ChatPane::alertRequested);

    // Messages while the chat is not active count, and a window not active alerts for each.
    QVERIFY(!m_Window.isActiveWindow());
    pane.incomingMessage();
    pane.incomingMessage();
    QCOMPARE(pane.newMessageCount(), 2);
    QCOMPARE(pane.property("newMessageCount").toInt(), 2);
    QCOMPARE(counted.count(), 2);
    QCOMPARE(alerted.count(), 2);

    // The chat becomes active: the count goes back to 0, later messages do not count but alert.
    session->setState(session->getState() | Vorn::Controllers::CommunicationSession::ChatState);
    // The state bit was or-ed in, so the session keeps its other states. This makes sure that
    // chatActive() sees the bit before the rest relies on it.
    QVERIFY(session->chatActive());
    pane.onChatActivated();
    QCOMPARE(pane.newMessageCount(), 0);
    QCOMPARE(counted.count(), 3);
    pane.incomingMessage();
    QCOMPARE(pane.newMessageCount(), 0);
    QCOMPARE(counted.count(), 3);
    // The window is still inactive, so the third message alerts as the first two did.
    QCOMPARE(alerted.count(), 3);
}

void TestChatPane::messageMakesItsSessionTheCurrentOne()
{
    CommsWindowRig rig;
    rig.signIn(SimFixtures::oneAccount(
        SimFixtures::json("'contacts': ["
                          "{'id': 1, 'name': 'Ada Lovelace', 'numbers': {'work': '+49 30 1'}},"
                          "{'id': 2, 'name': 'Bert Zander', 'numbers': {'work': '+49 30 2'}}]")));
    Vorn::Controllers::CommunicationSession* ada = rig.place(QStringLiteral("+49 30 1"));
    Vorn::Controllers::CommunicationSession* bert = rig.place(QStringLiteral("+49 30 2"));
    QVERIFY(ada && bert && ada != bert);
    ChatPane adaPane(PaneContext {ada, rig.sim.session.get(), rig.factory.get(), &m_Window}, nullptr);
    ChatPane bertPane(PaneContext {bert, rig.sim.session.get(), rig.factory.get(), &m_Window}, nullptr);
    const Vorn::Utils::SharedPointer<Vorn::Contacts::Contacts> noContacts;
    Models::Chat::MessageModel adaModel(noContacts, false);
    Models::Chat::MessageModel bertModel(noContacts, false);
    adaPane.setMessageModel(&adaModel);
    bertPane.setMessageModel(&bertModel);
    QVERIFY(!rig.controller()->currentSession());

    // The controller hears from each pane which communication a message last came to.
    emit bertModel.entryAdded(QVariant());
    // The entry is an empty QVariant, so the session cannot come from it; it is the one the pane
    // was built over.
    QCOMPARE(rig.controller()->currentSession(), bert);
    emit adaModel.entryAdded(QVariant());
    QCOMPARE(rig.controller()->currentSession(), ada);

    // A released model no longer speaks for its pane.
    bertPane.releaseMessageModel();
    emit bertModel.entryAdded(QVariant());
    // Had the released model still been connected, bert would be current again here.
    QCOMPARE(rig.controller()->currentSession(), ada);
}

void TestChatPane::textFieldMenuGoesToTheWindow()
{
    ChatPane pane(PaneContext {nullptr, nullptr, nullptr, &m_Window}, nullptr);
    QVERIFY(pane.textFieldActionsHandler());
    // Registered before the spy is made, so that the spy can keep the signal's QMenu pointer as a
    // QVariant and value<QMenu*>() can read it back.
    qRegisterMetaType<QMenu*>();
    QSignalSpy requested(&pane, &ChatPane::menuRequested);
    pane.openTextFieldMenu();
    QCOMPARE(requested.count(), 1);
    // The test takes the menu over and deletes it at the end, before the pane, which was declared
    // earlier.
    std::unique_ptr<QMenu> menu(requested.at(0).at(0).value<QMenu*>());
    QVERIFY(menu);
    QVERIFY(!menu->actions().isEmpty());
}

void TestChatPane::dismissedBoxesShowNamesAsText()
{
    CommsWindowRig rig;
    rig.signIn(SimFixtures::oneAccount(
        SimFixtures::json("'contacts': [{'id': 1, 'name': 'Ada Lovelace', 'numbers': {'work': '+49 30 1'}}]")));
    Vorn::Controllers::CommunicationSession* session = rig.connectedCall();
    QVERIFY(session);
    // A window of its own, so that findChildren() meets no boxes but those of this test.
    QWidget window;
    ChatPane pane(rig.paneContext(session, &window), nullptr);
    QSignalSpy dismissed(&pane, &ChatPane::dismissed);
    // Qt's automatic text detection would take this name for rich text; the plain text format
    // checked below makes the tags show as they are.
    const QString hostile = QStringLiteral("<b>Mallory</b><img src=x>");
    pane.onKickedFromChat(hostile);
    QCOMPARE(dismissed.count(), 1);
    QList<QMessageBox*> boxes = window.findChildren<QMessageBox*>();
    QCOMPARE(boxes.size(), 1);
    QCOMPARE(boxes.first()->windowTitle(), QStringLiteral("Dismissed from Chat"));
    // U+2068 and U+2069 isolate the name's writing direction, so a right-to-left name cannot
    // reorder the sentence around it.
    QCOMPARE(
        boxes.first()->text(), QStringLiteral("You have been dismissed from chat by \u2068%1\u2069.").arg(hostile));
    QCOMPARE(boxes.first()->textFormat(), Qt::PlainText);
    // A second dismissal only changes the texts; a dismissal from the share waits for the box.
    pane.onKickedFromChat(QStringLiteral("Trent"));
    pane.onKickedFromShare();
    boxes = window.findChildren<QMessageBox*>();
    QCOMPARE(boxes.size(), 1);
    QCOMPARE(boxes.first()->text(), QStringLiteral("You have been dismissed from chat by \u2068Trent\u2069."));
    // The QPointer turns null when the box is deleted. That can come some turns of the event loop
    // after close(), hence the waiting check; a plain pointer would dangle.
    QPointer<QMessageBox> box = boxes.first();
    box->close();
    QTRY_VERIFY(!box);
    pane.onKickedFromShare();
    boxes = window.findChildren<QMessageBox*>();
    QCOMPARE(boxes.size(), 1);
    QCOMPARE(boxes.first()->windowTitle(), QStringLiteral("Dismissed from Share"));
    QCOMPARE(boxes.first()->text(), QStringLiteral("You have been dismissed from share."));
    delete boxes.first();
}

void TestChatPane::prohibitedFileTypesAreListed()
{
    CommsWindowRig rig;
    // The pairs are configuration ids and their values. The extension list mixes a comma with a
    // semicolon and a blank, so the text compared at the end shows that both separators split it
    // and the blank is dropped.
    rig.signIn(SimFixtures::oneAccount(SimFixtures::json("'contacts': []")),
        {{361, QStringLiteral("true")},
            {int(Vorn::Configuration::Id::ProhibitedFileExtensions), QStringLiteral("exe,bat; cmd")}});
    ChatPane pane(rig.paneContext(nullptr, &m_Window), nullptr);
    Dialogs::MessageWindowTestAnswer answers;
    answers.press(QDialogButtonBox::Ok);
    pane.showProhibitedExtensionsClicked();
    QTRY_COMPARE(answers.shown().size(), 1);
    QCOMPARE(answers.shown().first().title, QStringLiteral("File Type Not Allowed"));
    QVERIFY(answers.shown().first().text.startsWith(QLatin1String("Following file types are not allowed\n\n")));
    // The configuration's list, whatever separates its entries.
    QCOMPARE(answers.shown().first().text, QStringLiteral("Following file types are not allowed\n\nexe, bat, cmd"));
}

void TestChatPane::offeredFileIsSuggestedIntoTheDownloads()
{
    const QString ada = QStringLiteral("ada@example.net");
    CommsWindowRig rig;
    rig.signIn(SimFixtures::oneAccount(SimFixtures::json(
                   "'contacts': [{'id': 1, 'name': 'Ada', 'im': 'ada@example.net', 'presence': 'available'}]")),
        {{int(Vorn::Configuration::Id::XmppChatAndPresence), QStringLiteral("true")}});
    // The peer's message starts the communication, and the id returned is the one the controller
    // finds its session by; 0 fails the test.
    const int id = rig.sim.service->chat().receiveMessage(CommsWindowRig::user(), ada, QStringLiteral("Hi"));
    QVERIFY(id);
    Vorn::Controllers::CommunicationSession* session = nullptr;
    // The session may appear some time after the message, so the lambda stores what it finds on
    // each try and the wait ends at the first non-null pointer.
    QVERIFY(QTest::qWaitFor([&] { return (session = rig.controller()->findSession(id)) != nullptr; }));
    ChatPane pane(rig.paneContext(session, &m_Window), nullptr);

    // The model for this peer is fetched before the offer is made, so that the spy is already
    // listening when the transfer is added.
    Vorn::Models::FTModel* transfers = rig.sim.session->getFtController()->getCreateFTModel(ada);
    QVERIFY(transfers);
    QSignalSpy added(transfers, &Vorn::Models::FTModel::newFTAdded);
    QVERIFY(!rig.sim.service->chat()
                 .offerFile(CommsWindowRig::user(), ada, QStringLiteral("../.bashrc"), 4, QByteArray("echo"))
                 .isEmpty());
    QVERIFY(added.wait());
    auto* ft = added.first().first().value<Vorn::Data::FTAdapter*>();
    const QString downloads = QStandardPaths::writableLocation(QStandardPaths::DownloadLocation);
    // With the downloads folder equal to the home folder, the check of the suggested directory
    // could not tell the two apart.
    QVERIFY(!downloads.isEmpty() && downloads != QDir::homePath());
    QVERIFY(QDir().mkpath(downloads));
    Dialogs::FileDialogTestAnswer answer;
    answer.cancel();
    pane.askSaveLocation(ft);
    QTRY_COMPARE(answer.shown().size(), 1);
    QCOMPARE(QDir(answer.shown().first().directory).absolutePath(), QDir(downloads).absolutePath());
    // Neither hidden nor a path: the name the user is offered.
    QCOMPARE(answer.shown().first().selectedFiles.size(), 1);
    // From "../.bashrc" both the "../" and the leading dot are gone, which leaves "bashrc".
    QCOMPARE(QFileInfo(answer.shown().first().selectedFiles.first()).fileName(), QStringLiteral("bashrc"));
    // Cancelling the dialog decides nothing: the offer still waits for the user.
    QCOMPARE(ft->getState(), Vorn::Data::FTAdapter::WaitingForUser);
}

// Widgets need a QApplication, which this macro creates before the test object and its m_Window
// member.
QTEST_MAIN(TestChatPane)
#include "tst_chat_pane.moc"
