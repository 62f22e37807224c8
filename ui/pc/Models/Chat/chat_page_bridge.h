#pragma once

#include <QObject>
#include <QPointer>
#include <QString>

namespace Models {
namespace Chat {

class MessageModel;

// What the chat page may call in the program, published to it as window.qml. The page names
// transfers and messages by the model's tokens; an unknown token does nothing. Calls arrive
// asynchronously through the web channel, so nothing here answers the page.
//
// The page keeps itself at its end while the reader is there and tells where a scroll came to rest
// (scrollEnded), so that an idle chat runs no script. It asks for older entries one block at a time.
class ChatPageBridge : public QObject
{
    Q_OBJECT

public:
    explicit ChatPageBridge(MessageModel* model);

    // Names the bridge for the page ("qml"); the web view's attached type must be registered by then,
    // which it is whenever QML asks for the bridge.
    void nameForPage();

    Q_INVOKABLE void acceptClicked(const QString& transferId);
    Q_INVOKABLE void cancelClicked(const QString& transferId);
    Q_INVOKABLE void openFileClicked(const QString& transferId);
    Q_INVOKABLE void showInFolderClicked(const QString& transferId);
    Q_INVOKABLE void showProhibitedExtensionsClicked();
    // "delete" removes the message with that id from the chat; other commands do nothing.
    Q_INVOKABLE void performHtmlCommand(const QString& command, const QString& id);
    // The page says where a scroll came to rest: whether the reader is at the end, whether the
    // conversation is taller than the view. It says so only when either changed.
    Q_INVOKABLE void scrollEnded(bool atEnd, bool scrollable);
    // The reader came near the top of the page that holds the content of that generation, while
    // older entries wait: their next block comes as one entry put above the others.
    Q_INVOKABLE void olderEntriesRequested(int generation);

signals:
    void scrolled(bool atEnd, bool scrollable);

private:
    QPointer<MessageModel> m_Model;
};

} // namespace Chat
} // namespace Models
