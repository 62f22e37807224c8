#pragma once

#include <QList>
#include <QString>

class QBoxLayout;
class QObject;
class QWidget;

namespace Providers {
class Factory;
}
namespace Vorn {
namespace Controllers {
class CommunicationSession;
}
} // namespace Vorn

namespace QML {

class BorderWidgetHandler;
class CommunicationWindowDialpad;
class NotificationsWidget;
class View;

namespace Communications {

class VideoCall;

// The widgets of a communications window: one view per pane (each a scene on the shared engine that
// sees the window as "rootWindow"), the call pane's video widget, the notification strip, the
// separators, and the two boxes they sit in. Made hidden with the window; the window's activation
// loads the scenes, the layout pass shows and places the widgets. Tab goes on from one pane's
// controls to the next pane's (SceneTabChain).
class PaneViews
{
public:
    // The panes' scenes, loaded by loadScenes() (the participants pane by loadParticipants()); the dial
    // pad's and the participants pane's when they first show.
    static const char* const CallWidgetUrl;
    static const char* const ChatWidgetUrl;
    static const char* const FooterUrl;
    static const char* const DetailsPaneUrl;
    static const char* const ShareControlsPaneUrl;
    static const char* const ParticipantsPaneUrl;
    static const char* const VideoHeaderUrl;
    static const char* const ChatHeaderUrl;
    static const char* const SecurityBarUrl;
    static const char* const WebCollabWidgetUrl;
    static const char* const NotificationsWidgetUrl;
    static const char* const DialpadUrl;
    // The separators' style sheet; the placeholder is the style's colour.
    static const char* const BorderStyleSheet;

    // Makes the widgets as children of window, each scene's "rootWindow", and lays them out in the
    // window's boxes (its dynamic properties "contentLayout" and "leftPaneLayout").
    PaneViews(QWidget* window, Vorn::Controllers::CommunicationSession* session, Providers::Factory* factory,
        VideoCall* video);
    PaneViews(const PaneViews&) = delete;
    PaneViews& operator=(const PaneViews&) = delete;

    // The scenes read the window's properties: the window deletes the views while it is still whole.
    void deleteViews();

    // The dial pad and every pane's scene but the participants'; the window's own view gets the
    // text fields' handler on the way, as the chat pane's scene is up.
    void loadScenes(CommunicationWindowDialpad* dialpad, View* ownView, QObject* textFieldActionsHandler);
    void loadParticipants(QObject* selectionHandler, QObject* participantActions);

    // A widget by its object name ("CallWidget", "Footer", ...), or null.
    QWidget* pane(const QString& objectName) const;
    View* chatView() const { return m_ChatWidget; }
    VideoCall* video() const { return m_VideoCallWidget; }
    NotificationsWidget* strip() const { return m_NotificationsWidget; }
    BorderWidgetHandler* borders() const { return m_BorderHandler; }
    QBoxLayout* contentBox() const { return m_Content; }
    QBoxLayout* leftBox() const { return m_Left; }

private:
    void buildLayouts();
    QList<View*> views() const;

    QWidget* m_Window;
    View* m_CallWidget = nullptr;
    View* m_ChatWidget = nullptr;
    View* m_Footer = nullptr;
    View* m_DetailsPane = nullptr;
    View* m_ShareControlsPane = nullptr;
    View* m_ParticipantsPane = nullptr;
    View* m_VideoHeader = nullptr;
    View* m_ChatHeader = nullptr;
    View* m_SecurityBar = nullptr;
    View* m_WebCollabWidget = nullptr;
    // The call pane's.
    VideoCall* m_VideoCallWidget;
    NotificationsWidget* m_NotificationsWidget = nullptr;
    BorderWidgetHandler* m_BorderHandler = nullptr;
    QBoxLayout* m_Content = nullptr;
    QBoxLayout* m_Left = nullptr;
};

} // namespace Communications
} // namespace QML
