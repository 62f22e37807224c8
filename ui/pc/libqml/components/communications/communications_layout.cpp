/*
 * Works out a window's whole pane arrangement from one LayoutInput without touching a widget; the
 * result is a LayoutPlan to be applied. decideLayout() derives the flags first, and later steps
 * read them. The steps build on one another: the appends say which box a pane belongs to, the
 * headers depend on the appends, arrange() keeps what is shown, and the window's size is summed
 * from the arranged boxes. Nothing is kept between calls, so equal input gives an equal plan.
 */
#include "libqml/components/communications/communications_layout.h"

#include <QtGlobal>

#include <initializer_list>

namespace QML {
namespace Communications {

namespace {

// A window within this many pixels of its minimum size follows a new minimum.
constexpr int kMinimumSizeSlack = 10;

int index(Area pane)
{
    return int(pane);
}

LayoutFlags deriveFlags(const LayoutInput& in)
{
    LayoutFlags flags;
    // Video wins over audio: a call is one or the other, never both, and without a call state both
    // are false.
    flags.videoCall = in.callState && in.callHasVideo;
    flags.audioCall = in.callState && !flags.videoCall;
    flags.chat = in.chat;
    flags.group = in.group;
    flags.secondBackEnd = in.secondBackEnd;
    flags.secondBackEndShareShown = in.secondBackEnd && in.sharing && in.share && !in.shareConfirming;
    flags.webcollab = in.sharing;
    // With the second back end the share pane shows only while viewing, and the user is then a
    // participant. Otherwise a share being confirmed stays hidden, and whoever does not hold the
    // floor is a participant even while webcollab is false; shareViewer in decideLimits()
    // therefore tests both flags.
    if (in.share && in.secondBackEnd) {
        flags.webcollab = in.shareViewing;
        flags.webcollabParticipant = in.shareViewing;
    } else if (in.share) {
        flags.webcollab = in.sharing && !in.shareConfirming;
        flags.webcollabParticipant = !in.floorHolder;
    }
    flags.security
        = (in.chatClassifications && flags.chat) || (in.callClassifications && (flags.audioCall || flags.videoCall));
    // A folded video panel hides the video for a share's participant only; videoCall stays true,
    // so limits and boxes are still those of a video call.
    flags.videoVisible = flags.videoCall && (!flags.webcollabParticipant || in.videoPanelVisible);
    flags.wasFullScreen = in.fullScreen;
    // Measured against the minimum from before this layout, in both directions: with a minimum of
    // 420 x 300, a window of 430 x 310 still counts and one of 431 x 310 does not.
    flags.wasMinimumSized = in.size.width() <= in.minimumSize.width() + kMinimumSizeSlack
        && in.size.height() <= in.minimumSize.height() + kMinimumSizeSlack;
    return flags;
}

void decideVisibility(const LayoutInput& in, LayoutPlan& plan)
{
    const LayoutFlags& flags = plan.flags;
    const bool pane = in.leftPaneVisible;
    plan.shown[index(Area::Chat)] = flags.chat;
    // The call pane is for an audio call without a chat; an open left pane takes its place too.
    plan.shown[index(Area::Call)] = flags.audioCall && !flags.chat && !pane;
    plan.shown[index(Area::Video)] = flags.videoVisible;
    plan.shown[index(Area::Share)] = flags.webcollab;
    plan.shown[index(Area::Details)] = pane && in.myRoom && flags.secondBackEnd;
    plan.shown[index(Area::ShareControls)] = pane && flags.secondBackEnd;
    plan.shown[index(Area::Participants)] = pane;
    plan.shown[index(Area::SecurityBar)] = flags.security;
}

void decideLimits(const LayoutInput& in, LayoutPlan& plan)
{
    const LayoutFlags& flags = plan.flags;
    // With a strip of 40, a minimum height of 255 becomes 215; decideWindowSize() adds the strip
    // once for the whole window.
    const int strip = in.stripShown ? in.stripHeight : 0;
    // The strip's height comes off every minimum height.
    const auto minimum = [strip](int width, int height) { return QSize(width, qMax(0, height - strip)); };
    const auto limit = [&plan](Area pane, const QSize& min, const QSize& max, bool preferred = false) {
        plan.limits[index(pane)] = PaneLimits {true, min, max, preferred, false};
    };
    const QSize unlimited(Unlimited, Unlimited);
    const bool shareViewer = flags.webcollab && flags.webcollabParticipant;

    if (flags.chat) {
        // Beside a video or a viewed share the chat is a column exactly 240 wide; otherwise it may
        // grow from 420.
        if (flags.videoCall || shareViewer)
            limit(Area::Chat, minimum(240, 155), QSize(240, Unlimited), true);
        else
            limit(Area::Chat, minimum(420, 255), unlimited, true);
    }
    if (flags.videoCall) {
        if (shareViewer)
            limit(Area::Video, minimum(240, 180), QSize(240, 180));
        else
            limit(Area::Video, minimum(in.reportedMinimum[index(Area::Call)].width(), 275), unlimited);
    }
    if (flags.webcollab) {
        // For a user who is not a participant, the share pane shrinks to a column 200 wide next to
        // chat or video; in the other cases it takes at least 420 and may grow.
        if (!flags.webcollabParticipant && (flags.chat || flags.videoCall))
            limit(Area::Share, minimum(200, 275), QSize(200, Unlimited));
        else
            limit(Area::Share, minimum(420, 275), unlimited);
    }
    // These stay the input's widths while the left pane is closed; an open pane replaces them with
    // its own limits.
    int participantsMinimumWidth = in.participantsMinimumWidth;
    int participantsMaximumWidth = in.participantsMaximumWidth;
    if (in.leftPaneVisible) {
        // The participants start as a column of one fixed width, 205 with ownMyRoom and 200
        // without, free to widen when there is no video, chat or share. Video together with chat,
        // or a viewed share with either, raises the minimum width to 240; with a chat the height
        // is also capped at 140 unless the second back end is in use.
        QSize min = minimum(in.ownMyRoom ? 205 : 200, 150);
        QSize max(min.width(), Unlimited);
        if (!flags.videoCall && !flags.chat && !flags.webcollab)
            max = unlimited;
        if ((flags.videoCall && flags.chat) || (shareViewer && (flags.videoCall || flags.chat))) {
            min = minimum(240, 140);
            if (flags.chat)
                max = flags.secondBackEnd ? QSize(240, Unlimited) : QSize(240, 140);
        }
        limit(Area::Participants, min, max, true);
        plan.limits[index(Area::Participants)].widthsOnly = in.participantsFolded;
        participantsMinimumWidth = min.width();
        participantsMaximumWidth = max.width();
    }
    plan.headerMaximumWidth = qMax(participantsMinimumWidth, participantsMaximumWidth);
}

void decideAppends(const LayoutInput& in, LayoutPlan& plan)
{
    const bool video = plan.flags.videoCall;
    const bool pane = in.leftPaneVisible;
    const bool chat = plan.flags.chat;
    const bool share = plan.flags.webcollab;
    const bool viewer = plan.flags.webcollabParticipant;
    const bool audio = plan.flags.audioCall;
    const auto toLeft = [&plan](std::initializer_list<Area> panes) {
        for (Area pane : panes)
            plan.appends.append({Box::Left, pane});
    };
    const auto toContent = [&plan](std::initializer_list<Area> panes) {
        for (Area pane : panes)
            plan.appends.append({Box::Content, pane});
    };

    // The first matching branch wins, so richer combinations must stand before the ones they
    // contain: video && pane moved to the top would also catch video, pane, chat and share
    // together. The lists may name panes that are not shown, such as the chat in the video && pane
    // branch; arrange() leaves those out. The order of the calls is the order within each box.
    if (video && pane && chat && share && viewer) {
        toLeft({Area::VideoHeader, Area::Video, Area::Participants});
        toContent({Area::Share});
        toLeft({Area::ChatHeader, Area::Chat});
    } else if (video && pane && chat && share) {
        toLeft({Area::Participants});
        toContent({Area::Video, Area::Share});
        toLeft({Area::ChatHeader, Area::Chat});
    } else if (pane && chat && share) {
        toLeft({Area::Participants, Area::ChatHeader});
        if (viewer)
            toLeft({Area::Chat});
        else
            toContent({Area::Chat});
        toContent({Area::Share});
    } else if (video && chat && share && viewer) {
        toLeft({Area::VideoHeader, Area::Video, Area::ChatHeader, Area::Chat});
        toContent({Area::Share});
    } else if (video && chat && share) {
        toContent({Area::Chat, Area::Video, Area::Share});
    } else if (video && pane && share && viewer) {
        toLeft({Area::VideoHeader, Area::Video});
        toContent({Area::Share});
        toLeft({Area::Participants, Area::ChatHeader, Area::Chat});
    } else if (video && pane && share) {
        toContent({Area::Video, Area::Share});
        toLeft({Area::Participants, Area::ChatHeader, Area::Chat});
    } else if (video && pane) {
        toLeft({Area::Participants, Area::ChatHeader, Area::Chat});
        toContent({Area::Video});
    } else if (chat && share) {
        toContent({Area::Chat, Area::Share});
    } else if (video && chat) {
        toContent({Area::Chat, Area::Video});
    } else if (pane && chat) {
        toLeft({Area::Participants, Area::ChatHeader});
        toContent({Area::Chat});
    } else if (pane && share) {
        toLeft({Area::Participants, Area::ChatHeader, Area::Chat});
        toContent({Area::Share});
    } else if (video && share) {
        toLeft({Area::VideoHeader, Area::Video, Area::ChatHeader, Area::Chat});
        toContent({Area::Share});
    } else if (video) {
        toContent({Area::Video});
    } else if (share) {
        toContent({Area::Share});
    } else if (chat) {
        toContent({Area::Chat});
    } else if (audio && pane) {
        toLeft({Area::Participants, Area::ChatHeader});
    } else if (audio) {
        toContent({Area::Call});
    } else if (pane) {
        toLeft({Area::Participants, Area::ChatHeader});
        toContent({Area::Chat});
    }
}

bool appendedTo(const LayoutPlan& plan, Box box, Area pane)
{
    return plan.appends.contains({box, pane});
}

// The headers show above their panes in the open left pane, with the second share back end.
void decideHeaders(const LayoutInput& in, LayoutPlan& plan)
{
    const LayoutFlags& flags = plan.flags;
    const bool headers = flags.secondBackEnd && in.leftPaneVisible;
    // Reads the appends, so decideAppends() must have run: a video in the content box gets no
    // header.
    plan.shown[index(Area::VideoHeader)] = headers && flags.videoCall && appendedTo(plan, Box::Left, Area::Video);
    plan.shown[index(Area::ChatHeader)] = headers && flags.chat && appendedTo(plan, Box::Left, Area::Chat);
    // Without its header the video is never folded.
    plan.videoPanelBack = !plan.shown[index(Area::VideoHeader)] && !in.videoPanelVisible;
}

// The shown panes in box order. The details and the share controls never move from the top of the
// left-pane box; the call pane, when it shows without being appended (beside a share), sits in the
// content box before what this pass appends. Every other pane that shows is appended.
void arrange(LayoutPlan& plan)
{
    const auto shown = [&plan](Area pane) { return plan.shown[index(pane)]; };
    for (Area pane : {Area::Details, Area::ShareControls}) {
        if (shown(pane))
            plan.leftColumn.append(pane);
    }
    if (shown(Area::Call) && !appendedTo(plan, Box::Content, Area::Call))
        plan.contentRow.append(Area::Call);
    for (const QPair<Box, Area>& append : qAsConst(plan.appends)) {
        if (shown(append.second))
            (append.first == Box::Left ? plan.leftColumn : plan.contentRow).append(append.second);
    }
}

QSize paneMinimum(const LayoutInput& in, const LayoutPlan& plan, Area pane)
{
    // A pane without limits of its own falls back on the minimum it reported; an invalid size,
    // such as -1 x -1, is skipped when the box is summed.
    const PaneLimits& limits = plan.limits[index(pane)];
    return limits.set ? limits.minimum : in.reportedMinimum[index(pane)];
}

// The box's minimum: a vertical box adds the heights and takes the largest width, a horizontal one
// the other way round.
struct BoxMinimum
{
    bool vertical;
    QSize size;

    void add(const QSize& item)
    {
        if (item.width() < 0 || item.height() < 0)
            return;
        if (vertical)
            size = QSize(qMax(size.width(), item.width()), size.height() + item.height());
        else
            size = QSize(size.width() + item.width(), qMax(size.height(), item.height()));
    }
};

QSize contentMinimum(const LayoutInput& in, const LayoutPlan& plan)
{
    BoxMinimum left {true, QSize(0, 0)};
    for (Area pane : plan.leftColumn)
        left.add(paneMinimum(in, plan, pane));
    BoxMinimum content {false, QSize(0, 0)};
    // The left box counts as one item of the content row. Participants of 200 x 150 there, a
    // separator of 1 and a chat of 420 x 255 give 621 x 255.
    content.add(left.size);
    for (int i = 0; i < plan.contentRow.size(); ++i) {
        if (plan.separatorBefore(i))
            content.add(QSize(in.separatorWidth, 0));
        content.add(paneMinimum(in, plan, plan.contentRow.at(i)));
    }
    return content.size;
}

void decideWindowSize(const LayoutInput& in, LayoutPlan& plan)
{
    const LayoutFlags& flags = plan.flags;
    int baseHeight = in.footerHeight;
    if (flags.security)
        baseHeight += in.securityBarHeight;
    int minWidth = 0;
    int minHeight = baseHeight;
    if (flags.videoCall || flags.audioCall || in.leftPaneVisible || flags.chat || flags.webcollab) {
        const QSize content = contentMinimum(in, plan);
        minWidth = content.width();
        minHeight = baseHeight + content.height();
        // The call pane is hidden while the left pane is open, but its width still sets the floor
        // during an audio call.
        if (flags.audioCall && in.leftPaneVisible)
            minWidth = qMax(minWidth, in.reportedMinimum[index(Area::Call)].width());
        plan.focusStrip = flags.audioCall && in.stripShown;
        plan.leaveFullScreen = !flags.videoCall && !flags.webcollab && in.fullScreen;
    } else {
        // Only the strip and the footer: nothing else gives the window a width, and a window of no
        // width is never mapped.
        minWidth = in.emptyMinimumWidth;
        plan.leaveFullScreen = in.fullScreen;
    }
    // Gives back what decideLimits() took off: a chat alone with a strip of 40 needs 215 + 40, the
    // same 255 as without a strip, plus the base height.
    if (in.stripShown)
        minHeight += in.stripHeight;
    plan.minimumSize = QSize(minWidth, minHeight);

    // Leaving full screen ends the wish for it before the size is looked at.
    const bool wantsFullscreen = in.wantsFullscreen && !plan.leaveFullScreen;
    // While the window is held, newMinimum is false and fit becomes Keep. Otherwise a visible
    // window larger than its old minimum is not resized: it gets KeepOnScreen when the minimum
    // changes, else Keep. A hidden, minimum-sized or full-screen window gets Resize.
    const bool held = in.relayoutAfterRestore || in.maximized || in.wasMaximized || wantsFullscreen;
    plan.newMinimum = minWidth >= 0 && minHeight >= 0 && plan.minimumSize != in.minimumSize && !held;
    if (held || (in.visible && !flags.wasMinimumSized && !flags.wasFullScreen))
        plan.fit = plan.newMinimum ? LayoutPlan::Fit::KeepOnScreen : LayoutPlan::Fit::Keep;
    else
        plan.fit = LayoutPlan::Fit::Resize;
}

} // namespace

QString paneName(Area pane)
{
    // There is no default label, so a compiler that checks enum switches can report a pane without
    // a name; Count yields a null string.
    switch (pane) {
    case Area::Call:
        return QStringLiteral("CallWidget");
    case Area::Chat:
        return QStringLiteral("ChatWidget");
    case Area::Video:
        return QStringLiteral("VideoCallWidget");
    case Area::Share:
        return QStringLiteral("WebCollabWidget");
    case Area::Details:
        return QStringLiteral("DetailsPane");
    case Area::ShareControls:
        return QStringLiteral("ShareControlsPane");
    case Area::Participants:
        return QStringLiteral("ParticipantsPane");
    case Area::VideoHeader:
        return QStringLiteral("VideoHeader");
    case Area::ChatHeader:
        return QStringLiteral("ChatHeader");
    case Area::SecurityBar:
        return QStringLiteral("SecurityBar");
    case Area::Count:
        break;
    }
    return QString();
}

LayoutPlan decideLayout(const LayoutInput& input)
{
    LayoutPlan plan;
    plan.flags = deriveFlags(input);
    const LayoutFlags& flags = plan.flags;
    if (!input.leftPaneVisible
        && ((flags.group && (flags.chat || flags.secondBackEnd)) || flags.secondBackEndShareShown)) {
        // The plan stops here with only the flags and this request filled in; input with the left
        // pane visible gets past this check to a full plan.
        plan.openLeftPane = true;
        return plan;
    }
    decideVisibility(input, plan);
    decideLimits(input, plan);
    decideAppends(input, plan);
    decideHeaders(input, plan);
    arrange(plan);
    plan.leftBoxCounts = input.leftPaneVisible;
    // Set only when the video goes from hidden to shown.
    plan.repaintVideo = flags.videoVisible && !input.videoShown;
    decideWindowSize(input, plan);
    return plan;
}

} // namespace Communications
} // namespace QML
