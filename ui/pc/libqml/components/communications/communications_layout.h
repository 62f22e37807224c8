#pragma once

#include <QPair>
#include <QSize>
#include <QString>
#include <QVector>

#include <array>

// The communications window's layout as a decision on plain values: what the session, its share and
// the window are (LayoutInput) decides which panes show, their limits, their boxes and order, the
// separators between them and the window's minimum size (LayoutPlan). LayoutApplier reads the input and
// applies the plan; nothing here knows a widget or a session.

namespace QML {
namespace Communications {

// The areas (panes and headers) the layout shows, limits or places; the strip and the footer keep
// their places.
enum class Area {
    Call,
    Chat,
    Video,
    Share,
    Details,
    ShareControls,
    Participants,
    VideoHeader,
    ChatHeader,
    SecurityBar,
    Count
};
constexpr int PaneCount = int(Area::Count);

// The pane's object name in the window ("ChatWidget", "VideoCallWidget", ...).
QString paneName(Area pane);

// The content box runs left to right; the left-pane box, its first item, top to bottom.
enum class Box { Content, Left };

// No limit, as the toolkit's widgets have it.
constexpr int Unlimited = 16777215;

struct LayoutInput
{
    // The session.
    bool callState = false; // the state's call bit
    bool callHasVideo = false; // its call is a video call whose video has not ended
    bool chat = false; // the chat is activated
    bool group = false;
    bool sharing = false; // the state's sharing bit, or the desktop share is active
    bool myRoom = false;
    bool ownMyRoom = false;
    bool chatClassifications = false;
    bool callClassifications = false;
    // The desktop share, when the session has one, and the second share back end.
    bool share = false;
    bool shareConfirming = false; // the user is asked to join
    bool shareViewing = false; // the user watches someone else's share
    bool floorHolder = false; // the user presents
    bool secondBackEnd = false;
    // The window.
    bool leftPaneVisible = false;
    bool videoPanelVisible = true;
    bool videoShown = false; // the video widget is visible already
    bool participantsFolded = false; // the participants list is folded to its header
    bool visible = false;
    bool fullScreen = false;
    bool wantsFullscreen = false;
    bool maximized = false;
    bool wasMaximized = false;
    bool relayoutAfterRestore = false;
    QSize size;
    QSize minimumSize;
    // The width the window keeps when no pane shows (a share invitation not answered yet).
    int emptyMinimumWidth = 0;
    // What the window's parts report.
    bool stripShown = false;
    int stripHeight = 0;
    int footerHeight = 0;
    int securityBarHeight = 0;
    int separatorWidth = 1;
    // The minimum sizes of the panes whose scenes size them (the call pane, the details, the share
    // controls and the two headers); the others' come from this plan.
    std::array<QSize, PaneCount> reportedMinimum {};
    // The participants pane's width limits as they are; the headers follow them while the left pane is closed.
    int participantsMinimumWidth = 0;
    int participantsMaximumWidth = Unlimited;
};

// What the session and the share make of the input; kept in the plan for the window's log.
struct LayoutFlags
{
    bool videoCall = false;
    bool audioCall = false;
    bool chat = false;
    bool group = false;
    bool secondBackEnd = false;
    bool secondBackEndShareShown = false;
    bool webcollab = false;
    bool webcollabParticipant = false;
    bool security = false;
    bool videoVisible = false;
    bool wasFullScreen = false;
    bool wasMinimumSized = false;
};

struct PaneLimits
{
    bool set = false; // a pane not concerned keeps the limits it has
    QSize minimum;
    QSize maximum;
    bool preferred = false; // also the view's preferred sizes, which its scene reads
    bool widthsOnly = false; // the widget gets only the widths: its scene keeps the heights
};

struct LayoutPlan
{
    enum class Fit {
        Keep, // the window keeps its size and place
        KeepOnScreen, // it keeps its size, and its place where the new minimum still fits the screen
        Resize, // it takes its minimum size
    };

    LayoutFlags flags;
    // The left pane opens first (with the share panel), which runs the pass again; nothing below is set.
    bool openLeftPane = false;
    std::array<bool, PaneCount> shown {};
    std::array<PaneLimits, PaneCount> limits {};
    // The maximum width of the details, the share controls and the two headers.
    int headerMaximumWidth = Unlimited;
    // Appended in this order to the end of their boxes; a pane that sits in either box moves.
    QVector<QPair<Box, Area>> appends;
    // What shows, in order: the left-pane box's panes, and the content box's panes after that box.
    QVector<Area> leftColumn;
    QVector<Area> contentRow;
    // The open left pane counts as the content box's first neighbour.
    bool leftBoxCounts = false;
    // The video panel, folded under a header that no longer shows, opens again.
    bool videoPanelBack = false;
    bool repaintVideo = false;
    bool focusStrip = false;
    bool leaveFullScreen = false;
    QSize minimumSize;
    bool newMinimum = false;
    Fit fit = Fit::Keep;

    // One separator between two neighbours of the content box.
    bool separatorBefore(int contentIndex) const { return contentIndex > 0 || leftBoxCounts; }
};

LayoutPlan decideLayout(const LayoutInput& input);

} // namespace Communications
} // namespace QML
