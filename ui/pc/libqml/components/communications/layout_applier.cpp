/*
 * Reads the session, panes and window into one LayoutInput, has decideLayout() turn it into a
 * plan, and carries that plan out on the widgets. A pass first shows and hides panes, then sets
 * size limits, box contents, separators and headers, and adapts the window itself last. The panel
 * flags feed a pass and can also be changed by one; their setters signal only real changes. A
 * restore from the maximized state takes two steps: the state change sets a flag, and a later
 * resize that is small enough queues the pass.
 */
#include "libqml/components/communications/layout_applier.h"

#include "Utils/windowing/window_manager.h"
#include "libqml/components/communications/border_widget_handler.h"
#include "libqml/components/communications/notifications_widget.h"
#include "libqml/components/communications/pane_views.h"
#include "libqml/components/communications/video_call.h"
#include "libqml/window/qml_view.h"
#include "libqml/window/qml_window.h"
#include "vorn/controllers/communication_session.h"
#include "vorn/media_engine/call_base_ptr.h"
#include "vorn/webcollab/webcollab_base.h"
#include "zu/core/logging/logging.h"

#include <QBoxLayout>
#include <QQuickItem>

namespace QML {
namespace Communications {

namespace {

using Session = Vorn::Controllers::CommunicationSession;
using Call = Vorn::MediaEngine::CallBasePtr;
using Share = Vorn::Webcollab::WebcollabBase;

// A widget's minimum as the boxes count it: a view's preferred minimum when it has one.
QSize countedMinimum(const QWidget* widget)
{
    // A preferred minimum counts only when both sides are zero or more: with (-1, 200) the
    // widget's whole minimumSize() is used, and the two are never mixed. A widget that is no View
    // takes the same way out through (-1, -1).
    const auto* view = qobject_cast<const View*>(widget);
    const QSize preferred = view ? view->preferredMinSize() : QSize(-1, -1);
    return preferred.width() >= 0 && preferred.height() >= 0 ? preferred : widget->minimumSize();
}

} // namespace

// The session sits in a QPointer, so run() notices when it is gone. The window and the views are
// plain pointers and have to stay alive as long as passes can run.
LayoutApplier::LayoutApplier(
    Window* window, const PaneViews* views, Vorn::Controllers::CommunicationSession* session, QObject* parent)
    : QObject(parent)
    , m_Window(window)
    , m_Views(views)
    , m_Session(session)
{
}

// The flag is stored before the signal goes out, so a slot that starts a pass already reads the
// new value. Setting the same value again emits nothing, which stops a slot that writes the flag
// back from looping.
void LayoutApplier::setVideoPanelVisible(bool visible)
{
    if (visible == m_VideoPanelVisible)
        return;
    m_VideoPanelVisible = visible;
    emit videoPanelVisibleChanged(visible);
}

void LayoutApplier::setSharePanelVisible(bool visible)
{
    if (visible == m_SharePanelVisible)
        return;
    m_SharePanelVisible = visible;
    emit sharePanelVisibleChanged(visible);
}

// apply() depends on this signal: when a plan opens the left pane, it sets the flag here and
// leaves the layout to the pass that follows.
void LayoutApplier::setLeftPaneVisible(bool visible)
{
    if (visible == m_LeftPaneVisible)
        return;
    m_LeftPaneVisible = visible;
    emit leftPaneVisibleChanged(visible);
}

void LayoutApplier::onWindowStateChanged(bool maximized)
{
    // Only the step from maximized to not maximized asks for a relayout, so the old value has to
    // be compared before it is overwritten below.
    if (m_WasMaximized && !maximized)
        m_RelayoutAfterRestore = true;
    m_WasMaximized = maximized;
}

void LayoutApplier::onResized(const QSize& size)
{
    if (!m_RelayoutAfterRestore)
        return;
    const QRect available = Utils::WindowManager::availableGeometry();
    // Both sides must be smaller than the available area. With 1920 x 1040 available, a size of
    // 1920 x 700 keeps waiting, while 900 x 700 queues the pass.
    if (size.width() < available.width() && size.height() < available.height()) {
        // Cleared before the pass is queued, so further resizes don't queue a second one and the
        // pass itself reads the flag as false.
        m_RelayoutAfterRestore = false;
        // Queued because a pass may resize the window, which should not happen while this resize
        // is still being handled.
        QMetaObject::invokeMethod(this, &LayoutApplier::run, Qt::QueuedConnection);
    }
}

// Goes through the object name, so paneName() and the names given to the widgets must agree.
// Callers use the result directly, so an Area passed here needs a pane of that name.
QWidget* LayoutApplier::pane(Area area) const
{
    return m_Views->pane(paneName(area));
}

// Takes a fresh snapshot for each pass. It needs a live session, which run() checks beforehand.
LayoutInput LayoutApplier::input() const
{
    LayoutInput input;
    Session* session = m_Session.data();
    const uint state = session->getState();
    const Call* call = session->getCall();
    input.callState = state & Session::CallState;
    // The call's type is not enough: a video call whose video state is NoCall counts as one
    // without video.
    input.callHasVideo = call && (call->getType() == Call::VideoCall || call->getType() == Call::ConferenceVideoCall)
        && call->getVideoState() != Call::NoCall;
    input.chat = session->chatActivated();
    input.group = state & Session::GroupState;
    input.sharing = (state & Session::SharingState) || session->webCollabActive();
    input.myRoom = session->isMyRoomSession();
    input.ownMyRoom = session->isOwnMyRoomSession();
    input.chatClassifications = session->getChatSecurityClassificationsEnabled();
    input.callClassifications = session->getCallSecurityClassificationsEnabled();
    // Without a share, these four fields keep the defaults of LayoutInput.
    if (const Share* share = session->getWebCollab()) {
        input.share = true;
        input.shareConfirming = share->getState() == Share::ConfirmingJoin;
        input.shareViewing = share->getState() == Share::ViewingShare;
        input.floorHolder = share->isFloorHolder();
    }
    input.secondBackEnd = session->getDxvHandler();

    input.leftPaneVisible = m_LeftPaneVisible;
    input.videoPanelVisible = m_VideoPanelVisible;
    // isVisibleTo() tells whether the widget would show if the window did. isVisible() would be
    // false for all panes while the window is still hidden.
    input.videoShown = m_Views->video()->isVisibleTo(m_Window);
    auto* participants = qobject_cast<View*>(pane(Area::Participants));
    const QQuickItem* participantsRoot = participants->rootObject();
    // The participants' scene is made when its pane first shows, so there may be no root object
    // yet. Only an explicit false counts as folded; a missing scene or property counts as open.
    const QVariant showParticipants = participantsRoot ? participantsRoot->property("showParticipants") : QVariant();
    input.participantsFolded = showParticipants.isValid() && !showParticipants.toBool();
    input.participantsMinimumWidth = participants->minimumWidth();
    input.participantsMaximumWidth = participants->maximumWidth();
    input.visible = m_Window->isVisible();
    input.fullScreen = m_Window->isFullScreen();
    input.wantsFullscreen = m_Window->wantsFullscreen();
    input.maximized = m_Window->isMaximized();
    input.wasMaximized = m_WasMaximized;
    input.relayoutAfterRestore = m_RelayoutAfterRestore;
    input.size = m_Window->size();
    input.minimumSize = m_Window->minimumSize();
    input.emptyMinimumWidth = m_Window->minimumWindowSize().width();

    input.stripShown = m_Views->strip()->isVisibleTo(m_Window);
    input.stripHeight = m_Views->strip()->height();
    // The footer's height is fixed, so its minimum is right even before the boxes have been laid
    // out once.
    input.footerHeight = m_Views->pane(QStringLiteral("Footer"))->minimumHeight();
    input.securityBarHeight = pane(Area::SecurityBar)->height();
    input.separatorWidth = BorderWidgetHandler::SeparatorWidth;
    // applyPaneLimits() writes no minimum to these panes, so a pass doesn't read back limits that
    // an earlier one set.
    for (Area area : {Area::Call, Area::Details, Area::ShareControls, Area::VideoHeader, Area::ChatHeader})
        input.reportedMinimum[int(area)] = countedMinimum(pane(area));
    return input;
}

void LayoutApplier::run()
{
    if (!m_Session)
        return;
    // All input is read before anything is applied, so the decision never rests on a half-changed
    // window.
    const LayoutPlan plan = decideLayout(input());
    const LayoutFlags& flags = plan.flags;
    ZU_LOG_INFO << "state: " << m_Session->getState() << ", audioCall: " << flags.audioCall
                << ", videoCall: " << flags.videoCall << ", chat: " << flags.chat << ", group: " << flags.group;
    ZU_LOG_INFO << "webcollab: " << flags.webcollab << ", webcollabParticipant: " << flags.webcollabParticipant
                << ", chatVisible: " << flags.chat;
    ZU_LOG_INFO << "security: " << flags.security << ", wasFullScreen: " << flags.wasFullScreen
                << ", videoVisibilityChanged: " << plan.repaintVideo;
    apply(plan);
}

void LayoutApplier::apply(const LayoutPlan& plan)
{
    // The rest of this plan was made for a closed left pane and is dropped. The share flag is set
    // first, so the pass started by the left pane's signal reads both as true.
    if (plan.openLeftPane) {
        setSharePanelVisible(true);
        // Runs the pass again at once, with the left pane open.
        setLeftPaneVisible(true);
        return;
    }
    // The video and chat headers are missing here on purpose: applyHeaders() shows or hides them
    // once the boxes are filled.
    for (Area area : {Area::Chat, Area::Call, Area::Video, Area::Share, Area::Details, Area::ShareControls,
             Area::Participants, Area::SecurityBar})
        pane(area)->setVisible(plan.shown[int(area)]);
    applyPaneLimits(plan);
    placePanes(plan);
    placeSeparators(plan);
    applyHeaders(plan);
    adaptWindowSize(plan);
    if (plan.repaintVideo)
        m_Views->video()->repaint();
}

void LayoutApplier::applyPaneLimits(const LayoutPlan& plan)
{
    for (Area area : {Area::Chat, Area::Video, Area::Share, Area::Participants}) {
        const PaneLimits& limits = plan.limits[int(area)];
        // An area without limits in this plan keeps those it already has.
        if (!limits.set)
            continue;
        QWidget* widget = pane(area);
        // countedMinimum() looks at a view's preferred minimum before its real one, so both have
        // to be set for the new limit to count.
        if (auto* view = qobject_cast<View*>(widget); view && limits.preferred) {
            view->setPreferredMinSize(limits.minimum);
            view->setPreferredMaxSize(limits.maximum);
        }
        if (limits.widthsOnly) {
            widget->setMinimumWidth(limits.minimum.width());
            widget->setMaximumWidth(limits.maximum.width());
        } else {
            widget->setMinimumSize(limits.minimum);
            widget->setMaximumSize(limits.maximum);
        }
    }
    for (Area header : {Area::Details, Area::ShareControls, Area::VideoHeader, Area::ChatHeader})
        pane(header)->setMaximumWidth(plan.headerMaximumWidth);
}

// Appends run in the plan's order, and panes not named keep theirs: a box holding A, B, C becomes
// B, C, A after A is appended. Removing a widget from a box that doesn't hold it does nothing, so
// both boxes can be tried.
void LayoutApplier::placePanes(const LayoutPlan& plan)
{
    QBoxLayout* content = m_Views->contentBox();
    QBoxLayout* left = m_Views->leftBox();
    // Appending a pane that sits in either box moves it to the end of the target box.
    for (const QPair<Box, Area>& append : plan.appends) {
        QWidget* widget = pane(append.second);
        content->removeWidget(widget);
        left->removeWidget(widget);
        (append.first == Box::Left ? left : content)->addWidget(widget);
    }
}

void LayoutApplier::placeSeparators(const LayoutPlan& plan)
{
    QBoxLayout* content = m_Views->contentBox();
    BorderWidgetHandler* borders = m_Views->borders();
    borders->resetWidgets(content);
    for (int index = 0; index < plan.contentRow.size(); ++index) {
        // An index in the plan's row is not an index in the box, which also holds the nested left
        // box and separators already inserted. The pane's position is therefore looked up anew
        // each time.
        if (plan.separatorBefore(index))
            borders->insertWidgetToLayout(content->indexOf(pane(plan.contentRow.at(index))), content);
    }
}

void LayoutApplier::applyHeaders(const LayoutPlan& plan)
{
    pane(Area::VideoHeader)->setVisible(plan.shown[int(Area::VideoHeader)]);
    // The flag is set directly because setVideoPanelVisible() would emit in the middle of the
    // pass. The queued lambda reads the flag when it runs, so it reports the value of that moment.
    if (plan.videoPanelBack) {
        // The header's scene hears of it after this pass.
        m_VideoPanelVisible = true;
        QMetaObject::invokeMethod(
            this, [this] { emit videoPanelVisibleChanged(m_VideoPanelVisible); }, Qt::QueuedConnection);
    }
    pane(Area::ChatHeader)->setVisible(plan.shown[int(Area::ChatHeader)]);
}

void LayoutApplier::adaptWindowSize(const LayoutPlan& plan)
{
    if (plan.focusStrip)
        m_Views->strip()->setFocus(Qt::OtherFocusReason);
    if (plan.leaveFullScreen)
        m_Window->setWantsFullscreen(false);
    // Has to come before the fitting below, which reads the minimum back from the window.
    if (plan.newMinimum)
        m_Window->setMinimumSize(plan.minimumSize);
    ZU_LOG_INFO << "visible: " << m_Window->isVisible() << ", minSize: (" << plan.minimumSize.width() << ", "
                << plan.minimumSize.height() << "), "
                << "fullscreen: " << m_Window->wantsFullscreen() << ", wasMinimumSized" << plan.flags.wasMinimumSized
                << ", wasFullScreen: " << plan.flags.wasFullScreen;

    if (plan.fit != LayoutPlan::Fit::Resize) {
        ZU_LOG_INFO << "Not changing window size or location";
        if (plan.fit == LayoutPlan::Fit::KeepOnScreen)
            Utils::WindowManager::keepWindowOnScreen(m_Window, m_Window->minimumWidth(), m_Window->minimumHeight());
        return;
    }
    ZU_LOG_INFO << "Adapting to new minimum size";
    // Qt enlarges a window that is below a new minimum but doesn't shrink a larger one; this
    // resize does both.
    m_Window->resize(m_Window->minimumSize());
    Utils::WindowManager::keepWindowOnScreen(m_Window, m_Window->minimumWidth(), m_Window->minimumHeight());
}

// Adds sizes along the box's direction and takes the largest across it, going into nested boxes.
// Spacing and margins are not counted, which fits the boxes of PaneViews, where both are zero.
QSize LayoutApplier::boxMinimumSize(QBoxLayout* layout) const
{
    ZU_ASSERT_RETURN_VALUE(layout, QSize(-1, -1));
    const bool vertical
        = layout->direction() == QBoxLayout::TopToBottom || layout->direction() == QBoxLayout::BottomToTop;
    int width = 0;
    int height = 0;
    for (int index = 0; index < layout->count(); ++index) {
        QLayoutItem* item = layout->itemAt(index);
        // Stays negative for hidden widgets and for spacers, which are then skipped below.
        QSize size(-1, -1);
        if (QWidget* widget = item->widget()) {
            const bool visible = widget->isVisibleTo(m_Window);
            if (visible)
                size = countedMinimum(widget);
            ZU_LOG_INFO << widget->objectName() << ": visible: " << visible << ", minSize: (" << size.width() << ", "
                        << size.height() << ")";
        } else if (auto* box = qobject_cast<QBoxLayout*>(item->layout())) {
            size = boxMinimumSize(box);
            ZU_LOG_INFO << "minSize: (" << size.width() << ", " << size.height() << ")";
        }
        if (size.width() < 0 || size.height() < 0)
            continue;
        // In a horizontal box, a 480 x 115 widget beside a nested box of 200 x 300 gives 680 x
        // 300; stacked vertically they give 480 x 415.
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

} // namespace Communications
} // namespace QML
