// The communications window's layout decision on plain values, without a window or a session: what
// the session, its share and the window are gives the panes that show in their boxes and order, the
// separators between them, the panes' limits, the window's minimum size and how the window fits it.
// The window's own tests prove that it reads the input and applies the plan.
#include "libqml/components/communications/communications_layout.h"

#include <QtTest>

using QML::Communications::Area;
using QML::Communications::decideLayout;
using QML::Communications::LayoutInput;
using QML::Communications::LayoutPlan;
using QML::Communications::PaneCount;
using QML::Communications::paneName;
using QML::Communications::Unlimited;

// QtTest keeps row data in QVariants, so the type has to be declared at global scope before
// addColumn<LayoutInput>() and QFETCH use it.
Q_DECLARE_METATYPE(LayoutInput)

namespace {

// An input built a part at a time. Unless a row says otherwise: a hidden window of 640 x 480 with no
// minimum, the footer 35 high, the security bar 20, the call pane's minimum 480 x 115, the details 46
// and the share controls 60 high, the headers 22.
struct Input : LayoutInput
{
    // The test rows start from these values, so changing one shifts expected sizes all over
    // plan_data(): the footer's 35, for instance, is part of each expected minimum height.
    Input()
    {
        size = QSize(640, 480);
        minimumSize = QSize(0, 0);
        // Appears as the window's minimum width where no pane shows: the unanswered share
        // invitation expects 420 x 110.
        emptyMinimumWidth = 420;
        footerHeight = 35;
        securityBarHeight = 20;
        reported(Area::Call, QSize(480, 115));
        reported(Area::Details, QSize(0, 46));
        reported(Area::ShareControls, QSize(0, 60));
        reported(Area::VideoHeader, QSize(0, 22));
        reported(Area::ChatHeader, QSize(0, 22));
    }

    // The area's enum value is the index, as in the plan's shown and limits arrays.
    void reported(Area pane, const QSize& minimum) { reportedMinimum[int(pane)] = minimum; }

    // Sets one part of the input and returns the object for chaining, as the methods below do. The
    // rows wrap the chain in LayoutInput(...), which copies the base part out of the temporary
    // before it dies; that loses nothing because Input adds no data members.
    Input& call()
    {
        callState = true;
        return *this;
    }
    // A video call is a call too, so callState is set along with the video flag.
    Input& video()
    {
        callState = true;
        callHasVideo = true;
        return *this;
    }
    Input& withChat()
    {
        chat = true;
        return *this;
    }
    Input& inGroup()
    {
        group = true;
        return *this;
    }
    // Sets the flag for the share as part of the state; withShare() describes the share object,
    // and the rows on invitations, presenting and watching use both.
    Input& shared()
    {
        sharing = true;
        return *this;
    }
    // The desktop share object: asked to join, watching another's share, presenting or none of these.
    enum ShareRole { Asked, Watching, Presenting, Joined };
    // At most one of the three role flags ends up true; Joined leaves them all false. Each is
    // assigned, so a later call replaces the role set by an earlier one.
    Input& withShare(ShareRole role)
    {
        share = true;
        shareConfirming = role == Asked;
        shareViewing = role == Watching;
        floorHolder = role == Presenting;
        return *this;
    }
    Input& secondShareBackEnd()
    {
        secondBackEnd = true;
        return *this;
    }
    // Starts with the left pane open already, so the first plan need not ask for it and the row's
    // opensLeftPane is false.
    Input& leftPane()
    {
        leftPaneVisible = true;
        return *this;
    }
    Input& strip(int height)
    {
        stripShown = true;
        stripHeight = height;
        return *this;
    }
    // Takes the window's present size and the minimum it has now. How far the one lies above the
    // other decides whether the window follows a new minimum: 485x155 over 480x150 does, 900x600
    // over 621x310 does not.
    Input& shown(const QSize& at, const QSize& minimum)
    {
        visible = true;
        size = at;
        minimumSize = minimum;
        return *this;
    }
    Input& fullScreenWish()
    {
        fullScreen = true;
        wantsFullscreen = true;
        return *this;
    }
    // For fields without a method of their own: the callable gets this object by reference and may
    // call the other builder methods on it too.
    template <typename Change> Input& with(Change change)
    {
        change(*this);
        return *this;
    }
};

// An unlimited side is written as "*", so a share that can grow reads 420x275 for its minimum and
// *x* for its maximum.
QString sizeText(const QSize& size)
{
    const auto side = [](int value) { return value == Unlimited ? QStringLiteral("*") : QString::number(value); };
    return side(size.width()) + QLatin1Char('x') + side(size.height());
}

// The window runs the pass again once it has opened the left pane; the second plan is the one applied.
LayoutPlan settled(LayoutInput input, bool* opened)
{
    // Works on a copy of the input. For a chat in a group with the left pane closed, the first
    // plan sets openLeftPane and places no panes; the second, made with leftPaneVisible set, has
    // them. The caller learns through opened that there were two passes.
    LayoutPlan plan = decideLayout(input);
    *opened = plan.openLeftPane;
    if (plan.openLeftPane) {
        input.leftPaneVisible = true;
        plan = decideLayout(input);
    }
    return plan;
}

// The panes that show as the window's tests name them: the security bar above the boxes, the left-pane
// box top to bottom, then the content box left to right; a separator is "|".
QStringList arrangement(const LayoutPlan& plan)
{
    // The left column is listed without separators; a "|" comes from separatorBefore() alone,
    // which may hold for the first content pane too, as in ParticipantsPane, "|", ChatWidget.
    QStringList names;
    if (plan.shown[int(Area::SecurityBar)])
        names << paneName(Area::SecurityBar);
    for (Area pane : plan.leftColumn)
        names << paneName(pane);
    for (int index = 0; index < plan.contentRow.size(); ++index) {
        if (plan.separatorBefore(index))
            names << QStringLiteral("|");
        names << paneName(plan.contentRow.at(index));
    }
    return names;
}

// "ChatWidget 240x155 240x*", with "preferred" when the view's preferred sizes are set too and
// "widths" when the widget gets only its widths.
QStringList limitsText(const LayoutPlan& plan)
{
    // Goes through the panes by enum value, not by place, so ChatWidget is listed before
    // ParticipantsPane though the participants stand left of it. Rows have to name their limits in
    // that order.
    QStringList limits;
    for (int index = 0; index < PaneCount; ++index) {
        // A pane whose limits the plan does not set is left out, so the plain call expects an
        // empty list.
        const QML::Communications::PaneLimits& pane = plan.limits[index];
        if (!pane.set)
            continue;
        QString text = paneName(Area(index)) + QLatin1Char(' ') + sizeText(pane.minimum) + QLatin1Char(' ')
            + sizeText(pane.maximum);
        if (pane.preferred)
            text += QLatin1String(" preferred");
        if (pane.widthsOnly)
            text += QLatin1String(" widths");
        limits << text;
    }
    return limits;
}

// There is no default label, so compilers that check switches over enums can point out a value
// added later; the empty string at the end would match no row.
QString fitText(LayoutPlan::Fit fit)
{
    switch (fit) {
    case LayoutPlan::Fit::Keep:
        return QStringLiteral("keep");
    case LayoutPlan::Fit::KeepOnScreen:
        return QStringLiteral("keep on screen");
    case LayoutPlan::Fit::Resize:
        return QStringLiteral("resize");
    }
    return QString();
}

// The order of the checks here is the order in which rows must name their effects, since the lists
// are compared as they stand.
QStringList effectsText(const LayoutPlan& plan)
{
    QStringList effects;
    if (plan.newMinimum)
        effects << QStringLiteral("new minimum");
    if (plan.leaveFullScreen)
        effects << QStringLiteral("leave full screen");
    if (plan.focusStrip)
        effects << QStringLiteral("focus strip");
    if (plan.repaintVideo)
        effects << QStringLiteral("repaint video");
    if (plan.videoPanelBack)
        effects << QStringLiteral("video panel back");
    return effects;
}

} // namespace

// Each row of plan_data() is one window state, which plan() takes through settled() and turns into
// text, so that a mismatch shows as readable lists. The intermediate plan that settled() throws
// away is checked by the last test.
class TstCommunicationsLayout : public QObject
{
    Q_OBJECT

private slots:
    void plan_data();
    void plan();
    void leftPaneOpensBeforeAnythingElse();
};

// For panes side by side the widths add up, with 1 for each separator, and the tallest column plus
// the footer gives the height: the group chat needs 200 + 1 + 420 = 621 by 255 + 35 = 290.
void TstCommunicationsLayout::plan_data()
{
    // Names and types must match the QFETCH calls in plan(), and each row streams its values in
    // this order.
    QTest::addColumn<LayoutInput>("input");
    QTest::addColumn<bool>("opensLeftPane");
    QTest::addColumn<QStringList>("panes");
    QTest::addColumn<QStringList>("limits");
    QTest::addColumn<int>("headerWidth");
    QTest::addColumn<QSize>("minimum");
    QTest::addColumn<QString>("fit");
    QTest::addColumn<QStringList>("effects");

    const QStringList none;
    const QStringList newMinimum {"new minimum"};
    const QStringList newMinimumRepaint {"new minimum", "repaint video"};
    // A separator is 1 wide; minimum heights include the footer's 35.

    // A hidden window takes its minimum size.
    QTest::newRow("call") << LayoutInput(Input().call()) << false << QStringList {"CallWidget"} << none << Unlimited
                          << QSize(480, 150) << "resize" << newMinimum;
    // The video's 275 and the footer's 35 give 310; showing the video also asks for a repaint.
    QTest::newRow("video call") << LayoutInput(Input().video()) << false << QStringList {"VideoCallWidget"}
                                << QStringList {"VideoCallWidget 480x275 *x*"} << Unlimited << QSize(480, 310)
                                << "resize" << newMinimumRepaint;
    QTest::newRow("chat") << LayoutInput(Input().withChat()) << false << QStringList {"ChatWidget"}
                          << QStringList {"ChatWidget 420x255 *x* preferred"} << Unlimited << QSize(420, 290)
                          << "resize" << newMinimum;
    QTest::newRow("share") << LayoutInput(Input().shared()) << false << QStringList {"WebCollabWidget"}
                           << QStringList {"WebCollabWidget 420x275 *x*"} << Unlimited << QSize(420, 310) << "resize"
                           << newMinimum;
    // The first plan opens the left pane. The participants get a fixed width of 200 there, which
    // is the header's maximum as well.
    QTest::newRow("group chat") << LayoutInput(Input().withChat().inGroup()) << true
                                << QStringList {"ParticipantsPane", "|", "ChatWidget"}
                                << QStringList {"ChatWidget 420x255 *x* preferred",
                                       "ParticipantsPane 200x150 200x* preferred"}
                                << 200 << QSize(621, 290) << "resize" << newMinimum;
    // The chat takes the place of the call pane, so the call's 480 has no part in the minimum
    // width.
    QTest::newRow("call and chat") << LayoutInput(Input().call().withChat()) << false << QStringList {"ChatWidget"}
                                   << QStringList {"ChatWidget 420x255 *x* preferred"} << Unlimited << QSize(420, 290)
                                   << "resize" << newMinimum;
    // Beside a video the chat is held to a width of 240, where alone it starts from 420 and may
    // grow. The sum is 240 + 1 + 480 = 721, and the taller video sets the height.
    QTest::newRow("video call and chat") << LayoutInput(Input().video().withChat()) << false
                                         << QStringList {"ChatWidget", "|", "VideoCallWidget"}
                                         << QStringList {"ChatWidget 240x155 240x* preferred",
                                                "VideoCallWidget 480x275 *x*"}
                                         << Unlimited << QSize(721, 310) << "resize" << newMinimumRepaint;
    // Here the chat stays flexible and the share is held to 200: 420 + 1 + 200 = 621.
    QTest::newRow("chat and share") << LayoutInput(Input().withChat().shared()) << false
                                    << QStringList {"ChatWidget", "|", "WebCollabWidget"}
                                    << QStringList {"ChatWidget 420x255 *x* preferred", "WebCollabWidget 200x275 200x*"}
                                    << Unlimited << QSize(621, 310) << "resize" << newMinimum;
    // The result is that of the group chat without a call, since the call adds no pane.
    QTest::newRow("conference call with chat")
        << LayoutInput(Input().call().withChat().inGroup()) << true
        << QStringList {"ParticipantsPane", "|", "ChatWidget"}
        << QStringList {"ChatWidget 420x255 *x* preferred", "ParticipantsPane 200x150 200x* preferred"} << 200
        << QSize(621, 290) << "resize" << newMinimum;
    // A group call does not open the left pane by itself: without a chat the call pane stays
    // alone.
    QTest::newRow("group call without chat")
        << LayoutInput(Input().call().inGroup()) << false << QStringList {"CallWidget"} << none << Unlimited
        << QSize(480, 150) << "resize" << newMinimum;
    // The video sits in the closed left pane's box: no separator before the share.
    QTest::newRow("video call and share")
        << LayoutInput(Input().video().shared()) << false << QStringList {"VideoCallWidget", "WebCollabWidget"}
        << QStringList {"VideoCallWidget 480x275 *x*", "WebCollabWidget 200x275 200x*"} << Unlimited << QSize(680, 310)
        << "resize" << newMinimumRepaint;
    // Two separators count this time: 240 + 1 + 480 + 1 + 200 = 922.
    QTest::newRow("video call, chat and share")
        << LayoutInput(Input().video().withChat().shared()) << false
        << QStringList {"ChatWidget", "|", "VideoCallWidget", "|", "WebCollabWidget"}
        << QStringList {"ChatWidget 240x155 240x* preferred", "VideoCallWidget 480x275 *x*",
               "WebCollabWidget 200x275 200x*"}
        << Unlimited << QSize(922, 310) << "resize" << newMinimumRepaint;
    // The chat moves into the left column under the participants, so their heights add up: 140 +
    // 155 = 295, more than the video's 275, and 295 + 35 = 330. The width stays 240 + 1 + 480 =
    // 721.
    QTest::newRow("group video call with chat")
        << LayoutInput(Input().video().withChat().inGroup()) << true
        << QStringList {"ParticipantsPane", "ChatWidget", "|", "VideoCallWidget"}
        << QStringList {"ChatWidget 240x155 240x* preferred", "VideoCallWidget 480x275 *x*",
               "ParticipantsPane 240x140 240x140 preferred"}
        << 240 << QSize(721, 330) << "resize" << newMinimumRepaint;
    // The call pane stays where it was, before the share this pass appends.
    QTest::newRow("call and share") << LayoutInput(Input().call().shared()) << false
                                    << QStringList {"CallWidget", "|", "WebCollabWidget"}
                                    << QStringList {"WebCollabWidget 420x275 *x*"} << Unlimited << QSize(901, 310)
                                    << "resize" << newMinimum;

    // The strip's height comes off the panes' minimum heights and joins the window's.
    QTest::newRow("chat under a 75-pixel strip")
        << LayoutInput(Input().withChat().strip(75)) << false << QStringList {"ChatWidget"}
        << QStringList {"ChatWidget 420x180 *x* preferred"} << Unlimited << QSize(420, 35 + 180 + 75) << "resize"
        << newMinimum;
    // The call pane has no limits to take the strip off: its reported 115 counts whole and the
    // minimum height grows from 150 to 225. The chat comes out at 290 with or without the strip.
    QTest::newRow("call under the strip, which takes the focus")
        << LayoutInput(Input().call().strip(75)) << false << QStringList {"CallWidget"} << none << Unlimited
        << QSize(480, 115 + 35 + 75) << "resize" << QStringList {"new minimum", "focus strip"};
    // Only the strip and the footer; the window keeps a width to show them.
    QTest::newRow("share invitation not answered yet")
        << LayoutInput(Input().shared().withShare(Input::Asked).strip(75)) << false << QStringList() << none
        << Unlimited << QSize(420, 35 + 75) << "resize" << newMinimum;

    // The security bar's 20 pixels join the footer's.
    QTest::newRow("call with classifications")
        << LayoutInput(Input().call().with([](Input& in) { in.callClassifications = true; })) << false
        << QStringList {"SecurityBar", "CallWidget"} << none << Unlimited << QSize(480, 170) << "resize" << newMinimum;
    // The flag concerns the call's classifications, so without a call no security bar shows and
    // the height stays 255 + 35 = 290.
    QTest::newRow("chat without the chat's classifications")
        << LayoutInput(Input().withChat().with([](Input& in) { in.callClassifications = true; })) << false
        << QStringList {"ChatWidget"} << QStringList {"ChatWidget 420x255 *x* preferred"} << Unlimited
        << QSize(420, 290) << "resize" << newMinimum;

    // A shown window within 10 pixels of its minimum follows a new one; one the user enlarged keeps
    // its size, and its place where the new minimum fits the screen.
    QTest::newRow("window at its minimum follows")
        << LayoutInput(Input().call().withChat().shared().shown(QSize(485, 155), QSize(480, 150))) << false
        << QStringList {"ChatWidget", "|", "WebCollabWidget"}
        << QStringList {"ChatWidget 420x255 *x* preferred", "WebCollabWidget 200x275 200x*"} << Unlimited
        << QSize(621, 310) << "resize" << newMinimum;
    // A width of 900 is 279 above the old minimum of 621, far past the 10 pixels, so the window is
    // not shrunk to the new 420 x 290.
    QTest::newRow("enlarged window keeps its size")
        << LayoutInput(Input().call().withChat().shown(QSize(900, 600), QSize(621, 310))) << false
        << QStringList {"ChatWidget"} << QStringList {"ChatWidget 420x255 *x* preferred"} << Unlimited
        << QSize(420, 290) << "keep on screen" << newMinimum;
    // Maximized, or restored until its first size below the screen: neither a new minimum nor a resize.
    QTest::newRow("maximized window") << LayoutInput(
        Input().call().withChat().shared().shown(QSize(1024, 768), QSize(480, 150)).with([](Input& in) {
            // The plan still works out the minimum, 420 + 1 + 200 = 621 wide; it just does not
            // mark it as new.
            in.maximized = true;
            in.wasMaximized = true;
        })) << false << QStringList {"ChatWidget", "|", "WebCollabWidget"}
                                      << QStringList {"ChatWidget 420x255 *x* preferred",
                                             "WebCollabWidget 200x275 200x*"}
                                      << Unlimited << QSize(621, 310) << "keep" << none;
    QTest::newRow("restored window before its first size")
        << LayoutInput(Input().call().withChat().shown(QSize(1024, 768), QSize(480, 150)).with([](Input& in) {
               // This flag alone holds back both the resize and the new minimum, as being
               // maximized does above. The next row has the same panes without it.
               in.relayoutAfterRestore = true;
           }))
        << false << QStringList {"ChatWidget"} << QStringList {"ChatWidget 420x255 *x* preferred"} << Unlimited
        << QSize(420, 290) << "keep" << none;
    // Now the new minimum is applied; 700 and 400 lie well above 480 and 150, so the size stays.
    QTest::newRow("restored window resized by the user")
        << LayoutInput(Input().call().withChat().shown(QSize(700, 400), QSize(480, 150))) << false
        << QStringList {"ChatWidget"} << QStringList {"ChatWidget 420x255 *x* preferred"} << Unlimited
        << QSize(420, 290) << "keep on screen" << newMinimum;
    // Full screen keeps the minimum while the video shows; without video or share the window leaves
    // it, then takes its new minimum size.
    QTest::newRow("full screen video") << LayoutInput(
        Input().video().withChat().shown(QSize(1024, 768), QSize(480, 150)).fullScreenWish().with([](Input& in) {
            // The video is on screen already, and the plan asks for no repaint.
            in.videoShown = true;
        })) << false << QStringList {"ChatWidget", "|", "VideoCallWidget"}
                                       << QStringList {"ChatWidget 240x155 240x* preferred",
                                              "VideoCallWidget 480x275 *x*"}
                                       << Unlimited << QSize(721, 310) << "keep" << none;
    // The size of 1024x768 is far from the old minimum of 721x310, yet the window resizes: leaving
    // full screen overrides the rule for enlarged windows.
    QTest::newRow("video ended in full screen")
        << LayoutInput(Input().withChat().shown(QSize(1024, 768), QSize(721, 310)).fullScreenWish()) << false
        << QStringList {"ChatWidget"} << QStringList {"ChatWidget 420x255 *x* preferred"} << Unlimited
        << QSize(420, 290) << "resize" << QStringList {"new minimum", "leave full screen"};
    // The minimum is unchanged and so not new, but a window standing exactly on it still counts as
    // following it.
    QTest::newRow("same minimum") << LayoutInput(Input().withChat().shown(QSize(420, 290), QSize(420, 290))) << false
                                  << QStringList {"ChatWidget"} << QStringList {"ChatWidget 420x255 *x* preferred"}
                                  << Unlimited << QSize(420, 290) << "resize" << none;

    // The left pane.
    QTest::newRow("own room's participants")
        << LayoutInput(Input().withChat().inGroup().leftPane().with([](Input& in) {
               // The own room makes the participants 205 wide instead of 200, and the header and
               // the total follow: 205 + 1 + 420 = 626.
               in.myRoom = true;
               in.ownMyRoom = true;
           }))
        << false << QStringList {"ParticipantsPane", "|", "ChatWidget"}
        << QStringList {"ChatWidget 420x255 *x* preferred", "ParticipantsPane 205x150 205x* preferred"} << 205
        << QSize(626, 290) << "resize" << newMinimum;
    // The figures equal those of the unfolded pane; "widths" says that the heights among them are
    // not for the widget.
    QTest::newRow("folded participants keep their heights")
        << LayoutInput(Input().withChat().inGroup().leftPane().with([](Input& in) { in.participantsFolded = true; }))
        << false << QStringList {"ParticipantsPane", "|", "ChatWidget"}
        << QStringList {"ChatWidget 420x255 *x* preferred", "ParticipantsPane 200x150 200x* preferred widths"} << 200
        << QSize(621, 290) << "resize" << newMinimum;
    // With the left pane open already, the participants replace the call pane that a closed one
    // shows, and with nothing beside them they may grow. The minimum width is still the call's
    // 480, not their 200; the height is 150 + 35 = 185.
    QTest::newRow("group call in the open left pane")
        << LayoutInput(Input().call().inGroup().leftPane()) << false << QStringList {"ParticipantsPane"}
        << QStringList {"ParticipantsPane 200x150 *x* preferred"} << Unlimited << QSize(480, 185) << "resize"
        << newMinimum;
    // Three panes stand in a row: 200 + 1 + 420 + 1 + 200 = 822. The presenter's own share keeps
    // to 200 wide, and as the tallest its 275 sets the height.
    QTest::newRow("presenting beside a group chat")
        << LayoutInput(Input().withChat().inGroup().shared().withShare(Input::Presenting)) << true
        << QStringList {"ParticipantsPane", "|", "ChatWidget", "|", "WebCollabWidget"}
        << QStringList {"ChatWidget 420x255 *x* preferred", "WebCollabWidget 200x275 200x*",
               "ParticipantsPane 200x150 200x* preferred"}
        << 200 << QSize(822, 310) << "resize" << newMinimum;
    // The second share back end: a share that shows opens the left pane with its controls.
    QTest::newRow("second back end's share")
        << LayoutInput(Input().shared().withShare(Input::Joined).secondShareBackEnd()) << true
        << QStringList {"ShareControlsPane", "ParticipantsPane"}
        << QStringList {"ParticipantsPane 200x150 *x* preferred"} << Unlimited << QSize(200, 60 + 150 + 35) << "resize"
        << newMinimum;
    // Used by the next two rows. It calls the builder methods on the object with() hands it and
    // has the left pane open from the start, so neither row needs an opening pass.
    const auto watchingInRoom = [](Input& in) {
        in.myRoom = true;
        in.video();
        in.withChat().inGroup().shared().withShare(Input::Watching).secondShareBackEnd().leftPane();
    };
    // The left column stacks seven panes, whose heights add up to 625 and outweigh the share's
    // 275; with the footer that is 660. The watched share is the flexible pane here: 240 + 1 + 420
    // = 661 wide.
    QTest::newRow("watching a room's share beside video and chat")
        << LayoutInput(Input().with(watchingInRoom)) << false
        << QStringList {"DetailsPane", "ShareControlsPane", "VideoHeader", "VideoCallWidget", "ParticipantsPane",
               "ChatHeader", "ChatWidget", "|", "WebCollabWidget"}
        << QStringList {"ChatWidget 240x155 240x* preferred", "VideoCallWidget 240x180 240x180",
               "WebCollabWidget 420x275 *x*", "ParticipantsPane 240x140 240x* preferred"}
        << 240 << QSize(240 + 1 + 420, 46 + 60 + 22 + 180 + 140 + 22 + 155 + 35) << "resize" << newMinimumRepaint;
    // Folding takes the video's 180 off the sum, 660 - 180 = 480, while its header stays. The
    // video's limits are still in the plan although it is hidden, and no repaint is asked for.
    QTest::newRow("video folded under its header")
        << LayoutInput(Input().with(watchingInRoom).with([](Input& in) { in.videoPanelVisible = false; })) << false
        << QStringList {"DetailsPane", "ShareControlsPane", "VideoHeader", "ParticipantsPane", "ChatHeader",
               "ChatWidget", "|", "WebCollabWidget"}
        << QStringList {"ChatWidget 240x155 240x* preferred", "VideoCallWidget 240x180 240x180",
               "WebCollabWidget 420x275 *x*", "ParticipantsPane 240x140 240x* preferred"}
        << 240 << QSize(240 + 1 + 420, 46 + 60 + 22 + 140 + 22 + 155 + 35) << "resize" << newMinimum;
    // No VideoHeader shows in this state, so a folded video would leave the window without a pane;
    // the plan shows it and reports that the panel is back.
    QTest::newRow("folded video without its header opens again")
        << LayoutInput(Input().video().with([](Input& in) { in.videoPanelVisible = false; })) << false
        << QStringList {"VideoCallWidget"} << QStringList {"VideoCallWidget 480x275 *x*"} << Unlimited
        << QSize(480, 310) << "resize" << QStringList {"new minimum", "repaint video", "video panel back"};
}

// QCOMPARE returns at the first mismatch, so a wrong pane is reported before the sizes that follow
// from it.
void TstCommunicationsLayout::plan()
{
    QFETCH(LayoutInput, input);
    QFETCH(bool, opensLeftPane);
    QFETCH(QStringList, panes);
    QFETCH(QStringList, limits);
    QFETCH(int, headerWidth);
    QFETCH(QSize, minimum);
    QFETCH(QString, fit);
    QFETCH(QStringList, effects);

    bool opened = false;
    const LayoutPlan plan = settled(input, &opened);
    // The flag tells of the first pass; the plan itself, being the last one, must not ask for the
    // left pane again.
    QCOMPARE(opened, opensLeftPane);
    QVERIFY(!plan.openLeftPane);
    QCOMPARE(arrangement(plan), panes);
    // Panes the state does not need are hidden wherever they sit.
    for (int index = 0; index < PaneCount; ++index)
        QCOMPARE(plan.shown[index], panes.contains(paneName(Area(index))));
    // A hidden pane may have limits too, as the folded video does, so this list is compared apart
    // from the panes shown.
    QCOMPARE(limitsText(plan), limits);
    QCOMPARE(plan.headerMaximumWidth, headerWidth);
    QCOMPARE(plan.minimumSize, minimum);
    QCOMPARE(fitText(plan.fit), fit);
    QCOMPARE(effectsText(plan), effects);
}

void TstCommunicationsLayout::leftPaneOpensBeforeAnythingElse()
{
    // Calls decideLayout() directly, since settled() would go on to the second pass and replace
    // this plan.
    const LayoutPlan plan = decideLayout(Input().withChat().inGroup());
    QVERIFY(plan.openLeftPane);
    // The first plan must carry nothing to apply, because panes and sizes worked out with the left
    // pane closed would not hold once it is open.
    QVERIFY(plan.appends.isEmpty());
    QVERIFY(plan.leftColumn.isEmpty() && plan.contentRow.isEmpty());
    QVERIFY(!plan.newMinimum);
    for (bool shown : plan.shown)
        QVERIFY(!shown);
}

// No application object is created: the layout works on plain values and needs neither widgets nor
// an event loop.
QTEST_APPLESS_MAIN(TstCommunicationsLayout)
#include "tst_communications_layout.moc"
