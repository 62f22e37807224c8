// The share pane alone, without a window: the second share back end's error texts by the kind of
// error, in the language in force, a share that never came, and (over a signed-in session of the
// simulated service) the user's answer to a share offered, reaching the service, and the toast when
// the user starts presenting.
#include "Utils/text/string_helper.h"
#include "libqml/components/communications/share_pane.h"
#include "libqml/components/communications/webcollab_sharing_notification.h"
#include "libqml/utils/style.h"
#include "support/comms_window_rig.h"
#include "support/marking_translator.h"
#include "support/qml_test_main.h"
#include "vorn/controllers/dxv_handler.h"
#include "vorn/sim/share_domain.h"
#include "vorn/webcollab/webcollab_base.h"

#include <QApplication>
#include <QSignalSpy>
#include <QWidget>
#include <QtTest>

using QML::Communications::PaneContext;
using QML::Communications::SharePane;

// The error tests hand the pane a code and a kind and compare its text with the one
// Utils::StringHelper gives. The tests with a share first let offered() place one at the simulated
// service and wait until the user is asked to join. They then build the pane on that session, call
// connectWebcollab() and emit the user's answer as a signal of the pane. What follows is read from
// the service's request log, the share's state or the application's open widgets, mostly by
// waiting, since it comes through the event loop.
class TestSharePane : public QObject
{
    Q_OBJECT

private slots:
    void dxvErrorIsWordedByItsKind_data();
    void dxvErrorIsWordedByItsKind();
    void dxvErrorFollowsALanguageChange();
    void noShareLeavesTheStateAlone();
    void answerToAnOfferedShareReachesTheService_data();
    void answerToAnOfferedShareReachesTheService();
    void ownShareShowsTheToast();

private:
    // The session of a share the service offers the user, once it asks the user to join.
    static Vorn::Controllers::CommunicationSession* offered(CommsWindowRig& rig, bool newLibrary, bool owner);

    // The toast's scene.
    QML::Style m_Style;
    // Fills the window field of the pane's context in each test and outlives the panes, which live
    // on the stack.
    QWidget m_Window;
};

// The expected texts come from the helper and not from literals, so the table checks which helper
// function the pane picks and which code it passes on, while the wording may change freely.
void TestSharePane::dxvErrorIsWordedByItsKind_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("text");
    QTest::newRow("start") << 0 << 12 << Utils::StringHelper::shareStartErrorText(12);
    QTest::newRow("join") << 1 << 13 << Utils::StringHelper::shareJoinErrorText(13);
    QTest::newRow("initiate") << 2 << 14 << Utils::StringHelper::shareInitiateErrorText(14);
    // A kind outside 0 to 2 falls back to the wording for initiating a share, so the user still
    // gets a text.
    QTest::newRow("other kind") << 7 << 15 << Utils::StringHelper::shareInitiateErrorText(15);
}

void TestSharePane::dxvErrorIsWordedByItsKind()
{
    QFETCH(int, kind);
    QFETCH(int, code);
    QFETCH(QString, text);
    // Checks the row itself: an empty expected text would also match a pane that shows nothing.
    QVERIFY(!text.isEmpty());
    SharePane pane(PaneContext {nullptr, nullptr, nullptr, &m_Window}, nullptr);
    QSignalSpy changed(&pane, &SharePane::dxvErrorChanged);
    QCOMPARE(pane.dxvError(), QString());

    pane.onDXVerror(DXVClient::DXVLIBERROR(code), DXVClient::ErrorType(kind));
    QCOMPARE(changed.count(), 1);
    QCOMPARE(pane.dxvError(), text);
    QCOMPARE(pane.property("dxvError").toString(), text);
}

void TestSharePane::dxvErrorFollowsALanguageChange()
{
    SharePane pane(PaneContext {nullptr, nullptr, nullptr, &m_Window}, nullptr);
    QSignalSpy changed(&pane, &SharePane::dxvErrorChanged);
    // Nothing shown: nothing to tell again.
    pane.retranslate();
    QCOMPARE(changed.count(), 0);

    pane.onDXVerror(DXVClient::DXVLIBERROR(13), DXVClient::ErrorType(1));
    const QString english = pane.dxvError();
    QVERIFY(!english.isEmpty());
    // The context is the helper's and not the pane's, because the share error texts are translated
    // there.
    MarkingTranslator marking("Utils::StringHelper");
    QCoreApplication::installTranslator(&marking);
    pane.retranslate();
    // The first signal came from the error, the second from retranslate().
    QCOMPARE(changed.count(), 2);
    QCOMPARE(pane.dxvError(), QLatin1Char('<') + english + QLatin1Char('>'));
    QCoreApplication::removeTranslator(&marking);
    // Read without another retranslate(), so the pane must keep kind and code and word them at
    // each read.
    QCOMPARE(pane.dxvError(), english);
}

void TestSharePane::noShareLeavesTheStateAlone()
{
    SharePane pane(PaneContext {nullptr, nullptr, nullptr, &m_Window}, nullptr);
    QSignalSpy state(&pane, &SharePane::shareStateChanged);
    QSignalSpy share(&pane, &SharePane::shareChanged);
    // None of these four calls has a session or a share to work on. Each must return quietly,
    // leaving the state at 0 and sending no signal.
    pane.connectWebcollab();
    pane.onShareStateChanged();
    pane.addShareNotifications(true, nullptr);
    pane.removeShareNotifications(nullptr);
    QCOMPARE(pane.shareState(), 0);
    QCOMPARE(state.count(), 0);
    QCOMPARE(share.count(), 0);
}

void TestSharePane::answerToAnOfferedShareReachesTheService_data()
{
    QTest::addColumn<bool>("accept");
    QTest::newRow("accepted") << true;
    QTest::newRow("ignored") << false;
}

void TestSharePane::answerToAnOfferedShareReachesTheService()
{
    using Vorn::Backend::Request;
    using Vorn::Webcollab::WebcollabBase;
    QFETCH(bool, accept);
    CommsWindowRig rig;
    rig.signIn(SimFixtures::oneAccount(SimFixtures::json("'contacts': []")));
    Vorn::Controllers::CommunicationSession* session = offered(rig, false, false);
    QVERIFY(session);
    SharePane pane(PaneContext {session, rig.sim.session.get(), rig.factory.get(), &m_Window}, nullptr);
    pane.connectWebcollab();
    // The share reached this state before the pane existed, so connectWebcollab() has to read the
    // current state and cannot rely on a later change signal.
    QCOMPARE(pane.shareState(), int(WebcollabBase::ConfirmingJoin));
    // Created after connecting, so it counts only the changes that follow the answer.
    QSignalSpy state(&pane, &SharePane::shareStateChanged);

    if (accept) {
        // Emitting the pane's signal plays the part of the scene when the user accepts.
        emit pane.invitationAccepted();
        QTRY_COMPARE(rig.sim.service->requests(Request::JoinShare).size(), 1);
        // The pane follows the share's state as it moves on.
        QTRY_VERIFY(pane.shareState() != int(WebcollabBase::ConfirmingJoin));
        QVERIFY(state.count() >= 1);
        // The two answers exclude each other: accepting must not also decline, and the other
        // branch checks the reverse.
        QCOMPARE(rig.sim.service->requests(Request::DeclineShare).size(), 0);
    } else {
        emit pane.invitationIgnored();
        QTRY_COMPARE(rig.sim.service->requests(Request::DeclineShare).size(), 1);
        // Declining must also end the offer at the service, so the user's list of shares runs
        // empty.
        QTRY_VERIFY(rig.sim.service->shares().shares(CommsWindowRig::user()).isEmpty());
        QCOMPARE(rig.sim.service->requests(Request::JoinShare).size(), 0);
    }
}

// Returns null if the user is not asked to join before the wait runs out, even when the session
// itself was found. Callers must check the result before using it.
Vorn::Controllers::CommunicationSession* TestSharePane::offered(CommsWindowRig& rig, bool newLibrary, bool owner)
{
    using Vorn::Webcollab::WebcollabBase;
    Vorn::Sim::ShareDomain::Offer offer;
    offer.from = QStringLiteral("ada@example.net");
    offer.fromName = QStringLiteral("Ada Berg");
    offer.newLibrary = newLibrary;
    offer.sessionOwner = owner;
    offer.size = QSize(160, 90);
    // The service's id for the share is also the id under which the controller lists the session.
    const int id = rig.sim.service->shares().offerShare(CommsWindowRig::user(), offer);
    Vorn::Controllers::CommunicationSession* session = nullptr;
    const bool asked = QTest::qWaitFor([&] {
        // Looked up again on each poll, since the session appears only once the offer has arrived,
        // and its web collaboration may follow later.
        session = rig.controller()->findSession(id);
        return session && session->getWebCollab()
            && session->getWebCollab()->getState() == WebcollabBase::ConfirmingJoin;
    });
    return asked ? session : nullptr;
}

void TestSharePane::ownShareShowsTheToast()
{
    using Vorn::Webcollab::WebcollabBase;
    // The toast is looked for among the application's top-level widgets, as the test has no
    // pointer to it from the pane.
    const auto toasts = [] {
        QList<QML::WebcollabSharingNotification*> found;
        for (QWidget* widget : QApplication::topLevelWidgets()) {
            if (auto* toast = qobject_cast<QML::WebcollabSharingNotification*>(widget))
                found << toast;
        }
        return found;
    };
    CommsWindowRig rig;
    rig.signIn(SimFixtures::oneAccount(SimFixtures::json("'contacts': []")));
    Vorn::Controllers::CommunicationSession* session = offered(rig, true, true);
    QVERIFY(session);
    QVERIFY(session->getDxvHandler());
    SharePane pane(rig.paneContext(session, &m_Window), nullptr);
    pane.connectWebcollab();
    emit pane.invitationAccepted();
    // The join must be under way before the user can present.
    QTRY_VERIFY(session->getWebCollab()->getState() != WebcollabBase::ConfirmingJoin);
    // Joining alone shows no toast; it belongs to the start of presenting.
    QCOMPARE(toasts().size(), 0);

    session->getDxvHandler()->startShare();
    QTRY_COMPARE(session->getWebCollab()->getState(), int(WebcollabBase::Sharing));
    QTRY_COMPARE(toasts().size(), 1);
    // Pausing and going on is the same share: no second toast.
    session->getWebCollab()->stopShare();
    QTRY_COMPARE(session->getWebCollab()->getState(), int(WebcollabBase::SharePaused));
    session->getDxvHandler()->startShare();
    QTRY_COMPARE(session->getWebCollab()->getState(), int(WebcollabBase::Sharing));
    // A second toast would come through the event loop, so it gets time to appear before the
    // count.
    QTest::qWait(50);
    QCOMPARE(toasts().size(), 1);
    // Removes the toast before the test ends, so that it does not stay open beyond it.
    qDeleteAll(toasts());
}

ZARN_QML_TEST_MAIN(TestSharePane)
#include "tst_share_pane.moc"
