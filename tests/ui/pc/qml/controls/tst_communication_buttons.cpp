/*
 * Checks the row of communication buttons that QML builds from an actions provider: which buttons
 * appear and where, and how clicks, hovering, disabling, new actions and drops reach the actions
 * behind them. init() makes a factory, a provider and a source for each test row, load() hands the
 * provider to the scene as the model, and cleanup() takes them down again. Control is followed in
 * both directions: gestures in the scene must arrive as actionTriggered signals, and changes made
 * on the provider or its actions must show in the buttons. Some tests also require that no warning
 * is logged meanwhile.
 */
#include "libqml/utils/style.h"
#include "support/build_tree.h"
#include "support/listed_source.h"
#include "support/qml_scene.h"
#include "vorn/actions/action.h"
#include "vorn/actions/actions_provider_factory.h"
#include "vorn/actions/provider.h"
#include "vorn/actions/source.h"

#include <QDropEvent>
#include <QMimeData>
#include <QQuickItem>
#include <QResource>
#include <QSignalSpy>
#include <QtTest>

#include <memory>

using Vorn::Actions::Action;

namespace {

// Collects the warnings written while it lives.
class WarningCapture
{
public:
    // The list is set before the handler is installed, so the first message already has a place to
    // go. The previous handler is kept for the destructor and receives nothing in between.
    WarningCapture() { s_Lines = &m_Lines, m_Previous = qInstallMessageHandler(handler); }
    ~WarningCapture()
    {
        // The handler goes before the list it writes to.
        qInstallMessageHandler(m_Previous);
        s_Lines = nullptr;
    }
    const QStringList& lines() const { return m_Lines; }

private:
    // Qt takes a plain function here, which carries no object, so the handler finds its list
    // through s_Lines. Debug and info messages are dropped; warnings and anything graver are kept.
    static void handler(QtMsgType type, const QMessageLogContext&, const QString& message)
    {
        if (type != QtDebugMsg && type != QtInfoMsg && s_Lines)
            s_Lines->append(message);
    }

    // The list of the capture now alive, or null without one. There is a single slot for the whole
    // program, so two captures must not overlap: when the inner one ended, the outer one would
    // collect nothing more.
    static QStringList* s_Lines;
    QStringList m_Lines;
    QtMessageHandler m_Previous;
};

QStringList* WarningCapture::s_Lines = nullptr;

QString buttonName(int id)
{
    // Must match the object names of the buttons in the scene: id 7 gives "action7".
    return QStringLiteral("action%1").arg(id);
}

} // namespace

class TstCommunicationButtons : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    // Runs before each data row, not just once per test function, so a row may disable or replace
    // actions without affecting the next.
    void init();
    void cleanup();

    void buttonPerCommunicationAction_data();
    void buttonPerCommunicationAction();
    void clickTriggersTheAction();
    void buttonFollowsTheActionsState();
    void hoverShowsTheActionsText_data();
    void hoverShowsTheActionsText();
    void newActionsReplaceTheButtons();
    void droppedContactsTriggerTheAction_data();
    void droppedContactsTriggerTheAction();

private:
    bool load(QmlScene& scene);

    QML::Style m_Style;
    // Left to themselves, members are destroyed in reverse order, which would take the source
    // before the provider that was given it. cleanup() therefore resets them explicitly.
    std::unique_ptr<Vorn::Actions::ActionsProviderFactory> m_Factory;
    std::unique_ptr<Vorn::Actions::Provider> m_Provider;
    std::unique_ptr<ListedSource> m_Source;
};

void TstCommunicationButtons::initTestCase()
{
    // The button images come with the default theme.
    QVERIFY(QResource::registerResource(BuildTree::path(ZARN_INSTALL_DIR "/themes/default/resources.rcc")));
}

void TstCommunicationButtons::init()
{
    m_Factory = std::make_unique<Vorn::Actions::ActionsProviderFactory>(
        nullptr, Vorn::Utils::SharedPointer<Vorn::Contacts::Contacts>(), nullptr);
    // The factory returns a raw pointer, which the test owns from here on.
    m_Provider.reset(m_Factory->createActionsProvider(nullptr, true));
    // The source starts with Chat while the accepted actions below start with Call. The expected
    // positions follow the accepted list, so a button order taken from the source would fail.
    m_Source = std::make_unique<ListedSource>(QList<int> {Action::Chat, Action::Call, Action::CallFromPhone,
        Action::VideoCall, Action::ShareDesktop, Action::ViewProfile});
    m_Provider->setAcceptedActions(
        {Action::Call, Action::ViewProfile, Action::IvqCall, Action::VideoCall, Action::Chat, Action::Webcollab}, true);
    m_Provider->setActionSource(m_Source.get());
}

void TstCommunicationButtons::cleanup()
{
    // The provider goes first, because it was handed the source as a raw pointer. The scenes that
    // show it are local to the tests and are gone by now.
    m_Provider.reset();
    m_Source.reset();
    m_Factory.reset();
}

bool TstCommunicationButtons::load(QmlScene& scene)
{
    // The name has to exist before the text is loaded, because the model binding reads
    // testProvider as soon as it is evaluated. init() must have made the provider by then.
    scene.setContextProperty(QStringLiteral("testProvider"), m_Provider.get());
    scene.useManualClock();
    return scene.loadText("import QtQuick 2.15\n"
                          "import controls.CommunicationButtons 1.0\n"
                          "Item { width: 300; height: 60\n"
                          "  CommunicationButtons { objectName: \"buttons\"; model: testProvider; helper: qmlHelper }\n"
                          "}\n");
}

void TstCommunicationButtons::buttonPerCommunicationAction_data()
{
    QTest::addColumn<int>("id");
    QTest::addColumn<QString>("imageBase");
    QTest::addColumn<int>("x");

    // In the provider's order; View Profile has no button and takes no room.
    QTest::newRow("call") << int(Action::Call) << "qrc:/windows/MainWindow/call" << 0;
    // Each visible button is 35 wide, so the second starts at 35 and the third at 70. View Profile
    // is accepted between Call and this one; if it took room, this would be 70.
    QTest::newRow("desk phone") << int(Action::IvqCall) << "qrc:/windows/MainWindow/ivq_call" << 35;
    QTest::newRow("video") << int(Action::VideoCall) << "qrc:/windows/MainWindow/videocall" << 70;
    QTest::newRow("chat") << int(Action::Chat) << "qrc:/windows/MainWindow/chat" << 105;
    QTest::newRow("share") << int(Action::Webcollab) << "qrc:/windows/MainWindow/webcollab" << 140;
}

void TstCommunicationButtons::buttonPerCommunicationAction()
{
    QFETCH(int, id);
    QFETCH(QString, imageBase);
    QFETCH(int, x);

    QmlScene scene;
    QVERIFY2(load(scene), qPrintable(scene.errors()));
    QQuickItem* button = scene.item(buttonName(id));
    // A failed QVERIFY returns from the test, so the lines below never use a null button.
    QVERIFY(button);
    QVERIFY(button->isVisible());
    QCOMPARE(button->property("image_base").toString(), imageBase);
    QCOMPARE(button->x(), qreal(x));
    QCOMPARE(QSizeF(button->width(), button->height()), QSizeF(35, 35));
    // The expected colors are read from the style rather than written out, so the test holds when
    // their values change.
    QCOMPARE(button->property("activeColor").value<QColor>(),
        QColor(m_Style.colors().value(QStringLiteral("bottomBarActiveButtonBackground")).toString()));
    QCOMPARE(button->property("hoverColor").value<QColor>(),
        QColor(m_Style.colors().value(QStringLiteral("bottomBarHoverButtonBackground")).toString()));
    // The theme's image shows.
    QQuickItem* normal = button->findChild<QQuickItem*>(QStringLiteral("normalImage"));
    QCOMPARE(normal->property("source").toUrl(), QUrl(imageBase + QStringLiteral("_normal.png")));
    // The source can be right while the image is absent; this status is reached only once the file
    // has been loaded, which relies on the resources from initTestCase().
    QCOMPARE(normal->property("status").toInt(), 1); // Image.Ready

    QQuickItem* profile = scene.item(buttonName(Action::ViewProfile));
    QVERIFY(profile);
    QVERIFY(!profile->isVisible());
    // Six actions are accepted and one has no visible button, which leaves 5 * 35 = 175.
    QCOMPARE(scene.item(QStringLiteral("buttons"))->width(), 5 * 35.0);
}

void TstCommunicationButtons::clickTriggersTheAction()
{
    QmlScene scene;
    QVERIFY2(load(scene), qPrintable(scene.errors()));
    QList<int> triggered;
    // The lambda writes to a local list, so the connection must not outlast this row; it ends when
    // cleanup() destroys the provider.
    connect(m_Provider.get(), &Vorn::Actions::Provider::actionTriggered, this,
        [&triggered](Vorn::Actions::ActionData& data, Vorn::Actions::Source&) { triggered << data.getId(); });
    QSignalSpy hidden(scene.item(QStringLiteral("buttons")), SIGNAL(hideTooltip()));

    scene.click(buttonName(Action::VideoCall));
    scene.click(buttonName(Action::Chat));
    QCOMPARE(triggered, (QList<int> {Action::VideoCall, Action::Chat}));
    // At least two, one for each click: moving the pointer from one button to the other can hide a
    // tooltip too.
    QVERIFY(hidden.count() >= 2);
}

void TstCommunicationButtons::buttonFollowsTheActionsState()
{
    QmlScene scene;
    QVERIFY2(load(scene), qPrintable(scene.errors()));
    QList<int> triggered;
    connect(m_Provider.get(), &Vorn::Actions::Provider::actionTriggered, this,
        [&triggered](Vorn::Actions::ActionData& data, Vorn::Actions::Source&) { triggered << data.getId(); });

    QQuickItem* call = scene.item(buttonName(Action::Call));
    QCOMPARE(call->property("enabled").toBool(), true);
    // The change is made on the action, not on the button, to show that the button keeps following
    // it after loading.
    m_Provider->getActionById(Action::Call)->setEnabled(false);
    QCOMPARE(call->property("enabled").toBool(), false);
    scene.click(buttonName(Action::Call));
    QVERIFY(triggered.isEmpty());

    m_Provider->getActionById(Action::Call)->setEnabled(true);
    scene.click(buttonName(Action::Call));
    // Exactly one entry, so the click made while the action was disabled was not saved up and
    // delivered later.
    QCOMPARE(triggered, QList<int> {Action::Call});
}

void TstCommunicationButtons::hoverShowsTheActionsText_data()
{
    QTest::addColumn<int>("id");
    QTest::addColumn<bool>("enabled");
    QTest::addColumn<QString>("tooltip");

    QTest::newRow("call") << int(Action::Call) << true << "Call";
    QTest::newRow("desk phone") << int(Action::IvqCall) << true << "Call from Phone";
    QTest::newRow("video") << int(Action::VideoCall) << true << "Video Call";
    QTest::newRow("chat") << int(Action::Chat) << true << "Chat";
    QTest::newRow("share") << int(Action::Webcollab) << true << "Share Desktop";
    // A disabled button still says what it would do.
    QTest::newRow("disabled call") << int(Action::Call) << false << "Call";
}

void TstCommunicationButtons::hoverShowsTheActionsText()
{
    QFETCH(int, id);
    QFETCH(bool, enabled);
    QFETCH(QString, tooltip);

    QmlScene scene;
    QVERIFY2(load(scene), qPrintable(scene.errors()));
    m_Provider->getActionById(id)->setEnabled(enabled);
    QQuickItem* buttons = scene.item(QStringLiteral("buttons"));
    QSignalSpy shown(buttons, SIGNAL(showTooltip(QString)));
    QSignalSpy hidden(buttons, SIGNAL(hideTooltip()));

    // Straight up from below the button and back, so that no other button is crossed.
    const QPoint below = scene.viewPos(scene.item(buttonName(id))) + QPoint(0, 35);
    scene.moveMouseTo(below);
    // On its way to the starting point the pointer may have entered or left buttons, so the counts
    // start here.
    shown.clear();
    hidden.clear();
    // The window here has no actions provider of its own, which counts as none.
    WarningCapture warnings;
    scene.hover(buttonName(id));
    QCOMPARE(shown.count(), 1);
    QCOMPARE(shown.first().first().toString(), tooltip);
    QCOMPARE(hidden.count(), 0);
    scene.moveMouseTo(below);
    // Leaving hides the tooltip once and must not show it again, hence the unchanged count of one
    // below.
    QCOMPARE(hidden.count(), 1);
    QCOMPARE(shown.count(), 1);
    QVERIFY2(warnings.lines().isEmpty(), qPrintable(warnings.lines().join(QLatin1Char('\n'))));
}

void TstCommunicationButtons::newActionsReplaceTheButtons()
{
    QmlScene scene;
    QVERIFY2(load(scene), qPrintable(scene.errors()));
    QVERIFY(scene.item(buttonName(Action::VideoCall)));

    // Spans the whole replacement, so a binding in an old button that complains about its vanished
    // action fails the test.
    WarningCapture warnings;
    m_Provider->setAcceptedActions({Action::Chat}, true);
    // Objects released with deleteLater() stay until this event is handled. Without it the old
    // Video Call button could still be found below.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCOMPARE(scene.item(buttonName(Action::VideoCall)), nullptr);
    QVERIFY(scene.item(buttonName(Action::Chat)));
    // Polled while events are processed, as the row may be laid out again only after the call has
    // returned.
    QTRY_COMPARE(scene.item(QStringLiteral("buttons"))->width(), 35.0);
    QVERIFY2(warnings.lines().isEmpty(), qPrintable(warnings.lines().join(QLatin1Char('\n'))));

    // Finding the Chat button is not enough: it must also be connected to the action that the
    // provider now holds.
    QList<int> triggered;
    connect(m_Provider.get(), &Vorn::Actions::Provider::actionTriggered, this,
        [&triggered](Vorn::Actions::ActionData& data, Vorn::Actions::Source&) { triggered << data.getId(); });
    scene.click(buttonName(Action::Chat));
    QCOMPARE(triggered, QList<int> {Action::Chat});
}

void TstCommunicationButtons::droppedContactsTriggerTheAction_data()
{
    QTest::addColumn<QString>("type");
    QTest::addColumn<bool>("enabled");
    QTest::addColumn<bool>("triggers");
    // Only this row triggers. The others change either the type or the enabled state, so each
    // condition is seen to matter by itself.
    QTest::newRow("contacts") << "application/zarn.contact" << true << true;
    QTest::newRow("active communications") << "application/zarn.activecomm.contact" << true << false;
    QTest::newRow("files") << "text/uri-list" << true << false;
    QTest::newRow("contacts on a disabled action") << "application/zarn.contact" << false << false;
}

void TstCommunicationButtons::droppedContactsTriggerTheAction()
{
    QFETCH(QString, type);
    QFETCH(bool, enabled);
    QFETCH(bool, triggers);

    QmlScene scene;
    QVERIFY2(load(scene), qPrintable(scene.errors()));
    QList<int> triggered;
    connect(m_Provider.get(), &Vorn::Actions::Provider::actionTriggered, this,
        [&triggered](Vorn::Actions::ActionData& data, Vorn::Actions::Source&) { triggered << data.getId(); });
    QQuickItem* chat = scene.item(buttonName(Action::Chat));
    QVERIFY(chat);
    if (!enabled)
        chat->property("action").value<Vorn::Actions::Action*>()->setEnabled(false);

    QMimeData data;
    // The payload is the same in every row, so the outcome depends only on the type and the
    // action's state.
    data.setData(type, "3,5");
    const QPoint pos = scene.viewPos(chat);
    // The enter event has to come first, because Qt Quick passes a drop on to the item that
    // accepted the drag when it entered. Both events are sent synchronously and only point to the
    // data, which therefore lives until the end of the test.
    QDragEnterEvent enter(pos, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(scene.view(), &enter);
    QDropEvent drop(pos, Qt::CopyAction, &data, Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(scene.view(), &drop);

    QCOMPARE(triggered, triggers ? QList<int> {Action::Chat} : QList<int> {});
    // A drop that triggers nothing must also stay unaccepted, so that its sender can tell it was
    // refused.
    QCOMPARE(drop.isAccepted(), triggers);
}

QTEST_MAIN(TstCommunicationButtons)
#include "tst_communication_buttons.moc"
