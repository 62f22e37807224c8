// A chat's life in the program's own application object over a live service: a message from a
// contact announces the chat with a popup (its window waits, hidden), the user accepts it and the
// window shows; the user answers, sees the delivery and a message that never arrives; the contact
// types; the contact offers a file, the user saves it and it arrives where the user chose.
#include "Models/Chat/message_model.h"
#include "Providers/factory.h"
#include "application.h"
#include "application_steps.h"
#include "isolated_application_main.h"
#include "libqml/components/communication_notification.h"
#include "libqml/components/communications/communications_window.h"
#include "libqml/components/communications/communications_window_manager.h"
#include "libqml/components/communications/window_manager_chat_helper.h"
#include "support/file_dialog_test_answer.h"
#include "support/leak_check.h"
#include "support/sim_fixtures.h"
#include "vorn/controllers/chat_interface.h"
#include "vorn/controllers/comms_session_controller.h"
#include "vorn/controllers/communication_session.h"
#include "vorn/controllers/ft_controller.h"
#include "vorn/data/ft_adapter.h"
#include "vorn/data/message_data.h"
#include "vorn/models/chat_model.h"
#include "vorn/models/ft_model.h"
#include "vorn/sessions/session_manager_base.h"
#include "vorn/sim/chat_domain.h"
#include "vorn/sim/service.h"

#include <QApplication>
#include <QDropEvent>
#include <QMessageBox>
#include <QMimeData>
#include <QPointer>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

using ApplicationSteps::app;
using Vorn::Backend::Request;
using Vorn::Controllers::ChatInterface;
using Vorn::Controllers::CommunicationSession;

namespace {

const QString User = QStringLiteral("ann@example.org");
const QString Ada = QStringLiteral("ada@example.org");
const QString Cleo = QStringLiteral("cleo@example.org");

const QByteArray Fixture = R"({
  "format": 1,
  "accounts": [
    {"user": "ann@example.org", "password": "pw1", "displayName": "Ann Example",
     "contacts": [{"id": 1, "firstName": "Ada", "lastName": "Lovelace", "im": "ada@example.org"},
                  {"id": 2, "firstName": "Cleo", "lastName": "Young", "im": "cleo@example.org"}],
     "chat": {"deliverAfterMs": 20, "timeoutMs": 60}}
  ]
})";

QML::CommunicationNotification* popupOf(const CommunicationSession* session, int type)
{
    for (QWidget* widget : QApplication::topLevelWidgets())
        if (auto* popup = qobject_cast<QML::CommunicationNotification*>(widget))
            if (popup->session() == session && int(popup->type()) == type && popup->isVisible())
                return popup;
    return nullptr;
}

int popupCount(const CommunicationSession* session)
{
    int count = 0;
    for (QWidget* widget : QApplication::topLevelWidgets())
        if (auto* popup = qobject_cast<QML::CommunicationNotification*>(widget))
            count += popup->session() == session && popup->isVisible() ? 1 : 0;
    return count;
}

QList<Vorn::Data::Message::Data> messagesOf(const ChatInterface* chat)
{
    return chat && chat->getChatModel() ? chat->getChatModel()->getMessages() : QList<Vorn::Data::Message::Data>();
}

} // namespace

class TestChatLife : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void aChatsLife();
    void fileOfferOpensItsWindowFromThePopup();

private:
    Vorn::Sim::ChatDomain& chats() { return m_Service.chat(); }
    Vorn::Controllers::CommsSessionController* controller() const
    {
        return app()->session()->getCommsSessionController();
    }

    Vorn::Sim::Service m_Service;
    std::unique_ptr<Vorn::Configuration::Config> m_Config;
};

void TestChatLife::initTestCase()
{
    ApplicationSteps::startOn(m_Service, Fixture);
    m_Config = SimFixtures::config(
        QStringLiteral("t"), QMap<int, QString> {{6, "true"}, {85, "true"}, {129, "true"}, {172, "exe;bat"}});
    app()->signin(User, QStringLiteral("pw1"), m_Config.get(), QString());
    QTRY_VERIFY(app()->mainWindow());
}

void TestChatLife::cleanupTestCase()
{
    // The windows closed with the session.
    ApplicationSteps::signOut();
    ZARN_VERIFY_NO_LEAKS();
}

void TestChatLife::aChatsLife()
{
    Utils::CommunicationsWindowManager* manager = app()->communicationsWindowManager();
    QVERIFY(manager && manager->getChatHelper());

    // Ada writes: the chat comes as an incoming session whose window waits behind a popup.
    const int id = chats().receiveMessage(User, Ada, QStringLiteral("Hello <b>Ann</b>"));
    QVERIFY(id > 0);
    CommunicationSession* session = nullptr;
    QTRY_VERIFY((session = controller()->findSession(id)) != nullptr);
    QPointer<QML::CommunicationsWindow> window = manager->getCommsWindow(session);
    QVERIFY(window);
    QTRY_VERIFY(popupOf(session, 1));
    QVERIFY(!window->isVisible());
    ChatInterface* chat = session->getChatInterface();
    QVERIFY(chat && !chat->isGroupChat());
    QCOMPARE(messagesOf(chat).size(), 1);
    // The window has its page model already, with the party's file transfers.
    auto* page = qobject_cast<Models::Chat::MessageModel*>(window->messageModel());
    QVERIFY(page);

    // A second message while the popup is up brings no second popup.
    chats().receiveMessage(User, Ada, QStringLiteral("Are you there?"));
    QTRY_COMPARE(messagesOf(chat).size(), 2);
    QCOMPARE(popupCount(session), 1);

    // The user accepts: the chat is seen and the manager shows and raises the window.
    QPointer<QML::CommunicationNotification> popup = popupOf(session, 1);
    emit popup->chatNotificationAccepted();
    QVERIFY(chat->isAccepted());
    QTRY_VERIFY(window->isVisible());
    QTRY_VERIFY(!popup || !popup->isVisible());

    // The user answers: the service takes the message and reports it delivered.
    chat->sendMessage(QStringLiteral("Hi Ada"));
    QTRY_COMPARE(m_Service.requests(Request::SendChatMessage).size(), 1);
    QTRY_VERIFY(messagesOf(chat).size() == 3 && messagesOf(chat).last().isDelivered());
    QCOMPARE(messagesOf(chat).last().text(), QStringLiteral("Hi Ada"));

    // A message that never reaches Ada times out, and the window says so.
    chats().setDelivery(User, Ada, Vorn::Sim::ChatDomain::TimeOut);
    chat->sendMessage(QStringLiteral("Still there?"));
    QTRY_VERIFY(messagesOf(chat).size() == 4 && messagesOf(chat).last().hasTimedOut());
    QPointer<QMessageBox> failure;
    QTRY_VERIFY((failure = window->findChild<QMessageBox*>()) != nullptr);
    QCOMPARE(failure->windowTitle(), QStringLiteral("Error Sending Message"));
    failure->close();
    chats().setDelivery(User, Ada, Vorn::Sim::ChatDomain::Deliver);

    // Typing travels both ways.
    QVERIFY(chats().setTypers(User, id, {Ada}));
    QTRY_COMPARE(chat->typers(), QStringList {Ada});
    QTRY_VERIFY(!page->typingNotification().isEmpty());
    chat->setTyping(true);
    QTRY_VERIFY(chats().userTyping(User, id));

    // Ada offers a file; the user accepts it and chooses where it goes.
    QTemporaryDir folder;
    const QString target = folder.filePath(QStringLiteral("saved notes.txt"));
    Dialogs::FileDialogTestAnswer answer;
    answer.choose(target);
    const QByteArray contents("the notes, line one\nline two\n");
    const QString transferId
        = chats().offerFile(User, Ada, QStringLiteral("../../notes.txt"), contents.size(), contents);
    QVERIFY(!transferId.isEmpty());
    Vorn::Controllers::FtController* transfers = app()->session()->getFtController();
    QVERIFY(transfers);
    Vorn::Models::FTModel* files = transfers->getCreateFTModel(Ada);
    QTRY_VERIFY(files->getFt(transferId));
    QTRY_VERIFY(page->lastEventIsFileOffer());
    files->acceptFtClicked(transferId);
    QTRY_COMPARE(answer.shown().size(), 1);
    // The dialog offers the sender's base name only, and starts in the home folder.
    QVERIFY(answer.shown().first().selectedFiles.join(QString()).endsWith(QStringLiteral("notes.txt")));
    QVERIFY(!answer.shown().first().selectedFiles.join(QString()).contains(QStringLiteral("..")));
    QTRY_COMPARE(m_Service.requests(Request::AcceptFileTransfer).size(), 1);
    QTRY_VERIFY(QFile::exists(target));
    QFile saved(target);
    QTRY_VERIFY(saved.size() == contents.size());
    QVERIFY(saved.open(QIODevice::ReadOnly));
    QCOMPARE(saved.readAll(), contents);

    // The user drops files on the window: those the provider lets through go to Ada.
    QList<QUrl> urls;
    for (const char* name : {"agenda.txt", "setup.exe"}) {
        QFile file(folder.filePath(QLatin1String(name)));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("data");
        urls << QUrl::fromLocalFile(file.fileName());
    }
    QMimeData dropped;
    dropped.setUrls(urls);
    QDropEvent drop(QPointF(5, 5), Qt::CopyAction, &dropped, Qt::LeftButton, Qt::NoModifier);
    static_cast<QObject*>(window.data())->event(&drop);
    QVERIFY(drop.isAccepted());
    QTRY_COMPARE(m_Service.requests(Request::OfferFile).size(), 1);
    QCOMPARE(m_Service.requests(Request::OfferFile).first().payload.value(QStringLiteral("name")).toString(),
        QStringLiteral("agenda.txt"));
    // A file chosen in the window's dialog goes the same way, through the manager and the factory.
    window->fileSelected(urls.first().toLocalFile());
    QTRY_COMPARE(m_Service.requests(Request::OfferFile).size(), 2);

    // The user closes the window: the chat ends on the service.
    window->close();
    QTRY_VERIFY(!m_Service.requests(Request::CloseChat).isEmpty());
    QTRY_VERIFY(!controller()->findSession(id));
}

void TestChatLife::fileOfferOpensItsWindowFromThePopup()
{
    Utils::CommunicationsWindowManager* manager = app()->communicationsWindowManager();
    QVERIFY(manager);
    // Cleo offers a file with nothing said before: the offer's window waits behind its popup.
    const QString transferId = chats().offerFile(User, Cleo, QStringLiteral("meeting-notes.txt"), 4800);
    QVERIFY(!transferId.isEmpty());
    CommunicationSession* session = nullptr;
    QPointer<QML::CommunicationNotification> popup;
    QTRY_VERIFY(std::any_of(controller()->commsList().cbegin(), controller()->commsList().cend(),
        [&](CommunicationSession* each) { return (popup = popupOf(session = each, 2)) != nullptr; }));
    QPointer<QML::CommunicationsWindow> window = manager->getCommsWindow(session);
    QVERIFY(window);
    QVERIFY(!window->isVisible());

    // The user clicks the popup: the window shows with the offer to take.
    QVERIFY(QTest::qWaitForWindowExposed(popup.data()));
    QTest::mouseClick(popup.data(), Qt::LeftButton, Qt::NoModifier, popup->rect().center());
    QTRY_VERIFY(window->isVisible());
    QTRY_VERIFY(!popup || !popup->isVisible());
    auto* page = qobject_cast<Models::Chat::MessageModel*>(window->messageModel());
    QVERIFY(page);
    QVERIFY(page->lastEventIsFileOffer());
    Vorn::Models::FTModel* files = app()->session()->getFtController()->getCreateFTModel(Cleo);
    QVERIFY(files->getFt(transferId));
    QCOMPARE(int(files->getFt(transferId)->getState()), int(Vorn::Data::FTAdapter::WaitingForUser));
    window->close();
}

int main(int argc, char** argv)
{
    return runInIsolatedHome<TestChatLife>(argc, argv);
}

#include "tst_chat_life.moc"
