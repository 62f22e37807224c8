// The chat pane of a communications window over a live service: the input's height stays within its
// limits, whatever the resizer or the window does.
#include "libqml/components/communications_window.h"
#include "libqml/qml_types.h"
#include "libqml/utils/style.h"
#include "support/comms_window_rig.h"
#include "support/scene_items.h"
#include "support/sim_fixtures.h"
#include "vorn/controllers/comms_session_controller.h"
#include "vorn/controllers/communication_session.h"

#include <QQuickItem>
#include <QQuickWidget>
#include <QtTest>

#include <memory>

using Vorn::Controllers::CommunicationSession;

namespace {

const QByteArray Contacts = SimFixtures::json("'contacts': [{'id': 1, 'name': 'Ada', 'im': 'ada@example.net'}]");

} // namespace

class TstCommsWindowChatPane : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void inputHeightStaysWithinItsLimits();

private:
    QML::CommunicationsWindow* openChat();
    QQuickWidget* chatView() const;
    QQuickItem* item(const QString& name) const;
    // Drags the resizer by dy pixels (negative: up).
    void dragResizer(int dy);

    QML::Style m_Style;
    std::unique_ptr<CommsWindowRig> m_Rig;
};

void TstCommsWindowChatPane::initTestCase()
{
    QCoreApplication::setApplicationName(QStringLiteral("Zarn"));
    qRegisterMetaType<CommunicationSession*>();
    QML::registerQmlTypes();
}

void TstCommsWindowChatPane::init()
{
    m_Rig = std::make_unique<CommsWindowRig>();
    m_Rig->signIn(SimFixtures::oneAccount(Contacts));
}

void TstCommsWindowChatPane::cleanup()
{
    m_Rig.reset();
}

QML::CommunicationsWindow* TstCommsWindowChatPane::openChat()
{
    CommunicationSession* session = m_Rig->controller()->createSession(900);
    session->setState(CommunicationSession::ChatState);
    m_Rig->open(session);
    m_Rig->window->resize(640, 480);
    m_Rig->window->showAndActivate();
    return QTest::qWaitForWindowExposed(m_Rig->window.data()) ? m_Rig->window.data() : nullptr;
}

QQuickWidget* TstCommsWindowChatPane::chatView() const
{
    return qobject_cast<QQuickWidget*>(m_Rig->window->pane(QStringLiteral("ChatWidget")));
}

QQuickItem* TstCommsWindowChatPane::item(const QString& name) const
{
    QQuickItem* root = chatView() ? chatView()->rootObject() : nullptr;
    return name.isEmpty() ? root : SceneItems::named(root, name);
}

void TstCommsWindowChatPane::dragResizer(int dy)
{
    QQuickItem* resizer = item(QStringLiteral("inputResizerArea"));
    QVERIFY(resizer);
    const QPoint start = resizer->mapToScene(QPointF(resizer->width() / 2, resizer->height() / 2)).toPoint();
    QTest::mousePress(chatView(), Qt::LeftButton, Qt::NoModifier, start);
    // In steps, as a hand moves it.
    for (int step = 1; step <= 4; ++step) {
        QMouseEvent move(QEvent::MouseMove, start + QPoint(0, dy * step / 4), chatView()->mapToGlobal(start),
            Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(chatView(), &move);
    }
    QTest::mouseRelease(chatView(), Qt::LeftButton, Qt::NoModifier, start + QPoint(0, dy));
}

void TstCommsWindowChatPane::inputHeightStaysWithinItsLimits()
{
    QVERIFY(openChat());
    QQuickItem* root = item(QString());
    QVERIFY(root);
    QQuickItem* input = item(QStringLiteral("inputArea"));
    QCOMPARE(input->height(), 45.0);
    const int half = qRound(root->height() / 2);
    QVERIFY(half > 45);

    // Up by far too much: half the pane.
    dragResizer(-1000);
    QCOMPARE(input->height(), qreal(half));
    // Down by a little: exactly that much lower.
    dragResizer(20);
    QCOMPARE(input->height(), qreal(half - 20));
    // Down by far too much: the least.
    dragResizer(1000);
    QCOMPARE(input->height(), 45.0);

    // A pane that shrinks cuts a tall input to its new half.
    dragResizer(-1000);
    m_Rig->window->resize(640, 420);
    QTRY_VERIFY(root->height() < 2 * half);
    QTRY_COMPARE(input->height(), qreal(qMax(45, qRound(root->height() / 2))));
}

QTEST_MAIN(TstCommsWindowChatPane)
#include "tst_comms_window_chat_pane.moc"
