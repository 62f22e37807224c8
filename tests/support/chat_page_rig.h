#pragma once

#include "Models/Chat/message_model.h"
#include "libqml/items/webview/qdeclarative_web_view2.h"
#include "libqml/utils/style.h"
#include "support/leak_check.h"
#include "support/qml_scene.h"
#include "support/temp_xdg_dirs.h"
#include "support/theme_resources.h"
#include "vorn/contacts/contacts.h"

#include <QtTest>

#include <memory>

// The chat page in the program's web view over a message model, as the chat window holds it; each
// test case gets a page of its own. The page is read through dom(), which asks the page for a value
// and reads it back from the document's title.
class ChatPageRig
{
public:
    // Generous: the first page starts the web engine's processes.
    static constexpr int LoadTimeout = 30000;

    ChatPageRig() = default;
    ~ChatPageRig() { closePage(); }
    ChatPageRig(const ChatPageRig&) = delete;
    ChatPageRig& operator=(const ChatPageRig&) = delete;

    // For the program's initTestCase: the theme the page's style sheet names, private folders.
    void setUp()
    {
        m_Theme = std::make_unique<ThemeResources>();
        QVERIFY(m_Theme->registered);
        m_Dirs = std::make_unique<TempXdgDirs>();
    }

    // For the program's cleanupTestCase: nothing the pages had may be lost.
    void tearDown()
    {
        m_Dirs.reset();
        m_Theme.reset();
        ZARN_VERIFY_NO_LEAKS();
    }

    // A new model and its page, once the page has loaded.
    void openPage()
    {
        m_Model = std::make_unique<Models::Chat::MessageModel>(
            Vorn::Utils::SharedPointer<Vorn::Contacts::Contacts>(), true);
        m_Scene = std::make_unique<QmlScene>();
        m_Scene->setContextProperty(QStringLiteral("chatModel"), m_Model.get());
        QVERIFY2(m_Scene->loadText(sceneText()), qPrintable(m_Scene->errors()));
        // The page listens to its model itself.
        QVERIFY(m_Scene->item(QStringLiteral("chat")));
        QVERIFY(waitForLoad());
    }

    // The scene before its model.
    void closePage()
    {
        m_Scene.reset();
        m_Model.reset();
    }

    Models::Chat::MessageModel* model() const { return m_Model.get(); }
    QmlScene* scene() const { return m_Scene.get(); }
    QML::Style& style() { return m_Style; }
    QDeclarativeWebView2* web() const
    {
        return qobject_cast<QDeclarativeWebView2*>(m_Scene->item(QStringLiteral("chatPage")));
    }

    bool waitForLoad() const
    {
        return QTest::qWaitFor([this] { return m_Model->isPageLoaded(); }, LoadTimeout);
    }

    // The value of a page expression, as JSON text, read back through the document's title.
    QString dom(const QString& expression)
    {
        const QString marker = QStringLiteral("q%1:").arg(++m_Query);
        web()->evaluateJavaScript(
            QStringLiteral("document.title = '%1' + JSON.stringify(%2);").arg(marker, expression));
        const bool answered
            = QTest::qWaitFor([this, &marker] { return web()->title().startsWith(marker); }, LoadTimeout);
        return answered ? web()->title().mid(marker.size()) : QStringLiteral("<no answer>");
    }

private:
    static QByteArray sceneText()
    {
        return R"(
import QtQuick 2.15
import windows.CommunicationsWindow.ChatPage 1.0

Item {
    width: 400
    height: 300
    ChatPage {
        objectName: "chat"
        anchors.fill: parent
        messageModel: chatModel
    }
}
)";
    }

    std::unique_ptr<ThemeResources> m_Theme;
    // Fills the page's style sheet.
    QML::Style m_Style;
    std::unique_ptr<TempXdgDirs> m_Dirs;
    std::unique_ptr<Models::Chat::MessageModel> m_Model;
    std::unique_ptr<QmlScene> m_Scene;
    int m_Query = 0;
};
