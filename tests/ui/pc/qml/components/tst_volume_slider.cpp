/*
 * Drives the VolumeSlider QML component with simulated mouse events and checks what it asks of its
 * volume helper and what it draws. A test builds a VolumeHelper, loads a small scene bound to it,
 * steps the scene's clock by hand and then compares the recorded calls or the properties of named
 * items. The helper reaches QML as a plain pointer, so it is declared before the scene and
 * outlives it. The theme resource with the volume images is registered once, before the first
 * scene loads.
 */
#include "libqml/utils/style.h"
#include "support/build_tree.h"
#include "support/qml_scene.h"

#include <QQuickItem>
#include <QResource>
#include <QSignalSpy>
#include <QtTest>

namespace {

// The media volume helper as QML sees it; it records what it was asked to do.
class VolumeHelper : public QObject
{
    Q_OBJECT
    Q_PROPERTY(int systemVolume READ systemVolume NOTIFY systemVolumeChanged)
    Q_PROPERTY(bool systemMute READ systemMute NOTIFY systemMuteChanged)

public:
    int systemVolume() const { return m_Volume; }
    bool systemMute() const { return m_Mute; }

    // Both lists take every setter call in order, also those a test makes itself, so a test that
    // sets up state after which it checks a list has to clear that list first.
    QList<int> volumes;
    QList<bool> mutes;

public slots:
    // The value is stored before the signal goes out, so a binding that rereads systemVolume sees
    // the new one. Nothing is clamped or filtered: a repeated or out-of-range request shows up in
    // the list as it came.
    void setSystemVolume(int volume)
    {
        volumes << volume;
        m_Volume = volume;
        emit systemVolumeChanged(volume);
    }
    void setSystemMute(bool mute)
    {
        mutes << mute;
        m_Mute = mute;
        emit systemMuteChanged(mute);
    }

signals:
    void systemVolumeChanged(int volume);
    void systemMuteChanged(bool mute);

private:
    // The expected values build on this start: 40 gives a filled part of 12 on a track of 30, and
    // the tooltip "Volume (40)".
    int m_Volume = 40;
    bool m_Mute = false;
};

} // namespace

class TstVolumeSlider : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();

    void muteImageFollowsState_data();
    void muteImageFollowsState();
    void clickOnTheImageTogglesMute();
    void trackShowsTheVolume();
    void clickSetsTheVolumeAfterADelay_data();
    void clickSetsTheVolumeAfterADelay();
    void lastValueWins();
    void settingAVolumeUnmutes();
    void doubleClickTogglesMuteInstead();
    void tooltip_data();
    void tooltip();

private:
    bool load(QmlScene& scene, VolumeHelper& helper);
    // Where on the track x lies, in the view.
    QPoint trackPoint(QmlScene& scene, qreal x) const;
    void pressAndRelease(QmlScene& scene, const QPoint& at);

    QML::Style m_Style;
};

// A failure here makes Qt Test skip all the test functions, so a missing resource file shows up as
// one clear error.
void TstVolumeSlider::initTestCase()
{
    // The volume images come with the default theme.
    QVERIFY(QResource::registerResource(BuildTree::path(ZARN_INSTALL_DIR "/themes/default/resources.rcc")));
}

bool TstVolumeSlider::load(QmlScene& scene, VolumeHelper& helper)
{
    // Has to come before loadText(), because the QML text binds volumeHelper to this name while
    // the scene is created.
    scene.setContextProperty(QStringLiteral("testVolumeHelper"), &helper);
    scene.useManualClock();
    return scene.loadText("import QtQuick 2.15\n"
                          "import components 1.0\n"
                          "Item { width: 200; height: 60\n"
                          "  VolumeSlider { objectName: \"slider\"; x: 20; y: 20; volumeHelper: testVolumeHelper\n"
                          "    helper: qmlHelper }\n"
                          "}\n");
}

// Takes x in the track's own coordinates, at half its height. x is not limited to the track, which
// lastValueWins() uses to drag to 50 on a track 30 wide.
QPoint TstVolumeSlider::trackPoint(QmlScene& scene, qreal x) const
{
    QQuickItem* track = scene.item(QStringLiteral("track"));
    return scene.viewPos(track, QPointF(x, track->height() / 2));
}

// sendEvent() delivers before it returns, so both halves of the click have reached the view when
// this method ends. The release passes NoButton as the held buttons, since Qt leaves the button
// just let go out of that state.
void TstVolumeSlider::pressAndRelease(QmlScene& scene, const QPoint& at)
{
    scene.moveMouseTo(at);
    QMouseEvent press(
        QEvent::MouseButtonPress, at, scene.view()->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(scene.view(), &press);
    QMouseEvent release(
        QEvent::MouseButtonRelease, at, scene.view()->mapToGlobal(at), Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(scene.view(), &release);
}

void TstVolumeSlider::muteImageFollowsState_data()
{
    QTest::addColumn<int>("volume");
    QTest::addColumn<bool>("mute");
    QTest::addColumn<QString>("image");

    QTest::newRow("playing") << 40 << false << "volume_normal.png";
    QTest::newRow("muted") << 40 << true << "volume_muted.png";
    // A volume of 0 shows the muted image although mute is off.
    QTest::newRow("volume 0") << 0 << false << "volume_muted.png";
}

void TstVolumeSlider::muteImageFollowsState()
{
    QFETCH(int, volume);
    QFETCH(bool, mute);
    QFETCH(QString, image);

    VolumeHelper helper;
    // The state is set before the scene loads, so this checks the first evaluation of the
    // bindings, not their reaction to a change.
    helper.setSystemVolume(volume);
    helper.setSystemMute(mute);
    QmlScene scene;
    QVERIFY2(load(scene, helper), qPrintable(scene.errors()));
    QQuickItem* muteImage = scene.item(QStringLiteral("muteImage"));
    QCOMPARE(muteImage->property("source").toUrl(), QUrl(QStringLiteral("qrc:/components/VolumeSlider/") + image));
    QCOMPARE(muteImage->property("status").toInt(), 1); // Image.Ready
}

void TstVolumeSlider::clickOnTheImageTogglesMute()
{
    VolumeHelper helper;
    QmlScene scene;
    QVERIFY2(load(scene, helper), qPrintable(scene.errors()));
    scene.click(QStringLiteral("muteImage"));
    QCOMPARE(helper.mutes, QList<bool> {true});
    QVERIFY(scene.property(QStringLiteral("muteImage"), "source")
                .toUrl()
                .toString()
                .endsWith(QLatin1String("volume_muted.png")));
    scene.click(QStringLiteral("muteImage"));
    QCOMPARE(helper.mutes, (QList<bool> {true, false}));
    // Longer than the 200 ms within which a click on the track reports its volume, so a click on
    // the image is shown to ask for none.
    scene.advance(300);
    QVERIFY(helper.volumes.isEmpty());
}

void TstVolumeSlider::trackShowsTheVolume()
{
    VolumeHelper helper;
    QmlScene scene;
    QVERIFY2(load(scene, helper), qPrintable(scene.errors()));
    QQuickItem* filled = scene.item(QStringLiteral("filled"));
    QQuickItem* handle = scene.item(QStringLiteral("handle"));
    QCOMPARE(filled->width(), 12.0); // 40 % of 30
    // The middle of the handle sits on the end of the filled part: 3 wide, it starts at 10.5.
    QCOMPARE(handle->x() + handle->width() / 2, 12.0);
    QCOMPARE(QSizeF(handle->width(), handle->height()), QSizeF(3, 9));
    helper.setSystemVolume(100);
    QCOMPARE(filled->width(), 30.0);
    // The volume is still 100, so the filled part has to grow with the track, from 30 to 60.
    scene.setProperty(QStringLiteral("slider"), "sliderWidth", 60);
    QCOMPARE(filled->width(), 60.0);
}

void TstVolumeSlider::clickSetsTheVolumeAfterADelay_data()
{
    QTest::addColumn<qreal>("x");
    QTest::addColumn<int>("volume");

    QTest::newRow("start") << 0.0 << 0;
    QTest::newRow("a fifth") << 6.0 << 20;
    QTest::newRow("middle") << 15.0 << 50;
    // The volume is x / 30 in percent, rounded: 29 gives 96.67, so 97, where cutting off would
    // give 96.
    QTest::newRow("near the end") << 29.0 << 97;
}

void TstVolumeSlider::clickSetsTheVolumeAfterADelay()
{
    QFETCH(qreal, x);
    QFETCH(int, volume);

    VolumeHelper helper;
    QmlScene scene;
    QVERIFY2(load(scene, helper), qPrintable(scene.errors()));
    pressAndRelease(scene, trackPoint(scene, x));
    // Nothing may be sent after 100 ms, and exactly one value after 200 ms, so the delay ends
    // somewhere between the two.
    scene.advance(100);
    QVERIFY(helper.volumes.isEmpty());
    scene.advance(100);
    QCOMPARE(helper.volumes, QList<int> {volume});
    QVERIFY(helper.mutes.isEmpty());
}

void TstVolumeSlider::lastValueWins()
{
    VolumeHelper helper;
    QmlScene scene;
    QVERIFY2(load(scene, helper), qPrintable(scene.errors()));
    // The click at 6 would give 20. The one at 24 comes 100 ms later and starts the delay anew, so
    // 200 ms after the first click nothing has been sent, and 100 ms on only 80 arrives.
    pressAndRelease(scene, trackPoint(scene, 6));
    scene.advance(100);
    pressAndRelease(scene, trackPoint(scene, 24));
    scene.advance(100);
    QVERIFY(helper.volumes.isEmpty());
    scene.advance(100);
    QCOMPARE(helper.volumes, QList<int> {80});

    // A drag settles where it ends, also past the end of the track.
    helper.volumes.clear();
    const QPoint start = trackPoint(scene, 3);
    scene.moveMouseTo(start);
    QMouseEvent press(QEvent::MouseButtonPress, start, scene.view()->mapToGlobal(start), Qt::LeftButton, Qt::LeftButton,
        Qt::NoModifier);
    QCoreApplication::sendEvent(scene.view(), &press);
    // The drag passes 15 (50 %) and ends at 50, beyond the 30 of the track, where the volume stops
    // at 100. The clock stands still until the release, and the single entry shows that no point
    // on the way was reported.
    scene.moveMouseTo(trackPoint(scene, 15), Qt::LeftButton);
    scene.moveMouseTo(trackPoint(scene, 50), Qt::LeftButton);
    scene.release(QStringLiteral("track"), QPointF(50, 4));
    scene.advance(200);
    QCOMPARE(helper.volumes, QList<int> {100});
}

void TstVolumeSlider::settingAVolumeUnmutes()
{
    VolumeHelper helper;
    helper.setSystemMute(true);
    // Drops the call made just above, so the list holds only what the slider asks for.
    helper.mutes.clear();
    QmlScene scene;
    QVERIFY2(load(scene, helper), qPrintable(scene.errors()));
    pressAndRelease(scene, trackPoint(scene, 15));
    scene.advance(200);
    QCOMPARE(helper.volumes, QList<int> {50});
    QCOMPARE(helper.mutes, QList<bool> {false});
}

void TstVolumeSlider::doubleClickTogglesMuteInstead()
{
    VolumeHelper helper;
    QmlScene scene;
    QVERIFY2(load(scene, helper), qPrintable(scene.errors()));
    // A single click at 24 would set 80. The double click has to drop that volume and, despite its
    // two presses, toggle mute just once.
    scene.doubleClick(QStringLiteral("track"), QPointF(24, 4));
    scene.advance(300);
    QVERIFY(helper.volumes.isEmpty());
    QCOMPARE(helper.mutes, QList<bool> {true});
    scene.doubleClick(QStringLiteral("track"), QPointF(24, 4));
    scene.advance(300);
    QVERIFY(helper.volumes.isEmpty());
    QCOMPARE(helper.mutes, (QList<bool> {true, false}));
}

void TstVolumeSlider::tooltip_data()
{
    QTest::addColumn<bool>("mute");
    QTest::addColumn<QString>("text");

    QTest::newRow("playing") << false << "Volume (40)";
    QTest::newRow("muted") << true << "Muted";
}

void TstVolumeSlider::tooltip()
{
    QFETCH(bool, mute);
    QFETCH(QString, text);

    VolumeHelper helper;
    helper.setSystemMute(mute);
    QmlScene scene;
    QVERIFY2(load(scene, helper), qPrintable(scene.errors()));
    QQuickItem* slider = scene.item(QStringLiteral("slider"));
    // The signals are declared in QML and have no C++ member to point to, so the spies need the
    // string form.
    QSignalSpy shown(slider, SIGNAL(showTooltip(QString)));
    QSignalSpy hidden(slider, SIGNAL(hideTooltip()));

    scene.hover(QStringLiteral("track"));
    QCOMPARE(shown.count(), 1);
    QCOMPARE(shown.first().first().toString(), text);
    scene.press(QStringLiteral("track"));
    QCOMPARE(hidden.count(), 1);
    scene.release(QStringLiteral("track"));
    // Leaving the track asks to hide the tooltip again, although the press has already done so.
    scene.moveMouseTo(QPoint(150, 55));
    QCOMPARE(hidden.count(), 2);
}

// The Q_OBJECT classes are defined in this .cpp, so their moc output has to be included after
// them, or the link fails.
QTEST_MAIN(TstVolumeSlider)
#include "tst_volume_slider.moc"
