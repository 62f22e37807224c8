/*
 * Drives a NotificationManager with plain widgets in place of the real communication popups, and
 * with the notices it makes itself from text. Tests add popups through a Stack, whose factory
 * hands the manager a CommsPopup of a queued size, then compare positions with a layout computed
 * independently in isStackedInCorner. Closing is followed through the manager's QTimeLine, which
 * tests either stop and step by hand or let run to its finished signal. Popups delete themselves
 * through deferred deletes, so a test flushes these before checking that one is gone. Whatever is
 * still open after a test is deleted in cleanup, because lookups search all top-level widgets of
 * the application.
 */
#include "Widgets/Notifications/notification.h"
#include "notification_manager.h"

#include <QApplication>
#include <QLabel>
#include <QPointer>
#include <QScreen>
#include <QSignalSpy>
#include <QTimeLine>
#include <QTimer>
#include <QtTest>

#include <memory>

namespace {

// Stands in for the incoming-communication popup: a self-deleting top-level popup of a fixed
// size with the answer and dismiss signals of the real one.
class CommsPopup : public QWidget
{
    Q_OBJECT
public:
    // Without a parent it is a top-level window, so cleanup can find it through
    // QApplication::topLevelWidgets.
    CommsPopup(QObject* session, int type, const QSize& size)
        : QWidget(nullptr, Qt::Tool | Qt::FramelessWindowHint)
        , session(session)
        , type(type)
    {
        // close() hides the popup at once but only posts its deletion, so a QPointer to it clears
        // after runDeferredDeletes, not straight after close().
        setAttribute(Qt::WA_DeleteOnClose);
        // The size has to be set before the manager gets the popup, since both its x and y depend
        // on it.
        resize(size);
    }

    QObject* const session;
    const int type;

signals:
    // answeringOrDismissingClosesPopup emits these by name at run time, so renaming one means
    // changing the strings in its data function too.
    void chatNotificationAccepted();
    void callNotificationAccepted();
    void webcollabNotificationAccepted();
    void chatNotificationIgnored();
    void callNotificationIgnored();
    void webcollabNotificationIgnored();
};

// A manager whose incoming-communication popups take the sizes queued in sizes, in turn.
struct Stack
{
    Stack()
    {
        // The lambda keeps a pointer to this Stack, so a Stack must stay where it was built while
        // its manager can still ask for popups.
        manager.setCommsNotificationFactory([this](QObject* session, int type) -> QWidget* {
            // Counts requests to the factory, which lets a test tell a refused duplicate from a
            // popup that was made and thrown away.
            ++made;
            // Tests that don't care about size leave the queue empty and get 200x50 for each
            // popup.
            const QSize size = sizes.isEmpty() ? QSize(200, 50) : sizes.takeFirst();
            return new CommsPopup(session, type, size);
        });
    }

    // Looked up by type among the manager's children. Tests call it on a fresh stack too, so the
    // manager has to own its time line before the first slide.
    QTimeLine* timeLine() const { return manager.findChild<QTimeLine*>(); }

    NotificationManager manager;
    QList<QSize> sizes;
    int made = 0;
};

// The free area without panels and docks. QRect::bottom() and right() are the last row and column
// inside it, which is why the expected values below look one pixel off from plain width and height
// sums.
QRect available()
{
    return QGuiApplication::primaryScreen()->availableGeometry();
}

// Checks that popups (bottom first) stand in the corner, each 2 px above the one below it.
bool isStackedInCorner(const QList<QWidget*>& popups)
{
    // Entries must not be null, and an empty list counts as stacked. With area.bottom() at 767 and
    // two popups 50 high, top starts at 762, the first belongs at 762 - 52 = 710 and the second at
    // 710 - 52 = 658, so its last row is 707 and rows 708 and 709 stay free.
    const QRect area = available();
    int top = area.bottom() - 5;
    for (int i = 0; i < popups.size(); ++i) {
        const QWidget* popup = popups.at(i);
        top -= popup->height() + 2;
        const QPoint expected(area.right() - 5 - popup->width(), top);
        if (popup->pos() != expected || !popup->isVisible()) {
            qWarning() << "popup" << i << "at" << popup->pos() << "expected" << expected << popup->isVisible();
            return false;
        }
    }
    return true;
}

// Adds one chat popup per size and returns them oldest first, which is also bottom first. Each
// gets its own session, because a second chat popup for the same session is refused. The caller's
// list keeps the sessions alive, as a popup whose session is destroyed can no longer be found. A
// refused popup would appear as null in the result.
QList<QWidget*> addChats(Stack& stack, const QList<QSize>& sizes, QList<std::shared_ptr<QObject>>& sessions)
{
    stack.sizes = sizes;
    QList<QWidget*> popups;
    for (int i = 0; i < sizes.size(); ++i) {
        sessions.append(std::make_shared<QObject>());
        popups.append(stack.manager.addCommsNotification(sessions.last().get(), 1));
    }
    return popups;
}

// Finds a notice by a label whose text matches exactly, markup characters included, and returns
// null if there is none. It doesn't look at visibility, so callers check that themselves or
// through isStackedInCorner.
Widgets::Notifications::Notification* noticeShowing(const QString& text)
{
    const QWidgetList widgets = QApplication::topLevelWidgets();
    for (QWidget* widget : widgets) {
        auto* notice = qobject_cast<Widgets::Notifications::Notification*>(widget);
        if (!notice)
            continue;
        const QList<QLabel*> labels = notice->findChildren<QLabel*>();
        for (const QLabel* label : labels) {
            if (label->text() == text)
                return notice;
        }
    }
    return nullptr;
}

// The popups of the list that show, in the list's order, each wholly inside the screen's free area.
QList<QWidget*> shownOnScreen(const QList<QWidget*>& popups)
{
    // Every pointer in the list is dereferenced, so callers take a popup out before closing or
    // deleting it. Keeping the order lets the result be compared directly with the tail of the
    // full list.
    QList<QWidget*> shown;
    for (QWidget* popup : popups) {
        if (!popup->isVisible())
            continue;
        if (!available().contains(popup->geometry()))
            qWarning() << "popup" << popups.indexOf(popup) << "off the screen at" << popup->geometry();
        shown.append(popup);
    }
    return shown;
}

// A test function doesn't return to the event loop between its steps, so posted deletions would
// stay pending. Naming the event type makes Qt deliver them right here.
void runDeferredDeletes()
{
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

} // namespace

// Qt Test runs the private slots as tests, once per row where a matching _data slot exists, and
// calls cleanup after each run.
class TestNotificationManager : public QObject
{
    Q_OBJECT

private slots:
    void cleanup();

    void popupsStackUpwardsFromCorner_data();
    void popupsStackUpwardsFromCorner();
    void noticesStackInOrderAndShowPlainText();
    void noticeLivesFullTimeAfterHover();
    void callPopupGoesToBottom();
    void onePopupPerCommunicationAndType_data();
    void onePopupPerCommunicationAndType();
    void withoutPopupMakerNothingIsShown();
    void answeringOrDismissingClosesPopup_data();
    void answeringOrDismissingClosesPopup();
    void closeCommsNotificationClosesSessionCall();
    void closeGuestNotificationClosesOneGuest();
    void popupOfDestroyedSessionIsNotFound();

    void closingSlidesPopupsAboveDown_data();
    void closingSlidesPopupsAboveDown();
    void destroyedPopupSlidesByItsLastHeight();
    void slideEndsWithExactLayout_data();
    void slideEndsWithExactLayout();
    void relayoutDuringSlideEndsIt();
    void crowdOfPopupsKeepsNewestOnScreen();
    void closingWaitingPopupMovesNothing();
    void removeNotificationsClosesAll();
    void removeNotificationsOnEmptyStack();
    void screenChangeRelaysOut();
};

// Popups left open have no parent to delete them, and would disturb later tests that count
// top-level widgets or search them by text. The deferred deletes are flushed last, for popups that
// were closed but not yet destroyed.
void TestNotificationManager::cleanup()
{
    const QWidgetList widgets = QApplication::topLevelWidgets();
    qDeleteAll(widgets);
    runDeferredDeletes();
}

void TestNotificationManager::popupsStackUpwardsFromCorner_data()
{
    QTest::addColumn<QList<QSize>>("sizes");

    QTest::newRow("one") << QList<QSize> {{200, 50}};
    QTest::newRow("three alike") << QList<QSize> {{200, 50}, {200, 50}, {200, 50}};
    // Different widths show that the right edges line up, and different heights that each step
    // uses the popup's own height.
    QTest::newRow("mixed sizes") << QList<QSize> {{120, 40}, {260, 90}, {180, 30}, {300, 120}};
}

void TestNotificationManager::popupsStackUpwardsFromCorner()
{
    QFETCH(QList<QSize>, sizes);

    Stack stack;
    QList<std::shared_ptr<QObject>> sessions;
    const QList<QWidget*> popups = addChats(stack, sizes, sessions);
    // Checked first because isStackedInCorner dereferences each entry.
    QVERIFY(!popups.contains(nullptr));
    QVERIFY(isStackedInCorner(popups));

    // The lowest one's top edge, as the placement promises.
    const QRect area = available();
    // The 7 is the 5 px margin plus the 2 px gap: a popup 50 high over a bottom of 767 starts at
    // 710.
    QCOMPARE(popups.first()->y(), area.bottom() - 7 - sizes.first().height());
    // x is area.right() - 5 - width and the last column is x + width - 1, which leaves
    // area.right() - 6 for any width.
    QCOMPARE(popups.first()->geometry().right(), area.right() - 6);
}

void TestNotificationManager::noticesStackInOrderAndShowPlainText()
{
    NotificationManager manager;
    // The second text has markup that must appear literally, and the third has a line break, which
    // makes its notice taller than a one-line one.
    const QStringList texts {QStringLiteral("First"), QStringLiteral("<b>Ann</b> diverted the call"),
        QStringLiteral("A longer third notice\nover two lines")};
    for (const QString& text : texts)
        manager.addNotification(text);

    QList<QWidget*> notices;
    for (const QString& text : texts) {
        auto* notice = noticeShowing(text);
        QVERIFY2(notice, qPrintable(text));
        // QLabel::text() returns the raw string whatever the format, so finding the notice says
        // nothing about how it is drawn. The format needs its own check.
        const QList<QLabel*> labels = notice->findChildren<QLabel*>();
        for (const QLabel* label : labels) {
            if (label->text() == text)
                QCOMPARE(label->textFormat(), Qt::PlainText);
        }
        notices.append(notice);
    }
    // Placed with the size showing gives it, not a window's default size.
    for (const QWidget* notice : qAsConst(notices))
        QCOMPARE(notice->size(), notice->sizeHint());
    // The texts were added in this order, so the oldest notice must be in the corner and later
    // ones above it.
    QVERIFY(isStackedInCorner(notices));
}

void TestNotificationManager::noticeLivesFullTimeAfterHover()
{
    NotificationManager manager;
    manager.addNotification(QStringLiteral("Hover me"));
    QWidget* notice = noticeShowing(QStringLiteral("Hover me"));
    QVERIFY(notice);
    // Direct children only, so that a timer deeper inside the notice isn't taken for the one that
    // limits its life.
    auto* timer = notice->findChild<QTimer*>(QString(), Qt::FindDirectChildrenOnly);
    QVERIFY(timer);
    QVERIFY(timer->isActive());
    QCOMPARE(timer->interval(), 7500);

    // start(30) also changes the timer's interval to 30 ms. If leaving merely restarted the timer
    // with its current interval, the remaining time would be at most 30 and the last check would
    // fail.
    timer->start(30); // as if the time were nearly up
    QEvent enter(QEvent::Enter);
    // sendEvent delivers at once, so the timer's state can be checked on the next line without a
    // real pointer.
    QCoreApplication::sendEvent(notice, &enter);
    QVERIFY(!timer->isActive());
    QEvent leave(QEvent::Leave);
    QCoreApplication::sendEvent(notice, &leave);
    QVERIFY(timer->isActive());
    // The full 7500 ms less a second of slack for a slow machine.
    QVERIFY(timer->remainingTime() > 6500);
}

void TestNotificationManager::callPopupGoesToBottom()
{
    Stack stack;
    QObject chatA, chatB, call, transfer, guest;
    // All heights differ, so a popup in the wrong place in the order would shift its neighbours
    // and be noticed.
    stack.sizes = {{200, 40}, {220, 50}, {240, 70}, {200, 45}, {210, 55}};
    QWidget* first = stack.manager.addCommsNotification(&chatA, 1);
    QWidget* second = stack.manager.addCommsNotification(&chatB, 1);
    QVERIFY(isStackedInCorner({first, second}));
    const int secondTop = second->y();

    // Type 0 is the call, 1 a chat, 2 a file transfer and 3 a guest request, as the rows of
    // onePopupPerCommunicationAndType name them.
    QWidget* ringing = stack.manager.addCommsNotification(&call, 0);
    QVERIFY(ringing);
    QVERIFY(isStackedInCorner({ringing, first, second}));
    // The call pushes the others up by its height plus the gap. With a bottom of 767 the second
    // chat moves from 668 to 596, which is 72 higher.
    QCOMPARE(second->y(), secondTop - 70 - 2);

    QWidget* fileTransfer = stack.manager.addCommsNotification(&transfer, 2);
    QWidget* guestRequest = stack.manager.addCommsNotification(&guest, 3);
    // Only the call jumps the queue; the later file transfer and guest request go on top in order
    // of arrival.
    QVERIFY(isStackedInCorner({ringing, first, second, fileTransfer, guestRequest}));
}

void TestNotificationManager::onePopupPerCommunicationAndType_data()
{
    QTest::addColumn<int>("firstType");
    QTest::addColumn<int>("secondType");
    QTest::addColumn<bool>("sameSession");
    QTest::addColumn<bool>("created");

    QTest::newRow("call twice") << 0 << 0 << true << false;
    QTest::newRow("chat twice") << 1 << 1 << true << false;
    QTest::newRow("file transfer twice") << 2 << 2 << true << false;
    // Guests are the exception: one session can have several guest requests open at once, each
    // with its own popup.
    QTest::newRow("guest twice") << 3 << 3 << true << true;
    QTest::newRow("call of another session") << 0 << 0 << false << true;
    QTest::newRow("chat of another session") << 1 << 1 << false << true;
    QTest::newRow("call beside chat") << 1 << 0 << true << true;
    QTest::newRow("file transfer beside chat") << 1 << 2 << true << true;
}

void TestNotificationManager::onePopupPerCommunicationAndType()
{
    QFETCH(int, firstType);
    QFETCH(int, secondType);
    QFETCH(bool, sameSession);
    QFETCH(bool, created);

    Stack stack;
    QObject session, other;
    QWidget* first = stack.manager.addCommsNotification(&session, firstType);
    QVERIFY(first);
    QCOMPARE(stack.manager.findCommsNotification(&session, firstType), first);

    QObject* secondSession = sameSession ? &session : &other;
    QWidget* second = stack.manager.addCommsNotification(secondSession, secondType);
    // A refused popup is reported as null.
    QCOMPARE(second != nullptr, created);
    // The factory must not even be asked for a duplicate.
    QCOMPARE(stack.made, created ? 2 : 1);
    // The first one stays the one found for its communication and type.
    QCOMPARE(stack.manager.findCommsNotification(&session, firstType), first);
    if (created) {
        QVERIFY(second->isVisible());
        // Left out for two guests of one session, where the lookup returns the first popup and not
        // the second.
        if (!sameSession || secondType != firstType)
            QCOMPARE(stack.manager.findCommsNotification(secondSession, secondType), second);
    }
}

void TestNotificationManager::withoutPopupMakerNothingIsShown()
{
    QObject session;
    {
        NotificationManager manager;
        // Compared with the count afterwards, so that a window created but not returned would be
        // noticed.
        const int before = QApplication::topLevelWidgets().size();
        QVERIFY(!manager.addCommsNotification(&session, 0));
        QVERIFY(!manager.findCommsNotification(&session, 0));
        QCOMPARE(QApplication::topLevelWidgets().size(), before);
    }

    // A maker that cannot make one leaves no hole in the stack.
    Stack stack;
    // Replaces the factory set by the Stack, so the queued sizes and the made counter play no part
    // here.
    stack.manager.setCommsNotificationFactory([](QObject*, int) -> QWidget* { return nullptr; });
    QVERIFY(!stack.manager.addCommsNotification(&session, 1));
    QVERIFY(!stack.manager.findCommsNotification(&session, 1));
    stack.manager.addNotification(QStringLiteral("Only one"));
    // An entry kept for the failed popup would push this notice out of the corner or break the
    // layout.
    QVERIFY(isStackedInCorner({noticeShowing(QStringLiteral("Only one"))}));
}

void TestNotificationManager::answeringOrDismissingClosesPopup_data()
{
    QTest::addColumn<QByteArray>("signal");

    // Each name serves both as the row's title and as the method that invokeMethod looks up.
    for (const char* signal : {"chatNotificationAccepted", "callNotificationAccepted", "webcollabNotificationAccepted",
             "chatNotificationIgnored", "callNotificationIgnored", "webcollabNotificationIgnored"})
        QTest::newRow(signal) << QByteArray(signal);
}

void TestNotificationManager::answeringOrDismissingClosesPopup()
{
    QFETCH(QByteArray, signal);

    Stack stack;
    QObject session;
    // The popup is of type 0 for every row, so any of the six signals has to close it, whatever
    // kind of communication the signal is named for.
    QPointer<QWidget> popup = stack.manager.addCommsNotification(&session, 0);
    QVERIFY(popup);
    QVERIFY(QMetaObject::invokeMethod(popup, signal.constData()));
    // Hiding is immediate, deletion comes with the flush below.
    QVERIFY(!popup->isVisible());
    runDeferredDeletes();
    QVERIFY(!popup);
    QVERIFY(!stack.manager.findCommsNotification(&session, 0));
    // While the closed popup was still on record, this would be refused as a duplicate and return
    // null.
    QVERIFY(stack.manager.addCommsNotification(&session, 0));
}

void TestNotificationManager::closeCommsNotificationClosesSessionCall()
{
    Stack stack;
    QObject session, other, quiet;
    QPointer<QWidget> call = stack.manager.addCommsNotification(&session, 0);
    QPointer<QWidget> chat = stack.manager.addCommsNotification(&session, 1);
    QPointer<QWidget> otherCall = stack.manager.addCommsNotification(&other, 0);

    // This session has no popup, so nothing may change.
    stack.manager.closeCommsNotification(&quiet);
    stack.manager.closeCommsNotification(&session);
    runDeferredDeletes();
    QVERIFY(!call);
    // Only the popup of type 0 goes; the chat of the same session and the call of another stay.
    QVERIFY(chat && chat->isVisible());
    QVERIFY(otherCall && otherCall->isVisible());
    QVERIFY(!stack.manager.findCommsNotification(&session, 0));
    QCOMPARE(stack.manager.findCommsNotification(&other, 0), otherCall.data());
}

void TestNotificationManager::closeGuestNotificationClosesOneGuest()
{
    Stack stack;
    QObject session, other;
    const Vorn::Utils::SharedPointer<Vorn::Contacts::IContact> noContact;
    QPointer<QWidget> firstGuest = stack.manager.addCommsNotification(&session, 3);
    QPointer<QWidget> secondGuest = stack.manager.addCommsNotification(&session, 3);
    QPointer<QWidget> chat = stack.manager.addCommsNotification(&session, 1);
    QPointer<QWidget> otherGuest = stack.manager.addCommsNotification(&other, 3);
    QVERIFY(firstGuest && secondGuest && firstGuest != secondGuest);
    // Both guest popups match here, and the one added first is returned.
    QCOMPARE(stack.manager.findGuestNotification(&session, 3, noContact), firstGuest.data());

    int asked = 0;
    // Gives the same default-constructed contact for every popup, so both guests of the session
    // match the one asked for. This shows that closing takes just one of them, the first, and the
    // counter shows that the reader was consulted.
    stack.manager.setGuestContactReader([&asked](QWidget*) {
        ++asked;
        return Vorn::Utils::SharedPointer<Vorn::Contacts::IContact>();
    });
    stack.manager.closeGuestNotification(&session, noContact);
    runDeferredDeletes();
    QVERIFY(asked > 0);
    QVERIFY(!firstGuest);
    QVERIFY(secondGuest && chat && otherGuest);
    // With the first gone the second guest is found, so its entry survived.
    QCOMPARE(stack.manager.findGuestNotification(&session, 3, noContact), secondGuest.data());
}

void TestNotificationManager::popupOfDestroyedSessionIsNotFound()
{
    Stack stack;
    auto session = std::make_unique<QObject>();
    // Kept only as a value to search for. After reset() nothing may dereference it, and a later
    // object might be given the same address.
    QObject* address = session.get();
    QVERIFY(stack.manager.addCommsNotification(session.get(), 1));
    session.reset();
    QVERIFY(!stack.manager.findCommsNotification(address, 1));
}

void TestNotificationManager::closingSlidesPopupsAboveDown_data()
{
    QTest::addColumn<int>("closing");
    QTest::addColumn<bool>("deleteWithoutClose");

    // The first column is an index counted from the bottom, so 0 is the popup in the corner.
    QTest::newRow("lowest closed") << 0 << false;
    QTest::newRow("middle closed") << 1 << false;
    QTest::newRow("top closed") << 2 << false;
    QTest::newRow("lowest deleted") << 0 << true;
    QTest::newRow("middle deleted") << 1 << true;
}

void TestNotificationManager::closingSlidesPopupsAboveDown()
{
    QFETCH(int, closing);
    QFETCH(bool, deleteWithoutClose);

    Stack stack;
    QList<std::shared_ptr<QObject>> sessions;
    const QList<QSize> sizes {{200, 40}, {240, 60}, {180, 80}};
    QList<QWidget*> popups = addChats(stack, sizes, sessions);
    QList<QPoint> before;
    for (const QWidget* popup : qAsConst(popups))
        before.append(popup->pos());

    // After this, entries from index closing onwards are the popups that stood above the one
    // removed, and they alone should move.
    QWidget* gone = popups.takeAt(closing);
    before.removeAt(closing);
    if (deleteWithoutClose) {
        // Deleting directly skips the close event, so the manager has to notice the destruction
        // itself.
        delete gone;
    } else {
        gone->close();
        runDeferredDeletes();
    }

    QTimeLine* timeLine = stack.timeLine();
    QVERIFY(timeLine);
    QCOMPARE(timeLine->state(), QTimeLine::Running);
    QCOMPARE(timeLine->duration(), 350);
    QCOMPARE(timeLine->startFrame(), 0);
    // The slide covers the popup's height without the 2 px gap; the gap is made up by the exact
    // layout at the end, which slideEndsWithExactLayout checks.
    const int height = sizes.at(closing).height();
    QCOMPARE(timeLine->endFrame(), height);
    // Easing in: it starts slower than an even pace would.
    QCOMPARE(timeLine->easingCurve().type(), QEasingCurve::InCurve);
    // For the lowest popup an even pace would give 40 * 80 / 350 = 9 frames after 80 ms, so fewer
    // than 9 are expected.
    QVERIFY(timeLine->frameForTime(80) < height * 80 / 350);
    // Stops the clock so that only the times set below move anything. A stopped QTimeLine still
    // reports the frames it is set to.
    timeLine->stop();

    for (int time : {0, 80, 175, 290, 350}) {
        timeLine->setCurrentTime(time);
        const int moved = timeLine->frameForTime(time);
        for (int i = 0; i < popups.size(); ++i) {
            const QPoint expected = i >= closing ? before.at(i) + QPoint(0, moved) : before.at(i);
            QCOMPARE(popups.at(i)->pos(), expected);
        }
    }
    for (int i = closing; i < popups.size(); ++i)
        QCOMPARE(popups.at(i)->y(), before.at(i).y() + height);
}

void TestNotificationManager::destroyedPopupSlidesByItsLastHeight()
{
    Stack stack;
    QList<std::shared_ptr<QObject>> sessions;
    QList<QWidget*> popups = addChats(stack, {{200, 40}, {200, 50}}, sessions);
    // Grows while shown, as a view does when its content arrives.
    popups.first()->resize(200, 90);
    // Read after the resize, so the comparison holds whether or not growing the lower popup moved
    // the upper one.
    const int topBefore = popups.last()->y();

    delete popups.takeFirst();
    QTimeLine* timeLine = stack.timeLine();
    // The slide must use the height the popup had when it was destroyed, 90, and not the 40 it was
    // first placed with.
    QCOMPARE(timeLine->endFrame(), 90);
    timeLine->stop();
    timeLine->setCurrentTime(timeLine->duration());
    QCOMPARE(popups.last()->y(), topBefore + 90);
}

void TestNotificationManager::slideEndsWithExactLayout_data()
{
    QTest::addColumn<int>("closing");

    QTest::newRow("lowest") << 0;
    // Nothing stands above the top popup, yet the slide still has to run and finish.
    QTest::newRow("top") << 2;
}

void TestNotificationManager::slideEndsWithExactLayout()
{
    QFETCH(int, closing);

    Stack stack;
    QList<std::shared_ptr<QObject>> sessions;
    QList<QWidget*> popups = addChats(stack, {{200, 40}, {240, 60}, {180, 80}}, sessions);
    // Set up before closing, since that is what starts the slide.
    QSignalSpy finished(stack.timeLine(), &QTimeLine::finished);

    popups.takeAt(closing)->close();
    QVERIFY(finished.wait(5000));
    // For the lowest popup the frames move the others by 40 while the right place is 42 lower, so
    // this passes only if the manager lays the stack out again at the end.
    QVERIFY(isStackedInCorner(popups));
}

void TestNotificationManager::relayoutDuringSlideEndsIt()
{
    Stack stack;
    QList<std::shared_ptr<QObject>> sessions;
    QList<QWidget*> popups = addChats(stack, {{200, 40}, {240, 60}}, sessions);
    // The event loop doesn't run between here and the new notice, so the slide is still at its
    // start when the notice arrives.
    delete popups.takeFirst();
    QTimeLine* timeLine = stack.timeLine();
    QCOMPARE(timeLine->state(), QTimeLine::Running);

    stack.manager.addNotification(QStringLiteral("Arrives mid-slide"));
    popups.append(noticeShowing(QStringLiteral("Arrives mid-slide")));
    QVERIFY(isStackedInCorner(popups));
    QCOMPARE(timeLine->state(), QTimeLine::NotRunning);

    // Nothing is left to slide: the popups stay on their places.
    timeLine->setCurrentTime(200);
    QVERIFY(isStackedInCorner(popups));
}

void TestNotificationManager::crowdOfPopupsKeepsNewestOnScreen()
{
    Stack stack;
    QList<std::shared_ptr<QObject>> sessions;
    // The test needs a screen too low for twenty popups of 102 px each, gap included, that is
    // about 2040 px.
    QList<QWidget*> chats = addChats(stack, QVector<QSize>(20, QSize(350, 100)).toList(), sessions);
    QList<QWidget*> shown = shownOnScreen(chats);
    // As many as the screen holds, the newest of them, the rest waiting hidden.
    QVERIFY(shown.size() >= 2 && shown.size() < chats.size());
    // If 7 fit, this is chats.mid(13), the last seven added, oldest at the bottom.
    QCOMPARE(shown, chats.mid(chats.size() - shown.size()));
    QVERIFY(isStackedInCorner(shown));
    // One more popup would need another 100 + 2 px and cross the upper edge, so no room was left
    // unused.
    QVERIFY(shown.last()->y() - 102 < available().top());
    const int room = shown.size();

    // A later one shows on top; the oldest shown makes way for it.
    stack.sizes = {QSize(350, 100)};
    sessions.append(std::make_shared<QObject>());
    chats.append(stack.manager.addCommsNotification(sessions.last().get(), 1));
    shown = shownOnScreen(chats);
    // The new popup has the same size as the others, so one comes and one goes and the number
    // shown stays at room.
    QCOMPARE(shown, chats.mid(chats.size() - room));
    QVERIFY(isStackedInCorner(shown));

    // A ringing call goes to the bottom and stays shown, above it the newest chats.
    QObject call;
    stack.sizes = {QSize(350, 100)};
    QWidget* ringing = stack.manager.addCommsNotification(&call, 0);
    QVERIFY(ringing);
    shown = shownOnScreen(chats);
    // The call takes one of the places, which leaves room - 1 for chats.
    QCOMPARE(shown, chats.mid(chats.size() - (room - 1)));
    QVERIFY(isStackedInCorner(QList<QWidget*> {ringing} + shown));

    // Dealing with a shown one lets the next older one show once the stack has slid.
    QSignalSpy finished(stack.timeLine(), &QTimeLine::finished);
    chats.takeLast()->close();
    QVERIFY(finished.wait(5000));
    shown = shownOnScreen(chats);
    // The newest chat is gone, so the same number shown means an older waiting one has appeared,
    // below the rest but above the call.
    QCOMPARE(shown, chats.mid(chats.size() - (room - 1)));
    QVERIFY(isStackedInCorner(QList<QWidget*> {ringing} + shown));
}

void TestNotificationManager::closingWaitingPopupMovesNothing()
{
    Stack stack;
    QList<std::shared_ptr<QObject>> sessions;
    QList<QWidget*> chats = addChats(stack, QVector<QSize>(12, QSize(300, 120)).toList(), sessions);
    const QList<QWidget*> shown = shownOnScreen(chats);
    // Relies on a screen that can't hold twelve popups of 122 px, about 1464 px; otherwise none
    // would be waiting.
    QVERIFY(!chats.first()->isVisible());
    QList<QPoint> places;
    for (const QWidget* popup : shown)
        places.append(popup->pos());

    // The oldest, answered elsewhere while it waited for room.
    delete chats.takeFirst();
    // A hidden popup takes no space in the stack, so its removal must not start a slide.
    QCOMPARE(stack.timeLine()->state(), QTimeLine::NotRunning);
    QCOMPARE(shownOnScreen(chats), shown);
    for (int i = 0; i < shown.size(); ++i)
        QCOMPARE(shown.at(i)->pos(), places.at(i));
}

void TestNotificationManager::removeNotificationsClosesAll()
{
    Stack stack;
    QObject session;
    stack.manager.addNotification(QStringLiteral("one"));
    stack.manager.addNotification(QStringLiteral("two"));
    // QPointers, because the popups are deleted below and plain pointers would dangle.
    QList<QPointer<QWidget>> popups {noticeShowing(QStringLiteral("one")), noticeShowing(QStringLiteral("two")),
        stack.manager.addCommsNotification(&session, 0), stack.manager.addCommsNotification(&session, 1)};
    for (const QPointer<QWidget>& popup : qAsConst(popups))
        QVERIFY(popup && popup->isVisible());

    stack.manager.removeNotifications();
    runDeferredDeletes();
    for (const QPointer<QWidget>& popup : qAsConst(popups))
        QVERIFY(!popup);
    // The call's entry is gone as well as its window.
    QVERIFY(!stack.manager.findCommsNotification(&session, 0));

    // The stack starts again from the corner.
    QWidget* next = stack.manager.addCommsNotification(&session, 1);
    QVERIFY(next);
    QVERIFY(isStackedInCorner({next}));
}

void TestNotificationManager::removeNotificationsOnEmptyStack()
{
    Stack stack;
    const int before = QApplication::topLevelWidgets().size();
    stack.manager.removeNotifications();
    // With nothing to close, no slide may start.
    QCOMPARE(stack.timeLine()->state(), QTimeLine::NotRunning);
    QCOMPARE(QApplication::topLevelWidgets().size(), before);
}

void TestNotificationManager::screenChangeRelaysOut()
{
    Stack stack;
    QList<std::shared_ptr<QObject>> sessions;
    const QList<QWidget*> popups = addChats(stack, {{200, 40}, {240, 60}}, sessions);
    // Moves the popups away by hand, since otherwise the final check would pass without any new
    // layout.
    popups.first()->move(3, 4);
    popups.last()->move(10, 20);

    QScreen* screen = QGuiApplication::primaryScreen();
    // Emits the screen's own signal with its unchanged geometry, so the popups must return to the
    // places they had.
    emit screen->geometryChanged(screen->geometry());
    QVERIFY(isStackedInCorner(popups));
}

// Creates the QApplication that the widgets and the screen lookup need before any test runs.
QTEST_MAIN(TestNotificationManager)
#include "tst_notification_manager.moc"
