/*
 * Arranges the window's panes for the current state of the session. Each pass gathers session and
 * widget state into one plain input, lets decideLayout() turn that into a plan, and then applies
 * the plan without further decisions about the session. Applying has an order: visibility and size
 * limits first, then the places in the boxes, the separators, the headers and last the window's
 * own size. A plan that opens the left pane is not applied any further, because opening the pane
 * runs a fresh pass.
 */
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

// The layout pass: the session and the window read into a Communications::LayoutInput, the plan
// decided from it, and the plan applied to the panes, the two boxes and the window.

namespace QML {

namespace {

using Session = Vorn::Controllers::CommunicationSession;
using Call = Vorn::MediaEngine::CallBasePtr;
using Share = Vorn::Webcollab::WebcollabBase;
using Communications::Area;
using Communications::Box;
using Communications::LayoutPlan;

// The boxes are found through dynamic or declared properties of the window. A missing property, or
// one that holds something else than a box layout, gives null, which the callers test.
QBoxLayout* boxProperty(const QObject* window, const char* name)
{
    return qobject_cast<QBoxLayout*>(window->property(name).value<QObject*>());
}

// A widget's minimum as the boxes count it: a view's preferred minimum when it has one.
QSize countedMinimum(const QWidget* widget)
{
    // Both preferred dimensions must be set for them to count. A preferred size of (300, -1) is
    // ignored as a whole and the widget's ordinary minimum is used.
    const auto* view = qobject_cast<const View*>(widget);
    const QSize preferred = view ? view->preferredMinSize() : QSize(-1, -1);
    return preferred.width() >= 0 && preferred.height() >= 0 ? preferred : widget->minimumSize();
}

} // namespace

QWidget* CommunicationsWindow::layoutPane(Area pane) const
{
    return this->pane(Communications::paneName(pane));
}

// Only reads, so that the plan depends on a single snapshot. It needs a session, which
// setWindowState() checks first, and a participants pane that is a View.
Communications::LayoutInput CommunicationsWindow::layoutInput() const
{
    Communications::LayoutInput input;
    Session* session = getSession();
    const uint state = session->getState();
    const Call* call = session->getCall();
    input.callState = state & Session::CallState;
    // A video type alone is not enough: a video call whose video state is NoCall is laid out as
    // one without video.
    input.callHasVideo = call && (call->getType() == Call::VideoCall || call->getType() == Call::ConferenceVideoCall)
        && call->getVideoState() != Call::NoCall;
    input.chat = session->chatActivated();
    input.group = state & Session::GroupState;
    // Either sign of a share is enough, the session's state bit or an active web collaboration, as
    // the two need not change at the same moment.
    input.sharing = (state & Session::SharingState) || session->webCollabActive();
    input.myRoom = session->isMyRoomSession();
    input.ownMyRoom = session->isOwnMyRoomSession();
    input.chatClassifications = session->getChatSecurityClassificationsEnabled();
    input.callClassifications = session->getCallSecurityClassificationsEnabled();
    if (const Share* share = session->getWebCollab()) {
        input.share = true;
        input.shareConfirming = share->getState() == Share::ConfirmingJoin;
        input.shareViewing = share->getState() == Share::ViewingShare;
        input.floorHolder = share->isFloorHolder();
    }
    input.secondBackEnd = session->getDxvHandler();

    input.leftPaneVisible = leftPaneVisible();
    input.videoPanelVisible = videoPanelVisible();
    // isVisibleTo() tells whether the pane would show with the window, so the answer holds while
    // the window itself is still hidden.
    input.videoShown = videoCallWidget()->isVisibleTo(this);
    auto* participants = qobject_cast<View*>(layoutPane(Area::Participants));
    const QQuickItem* participantsRoot = participants->rootObject();
    const QVariant showParticipants = participantsRoot ? participantsRoot->property("showParticipants") : QVariant();
    // The property counts only when it exists. An invalid QVariant converts to false, so without
    // the isValid() test a scene that has not loaded would look like a folded list.
    input.participantsFolded = showParticipants.isValid() && !showParticipants.toBool();
    input.participantsMinimumWidth = participants->minimumWidth();
    input.participantsMaximumWidth = participants->maximumWidth();
    input.visible = isVisible();
    input.fullScreen = isFullScreen();
    input.wantsFullscreen = wantsFullscreen();
    input.maximized = isMaximized();
    input.wasMaximized = m_WasMaximized;
    input.relayoutAfterRestore = m_RelayoutAfterRestore;
    input.size = size();
    input.minimumSize = minimumSize();
    input.emptyMinimumWidth = minimumWindowSize().width();

    input.stripShown = notificationswidget()->isVisibleTo(this);
    input.stripHeight = notificationswidget()->height();
    input.footerHeight = pane(QStringLiteral("Footer"))->minimumHeight();
    input.securityBarHeight = layoutPane(Area::SecurityBar)->height();
    input.separatorWidth = BorderWidgetHandler::SeparatorWidth;
    // Only these five panes report a minimum of their own to the plan; the limits of the large
    // panes are set by the plan instead, in applyPaneLimits().
    for (Area pane : {Area::Call, Area::Details, Area::ShareControls, Area::VideoHeader, Area::ChatHeader})
        input.reportedMinimum[int(pane)] = countedMinimum(layoutPane(pane));
    return input;
}

// The entry to a layout pass. Without a session there is nothing to lay out, and the panes stay as
// they are.
void CommunicationsWindow::setWindowState()
{
    if (!getSession())
        return;
    const LayoutPlan plan = Communications::decideLayout(layoutInput());
    const Communications::LayoutFlags& flags = plan.flags;
    ZU_LOG_INFO << "state: " << getSession()->getState() << ", audioCall: " << flags.audioCall
                << ", videoCall: " << flags.videoCall << ", chat: " << flags.chat << ", group: " << flags.group;
    ZU_LOG_INFO << "webcollab: " << flags.webcollab << ", webcollabParticipant: " << flags.webcollabParticipant
                << ", chatVisible: " << flags.chat;
    ZU_LOG_INFO << "security: " << flags.security << ", wasFullScreen: " << flags.wasFullScreen
                << ", videoVisibilityChanged: " << plan.repaintVideo;
    applyLayout(plan);
}

void CommunicationsWindow::applyLayout(const LayoutPlan& plan)
{
    // This plan was decided with the left pane closed. Going on after the nested pass would put
    // its outdated choices over the newer ones, hence the return.
    if (plan.openLeftPane) {
        setSharePanelVisible(true);
        // Runs the pass again at once, with the left pane open.
        setLeftPaneVisible(true);
        return;
    }
    // The video and chat headers are left out here on purpose of order: applyHeaders() shows them
    // once the panes are in their boxes.
    for (Area pane : {Area::Chat, Area::Call, Area::Video, Area::Share, Area::Details, Area::ShareControls,
             Area::Participants, Area::SecurityBar})
        layoutPane(pane)->setVisible(plan.shown[int(pane)]);
    applyPaneLimits(plan);
    placePanes(plan);
    placeSeparators(plan);
    applyHeaders(plan);
    adaptWindowSize(plan);
    if (plan.repaintVideo)
        videoCallWidget()->repaint();
}

void CommunicationsWindow::applyPaneLimits(const LayoutPlan& plan)
{
    for (Area pane : {Area::Chat, Area::Video, Area::Share, Area::Participants}) {
        const Communications::PaneLimits& limits = plan.limits[int(pane)];
        // A pane whose limits are not set in the plan keeps the ones from an earlier pass; they
        // are not reset to a default.
        if (!limits.set)
            continue;
        QWidget* widget = layoutPane(pane);
        // The preferred sizes are what countedMinimum() reads back for a view, so they must be
        // kept in step with the plan. A pane that is no View gets the plain widget limits only.
        if (auto* view = qobject_cast<View*>(widget); view && limits.preferred) {
            view->setPreferredMinSize(limits.minimum);
            view->setPreferredMaxSize(limits.maximum);
        }
        // The heights are left untouched in this case, so a limit on the height set elsewhere
        // survives.
        if (limits.widthsOnly) {
            widget->setMinimumWidth(limits.minimum.width());
            widget->setMaximumWidth(limits.maximum.width());
        } else {
            widget->setMinimumSize(limits.minimum);
            widget->setMaximumSize(limits.maximum);
        }
    }
    for (Area header : {Area::Details, Area::ShareControls, Area::VideoHeader, Area::ChatHeader})
        layoutPane(header)->setMaximumWidth(plan.headerMaximumWidth);
}

void CommunicationsWindow::placePanes(const LayoutPlan& plan)
{
    QBoxLayout* content = boxProperty(this, "contentLayout");
    QBoxLayout* left = boxProperty(this, "leftPaneLayout");
    if (!content || !left)
        return;
    // Appending a pane that sits in either box moves it to the end of the target box.
    for (const QPair<Box, Area>& append : plan.appends) {
        // With the row A, B, C, appending A gives B, C, A. The plan's order of appends is
        // therefore the final order of the panes it names, and those it does not name stay in
        // front. Removing a widget from a box that does not hold it does nothing, so both boxes
        // can be tried.
        QWidget* widget = layoutPane(append.second);
        content->removeWidget(widget);
        left->removeWidget(widget);
        (append.first == Box::Left ? left : content)->addWidget(widget);
    }
}

void CommunicationsWindow::placeSeparators(const LayoutPlan& plan)
{
    QBoxLayout* content = boxProperty(this, "contentLayout");
    if (!content)
        return;
    BorderWidgetHandler* borders = borderWidgetHandler();
    borders->resetWidgets(content);
    for (int index = 0; index < plan.contentRow.size(); ++index) {
        // The index in the plan is not the position in the box. With separators before the second
        // and the third pane, the first one put in moves the third pane from position 2 to 3, so
        // indexOf() is asked anew for each.
        if (plan.separatorBefore(index))
            borders->insertWidgetToLayout(content->indexOf(layoutPane(plan.contentRow.at(index))), content);
    }
}

void CommunicationsWindow::applyHeaders(const LayoutPlan& plan)
{
    layoutPane(Area::VideoHeader)->setVisible(plan.shown[int(Area::VideoHeader)]);
    if (plan.videoPanelBack) {
        // The header's scene hears of it after this pass.
        m_VideoPanelVisible = true;
        // The member changes at once but the signal waits for the event loop, so its listeners do
        // not act in the middle of the pass. The lambda reads the member on delivery and so
        // reports the value of that moment. With the window as context, nothing is delivered after
        // its destruction.
        QMetaObject::invokeMethod(
            this, [this] { emit videoPanelVisibleChanged(m_VideoPanelVisible); }, Qt::QueuedConnection);
    }
    layoutPane(Area::ChatHeader)->setVisible(plan.shown[int(Area::ChatHeader)]);
}

void CommunicationsWindow::adaptWindowSize(const LayoutPlan& plan)
{
    if (plan.focusStrip)
        notificationswidget()->setFocus(Qt::OtherFocusReason);
    if (plan.leaveFullScreen)
        setWantsFullscreen(false);
    // Must come before the resize below, which takes its size from minimumSize(). When the plan
    // brings no new minimum, the one already set goes on to apply.
    if (plan.newMinimum)
        setMinimumSize(plan.minimumSize);
    ZU_LOG_INFO << "visible: " << isVisible() << ", minSize: (" << plan.minimumSize.width() << ", "
                << plan.minimumSize.height() << "), "
                << "fullscreen: " << wantsFullscreen() << ", wasMinimumSized" << plan.flags.wasMinimumSized
                << ", wasFullScreen: " << plan.flags.wasFullScreen;

    // Any fit but Resize leaves the window's size alone. KeepOnScreen still corrects the position,
    // since a changed minimum can push an edge off the screen.
    if (plan.fit != LayoutPlan::Fit::Resize) {
        ZU_LOG_INFO << "Not changing window size or location";
        if (plan.fit == LayoutPlan::Fit::KeepOnScreen)
            Utils::WindowManager::keepWindowOnScreen(this, minimumWidth(), minimumHeight());
        return;
    }
    ZU_LOG_INFO << "Adapting to new minimum size";
    // Shrinks as well as grows: the window takes exactly its minimum. It is moved back on screen
    // afterwards, when its new extent is known.
    resize(minimumSize());
    Utils::WindowManager::keepWindowOnScreen(this, minimumWidth(), minimumHeight());
}

// Adds up the minimum along the box's direction and takes the largest across it, going into nested
// boxes. Two visible panes of 420 by 310 and 200 by 400 give 620 by 400 side by side, and 420 by
// 710 one above the other. Margins and spacing are not part of the sum.
QSize CommunicationsWindow::getLayoutMinimumSize(QBoxLayout* layout) const
{
    ZU_ASSERT_RETURN_VALUE(layout, QSize(-1, -1));
    const bool vertical
        = layout->direction() == QBoxLayout::TopToBottom || layout->direction() == QBoxLayout::BottomToTop;
    int width = 0;
    int height = 0;
    for (int index = 0; index < layout->count(); ++index) {
        QLayoutItem* item = layout->itemAt(index);
        // Stays negative for a hidden widget, a spacer or a nested layout that is no box, and the
        // test below then skips the item. An empty nested box gives (0, 0) and adds nothing.
        QSize size(-1, -1);
        if (QWidget* widget = item->widget()) {
            const bool visible = widget->isVisibleTo(this);
            if (visible)
                size = countedMinimum(widget);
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
