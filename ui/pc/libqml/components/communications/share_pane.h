#pragma once

#include "libqml/components/communications/pane.h"

#include <QString>

// Codes of the second share back end; its client is not part of this build, so only the types exist.
namespace DXVClient {
enum DXVLIBERROR : int;
enum ErrorType : int;
} // namespace DXVClient

namespace Models {
namespace Chat {
class MessageModel;
}
} // namespace Models

namespace QML {
namespace Communications {

// The desktop share of a communications window: the share's signals, the second share back end's
// last error, the share's notices on the chat page and the toast when the user starts presenting.
class SharePane : public Pane
{
    Q_OBJECT
    Q_PROPERTY(QString dxvError READ dxvError NOTIFY dxvErrorChanged)
    Q_PROPERTY(int shareState READ shareState NOTIFY shareStateChanged)

public:
    SharePane(const PaneContext& context, QObject* parent);

    // In the language in force: the error is kept by its code.
    QString dxvError() const;
    // The share's state the pane saw last (none without a share).
    int shareState() const { return m_ShareState; }

    // The share's notices go to the chat page (the owner's too); remove stops them.
    void addShareNotifications(bool isOwner, Models::Chat::MessageModel* page);
    void removeShareNotifications(Models::Chat::MessageModel* page);

public slots:
    // The session's desktop share came: its signals join the pane (unique connections).
    void connectWebcollab();
    void onShareStateChanged();
    void showSharingNotification();
    void onDXVerror(DXVClient::DXVLIBERROR code, DXVClient::ErrorType type);
    // The language changed: an error shown is told again in the new one.
    void retranslate();

signals:
    void dxvErrorChanged();
    void shareStateChanged();
    // The user's answer to the share's invitation, passed to every share the session had.
    void invitationAccepted();
    void invitationIgnored();
    // The share's state, floor or mismatch changed what the window shows.
    void shareChanged();
    void mismatchChanged();
    void kicked();

private:
    bool m_HasDxvError = false;
    int m_DxvErrorCode = 0;
    int m_DxvErrorType = 0;
    // The toast shows when the user starts presenting.
    int m_ShareState = 0;
};

} // namespace Communications
} // namespace QML
