// The presence-request dialog of a signed-in session over a live service: requests shown, answered and
// queued, from the mouse and the keyboard.
#include "Utils/presence/presence_rules_ui_helper.h"
#include "isolated_application_main.h"
#include "libqml/window/qml_view.h"
#include "presence_windows_fixture.h"
#include "support/scene_items.h"
#include "vorn/contacts/contact_synchronizer.h"

#include <QQuickItem>
#include <QScreen>
#include <QtTest>

#include <algorithm>

using ApplicationSteps::app;
using namespace PresenceWindows;
using Vorn::Backend::Request;

namespace {

// Gives null for a null window or one that has no view yet, so the result of dialog() can be
// passed in unchecked.
QQuickItem* rootOf(QML::Window* window)
{
    return window && window->view() ? window->view()->rootObject() : nullptr;
}

// A QVERIFY that fails in here leaves only this helper: the test counts as failed, but its caller
// runs on to its own next check.
void clickItem(QQuickWidget* view, QQuickItem* item)
{
    QVERIFY(item);
    // The centre is taken in scene coordinates and used as a position in the view. A 40 by 20
    // button at (100, 60) is clicked at (120, 70).
    const QPointF centre = item->mapToScene(QPointF(item->width() / 2, item->height() / 2));
    // The pointer arrives before the press, as with a real mouse, so the item can react to
    // hovering first.
    QTest::mouseMove(view, centre.toPoint());
    QTest::mouseClick(view, Qt::LeftButton, Qt::NoModifier, centre.toPoint());
}

} // namespace

class TestPresenceWindows : public PresenceWindowsFixture
{
    Q_OBJECT

private slots:
    void initTestCase() { start(); }
    void init() { signIn(); }
    // QtTest runs this after a failed test as well, so the next one does not inherit its session.
    void cleanup() { ApplicationSteps::signOut(); }

    void requestsShowTheDialog();
    void acceptAndDeclineReachTheService();
    void closedDialogShowsAgainForTheNextRequest();
    void failedSynchronisationsDoNotStallTheQueue();
    void buttonsAnswerFromTheKeyboard();
    void manyRequestsStayOnTheScreenAndCanAllBeAnswered_data();
    void manyRequestsStayOnTheScreenAndCanAllBeAnswered();
    void uiHelperTexts_data();
    void uiHelperTexts();
};

void TestPresenceWindows::requestsShowTheDialog()
{
    QML::PresenceRequestDialog* requests = dialog();
    QVERIFY(requests);
    QTRY_VERIFY(requests->isVisible());
    QCOMPARE(requests->windowTitle(), QStringLiteral("Presence Request"));
    QCOMPARE(requests->itemHeight(), 50);
    QCOMPARE(requests->heightExtraSpacing(), 30);
    // One row of 50 for each of the two requests plus 30 around them: 130.
    QCOMPARE(requests->height(), 2 * 50 + 30);
    QQuickItem* root = rootOf(requests);
    QCOMPARE(SceneItems::named(root, "requestLabel")->property("text").toString(),
        QStringLiteral("The following users want to see your presence:"));
    // What the asker calls itself is shown as it is, never as markup.
    QTRY_VERIFY(SceneItems::named(root, "requestName"));
    // Each row has an item of this name; the one found belongs to the first request. The wait
    // above is needed because rows can be created after the window is already visible.
    QQuickItem* name = SceneItems::named(root, "requestName");
    QCOMPARE(name->property("text").toString(), QStringLiteral("<b>Lee</b> Park"));
    // The text property would hold the tags under any format, so the format is checked too: as
    // rich text the name would appear in bold with its tags gone.
    QCOMPARE(name->property("textFormat").toInt(), int(Qt::PlainText));
    QCOMPARE(SceneItems::named(root, "requestJid")->property("text").toString(), QStringLiteral("lee@example.org"));
}

void TestPresenceWindows::acceptAndDeclineReachTheService()
{
    QML::PresenceRequestDialog* requests = dialog();
    QTRY_VERIFY(requests->isVisible());
    QVERIFY(QTest::qWaitForWindowExposed(requests));
    // Forgets what sign-in and the opening dialog sent, so the counts below measure the clicks
    // alone.
    m_Service.clearRequests();

    clickItem(requests->view(), SceneItems::named(rootOf(requests), "acceptButton"));
    QTRY_COMPARE(m_Service.requests(Request::AcceptPresenceRequest).size(), 1);
    QCOMPARE(m_Service.requests(Request::AcceptPresenceRequest).first().payload.value("jid").toString(),
        QStringLiteral("lee@example.org"));
    // The service answers: the row goes, the asker joins the list, the dialog shrinks to one row.
    QTRY_COMPARE(requests->model()->rowCount(), 1);
    QTRY_VERIFY(app()->session()->contactsManager()->getContactByJid(QStringLiteral("lee@example.org")));
    // One row is left: 50 + 30.
    QCOMPARE(requests->height(), 80);
    QTRY_COMPARE(SceneItems::named(rootOf(requests), "requestLabel")->property("text").toString(),
        QStringLiteral("The following user wants to see your presence:"));

    // Looked up again instead of kept from before, since the answered row and its items are gone.
    QTRY_VERIFY(SceneItems::named(rootOf(requests), "declineButton"));
    clickItem(requests->view(), SceneItems::named(rootOf(requests), "declineButton"));
    QTRY_COMPARE(m_Service.requests(Request::DenyPresenceRequest).size(), 1);
    QCOMPARE(m_Service.requests(Request::DenyPresenceRequest).first().payload.value("jid").toString(),
        QStringLiteral("kim@example.org"));
    // Answering the last request empties the dialog, which then hides by itself.
    QTRY_VERIFY(!requests->isVisible());
    QVERIFY(m_Service.presenceRequests().pending(User).isEmpty());
    // Unlike the accepted asker, the declined one must not turn up among the contacts.
    QVERIFY(!app()->session()->contactsManager()->getContactByJid(QStringLiteral("kim@example.org")));
}

void TestPresenceWindows::closedDialogShowsAgainForTheNextRequest()
{
    QML::PresenceRequestDialog* requests = dialog();
    QTRY_VERIFY(requests->isVisible());
    requests->close();
    QVERIFY(!requests->isVisible());
    // Closing only hides the dialog. The same object is handed out afterwards, so the pointer
    // stays good for the checks below.
    QCOMPARE(dialog(), requests);

    QVERIFY(m_Service.presenceRequests().addRequest(User, QStringLiteral("joe@example.org"), QStringLiteral("Joe")));
    QTRY_VERIFY(requests->isVisible());
    // Closing answered nothing: the two earlier requests are still there beside the new one, which
    // makes 180.
    QCOMPARE(requests->height(), 3 * 50 + 30);
    QCOMPARE(requests->model()->rowCount(), 3);
}

void TestPresenceWindows::failedSynchronisationsDoNotStallTheQueue()
{
    QML::PresenceRequestDialog* requests = dialog();
    QTRY_VERIFY(requests->isVisible());
    // The two requests present at sign-in have to finish first, or their synchronisations could
    // fall into the count taken next.
    QTRY_COMPARE(requests->pendingSynchronizations(), 0);
    const int asked = m_Service.requests(Request::SyncContact).size();
    // The directory knows neither: each synchronisation ends in an error, is deleted, and the next
    // one still gets its turn.
    QVERIFY(m_Service.presenceRequests().addRequest(User, QStringLiteral("a@example.org"), QString()));
    QVERIFY(m_Service.presenceRequests().addRequest(User, QStringLiteral("b@example.org"), QString()));
    QTRY_COMPARE(requests->model()->rowCount(), 4);
    QTRY_COMPARE(requests->pendingSynchronizations(), 0);
    // Exactly one synchronisation for each new request: a failed one is not tried again.
    QCOMPARE(m_Service.requests(Request::SyncContact).size(), asked + 2);
    // The synchronisers are children of the dialog. Their deletion may come a little after the
    // count reaches zero, hence the wait.
    QTRY_VERIFY(requests->findChildren<Vorn::Contacts::ContactSynchronizer*>().isEmpty());
}

void TestPresenceWindows::buttonsAnswerFromTheKeyboard()
{
    QML::PresenceRequestDialog* requests = dialog();
    QTRY_VERIFY(requests->isVisible());
    // Keys and active focus need an active window, and then the view itself must have the focus to
    // pass them to its scene.
    requests->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(requests));
    requests->view()->setFocus();
    m_Service.clearRequests();
    // Tab goes from button to button, the one with the focus framed; Space presses it.
    QQuickItem* decline = SceneItems::named(rootOf(requests), "declineButton");
    QVERIFY(decline);
    // Stops at the button; the limit of eight presses ends the loop when the focus never gets
    // there.
    for (int i = 0; i < 8 && !decline->hasActiveFocus(); ++i)
        QTest::keyClick(requests->view(), Qt::Key_Tab);
    QVERIFY(decline->hasActiveFocus());
    // The border is a grouped QML property, so it is an object of its own whose width is read in a
    // second step: 2 with the focus, 0 without.
    QCOMPARE(decline->property("border").value<QObject*>()->property("width").toInt(), 2);
    QCOMPARE(SceneItems::named(rootOf(requests), "acceptButton")
                 ->property("border")
                 .value<QObject*>()
                 ->property("width")
                 .toInt(),
        0);
    QTest::keyClick(requests->view(), Qt::Key_Space);
    QTRY_COMPARE(m_Service.requests(Request::DenyPresenceRequest).size(), 1);
    // The button found was the one in the first row, so it is the first asker who is declined.
    QCOMPARE(m_Service.requests(Request::DenyPresenceRequest).first().payload.value("jid").toString(),
        QStringLiteral("lee@example.org"));
}

void TestPresenceWindows::manyRequestsStayOnTheScreenAndCanAllBeAnswered_data()
{
    QTest::addColumn<bool>("accept");
    QTest::newRow("decline all") << false;
    QTest::newRow("accept all") << true;
}

void TestPresenceWindows::manyRequestsStayOnTheScreenAndCanAllBeAnswered()
{
    QFETCH(bool, accept);
    QML::PresenceRequestDialog* requests = dialog();
    QTRY_VERIFY(requests->isVisible());
    // With the two already there, 62 rows would need 62 * 50 + 30 = 3130 pixels, more than two
    // thirds of an ordinary screen.
    const int asking = 60;
    for (int i = 0; i < asking; ++i)
        QVERIFY(m_Service.presenceRequests().addRequest(User, QStringLiteral("crowd%1@example.net").arg(i), QString()));
    QTRY_COMPARE(requests->model()->rowCount(), asking + 2);

    // The window stays on its screen; the list scrolls to the last request.
    const QRect free = requests->screen()->availableGeometry();
    // The height is capped at two thirds of the free area: 693 when 1040 is available.
    QVERIFY2(requests->height() <= free.height() * 2 / 3, qPrintable(QString::number(requests->height())));
    QVERIFY(requests->height() >= 80);
    // The frame includes the title bar and borders, so these must fit as well.
    QVERIFY(free.contains(requests->frameGeometry()));
    QQuickItem* list = SceneItems::named(rootOf(requests), "requestList");
    QVERIFY(list);
    // Content taller than the list is what makes it scroll. The wait lets the layout settle, and a
    // failure prints both heights.
    QTRY_VERIFY2(list->height() < list->property("contentHeight").toReal(),
        qPrintable(QStringLiteral("%1 %2").arg(list->height()).arg(list->property("contentHeight").toReal())));
    QMetaObject::invokeMethod(list, "positionViewAtEnd");
    const QString last = QStringLiteral("crowd%1@example.net").arg(asking - 1);
    // Collects the items anew at each poll, because the list creates rows while it scrolls.
    const auto lastShown = [&] {
        QList<QQuickItem*> items;
        SceneItems::collect(list, &items);
        return std::any_of(items.cbegin(), items.cend(), [&](QQuickItem* item) {
            // The row's lower edge must lie inside the list, with one pixel allowed for rounding;
            // a row merely created below the edge does not count.
            return item->objectName() == QLatin1String("requestJid") && item->property("text").toString() == last
                && item->isVisible() && item->mapToItem(list, QPointF(0, item->height())).y() <= list->height() + 1;
        });
    };
    QTRY_VERIFY(lastShown());

    // One command answers them all.
    QVERIFY(QTest::qWaitForWindowExposed(requests));
    m_Service.clearRequests();
    QQuickItem* all = SceneItems::named(rootOf(requests), accept ? "acceptAllButton" : "declineAllButton");
    QVERIFY(all && all->isVisible());
    clickItem(requests->view(), all);
    const Request::Kind answer = accept ? Request::AcceptPresenceRequest : Request::DenyPresenceRequest;
    QTRY_COMPARE(m_Service.requests(answer).size(), asking + 2);
    // The count alone would accept 62 answers with one asker answered twice and another left out.
    // The set shows that the addresses differ.
    QSet<QString> answered;
    for (const auto& request : m_Service.requests(answer))
        answered.insert(request.payload.value("jid").toString());
    QCOMPARE(answered.size(), asking + 2);
    QTRY_VERIFY(!requests->isVisible());
    QVERIFY(m_Service.presenceRequests().pending(User).isEmpty());
}

void TestPresenceWindows::uiHelperTexts_data()
{
    // The same number is read as an action by two of the helper's functions and as a status by the
    // third. 0 to 2 have action texts, 4 and 5 have status texts, and 3 and -1 have neither.
    QTest::addColumn<int>("value");
    QTest::addColumn<QString>("actionText");
    QTest::addColumn<bool>("hasParam");
    QTest::addColumn<QString>("statusText");
    // A null QString compares equal to an empty one, so these rows accept either.
    QTest::newRow("0") << 0 << "No rules" << false << QString();
    QTest::newRow("1") << 1 << "Forward to" << true << QString();
    QTest::newRow("2") << 2 << "Silent Alert Mode" << false << QString();
    QTest::newRow("3") << 3 << QString() << false << QString();
    QTest::newRow("4") << 4 << QString() << false << "Unable to save set presence rules. Please try again later.";
    QTest::newRow("5") << 5 << QString() << false << "Unable to load presence rules. Please try again later.";
    QTest::newRow("-1") << -1 << QString() << false << QString();
}

void TestPresenceWindows::uiHelperTexts()
{
    QFETCH(int, value);
    QFETCH(QString, actionText);
    QFETCH(bool, hasParam);
    QFETCH(QString, statusText);
    Utils::PresenceRulesUiHelper helper;
    QCOMPARE(helper.getTextForPresnceRulesAction(value), actionText);
    QCOMPARE(helper.presnceRulesActionHasParam(value), hasParam);
    QCOMPARE(helper.statusText(value), statusText);
}

int main(int argc, char** argv)
{
    return runInIsolatedHome<TestPresenceWindows>(argc, argv);
}

#include "tst_presence_windows.moc"
