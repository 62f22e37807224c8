// The chat pane alone, without a window or a session: the page's model and smileys, the unread count,
// and the input's text-field menu handed to the window.
#include "Models/Chat/message_model.h"
#include "libqml/components/communications/chat_pane.h"
#include "vorn/contacts/contacts.h"

#include <QMenu>
#include <QSignalSpy>
#include <QStringListModel>
#include <QWidget>
#include <QtTest>

#include <memory>

using QML::Communications::ChatPane;
using QML::Communications::PaneContext;

// Each case builds its own ChatPane, with only the window filled in its context, drives it by
// direct calls and reads the result from getters and signal spies. The cases share nothing but
// m_Window and do not rely on one another's order. A spy records only what is emitted after it is
// made, so each is created before the call it watches.
class TestChatPane : public QObject
{
    Q_OBJECT

private slots:
    void messageModelIsTheChatsUntilItEnds();
    void smileysAreAnnouncedOnce();
    void activatingTheChatClearsTheCount();
    void textFieldMenuGoesToTheWindow();

private:
    // Outlives the pane of each case, which is a local given this widget's address.
    QWidget m_Window;
};

void TestChatPane::messageModelIsTheChatsUntilItEnds()
{
    ChatPane pane(PaneContext {nullptr, nullptr, nullptr, &m_Window}, nullptr);
    QSignalSpy changed(&pane, &ChatPane::messageModelChanged);
    Models::Chat::MessageModel model(Vorn::Utils::SharedPointer<Vorn::Contacts::Contacts>(), false);
    pane.setMessageModel(&model);
    QCOMPARE(changed.count(), 1);
    QCOMPARE(pane.messageModel(), &model);
    QCOMPARE(pane.property("messageModel").value<Models::Chat::MessageModel*>(), &model);
    // Setting the same pointer again is no change, so the count stays at 1.
    pane.setMessageModel(&model);
    QCOMPARE(changed.count(), 1);

    pane.releaseMessageModel();
    QCOMPARE(changed.count(), 2);
    QVERIFY(!pane.messageModel());
    // Released, the model no longer reaches the pane.
    QSignalSpy counted(&pane, &ChatPane::newMessageCountChanged);
    emit model.incomingMessage();
    QCOMPARE(counted.count(), 0);
    // A second release finds no model and stays silent: still two signals, one for the set and one
    // for the first release.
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
    // Activation announces the count even when it was already 0, so the spy goes from 0 to 1 while
    // the value stays.
    pane.onChatActivated();
    QCOMPARE(pane.newMessageCount(), 0);
    QCOMPARE(counted.count(), 1);
}

void TestChatPane::textFieldMenuGoesToTheWindow()
{
    ChatPane pane(PaneContext {nullptr, nullptr, nullptr, &m_Window}, nullptr);
    QVERIFY(pane.textFieldActionsHandler());
    // Registered before the spy is made, so that it can store the pointer argument in a QVariant
    // for value() to read back.
    qRegisterMetaType<QMenu*>();
    QSignalSpy requested(&pane, &ChatPane::menuRequested);
    pane.openTextFieldMenu();
    QCOMPARE(requested.count(), 1);
    // The case takes ownership and deletes the menu before the pane goes. The count check above
    // returns early on failure, so at(0) has an entry.
    std::unique_ptr<QMenu> menu(requested.at(0).at(0).value<QMenu*>());
    QVERIFY(menu);
    QVERIFY(!menu->actions().isEmpty());
}

// Creates the application before the test object, as the QWidget member requires.
QTEST_MAIN(TestChatPane)
#include "tst_chat_pane.moc"
