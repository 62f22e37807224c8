/*
 * Passes the chat page's calls on to the message model, which is this object's parent. Calls about
 * transfers, messages and older entries go to the model while it exists; the report of a scroll
 * becomes the scrolled signal instead. nameForPage gives the object the name under which the page
 * finds it.
 */
#include "Models/Chat/chat_page_bridge.h"

#include "Models/Chat/message_model.h"
#include "libqml/items/webview/qdeclarative_web_view2.h"
#include "libqml/items/webview/qdeclarative_web_view_attached.h"

#include <QQmlEngine>

namespace Models {
namespace Chat {

ChatPageBridge::ChatPageBridge(MessageModel* model)
    : QObject(model)
    , m_Model(model)
{
    // Deleting the bridge is left to the C++ side, where the model does it as parent; the QML
    // engine must not collect it while the page may still call.
    QQmlEngine::setObjectOwnership(this, QQmlEngine::CppOwnership);
}

void ChatPageBridge::nameForPage()
{
    // A repeated call changes nothing once the name is set. The attached object is created on
    // demand; if there is none, the cast gives null and the bridge stays unnamed.
    if (!QDeclarativeWebViewAttached::windowObjectName(this).isEmpty())
        return;
    // The page reaches it as window.qml.
    if (auto* attached
        = qobject_cast<QDeclarativeWebViewAttached*>(qmlAttachedPropertiesObject<QDeclarativeWebView2>(this, true)))
        attached->setWindowObjectName(QStringLiteral("qml"));
}

void ChatPageBridge::acceptClicked(const QString& transferId)
{
    if (m_Model)
        m_Model->acceptFtClicked(transferId);
}

void ChatPageBridge::cancelClicked(const QString& transferId)
{
    if (m_Model)
        m_Model->cancelFtClicked(transferId);
}

void ChatPageBridge::openFileClicked(const QString& transferId)
{
    if (m_Model)
        m_Model->openFileClicked(transferId);
}

void ChatPageBridge::showInFolderClicked(const QString& transferId)
{
    if (m_Model)
        m_Model->showFileInFolderClicked(transferId);
}

void ChatPageBridge::showProhibitedExtensionsClicked()
{
    if (m_Model)
        emit m_Model->prohibitedExtensionsRequested();
}

void ChatPageBridge::performHtmlCommand(const QString& command, const QString& id)
{
    if (m_Model && command == QLatin1String("delete"))
        m_Model->deleteMessageClicked(id);
}

void ChatPageBridge::scrollEnded(bool atEnd, bool scrollable)
{
    emit scrolled(atEnd, scrollable);
}

void ChatPageBridge::olderEntriesRequested(int generation)
{
    if (m_Model)
        m_Model->olderEntriesRequested(generation);
}

} // namespace Chat
} // namespace Models
