// A desktop share in its communications window, over a live service and the manager: the strip asks
// whether to watch, the share pane shows the presenter's desktop in the share's shape, the window
// maximises while a share shows and comes back when it stops, and the end of a share closes a window
// that was the share alone. The user's answer and the toast of the user's own share are the share
// pane's test.
#include "libqml/components/communication_notification.h"
#include "libqml/components/communications/communications_window.h"
#include "libqml/components/communications/communications_window_manager.h"
#include "libqml/components/communications/webcollab_sharing_notification.h"
#include "libqml/components/view_share.h"
#include "libqml/components/view_share_dxv.h"
#include "libqml/qml_types.h"
#include "libqml/utils/style.h"
#include "support/comms_window_rig.h"
#include "support/scene_items.h"
#include "support/sim_fixtures.h"
#include "support/tab_walk.h"
#include "vorn/actions/action.h"
#include "vorn/contacts/contacts.h"
#include "vorn/controllers/chat_interface.h"
#include "vorn/controllers/comms_session_controller.h"
#include "vorn/controllers/communication_session.h"
#include "vorn/sim/share_domain.h"
#include "vorn/webcollab/webcollab_base.h"
#include "vorn/webcollab/webcollab_controller.h"

#include <QApplication>
#include <QLineEdit>
#include <QQuickItem>
#include <QQuickWidget>
#include <QSignalSpy>
#include <QtTest>

#include <memory>

using Vorn::Backend::Request;
using Vorn::Controllers::CommunicationSession;
using Vorn::Sim::ShareDomain;
using Vorn::Webcollab::WebcollabBase;

namespace {

// The service files shares and connected calls under this address, so every offer, stop and query
// in the tests passes it. It has to be the account the rig signs in.
const QString User = QStringLiteral("x@example.net");
// Three values here are relied on elsewhere: id 1 is fetched for the group chat, the im address is
// the default presenter, and the work number is the one the tests call. The name is what the strip
// and the share's header are expected to show, so changing it changes the expected texts.
const QByteArray Contacts = SimFixtures::json(
    "'contacts': [{'id': 1, 'name': 'Ada Berg', 'im': 'ada@example.net', 'numbers': {'work': '+49 30 1'}}]");

} // namespace

// Most tests take the same path: offered() puts a share on the service and waits for its
// invitation window, watch() says yes through the strip and waits for the view, and
// stopPresenting() with m_LastShare, or a control in the window, ends it. The client runs against
// the service in the same process, so results arrive through the event loop and are polled for.
class TestCommunicationsWindowShare : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test runs initTestCase once, but init and cleanup around every row of a _data table, so
    // no row sees the service or the windows of the row before.
    void initTestCase();
    void init();
    void cleanup();

    void paneSizesTheViewToTheShareShape_data();
    void paneSizesTheViewToTheShareShape();
    void stripAsksAndNoRefusesTheShare_data();
    void stripAsksAndNoRefusesTheShare();
    void invitationWindowIsWideEnoughToAnswer();
    void stripAnswersByKeyboardAlone_data();
    void stripAnswersByKeyboardAlone();
    void invitationLeavesTheKeyboardAndComesWithAPopup();
    void groupShareNamesWhoPresents();
    void shareStartMaximisesAndStopRestores_data();
    void shareStartMaximisesAndStopRestores();
    void endOfTheSessionFromTheViewClosesTheShare();
    void footerFollowsAndEndsTheShare_data();
    void footerFollowsAndEndsTheShare();
    void shareControlsNameWhoPresents_data();
    void shareControlsNameWhoPresents();
    void viewsBackgroundFollowsTheStyle();

private:
    // The communication and window of a share the service offers (in session, 0 for a new one).
    CommunicationSession* offered(bool newLibrary, int session = 0, bool owner = false, bool mismatched = false,
        const QString& from = QStringLiteral("ada@example.net"), const QString& fromName = QStringLiteral("Ada Berg"));
    QML::CommunicationsWindow* windowOf(CommunicationSession* session) const;
    QQuickItem* paneItem(QML::CommunicationsWindow* window, const QString& pane, const QString& name) const;
    void click(QML::CommunicationsWindow* window, const QString& pane, const QString& name);
    // Accepts through the strip and waits for the view to show the first frame.
    QQuickItem* watch(CommunicationSession* session, const QString& viewName);
    // Goes through m_Rig, so it can be used only between init() and cleanup().
    ShareDomain& shares() const { return m_Rig->sim.service->shares(); }

    // Lives as long as the test object, unlike the rig, so a test that changes a colour has to put
    // the defaults back.
    QML::Style m_Style;
    std::unique_ptr<CommsWindowRig> m_Rig;
    // The id offerShare() gave the latest offer. offered() looks the session up by it and the
    // tests stop the presenter with it, so a second offer in one test would replace the first
    // one's id.
    int m_LastShare = 0;
};

void TestCommunicationsWindowShare::initTestCase()
{
    QCoreApplication::setApplicationName(QStringLiteral("Zarn"));
    // Lets the pointer travel in a QVariant and through queued signals, which look the type up by
    // name at run time.
    qRegisterMetaType<CommunicationSession*>();
    // Has to come before the first window is made, since its scenes can import only types that are
    // already registered.
    QML::registerQmlTypes();
}

void TestCommunicationsWindowShare::init()
{
    m_Rig = std::make_unique<CommsWindowRig>();
    QVERIFY(m_Rig->signInWired(SimFixtures::oneAccount(Contacts)));
}

void TestCommunicationsWindowShare::cleanup()
{
    // The rig goes first, so that the loop below meets only the notifications that outlived it. As
    // top-level widgets they would otherwise still be there for the next test.
    m_Rig.reset();
    // topLevelWidgets() returns a list of its own, so deleting a widget inside the loop does not
    // disturb the iteration.
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (qobject_cast<QML::WebcollabSharingNotification*>(widget))
            delete widget;
    }
}

// Puts a share on the service and runs the event loop until the client has a session for it that
// is waiting for the answer, in a visible window. Returns null when that does not happen before
// qWaitFor's timeout, so callers check the result before they use it.
CommunicationSession* TestCommunicationsWindowShare::offered(
    bool newLibrary, int session, bool owner, bool mismatched, const QString& from, const QString& fromName)
{
    ShareDomain::Offer offer;
    offer.from = from;
    offer.fromName = fromName;
    offer.newLibrary = newLibrary;
    offer.session = session;
    offer.sessionOwner = owner;
    offer.mismatched = mismatched;
    // 160 by 90 gives a ratio of 16:9, about 1.78, which shareStartMaximisesAndStopRestores
    // expects of the first back end's view.
    offer.size = QSize(160, 90);
    m_LastShare = shares().offerShare(User, offer);
    CommunicationSession* found = nullptr;
    // Each poll looks the session up afresh, and the order of the conditions guards the pointers:
    // session, then its share, then the share's state, then the window.
    const bool shown = QTest::qWaitFor([&] {
        found = m_Rig->controller()->findSession(m_LastShare);
        return found && found->getWebCollab() && found->getWebCollab()->getState() == WebcollabBase::ConfirmingJoin
            && windowOf(found) && windowOf(found)->isVisible();
    });
    // A session may have been found without its window ever showing. That counts as a failure too,
    // so found is not returned on its own.
    return shown ? found : nullptr;
}

QML::CommunicationsWindow* TestCommunicationsWindowShare::windowOf(CommunicationSession* session) const
{
    return m_Rig->manager->getCommsWindow(session);
}

// Finds an item by name in the scene of one pane, or the scene's root when the name is empty. A
// missing window, a pane that is no QQuickWidget and a scene not yet loaded all give null, which
// lets callers poll with it until the item turns up.
QQuickItem* TestCommunicationsWindowShare::paneItem(
    QML::CommunicationsWindow* window, const QString& pane, const QString& name) const
{
    auto* view = window ? qobject_cast<QQuickWidget*>(window->pane(pane)) : nullptr;
    if (!view || !view->rootObject())
        return nullptr;
    return name.isEmpty() ? view->rootObject() : SceneItems::named(view->rootObject(), name);
}

void TestCommunicationsWindowShare::click(QML::CommunicationsWindow* window, const QString& pane, const QString& name)
{
    auto* view = qobject_cast<QQuickWidget*>(window->pane(pane));
    QQuickItem* item = paneItem(window, pane, name);
    // A failed check returns from click() alone: the test is marked as failed, but the caller goes
    // on with its next line.
    QVERIFY2(view && item && item->isVisible(), qPrintable(name));
    // The scene fills the widget from its top left corner, so scene coordinates serve as widget
    // coordinates. An item of 80 by 24 at (100, 10) is clicked at (140, 22).
    const QPoint centre = item->mapToScene(QPointF(item->width() / 2, item->height() / 2)).toPoint();
    QTest::mouseClick(view, Qt::LeftButton, Qt::NoModifier, centre);
}

// Returns null both when the view never appears in the share pane and when the window never
// maximises, so a result that is not null means the share is really showing.
QQuickItem* TestCommunicationsWindowShare::watch(CommunicationSession* session, const QString& viewName)
{
    QML::CommunicationsWindow* window = windowOf(session);
    click(window, QStringLiteral("NotificationsWidget"), QStringLiteral("shareYesButton"));
    QQuickItem* view = nullptr;
    // The view is not there at once after the click: it is looked for again on each turn until the
    // pane's scene holds an item of that name.
    const bool loaded = QTest::qWaitFor([&] {
        view = paneItem(window, QStringLiteral("WebCollabWidget"), viewName);
        return view != nullptr;
    });
    // The first frame starts the share in the view, which maximises the window.
    return loaded && QTest::qWaitFor([&] { return window->isMaximized(); }) ? view : nullptr;
}

void TestCommunicationsWindowShare::paneSizesTheViewToTheShareShape_data()
{
    QTest::addColumn<QSizeF>("pane");
    QTest::addColumn<double>("ratio");
    QTest::addColumn<QSizeF>("view");
    QTest::newRow("same shape") << QSizeF(800, 400) << 2.0 << QSizeF(800, 400);
    // The full width needs a height of 800 / 2 = 400, which the 600 of the pane can hold.
    QTest::newRow("pane taller: full width") << QSizeF(800, 600) << 2.0 << QSizeF(800, 400);
    // Here the full width would need 1000 / 2 = 500, more than the 400 there is, so the height
    // decides: 400 * 2 = 800.
    QTest::newRow("pane wider: full height") << QSizeF(1000, 400) << 2.0 << QSizeF(800, 400);
    // 600 / (16 / 9) = 337.5: the size keeps its fraction and is not rounded to whole pixels.
    QTest::newRow("16:9 in a square") << QSizeF(600, 600) << 16.0 / 9.0 << QSizeF(600, 337.5);
    QTest::newRow("portrait share") << QSizeF(600, 600) << 0.5 << QSizeF(300, 600);
    // A ratio of 0 must not be divided by; the view takes the whole pane until a shape is known.
    QTest::newRow("no shape yet: the pane") << QSizeF(640, 480) << 0.0 << QSizeF(640, 480);
    QTest::newRow("no pane") << QSizeF(0, 0) << 1.5 << QSizeF(0, 0);
    // A pane without height comes back as it is. Fitting it to the ratio would have given a width
    // of 0 as well, since 0 * 1.5 = 0.
    QTest::newRow("no height") << QSizeF(640, 0) << 1.5 << QSizeF(640, 0);
}

void TestCommunicationsWindowShare::paneSizesTheViewToTheShareShape()
{
    QFETCH(QSizeF, pane);
    QFETCH(double, ratio);
    QFETCH(QSizeF, view);
    // The invitation is enough here: the share pane's scene is loaded before the user answers, so
    // its function can be called without watching the share.
    CommunicationSession* session = offered(false);
    QVERIFY(session);
    QQuickItem* root = paneItem(windowOf(session), QStringLiteral("WebCollabWidget"), QString());
    QVERIFY(root);
    QVariant size;
    // A function written in QML takes and returns QVariant as far as the meta-object is concerned,
    // so every argument is wrapped. With other types the call finds no match and returns false.
    QVERIFY(QMetaObject::invokeMethod(root, "shareSize", Q_RETURN_ARG(QVariant, size), Q_ARG(QVariant, pane.width()),
        Q_ARG(QVariant, pane.height()), Q_ARG(QVariant, ratio)));
    // QSizeF compares with a tolerance, so the division by 16 / 9 need not come out exact to the
    // last bit.
    QCOMPARE(size.toSizeF(), view);
}

void TestCommunicationsWindowShare::stripAsksAndNoRefusesTheShare_data()
{
    QTest::addColumn<bool>("mismatched");
    QTest::addColumn<QString>("button");
    QTest::addColumn<QString>("text");
    // The characters U+2068 and U+2069 around the name isolate its writing direction, so a name
    // written right to left cannot reorder the sentence. They are part of the text and have to
    // match too.
    QTest::newRow("no") << false << "shareNoButton"
                        << "Would you like to view \u2068Ada Berg\u2069's desktop share?";
    QTest::newRow("versions that do not match: OK")
        << true << "shareOkButton"
        << "\u2068Ada Berg\u2069 has invited you to a desktop share. Unfortunately we can't find a share component in "
           "your "
           "client or your versions are incompatible. Please contact your service provider for more information.";
}

void TestCommunicationsWindowShare::stripAsksAndNoRefusesTheShare()
{
    QFETCH(bool, mismatched);
    QFETCH(QString, button);
    QFETCH(QString, text);
    // Refusing ends the session and may delete the window as well, so both are held by pointers
    // that turn null instead of dangling.
    QPointer<CommunicationSession> session = offered(false, 0, false, mismatched);
    QVERIFY(session);
    QPointer<QML::CommunicationsWindow> window = windowOf(session);
    QQuickItem* notice = paneItem(window, QStringLiteral("NotificationsWidget"), QStringLiteral("shareNoticeText"));
    QVERIFY(notice && notice->isVisible());
    QCOMPARE(notice->property("text").toString(), text);
    // Nothing shows in the share pane until the user says yes.
    QVERIFY(!window->pane(QStringLiteral("WebCollabWidget"))->isVisible());
    click(window, QStringLiteral("NotificationsWidget"), button);
    QVERIFY(QTest::qWaitFor([&] { return window.isNull() || !window->isVisible(); }));
    QVERIFY(shares().shares(User).isEmpty());
    // OK on a share that cannot show sends the same request as No, so the presenter's side gets an
    // answer in both rows.
    QCOMPARE(m_Rig->sim.service->requests(Request::DeclineShare).size(), 1);
}

void TestCommunicationsWindowShare::invitationWindowIsWideEnoughToAnswer()
{
    // A one-to-one invitation: the window holds only the strip and the footer.
    QPointer<CommunicationSession> session = offered(false);
    QVERIFY(session);
    QML::CommunicationsWindow* window = windowOf(session);
    QVERIFY(window->width() >= window->minimumWindowSize().width());
    QVERIFY(window->height() > 0);
    auto* strip = qobject_cast<QQuickWidget*>(window->pane(QStringLiteral("NotificationsWidget")));
    QVERIFY(strip);
    // The window can be visible before the strip is, and the buttons' places mean something only
    // once the strip is shown.
    QTRY_VERIFY(strip->isVisible());
    for (const QString& name : {QStringLiteral("shareYesButton"), QStringLiteral("shareNoButton")}) {
        QQuickItem* button = paneItem(window, QStringLiteral("NotificationsWidget"), name);
        QVERIFY(button && button->isVisible());
        const QRectF inScene = button->mapRectToScene(QRectF(0, 0, button->width(), button->height()));
        // isVisible() stays true for an item that is cut off, so the button's whole rectangle is
        // compared with the strip. In a strip 400 wide, a button from 350 to 430 would fail.
        QVERIFY2(QRectF(QPointF(0, 0), QSizeF(strip->size())).contains(inScene), qPrintable(name));
    }
}

void TestCommunicationsWindowShare::stripAnswersByKeyboardAlone_data()
{
    QTest::addColumn<bool>("mismatched");
    QTest::addColumn<QString>("button");
    QTest::addColumn<int>("key");
    // Key and request travel as plain ints and are cast back where they are used, so neither enum
    // needs registering as a meta type for the table.
    QTest::addColumn<int>("request");
    QTest::newRow("Return on Yes watches")
        << false << "shareYesButton" << int(Qt::Key_Return) << int(Request::JoinShare);
    QTest::newRow("Space on No refuses") << false << "shareNoButton" << int(Qt::Key_Space)
                                         << int(Request::DeclineShare);
    // Qt::Key_Enter is the key on the number pad and Qt::Key_Return the main one, so the rows
    // cover both along with Space.
    QTest::newRow("Enter on OK of a share that cannot show")
        << true << "shareOkButton" << int(Qt::Key_Enter) << int(Request::DeclineShare);
}

// Once the user has brought the invitation's window (its notice, the task bar), Tab reaches the
// strip's buttons, each framed while it has the keys, and a key answers as a click does.
void TestCommunicationsWindowShare::stripAnswersByKeyboardAlone()
{
    QFETCH(bool, mismatched);
    QFETCH(QString, button);
    QFETCH(int, key);
    QFETCH(int, request);
    QPointer<CommunicationSession> session = offered(false, 0, false, mismatched);
    QVERIFY(session);
    QPointer<QML::CommunicationsWindow> window = windowOf(session);
    // The invitation is shown without being activated, so the test has to do what the user would.
    // Without an active window there is no focus widget to send the keys to.
    window->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(window));

    const QList<TabWalk::Stop> stops = TabWalk::walk(window);
    const QString walked = TabWalk::names(stops).join(QLatin1Char(' '));
    const QStringList shown
        = mismatched ? QStringList {"shareOkButton"} : QStringList {"shareYesButton", "shareNoButton"};
    for (const QString& name : shown) {
        QQuickItem* item = paneItem(window, QStringLiteral("NotificationsWidget"), name);
        QVERIFY(item);
        bool reached = false;
        for (const TabWalk::Stop& stop : stops)
            reached = reached || stop.item == item;
        QVERIFY2(reached, qPrintable(name + QStringLiteral(" not in ") + walked));
    }
    // Yes comes before No, as they stand.
    QVERIFY2(
        mismatched || walked.indexOf(QLatin1String("shareYesButton")) < walked.indexOf(QLatin1String("shareNoButton")),
        qPrintable(walked));

    QQuickItem* target = paneItem(window, QStringLiteral("NotificationsWidget"), button);
    // The number of stops bounds the presses to one round, so the loop ends even if the button
    // cannot be reached; the comparison below then fails.
    for (int press = 0; press < stops.size() && TabWalk::current().item != target; ++press)
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QCOMPARE(TabWalk::current().item.data(), target);
    QQuickItem* frame = SceneItems::named(target, QStringLiteral("keyFocusFrame"));
    QVERIFY(frame && frame->isVisible());
    for (const QString& name : shown) {
        QQuickItem* other = paneItem(window, QStringLiteral("NotificationsWidget"), name);
        if (other != target)
            QVERIFY(!SceneItems::named(other, QStringLiteral("keyFocusFrame"))->isVisible());
    }
    // The key goes to the widget with the focus, the strip's QQuickWidget, which hands it on to
    // the item that has the focus in its scene.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key(key));
    QTRY_COMPARE(m_Rig->sim.service->requests(Request::Kind(request)).size(), 1);
}

// It opened behind other windows, or in front taking the keys the user was typing elsewhere. (The
// test platform activates every window it shows, so only the way it is shown can be checked.)
void TestCommunicationsWindowShare::invitationLeavesTheKeyboardAndComesWithAPopup()
{
    // Stands for the other window the user is typing in. It has to be active before the share is
    // offered.
    QLineEdit typing;
    typing.show();
    typing.activateWindow();
    QTRY_COMPARE(QApplication::activeWindow(), static_cast<QWidget*>(&typing));

    CommunicationSession* session = offered(false);
    QVERIFY(session);
    QPointer<QML::CommunicationsWindow> window = windowOf(session);
    QVERIFY(window->testAttribute(Qt::WA_ShowWithoutActivating));
    QPointer<QML::CommunicationNotification> popup;
    QTRY_VERIFY(
        (popup = qobject_cast<QML::CommunicationNotification*>(m_Rig->popups->findCommsNotification(session, 1))));
    QVERIFY(QTest::qWaitForWindowExposed(popup.data()));
    QQuickItem* message = SceneItems::named(popup->rootObject(), QStringLiteral("messageText"));
    QVERIFY(message);
    QCOMPARE(message->property("text").toString(), QStringLiteral("Click to open share"));

    // The user clicks the popup: the invitation's window comes forward to be answered.
    QTest::mouseClick(popup.data(), Qt::LeftButton, Qt::NoModifier, popup->rect().center());
    QTRY_VERIFY(!popup);
    QTRY_COMPARE(QApplication::activeWindow(), static_cast<QWidget*>(window.data()));
    // The click on the popup only brings the window forward. It must not count as a yes, so the
    // share is still waiting for the answer.
    QCOMPARE(session->getWebCollab()->getState(), int(WebcollabBase::ConfirmingJoin));
}

void TestCommunicationsWindowShare::groupShareNamesWhoPresents()
{
    // The user's own group: its owner is the user, the one who presents is Ada.
    Vorn::Contacts::IContact* ada = m_Rig->sim.session->contactsManager()->getContact(1);
    QVERIFY(ada);
    // The chat is made through the controller and turns up in its list later, so the loop below
    // searches for it by its kind.
    m_Rig->controller()->createChat(QList<Vorn::Contacts::IContact*> {ada}, true);
    CommunicationSession* group = nullptr;
    QVERIFY(QTest::qWaitFor([&] {
        for (CommunicationSession* session : m_Rig->controller()->commsList()) {
            if (session->getChatInterface() && session->getChatInterface()->isGroupChat())
                group = session;
        }
        return group != nullptr;
    }));
    // Passing the group's id puts the share into the chat that is already there, with sessionOwner
    // left false. The name in the strip must come from the share's presenter, not from the group's
    // owner.
    QPointer<CommunicationSession> session = offered(false, group->getId());
    QVERIFY(session);
    QQuickItem* notice
        = paneItem(windowOf(session), QStringLiteral("NotificationsWidget"), QStringLiteral("shareNoticeText"));
    QVERIFY(notice && notice->isVisible());
    QCOMPARE(notice->property("text").toString(),
        QStringLiteral("Would you like to view \u2068Ada Berg\u2069's desktop share?"));
}

void TestCommunicationsWindowShare::shareStartMaximisesAndStopRestores_data()
{
    QTest::addColumn<bool>("newLibrary");
    QTest::addColumn<bool>("withCall");
    QTest::addColumn<QString>("viewName");
    QTest::newRow("first back end, share alone") << false << false << "viewShare";
    QTest::newRow("first back end, in a call") << false << true << "viewShare";
    QTest::newRow("second back end, share alone") << true << false << "viewShareDxv";
    QTest::newRow("second back end, in a call") << true << true << "viewShareDxv";
}

// The start is the same in all four rows. The end differs: a share alone takes its session and
// window with it, while a share in a call gives back the window as it was and leaves the call
// running.
void TestCommunicationsWindowShare::shareStartMaximisesAndStopRestores()
{
    QFETCH(bool, newLibrary);
    QFETCH(bool, withCall);
    QFETCH(QString, viewName);
    // 0 asks the service for a session of the share's own; the id of a call puts the share into
    // that call.
    int sessionId = 0;
    if (withCall) {
        CommunicationSession* call = m_Rig->place(QStringLiteral("+49 30 1"));
        QVERIFY(call);
        sessionId = call->getId();
    }
    QPointer<CommunicationSession> session = offered(newLibrary, sessionId);
    QVERIFY(session);
    QPointer<QML::CommunicationsWindow> window = windowOf(session);
    QVERIFY(!window->isMaximized());
    QQuickItem* view = watch(session, viewName);
    QVERIFY(view);
    QVERIFY(window->isMaximized());
    QVERIFY(!window->showOwnVideo());
    QWidget* pane = window->pane(QStringLiteral("WebCollabWidget"));
    QVERIFY(pane->isVisible());
    // The view has the share's shape inside the pane: the frame's for the first back end, the
    // pane's own for the second (whose frames come fitted to it).
    const double shape = newLibrary ? double(pane->width()) / pane->height() : 160.0 / 90.0;
    QVERIFY(QTest::qWaitFor([&] { return qAbs(view->property("aspectRatio").toDouble() - shape) < 0.01; }));
    // Right shape and touching the pane on one side, within a pixel, together mean the largest
    // view that fits: in a pane of 1600 by 1000, 16:9 gives 1600 by 900. While the view still has
    // no height the ratio is no usable number, the comparison is false and the wait goes on.
    QVERIFY(QTest::qWaitFor([&] {
        return qAbs(view->width() / view->height() - shape) < 0.02
            && (qAbs(view->width() - pane->width()) < 1 || qAbs(view->height() - pane->height()) < 1);
    }));
    // The view paints the presenter's desktop.
    if (newLibrary)
        QVERIFY(QTest::qWaitFor([&] { return !qobject_cast<QML::ViewShareDxv*>(view)->frame().isNull(); }));
    else
        QVERIFY(qobject_cast<QML::ViewShare*>(view)->isViewing());

    // The presenter ends the share at the service, so the window has to react to news from outside
    // and not to a click of its own.
    QVERIFY(shares().stopPresenting(User, m_LastShare));
    if (!withCall) {
        // The share was the communication: its end closes the window.
        QVERIFY(QTest::qWaitFor([&] { return session.isNull() && (window.isNull() || !window->isVisible()); }));
        return;
    }
    QVERIFY(QTest::qWaitFor([&] { return !window->isMaximized(); }));
    QVERIFY(window->showOwnVideo());
    QVERIFY(session && session->callActive());
    QVERIFY(QTest::qWaitFor([&] { return !pane->isVisible(); }));
    // The view must be gone from the scene, not just hidden with its pane, or the next share would
    // find the old one's.
    QVERIFY(!paneItem(window, QStringLiteral("WebCollabWidget"), viewName));
}

void TestCommunicationsWindowShare::endOfTheSessionFromTheViewClosesTheShare()
{
    QPointer<CommunicationSession> session = offered(false);
    QVERIFY(session);
    QQuickItem* view = watch(session, QStringLiteral("viewShare"));
    QVERIFY(view);
    // Called by name through the meta-object, which reaches the method without knowing the view's
    // class; a missing method makes the call return false.
    QVERIFY(QMetaObject::invokeMethod(view, "endSession"));
    QVERIFY(QTest::qWaitFor([&] { return shares().shares(User).isEmpty(); }));
    // A share that was being watched is left, which is another request than the refusal of an
    // invitation.
    QCOMPARE(m_Rig->sim.service->requests(Request::LeaveShare).size(), 1);
    QVERIFY(QTest::qWaitFor([&] { return session.isNull(); }));
}

void TestCommunicationsWindowShare::footerFollowsAndEndsTheShare_data()
{
    QTest::addColumn<bool>("newLibrary");
    QTest::addColumn<QString>("viewName");
    QTest::newRow("first back end") << false << "viewShare";
    QTest::newRow("second back end") << true << "viewShareDxv";
}

void TestCommunicationsWindowShare::footerFollowsAndEndsTheShare()
{
    QFETCH(bool, newLibrary);
    QFETCH(QString, viewName);
    CommunicationSession* call = m_Rig->place(QStringLiteral("+49 30 1"));
    QVERIFY(call);
    QPointer<CommunicationSession> session = offered(newLibrary, call->getId());
    // The share must join the call's session instead of opening a second one, because the end of
    // this test relies on the call outliving the share.
    QVERIFY(session == call);
    QML::CommunicationsWindow* window = windowOf(session);
    const QString footer = QStringLiteral("Footer");
    // The footer names its buttons after the number of their action, so the name is built from the
    // enum and follows it if the values move.
    const QString shareButton = QStringLiteral("footerAction%1").arg(int(Vorn::Actions::Action::ShareDesktop));
    QVERIFY(QTest::qWaitFor([&] { return paneItem(window, footer, shareButton) != nullptr; }));
    // The share-panel button is the second back end's.
    QQuickItem* panelButton = paneItem(window, footer, QStringLiteral("sharePanelButton"));
    QVERIFY(panelButton);
    QCOMPARE(panelButton->isVisible(), newLibrary);
    QVERIFY(watch(session, viewName));
    // The button is looked up again on every poll, so no pointer is kept across changes in the
    // footer.
    QVERIFY(QTest::qWaitFor([&] { return paneItem(window, footer, shareButton)->property("active").toBool(); }));
    QCOMPARE(paneItem(window, footer, QString())->property("viewingShare").toBool(), true);
    // A click on the lit button ends the share, not the call.
    click(window, footer, shareButton);
    QVERIFY(QTest::qWaitFor([&] { return shares().shares(User).isEmpty(); }));
    QCOMPARE(m_Rig->sim.service->requests(Request::LeaveShare).size(), 1);
    QVERIFY(QTest::qWaitFor([&] { return !paneItem(window, footer, shareButton)->property("active").toBool(); }));
    QVERIFY(session && session->callActive());
    QVERIFY(QTest::qWaitFor([&] { return !window->isMaximized(); }));
}

void TestCommunicationsWindowShare::shareControlsNameWhoPresents_data()
{
    // An empty party means no call at all. One with an @ is both called and made the presenter; a
    // phone number leaves Ada's address as the presenter.
    QTest::addColumn<QString>("party");
    QTest::addColumn<QString>("presenterName");
    QTest::addColumn<QString>("label");
    // A contact is named as the user's list names it, not as the share does.
    QTest::newRow("a contact") << "+49 30 1"
                               << "Ada at home"
                               << "Share (Viewing \u2068Ada Berg\u2069)";
    // Someone else by the name the share gives, shown as it is written.
    QTest::newRow("not a contact") << "eve@example.org"
                                   << "<b>Eve</b>"
                                   << "Share (Viewing \u2068<b>Eve</b>\u2069)";
    QTest::newRow("a contact's share alone") << ""
                                             << "Ada at home"
                                             << "Share (Viewing \u2068Ada Berg\u2069)";
}

void TestCommunicationsWindowShare::shareControlsNameWhoPresents()
{
    QFETCH(QString, party);
    QFETCH(QString, presenterName);
    QFETCH(QString, label);
    CommunicationSession* call = party.isEmpty() ? nullptr : m_Rig->place(party);
    QVERIFY(call || party.isEmpty());
    if (call) {
        // The far end answers at the service. The share is offered only once the client has seen
        // the call become active.
        QVERIFY(m_Rig->sim.service->calls().connectCall(User, call->getId()));
        QVERIFY(QTest::qWaitFor([&] { return call->callActive(); }));
    }
    const QString presenter = party.contains(QLatin1Char('@')) ? party : QStringLiteral("ada@example.net");
    QPointer<CommunicationSession> session
        = offered(true, call ? call->getId() : 0, false, false, presenter, presenterName);
    QVERIFY(session && (!call || session == call));
    QML::CommunicationsWindow* window = windowOf(session);
    QVERIFY(watch(session, QStringLiteral("viewShareDxv")));
    // The left pane opens with the share's controls above the participants.
    QWidget* pane = window->pane(QStringLiteral("ShareControlsPane"));
    QVERIFY(QTest::qWaitFor([&] { return pane->isVisible() && pane->height() > 0; }));
    // In the row without a call the header is destroyed with its window while the test still polls
    // it, hence the guarded pointer and the null check in the last wait.
    QPointer<QQuickItem> header = paneItem(window, QStringLiteral("ShareControlsPane"), QStringLiteral("headerLabel"));
    QVERIFY(header && header->isVisible());
    // With plain text the name <b>Eve</b> shows its tags as typed. Automatic detection would take
    // it for markup and show a bold Eve.
    QCOMPARE(header->property("textFormat").toInt(), int(Qt::PlainText));
    QVERIFY2(QTest::qWaitFor([&] { return header->property("text").toString() == label; }),
        qPrintable(header->property("text").toString()));
    // The presenter stops: nobody is named any longer (a share alone goes with its window).
    QVERIFY(shares().stopPresenting(User, m_LastShare));
    QVERIFY(QTest::qWaitFor(
        [&] { return !header || !header->property("text").toString().contains(QLatin1String("Viewing")); }));
}

void TestCommunicationsWindowShare::viewsBackgroundFollowsTheStyle()
{
    Vorn::Webcollab::WebcollabController* controller = m_Rig->sim.session->webcollabController();
    QVERIFY(controller);
    // Nothing has been set yet, so this checks that the controller was given the style's colour
    // when the rig was built, and the second comparison that it follows a later change.
    QCOMPARE(controller->backgroundColor(), m_Style.color(QStringLiteral("darkBackground")));
    m_Style.setColor(QStringLiteral("darkBackground"), QStringLiteral("#123456"));
    QCOMPARE(controller->backgroundColor(), QColor(QStringLiteral("#123456")));
    // The style outlives this test, so the changed colour would otherwise carry over into whatever
    // runs next.
    m_Style.setDefaults();
}

// Supplies main() with a QApplication, which the widgets need. The moc file is included after it
// because the Q_OBJECT class is declared in this source file and not in a header.
QTEST_MAIN(TestCommunicationsWindowShare)
#include "tst_communications_window_share.moc"
