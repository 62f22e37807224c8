// Controls of the communications window's footer and security bar, each built alone: the dial pad
// button ignores the click that follows its own change, the Call button is held back after a hang-up,
// the call's classification reads as the server reports it, and the microphone button is enabled
// only for a connected call with sound controls.
#include "libqml/utils/style.h"
#include "support/qml_scene.h"

#include <QQuickItem>
#include <QtTest>

// Builds one small QML text per test slot in a QmlScene of its own, changes it by clicks or
// property writes on items found by objectName, and reads the outcome back from the same items. A
// slot ending in _data fills the table for the slot of the same name, which QtTest runs once per
// row. The slots share nothing but m_Style, so they do not depend on their order.
class TstCommsWindowControls : public QObject
{
    Q_OBJECT

private slots:
    void dialpadButtonIgnoresTheClickAfterItsChange();
    void hangUpHoldsTheCallButton_data();
    void hangUpHoldsTheCallButton();
    void callClassificationText_data();
    void callClassificationText();
    void microphoneButtonEnabled_data();
    void microphoneButtonEnabled();
    void userShowsOnceAmongTheParticipants_data();
    void userShowsOnceAmongTheParticipants();

private:
    // Built with the test object, so it exists before the first scene and outlives the last one.
    QML::Style m_Style;
};

void TstCommsWindowControls::dialpadButtonIgnoresTheClickAfterItsChange()
{
    QmlScene scene;
    // Time moves by advance(), so the waits below do not depend on how fast the machine runs.
    scene.useManualClock();
    // The root item plays the window: it counts the signals and feeds the new value back through
    // the dialpadVisible binding. That returning value is the button's own change, which starts
    // the time in which clicks are ignored.
    QVERIFY2(
        scene.loadText("import QtQuick 2.15\n"
                       "import windows.CommunicationsWindow.Footer 1.0\n"
                       "Item { id: root; width: 300; height: 40\n"
                       "  property bool dialpadShown: false\n"
                       "  property int toggles: 0\n"
                       "  FooterButtons { objectName: \"buttons\"; hasCall: true; dialpadVisible: root.dialpadShown\n"
                       "    onDialpadToggled: visible => { root.toggles++; root.dialpadShown = visible } }\n"
                       "}\n"),
        qPrintable(scene.errors()));
    scene.click(QStringLiteral("dialpadButton"));
    QCOMPARE(scene.property(QString(), "dialpadShown").toBool(), true);
    QVERIFY(scene.property(QStringLiteral("dialpadButton"), "active").toBool());

    // The press that closes the dial pad by taking its activation comes right after: ignored.
    scene.advance(100);
    scene.click(QStringLiteral("dialpadButton"));
    // The count is compared as well as the state: two toggles that cancel each other would leave
    // dialpadShown unchanged.
    QCOMPARE(scene.property(QString(), "toggles").toInt(), 1);
    QCOMPARE(scene.property(QString(), "dialpadShown").toBool(), true);

    // Now 300 ms after the change and 200 ms after the ignored click, a click counts again:
    // ignored at 100, taken at 300.
    scene.advance(200);
    scene.click(QStringLiteral("dialpadButton"));
    QCOMPARE(scene.property(QString(), "toggles").toInt(), 2);
    QCOMPARE(scene.property(QString(), "dialpadShown").toBool(), false);
}

void TstCommsWindowControls::hangUpHoldsTheCallButton_data()
{
    QTest::addColumn<QString>("before");
    QTest::addColumn<bool>("held");

    // A call that had been connected holds the button, whoever put it on hold; the two calls that
    // were not yet answered do not.
    QTest::newRow("connected call hung up") << "InACall" << true;
    QTest::newRow("held call hung up") << "OnHold" << true;
    QTest::newRow("call held by the peer hung up") << "OnHoldByPeer" << true;
    QTest::newRow("unanswered call cancelled") << "WaitingForThem" << false;
    QTest::newRow("incoming call declined") << "WaitingForUs" << false;
}

void TstCommsWindowControls::hangUpHoldsTheCallButton()
{
    QFETCH(QString, before);
    QFETCH(bool, held);

    QmlScene scene;
    scene.useManualClock();
    // The state's name is pasted into the QML text, so "OnHold" gives callState: K.Call.OnHold and
    // the guard starts in that state without any change to react to.
    QVERIFY2(scene.loadText("import QtQuick 2.15\n"
                            "import Kalvos 1.0 as K\n"
                            "import windows.CommunicationsWindow.Footer 1.0\n"
                            "Item { width: 100; height: 40\n"
                            "  HangUpGuard { objectName: \"guard\"; callState: K.Call."
                 + before.toLatin1() + " }\n}\n"),
        qPrintable(scene.errors()));
    QVERIFY(!scene.property(QStringLiteral("guard"), "holding").toBool());
    // The change to 0 plays the hang-up. What the guard does depends on the state it left, which
    // is why the rows differ only in that.
    scene.setProperty(QStringLiteral("guard"), "callState", 0);
    QCOMPARE(scene.property(QStringLiteral("guard"), "holding").toBool(), held);
    // A hold must last at 1900 ms and be over at 2100 ms. Rows without a hold expect false at all
    // three checks.
    scene.advance(1900);
    QCOMPARE(scene.property(QStringLiteral("guard"), "holding").toBool(), held);
    scene.advance(200);
    QVERIFY(!scene.property(QStringLiteral("guard"), "holding").toBool());
}

void TstCommsWindowControls::callClassificationText_data()
{
    QTest::addColumn<bool>("subscribed");
    QTest::addColumn<QString>("classification");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("offersMenu");

    // The classification is filled in on purpose: without a subscription the error text must win
    // over "SECRET", and no menu is offered.
    QTest::newRow("server error") << false << "SECRET"
                                  << "Unavailable due to server error" << false;
    // The bar is changeable in this row too, yet an empty classification shows no arrow.
    QTest::newRow("none set") << true << ""
                              << "Unclassified" << false;
    QTest::newRow("classified") << true << "SECRET"
                                << "SECRET" << true;
    QTest::newRow("markup stays text") << true << "<b>TOP</b>"
                                       << "<b>TOP</b>" << true;
}

void TstCommsWindowControls::callClassificationText()
{
    QFETCH(bool, subscribed);
    QFETCH(QString, classification);
    QFETCH(QString, text);
    QFETCH(bool, offersMenu);

    QmlScene scene;
    QVERIFY2(
        scene.loadText("import QtQuick 2.15\n"
                       "import windows.CommunicationsWindow.Security 1.0\n"
                       "CallSecurityBar { objectName: \"bar\"; classificationsEnabled: true; changeable: true }\n"),
        qPrintable(scene.errors()));
    // Both values are set after loading, so the bar's bindings have to follow a change. The
    // results are checked so that a misnamed property fails here.
    QVERIFY(scene.setProperty(QStringLiteral("bar"), "subscribed", subscribed));
    QVERIFY(scene.setProperty(QStringLiteral("bar"), "classification", classification));
    QCOMPARE(scene.property(QStringLiteral("callSecurityText"), "text").toString(), text);
    // The text property returns "<b>TOP</b>" whatever the format, so the comparison above cannot
    // tell whether the tags would be drawn or turned into bold type.
    QCOMPARE(scene.property(QStringLiteral("callSecurityText"), "textFormat").toInt(), int(Qt::PlainText));
    QCOMPARE(scene.item(QStringLiteral("callSecurityArrow"))->isVisible(), offersMenu);
    QCOMPARE(scene.property(QStringLiteral("callSecurityLabel"), "text").toString(), QStringLiteral("Call Security:"));
}

void TstCommsWindowControls::microphoneButtonEnabled_data()
{
    QTest::addColumn<QString>("state");
    QTest::addColumn<bool>("soundControls");
    QTest::addColumn<bool>("enabled");

    QTest::newRow("connected") << "InACall" << true << true;
    // Differs from the row above in soundControls alone, so a failure here points to that flag.
    QTest::newRow("connected through the desk phone") << "InACall" << false << false;
    QTest::newRow("held") << "OnHold" << true << false;
    QTest::newRow("ringing out") << "WaitingForThem" << true << false;
}

void TstCommsWindowControls::microphoneButtonEnabled()
{
    QFETCH(QString, state);
    QFETCH(bool, soundControls);
    QFETCH(bool, enabled);

    QmlScene scene;
    // Each mute request is pushed to root.asked with its value, so the test can see both how many
    // came and what they asked for.
    QVERIFY2(scene.loadText("import QtQuick 2.15\n"
                            "import Kalvos 1.0 as K\n"
                            "import windows.CommunicationsWindow.Footer 1.0\n"
                            "Item { id: root; width: 300; height: 40\n"
                            "  property var asked: []\n"
                            "  FooterButtons { objectName: \"buttons\"; hasCall: true; callState: K.Call."
                 + state.toLatin1() + "; soundControlsEnabled: " + (soundControls ? "true" : "false")
                 + "\n    onMuteClicked: mute => root.asked.push(mute) }\n"
                   "}\n"),
        qPrintable(scene.errors()));
    QCOMPARE(scene.property(QStringLiteral("muteButton"), "enabled").toBool(), enabled);
    // The disabled button is clicked too: asked must then stay empty.
    scene.click(QStringLiteral("muteButton"));
    QCOMPARE(scene.property(QString(), "asked").toList().size(), enabled ? 1 : 0);
    // Nothing has muted the call, so the first click asks for mute, not for unmute.
    if (enabled)
        QCOMPARE(scene.property(QString(), "asked").toList().first().toBool(), true);
}

void TstCommsWindowControls::userShowsOnceAmongTheParticipants_data()
{
    QTest::addColumn<bool>("newInterface");
    QTest::newRow("old interface, the user above the list") << false;
    QTest::newRow("new interface, the user in the list") << true;
}

void TstCommsWindowControls::userShowsOnceAmongTheParticipants()
{
    QFETCH(bool, newInterface);
    QmlScene scene;
    // The two interfaces differ here in dxvHandler alone: root in the new one, null in the old.
    // The people are appended on completion because a ListElement written in QML takes constants,
    // not references to objects.
    QVERIFY2(scene.loadText(
                 QByteArrayLiteral("import QtQuick 2.15\n"
                                   "import windows.CommunicationsWindow.Participants 1.0\n"
                                   "Item { id: root; width: 300; height: 300\n"
                                   "  property bool newInterface: false\n"
                                   "  ListModel { id: people }\n"
                                   "  QtObject { id: me; property bool isMe: true; property string name: 'Ada' }\n"
                                   "  QtObject { id: bo; property bool isMe: false; property string name: 'Bo' }\n"
                                   "  QtObject { id: window; property var participants: people;"
                                   " property string ownName: 'Ada' }\n"
                                   "  QtObject { id: session; property bool isGroup: true;"
                                   " property var dxvHandler: root.newInterface ? root : null }\n"
                                   "  GroupParticipants { objectName: 'participants'; anchors.fill: parent;"
                                   " window: window; session: session }\n"
                                   "  Component.onCompleted: { people.append({ participant: me });"
                                   " people.append({ participant: bo }) }\n"
                                   "}\n")),
        qPrintable(scene.errors()));
    // The scene loads with the old interface, so the second row also checks that the list follows
    // a switch while it shows.
    QVERIFY(scene.setProperty(QString(), "newInterface", newInterface));
    // The rows' visibility and height are read below, so the view first gets a frame to lay them
    // out.
    QVERIFY(scene.waitForFrame());
    QQuickItem* view = scene.item(QStringLiteral("participantsView"));
    QVERIFY(view);
    // A view's rows are children of its contentItem, next to helper items such as a highlight;
    // hence the filter by name below.
    auto* rows = view->property("contentItem").value<QQuickItem*>();
    QVERIFY(rows);
    int ownRows = 0;
    int otherRows = 0;
    for (QQuickItem* row : rows->childItems()) {
        // A row that exists but is hidden or has no height does not show the user, so it is not
        // counted.
        if (!row->objectName().startsWith(QLatin1String("participantRow_")) || !row->isVisible() || row->height() <= 0)
            continue;
        // The conditional yields the counter itself, not a copy, so the increment lands in the
        // chosen one.
        ++(row->property("isOwn").toBool() ? ownRows : otherRows);
    }
    const bool ownBlock = scene.item(QStringLiteral("ownInformation"))->isVisible();
    QCOMPARE(ownBlock, !newInterface);
    // Old interface: 0 rows and the block make 1. New interface: 1 row and no block make 1.
    QCOMPARE(ownRows + (ownBlock ? 1 : 0), 1);
    QCOMPARE(otherRows, 1);
}

QTEST_MAIN(TstCommsWindowControls)
#include "tst_comms_window_controls.moc"
