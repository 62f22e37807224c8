// Who is in a desktop share, as the participant rows of the communications window show it over a live
// service and the manager: a contact who presents in a call the user watches, and a conference share
// the user presents in, where only some parties joined. The in-share mark and its tool tip show on the
// rows of people in the share while the user watches or presents, and on no other row.
#include "libqml/components/communications/communications_window.h"
#include "libqml/components/communications/communications_window_manager.h"
#include "libqml/items/qml_tool_tip.h"
#include "libqml/items/tool_tip_view.h"
#include "libqml/qml_types.h"
#include "libqml/utils/style.h"
#include "support/comms_window_rig.h"
#include "support/scene_items.h"
#include "support/sim_fixtures.h"
#include "vorn/controllers/comms_session_controller.h"
#include "vorn/controllers/communication_session.h"
#include "vorn/controllers/dxv_handler.h"
#include "vorn/sim/share_domain.h"
#include "vorn/webcollab/webcollab_base.h"

#include <QApplication>
#include <QQuickItem>
#include <QQuickWidget>
#include <QtTest>

#include <memory>

using Vorn::Controllers::CommunicationSession;
using Vorn::Sim::ShareDomain;
using Vorn::Webcollab::WebcollabBase;

namespace {

const QString User = QStringLiteral("x@example.net");
const QByteArray Contacts = SimFixtures::json(
    "'contacts': [{'id': 1, 'name': 'Ada Berg', 'im': 'ada@example.net', 'numbers': {'work': '+49 30 1'}},"
    " {'id': 2, 'name': 'Ben Kohl', 'im': 'ben@example.net', 'numbers': {'work': '+49 30 2'}},"
    " {'id': 3, 'name': 'Cem Ilgaz', 'im': 'cem@example.net', 'numbers': {'work': '+49 30 3'}}]");
const QString InShareImage = QStringLiteral("qrc:/windows/CommunicationsWindow/Participants/participant_inshare");

} // namespace

class TestParticipantsInShare : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void rowsMarkWhoIsInTheShare_data();
    void rowsMarkWhoIsInTheShare();

private:
    // The user's call with the number, in which the presenter presents (second back end) and the
    // user watches.
    CommunicationSession* watchedCall(const QString& number, const QString& presenter, const QString& name);
    // The user's conference with Ada, Ben and Cem; its share has the joiners, and the user presents.
    CommunicationSession* presentedConference(const QStringList& joiners);
    QQuickWidget* participantsView(CommunicationSession* session) const;
    // The names of the shown rows, each with whether its in-share mark shows.
    QMap<QString, bool> marks(QQuickWidget* view) const;
    // The tool tip the row's in-share mark gives under the mouse.
    QString markToolTip(QQuickWidget* view, const QString& name) const;
    QQuickItem* rowOf(QQuickWidget* view, const QString& name) const;
    ShareDomain& shares() const { return m_Rig->sim.service->shares(); }

    QML::Style m_Style;
    std::unique_ptr<CommsWindowRig> m_Rig;
};

void TestParticipantsInShare::initTestCase()
{
    QCoreApplication::setApplicationName(QStringLiteral("Zarn"));
    qRegisterMetaType<CommunicationSession*>();
    QML::registerQmlTypes();
}

void TestParticipantsInShare::init()
{
    m_Rig = std::make_unique<CommsWindowRig>();
    QVERIFY(m_Rig->signInWired(SimFixtures::oneAccount(Contacts)));
}

void TestParticipantsInShare::cleanup()
{
    m_Rig.reset();
}

CommunicationSession* TestParticipantsInShare::watchedCall(
    const QString& number, const QString& presenter, const QString& name)
{
    CommunicationSession* session = m_Rig->connectedCall(Vorn::MediaEngine::CallBasePtr::AudioCall, number);
    if (!session)
        return nullptr;
    ShareDomain::Offer offer;
    offer.session = session->getId();
    offer.from = presenter;
    offer.fromName = name;
    offer.newLibrary = true;
    offer.size = QSize(160, 90);
    shares().offerShare(User, offer);
    if (!QTest::qWaitFor([session] {
            return session->getWebCollab() && session->getWebCollab()->getState() == WebcollabBase::ConfirmingJoin;
        }))
        return nullptr;
    session->getWebCollab()->acceptParticipantSession();
    return QTest::qWaitFor([session] { return session->getWebCollab()->getState() == WebcollabBase::ViewingShare; })
        ? session
        : nullptr;
}

CommunicationSession* TestParticipantsInShare::presentedConference(const QStringList& joiners)
{
    CommunicationSession* session = m_Rig->connectedCall();
    if (!session || !m_Rig->calls().participantJoins(User, session->getId(), QStringLiteral("+49 30 2"))
        || !m_Rig->calls().participantJoins(User, session->getId(), QStringLiteral("+49 30 3")))
        return nullptr;
    if (!QTest::qWaitFor([session] {
            return session->getDxvHandler() && session->getWebCollab()
                && session->getWebCollab()->getState() == WebcollabBase::Joined;
        }))
        return nullptr;
    for (const QString& joiner : joiners) {
        if (!shares().setParticipant(User, session->getId(), joiner, QString(), true))
            return nullptr;
    }
    session->getDxvHandler()->startShare();
    return QTest::qWaitFor([session] { return session->getWebCollab()->getState() == WebcollabBase::Sharing; })
        ? session
        : nullptr;
}

QQuickWidget* TestParticipantsInShare::participantsView(CommunicationSession* session) const
{
    QML::CommunicationsWindow* window = m_Rig->manager->getCommsWindow(session);
    if (!window)
        return nullptr;
    window->resize(900, 600);
    window->showAndActivate();
    if (!QTest::qWaitForWindowExposed(window))
        return nullptr;
    auto* view = qobject_cast<QQuickWidget*>(window->pane(QStringLiteral("ParticipantsPane")));
    return view && QTest::qWaitFor([view] { return view->isVisible() && view->rootObject(); }) ? view : nullptr;
}

QMap<QString, bool> TestParticipantsInShare::marks(QQuickWidget* view) const
{
    QMap<QString, bool> found;
    QList<QQuickItem*> items;
    SceneItems::collect(view->rootObject(), &items);
    for (QQuickItem* row : qAsConst(items)) {
        if (!row->objectName().startsWith(QLatin1String("participantRow_")) || !row->isVisible())
            continue;
        QQuickItem* mark = SceneItems::named(row, QStringLiteral("inShareButton"));
        found.insert(row->property("displayName").toString(),
            mark && mark->isVisible() && mark->property("image_base").toString() == InShareImage);
    }
    return found;
}

QQuickItem* TestParticipantsInShare::rowOf(QQuickWidget* view, const QString& name) const
{
    QList<QQuickItem*> items;
    SceneItems::collect(view->rootObject(), &items);
    for (QQuickItem* row : qAsConst(items)) {
        if (row->objectName().startsWith(QLatin1String("participantRow_")) && row->isVisible()
            && row->property("displayName").toString() == name)
            return row;
    }
    return nullptr;
}

QString TestParticipantsInShare::markToolTip(QQuickWidget* view, const QString& name) const
{
    QQuickItem* row = rowOf(view, name);
    QQuickItem* mark = row ? SceneItems::named(row, QStringLiteral("inShareButton")) : nullptr;
    auto* tip
        = qobject_cast<QML::QmlToolTip*>(SceneItems::named(view->rootObject(), QStringLiteral("participantsToolTip")));
    if (!mark || !tip)
        return QString();
    // From outside the row onto the mark, so that the mark hears the mouse enter; again while the
    // window still settles under the mouse.
    const auto hover = [view, mark, tip] {
        QTest::mouseMove(view, QPoint(1, view->height() - 1));
        QTest::mouseMove(view, mark->mapToScene(QPointF(mark->width() / 2, mark->height() / 2)).toPoint());
        return tip->view() && !tip->view()->text().isEmpty();
    };
    (void)QTest::qWaitFor(hover);
    return tip->view() ? tip->view()->text() : QString();
}

void TestParticipantsInShare::rowsMarkWhoIsInTheShare_data()
{
    QTest::addColumn<bool>("conference");
    // The call's number and who presents in it (chat address and name), for a call.
    QTest::addColumn<QString>("number");
    QTest::addColumn<QString>("presenter");
    QTest::addColumn<QString>("presenterName");
    // The conference share's parties who joined it (chat addresses).
    QTest::addColumn<QStringList>("joiners");
    // Who leaves the share afterwards; empty for nobody.
    QTest::addColumn<QString>("leaver");
    QTest::addColumn<QStringList>("marked");
    QTest::addColumn<QStringList>("unmarked");

    const QStringList none;
    QTest::newRow("call: the presenter, the user watching")
        << false << "+49 30 1"
        << "ada@example.net"
        << "Ada Berg" << none << QString() << QStringList {QStringLiteral("Ada Berg")} << none;
    // Known by number in the call and by chat address in the share: one row, by the number.
    QTest::newRow("call: a presenter who is no contact")
        << false << "+49 30 7"
        << "eve@example.net"
        << "Eve" << none << QString() << QStringList {QStringLiteral("+49 30 7")} << none;
    QTest::newRow("conference: one party not in the share")
        << true << QString() << QString() << QString()
        << QStringList {QStringLiteral("ada@example.net"), QStringLiteral("ben@example.net")} << QString()
        << QStringList {QStringLiteral("Ada Berg"), QStringLiteral("Ben Kohl")}
        << QStringList {QStringLiteral("Cem Ilgaz")};
    QTest::newRow("conference: a party leaves the share")
        << true << QString() << QString() << QString()
        << QStringList {QStringLiteral("ada@example.net"), QStringLiteral("ben@example.net")}
        << QStringLiteral("ben@example.net") << QStringList {QStringLiteral("Ada Berg")}
        << QStringList {QStringLiteral("Ben Kohl"), QStringLiteral("Cem Ilgaz")};
}

void TestParticipantsInShare::rowsMarkWhoIsInTheShare()
{
    QFETCH(bool, conference);
    QFETCH(QString, number);
    QFETCH(QString, presenter);
    QFETCH(QString, presenterName);
    QFETCH(QStringList, joiners);
    QFETCH(QString, leaver);
    QFETCH(QStringList, marked);
    QFETCH(QStringList, unmarked);

    CommunicationSession* session
        = conference ? presentedConference(joiners) : watchedCall(number, presenter, presenterName);
    QVERIFY(session);
    QQuickWidget* view = participantsView(session);
    QVERIFY(view);
    if (!leaver.isEmpty())
        QVERIFY(shares().setParticipant(User, session->getId(), leaver, QString(), false));

    // Each party's row, with its mark or none; the user's own row is left out.
    const auto expected = [&marked, &unmarked](bool shareUp) {
        QStringList rows;
        for (const QString& name : qAsConst(marked))
            rows << name + (shareUp ? QStringLiteral(": in share") : QStringLiteral(": -"));
        for (const QString& name : qAsConst(unmarked))
            rows << name + QStringLiteral(": -");
        rows.sort();
        return rows;
    };
    const auto shown = [this, view, &marked, &unmarked] {
        const QMap<QString, bool> rows = marks(view);
        QStringList parties;
        for (auto it = rows.cbegin(); it != rows.cend(); ++it) {
            if (marked.contains(it.key()) || unmarked.contains(it.key()))
                parties << it.key() + (it.value() ? QStringLiteral(": in share") : QStringLiteral(": -"));
        }
        return parties;
    };
    QTRY_COMPARE(shown(), expected(true));
    // Each person once: the parties' rows and the user's.
    QCOMPARE(marks(view).size(), marked.size() + unmarked.size() + 1);
    for (const QString& name : qAsConst(marked))
        QCOMPARE(markToolTip(view, name), QStringLiteral("In Share"));

    // The share ends: no row keeps the mark, the call's parties keep their rows.
    session->getWebCollab()->stop();
    QTRY_COMPARE(shown(), expected(false));
}

QTEST_MAIN(TestParticipantsInShare)
#include "tst_participants_in_share.moc"
