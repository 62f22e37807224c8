#include "libqml/components/communications/communications_window.h"

#include "Utils/windowing/window_manager.h"
#include "Widgets/Custom/video_call.h"
#include "libqml/components/communications/border_widget_handler.h"
#include "libqml/components/communications/notifications_widget.h"
#include "vorn/controllers/communication_session.h"
#include "vorn/media_engine/call_base_ptr.h"
#include "vorn/webcollab/webcollab_base.h"
#include "zu/core/logging/logging.h"

#include <QBoxLayout>
#include <QQuickItem>

// The layout pass: which panes a session's state shows, their size limits, their boxes and order,
// the separators between them and the window's minimum size.

namespace QML {

namespace {

using Session = Vorn::Controllers::CommunicationSession;
using Call = Vorn::MediaEngine::CallBasePtr;

constexpr int kUnlimited = QWIDGETSIZE_MAX;
// Web collaboration states: a join waiting for the user's confirmation, and viewing another's share.
constexpr int kShareConfirming = 4;
constexpr int kShareViewing = 9;
// A window within this many pixels of its minimum size follows a new minimum.
constexpr int kMinimumSizeSlack = 10;

QBoxLayout* boxProperty(const QObject* window, const char* name)
{
    return qobject_cast<QBoxLayout*>(window->property(name).value<QObject*>());
}

bool sitsIn(QWidget* widget, QBoxLayout* box)
{
    return box && box->indexOf(widget) >= 0;
}

void setViewLimits(View* view, const QSize& minimum, const QSize& maximum)
{
    view->setPreferredMinSize(minimum);
    view->setPreferredMaxSize(maximum);
    view->setMinimumSize(minimum);
    view->setMaximumSize(maximum);
}

void setWidgetLimits(QWidget* widget, const QSize& minimum, const QSize& maximum)
{
    widget->setMinimumSize(minimum);
    widget->setMaximumSize(maximum);
}

} // namespace

struct CommunicationsWindow::LayoutFlags
{
    uint state = 0;
    bool videoCall = false;
    bool audioCall = false;
    bool chat = false;
    bool group = false;
    bool hasDxv = false;
    bool dxvShareShown = false;
    bool webcollab = false;
    bool webcollabParticipant = false;
    bool chatVisible = false;
    bool security = false;
    bool wasFullScreen = false;
    bool videoVisible = false;
    bool videoVisibilityChanged = false;
    // Filled by the size step, read by the later ones.
    int stripHeight = 0;
};

CommunicationsWindow::LayoutFlags CommunicationsWindow::deriveLayoutFlags() const
{
    LayoutFlags flags;
    const Session* session = m_Session;
    flags.state = session->getState();
    const Call* call = session->getCall();
    const bool callBit = flags.state & Session::CallState;
    flags.videoCall = callBit && call
        && (call->getType() == Call::VideoCall || call->getType() == Call::ConferenceVideoCall)
        && call->getVideoState() != Call::NoCall;
    flags.audioCall = callBit && !flags.videoCall;
    flags.chat = session->chatActivated();
    flags.group = flags.state & Session::GroupState;
    flags.hasDxv = session->getDxvHandler();
    const Vorn::Webcollab::WebcollabBase* share = session->getWebCollab();
    const bool sharing = (flags.state & Session::SharingState) || session->webCollabActive();
    flags.dxvShareShown = flags.hasDxv && sharing && share && share->getState() != kShareConfirming;
    flags.webcollab = sharing;
    if (share && flags.hasDxv) {
        flags.webcollab = share->getState() == kShareViewing;
        flags.webcollabParticipant = flags.webcollab;
    } else if (share) {
        flags.webcollab = sharing && share->getState() != kShareConfirming;
        flags.webcollabParticipant = !share->isFloorHolder();
    }
    flags.chatVisible = flags.chat;
    flags.security = (session->getChatSecurityClassificationsEnabled() && flags.chatVisible)
        || (session->getCallSecurityClassificationsEnabled() && (flags.audioCall || flags.videoCall));
    flags.wasFullScreen = isFullScreen();
    flags.videoVisible = flags.videoCall && (!flags.webcollabParticipant || m_VideoPanelVisible);
    flags.videoVisibilityChanged = flags.videoVisible && !m_VideoCallWidget->isVisibleTo(this);
    return flags;
}

void CommunicationsWindow::setWindowState()
{
    if (!m_Session)
        return;
    LayoutFlags flags = deriveLayoutFlags();
    ZU_LOG_INFO << "state: " << flags.state << ", audioCall: " << flags.audioCall << ", videoCall: " << flags.videoCall
                << ", chat: " << flags.chat << ", group: " << flags.group;
    ZU_LOG_INFO << "webcollab: " << flags.webcollab << ", webcollabParticipant: " << flags.webcollabParticipant
                << ", chatVisible: " << flags.chatVisible;
    ZU_LOG_INFO << "security: " << flags.security << ", wasFullScreen: " << flags.wasFullScreen
                << ", videoVisibilityChanged: " << flags.videoVisibilityChanged;

    if (!m_LeftPaneVisible && ((flags.group && (flags.chat || flags.hasDxv)) || flags.dxvShareShown)) {
        setSharePanelVisible(true);
        // Runs the pass again at once, with the left pane open.
        setLeftPaneVisible(true);
        return;
    }

    applyVisibility(flags);
    flags.stripHeight = m_NotificationsWidget->isVisibleTo(this) ? m_NotificationsWidget->height() : 0;
    applySizeLimits(flags);
    placePanes(flags);
    placeSeparators();
    applyHeaders(flags);
    adaptWindowSize(flags);
    if (flags.videoVisibilityChanged)
        m_VideoCallWidget->repaint();
}

void CommunicationsWindow::applyVisibility(const LayoutFlags& flags)
{
    m_ChatWidget->setVisible(flags.chatVisible);
    m_CallWidget->setVisible(flags.audioCall && !flags.chatVisible && !m_LeftPaneVisible);
    m_VideoCallWidget->setVisible(flags.videoVisible);
    m_WebCollabWidget->setVisible(flags.webcollab);
    m_DetailsPane->setVisible(m_LeftPaneVisible && m_Session->isMyRoomSession() && flags.hasDxv);
    m_ShareControlsPane->setVisible(m_LeftPaneVisible && flags.hasDxv);
    m_ParticipantsPane->setVisible(m_LeftPaneVisible);
    m_SecurityBar->setVisible(flags.security);
}

void CommunicationsWindow::applySizeLimits(const LayoutFlags& flags)
{
    const int strip = flags.stripHeight;
    const auto minimum = [strip](int width, int height) { return QSize(width, qMax(0, height - strip)); };
    const bool shareViewer = flags.webcollab && flags.webcollabParticipant;

    if (flags.chatVisible) {
        if (flags.videoCall || shareViewer)
            setViewLimits(m_ChatWidget, minimum(240, 155), QSize(240, kUnlimited));
        else
            setViewLimits(m_ChatWidget, minimum(420, 255), QSize(kUnlimited, kUnlimited));
    }
    if (flags.videoCall) {
        if (shareViewer)
            setWidgetLimits(m_VideoCallWidget, minimum(240, 180), QSize(240, 180));
        else
            setWidgetLimits(
                m_VideoCallWidget, minimum(m_CallWidget->minimumWidth(), 275), QSize(kUnlimited, kUnlimited));
    }
    if (flags.webcollab) {
        if (!flags.webcollabParticipant && (flags.chatVisible || flags.videoCall))
            setWidgetLimits(m_WebCollabWidget, minimum(200, 275), QSize(200, kUnlimited));
        else
            setWidgetLimits(m_WebCollabWidget, minimum(420, 275), QSize(kUnlimited, kUnlimited));
    }
    if (m_LeftPaneVisible) {
        QSize min = minimum(m_Session->isOwnMyRoomSession() ? 205 : 200, 150);
        QSize max(min.width(), kUnlimited);
        if (!flags.videoCall && !flags.chatVisible && !flags.webcollab)
            max = QSize(kUnlimited, kUnlimited);
        if ((flags.videoCall && flags.chatVisible) || (shareViewer && (flags.videoCall || flags.chatVisible))) {
            const QSize firstMax = max;
            min = minimum(240, 140);
            if (flags.chatVisible)
                max = flags.hasDxv ? QSize(240, kUnlimited) : QSize(240, 140);
            else
                max = firstMax;
        }
        m_ParticipantsPane->setPreferredMinSize(min);
        m_ParticipantsPane->setPreferredMaxSize(max);
        QQuickItem* root = m_ParticipantsPane->rootObject();
        const QVariant folded = root ? root->property("showParticipants") : QVariant();
        if (folded.isValid() && !folded.toBool()) {
            m_ParticipantsPane->setMinimumWidth(min.width());
            m_ParticipantsPane->setMaximumWidth(max.width());
        } else {
            setWidgetLimits(m_ParticipantsPane, min, max);
        }
    }
    const int headerWidth = qMax(m_ParticipantsPane->minimumWidth(), m_ParticipantsPane->maximumWidth());
    for (QWidget* header : {static_cast<QWidget*>(m_DetailsPane), static_cast<QWidget*>(m_ShareControlsPane),
             static_cast<QWidget*>(m_VideoHeader), static_cast<QWidget*>(m_ChatHeader)})
        header->setMaximumWidth(headerWidth);
}

void CommunicationsWindow::placePanes(const LayoutFlags& flags)
{
    QBoxLayout* content = boxProperty(this, "contentLayout");
    QBoxLayout* left = boxProperty(this, "leftPaneLayout");
    if (!content || !left)
        return;
    const bool video = flags.videoCall;
    const bool pane = m_LeftPaneVisible;
    const bool chat = flags.chatVisible;
    const bool share = flags.webcollab;
    const bool viewer = flags.webcollabParticipant;
    const bool audio = flags.audioCall;
    QWidget* videoWidget = m_VideoCallWidget;

    // Appending a pane that sits in either box moves it to the end of the target box.
    const auto append = [content, left](QBoxLayout* target, std::initializer_list<QWidget*> widgets) {
        for (QWidget* widget : widgets) {
            content->removeWidget(widget);
            left->removeWidget(widget);
            target->addWidget(widget);
        }
    };
    const auto toLeft = [&append, left](std::initializer_list<QWidget*> widgets) { append(left, widgets); };
    const auto toContent = [&append, content](std::initializer_list<QWidget*> widgets) { append(content, widgets); };

    if (video && pane && chat && share && viewer) {
        toLeft({m_VideoHeader, videoWidget, m_ParticipantsPane});
        toContent({m_WebCollabWidget});
        toLeft({m_ChatHeader, m_ChatWidget});
    } else if (video && pane && chat && share) {
        toLeft({m_ParticipantsPane});
        toContent({videoWidget, m_WebCollabWidget});
        toLeft({m_ChatHeader, m_ChatWidget});
    } else if (pane && chat && share) {
        toLeft({m_ParticipantsPane, m_ChatHeader});
        if (viewer)
            toLeft({m_ChatWidget});
        else
            toContent({m_ChatWidget});
        toContent({m_WebCollabWidget});
    } else if (video && chat && share && viewer) {
        toLeft({m_VideoHeader, videoWidget, m_ChatHeader, m_ChatWidget});
        toContent({m_WebCollabWidget});
    } else if (video && chat && share) {
        toContent({m_ChatWidget, videoWidget, m_WebCollabWidget});
    } else if (video && pane && share && viewer) {
        toLeft({m_VideoHeader, videoWidget});
        toContent({m_WebCollabWidget});
        toLeft({m_ParticipantsPane, m_ChatHeader, m_ChatWidget});
    } else if (video && pane && share) {
        toContent({videoWidget, m_WebCollabWidget});
        toLeft({m_ParticipantsPane, m_ChatHeader, m_ChatWidget});
    } else if (video && pane) {
        toLeft({m_ParticipantsPane, m_ChatHeader, m_ChatWidget});
        toContent({videoWidget});
    } else if (chat && share) {
        toContent({m_ChatWidget, m_WebCollabWidget});
    } else if (video && chat) {
        toContent({m_ChatWidget, videoWidget});
    } else if (pane && chat) {
        toLeft({m_ParticipantsPane, m_ChatHeader});
        toContent({m_ChatWidget});
    } else if (pane && share) {
        toLeft({m_ParticipantsPane, m_ChatHeader, m_ChatWidget});
        toContent({m_WebCollabWidget});
    } else if (video && share) {
        toLeft({m_VideoHeader, videoWidget, m_ChatHeader, m_ChatWidget});
        toContent({m_WebCollabWidget});
    } else if (video) {
        toContent({videoWidget});
    } else if (share) {
        toContent({m_WebCollabWidget});
    } else if (chat) {
        toContent({m_ChatWidget});
    } else if (audio && pane) {
        toLeft({m_ParticipantsPane, m_ChatHeader});
    } else if (audio) {
        toContent({m_CallWidget});
    } else if (pane) {
        toLeft({m_ParticipantsPane, m_ChatHeader});
        toContent({m_ChatWidget});
    }
}

void CommunicationsWindow::placeSeparators()
{
    QBoxLayout* content = boxProperty(this, "contentLayout");
    QBoxLayout* left = boxProperty(this, "leftPaneLayout");
    if (!content)
        return;
    m_BorderHandler->resetWidgets(content);
    bool toggle = false;
    // The count is read again at every step: each separator adds an item.
    for (int index = 0; index < content->count(); ++index) {
        QLayoutItem* item = content->itemAt(index);
        QWidget* widget = item->widget();
        const bool counted = (widget && !m_BorderHandler->contains(widget) && widget->isVisibleTo(this))
            || (item->layout() && item->layout() == left && m_LeftPaneVisible);
        if (!counted)
            continue;
        if (toggle) {
            m_BorderHandler->insertWidgetToLayout(index, content);
            toggle = false;
        } else {
            toggle = true;
        }
    }
}

void CommunicationsWindow::applyHeaders(const LayoutFlags& flags)
{
    QBoxLayout* left = boxProperty(this, "leftPaneLayout");
    m_VideoHeader->setVisible(flags.hasDxv && flags.videoCall && m_LeftPaneVisible && sitsIn(m_VideoCallWidget, left));
    if (!m_VideoHeader->isVisibleTo(this) && !m_VideoPanelVisible) {
        // Without its header the video is never folded; the header's scene hears of it after this pass.
        m_VideoPanelVisible = true;
        QMetaObject::invokeMethod(
            this, [this] { emit videoPanelVisibleChanged(m_VideoPanelVisible); }, Qt::QueuedConnection);
    }
    m_ChatHeader->setVisible(
        flags.hasDxv && m_Session->chatActivated() && m_LeftPaneVisible && sitsIn(m_ChatWidget, left));
}

void CommunicationsWindow::adaptWindowSize(const LayoutFlags& flags)
{
    int baseHeight = m_Footer->minimumHeight();
    if (flags.security)
        baseHeight += m_SecurityBar->height();
    int minWidth = 0;
    int minHeight = baseHeight;
    if (flags.videoCall || flags.audioCall || m_LeftPaneVisible || flags.chatVisible || flags.webcollab) {
        const QSize content = getLayoutMinimumSize(boxProperty(this, "contentLayout"));
        minWidth = content.width();
        minHeight = baseHeight + content.height();
        if (flags.audioCall && m_LeftPaneVisible)
            minWidth = qMax(minWidth, m_CallWidget->minimumWidth());
        if (flags.audioCall && m_NotificationsWidget->isVisibleTo(this))
            m_NotificationsWidget->setFocus(Qt::OtherFocusReason);
        if (!flags.videoCall && !flags.webcollab && isFullScreen())
            setWantsFullscreen(false);
    } else {
        // Only the strip and the footer (a share invitation before it is answered): nothing
        // else gives the window a width, and a window of no width is never mapped.
        minWidth = minimumWindowSize().width();
        if (isFullScreen())
            setWantsFullscreen(false);
    }
    minHeight += flags.stripHeight;

    const bool wasMinimumSized
        = width() <= minimumWidth() + kMinimumSizeSlack && height() <= minimumHeight() + kMinimumSizeSlack;
    bool minimumChanged = false;
    if (minWidth >= 0 && minHeight >= 0 && QSize(minWidth, minHeight) != minimumSize() && !m_RelayoutAfterRestore
        && !isMaximized() && !m_WasMaximized && !wantsFullscreen()) {
        setMinimumSize(minWidth, minHeight);
        minimumChanged = true;
    }
    ZU_LOG_INFO << "visible: " << isVisible() << ", minSize: (" << minWidth << ", " << minHeight << "), "
                << "fullscreen: " << wantsFullscreen() << ", wasMinimumSized" << wasMinimumSized
                << ", wasFullScreen: " << flags.wasFullScreen;

    if (m_RelayoutAfterRestore || isMaximized() || m_WasMaximized || wantsFullscreen()
        || (isVisible() && !wasMinimumSized && !flags.wasFullScreen)) {
        ZU_LOG_INFO << "Not changing window size or location";
        if (minimumChanged && !m_RelayoutAfterRestore)
            Utils::WindowManager::keepWindowOnScreen(this, minimumWidth(), minimumHeight());
        return;
    }
    ZU_LOG_INFO << "Adapting to new minimum size";
    resize(minimumSize());
    Utils::WindowManager::keepWindowOnScreen(this, minimumWidth(), minimumHeight());
}

QSize CommunicationsWindow::getLayoutMinimumSize(QBoxLayout* layout) const
{
    ZU_ASSERT_RETURN_VALUE(layout, QSize(-1, -1));
    const bool vertical
        = layout->direction() == QBoxLayout::TopToBottom || layout->direction() == QBoxLayout::BottomToTop;
    int width = 0;
    int height = 0;
    for (int index = 0; index < layout->count(); ++index) {
        QLayoutItem* item = layout->itemAt(index);
        QSize size(-1, -1);
        if (QWidget* widget = item->widget()) {
            const bool visible = widget->isVisibleTo(this);
            if (visible) {
                auto* view = qobject_cast<View*>(widget);
                const QSize preferred = view ? view->preferredMinSize() : QSize(-1, -1);
                size = preferred.width() >= 0 && preferred.height() >= 0 ? preferred : widget->minimumSize();
            }
            ZU_LOG_INFO << widget->objectName() << ": visible: " << visible << ", minSize: (" << size.width() << ", "
                        << size.height() << ")";
        } else if (auto* box = qobject_cast<QBoxLayout*>(item->layout())) {
            size = getLayoutMinimumSize(box);
            ZU_LOG_INFO << "minSize: (" << size.width() << ", " << size.height() << ")";
        }
        if (size.width() < 0 || size.height() < 0)
            continue;
        if (vertical) {
            height += size.height();
            width = qMax(width, size.width());
        } else {
            width += size.width();
            height = qMax(height, size.height());
        }
    }
    ZU_LOG_INFO << "minWidth: " << width << ", minHeight: " << height;
    return QSize(width, height);
}

} // namespace QML
