/*
 * Checks the notification popup's window setup, countdown, closing, retranslation and drawing
 * through its public interface and the one timer that is its direct child. Helpers deliver events
 * synchronously and flush deferred deletions, so most tests can check the outcome at once without
 * running an event loop. Popups that get closed are created on the heap and watched through a
 * QPointer, because closing deletes them; those that stay open may live on the stack.
 */
#include "Widgets/Notifications/base.h"
#include "Widgets/Notifications/notification.h"

#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QSignalSpy>
#include <QTimer>
#include <QtTest>

using Widgets::Notifications::Base;
using Widgets::Notifications::Notification;

// Needed so that a QVariant can hold the pointer: the close test reads the argument of closed()
// back with value<Base*>().
Q_DECLARE_METATYPE(Widgets::Notifications::Base*)

namespace {

// Counts the language changes that reach the popup's own texts.
class CountingPopup : public Base
{
public:
    explicit CountingPopup(int timeoutMs)
        : Base(timeoutMs)
    {
    }
    // Calls made by Base's constructor are not counted, since a virtual call there does not reach
    // this override.
    void retranslateUi() override { ++retranslations; }
    int retranslations = 0;
};

// Returns null unless there is exactly one direct child timer, so a second timer cannot be
// mistaken for the countdown.
QTimer* autoCloseTimer(QWidget* popup)
{
    const QList<QTimer*> timers = popup->findChildren<QTimer*>(QString(), Qt::FindDirectChildrenOnly);
    return timers.size() == 1 ? timers.first() : nullptr;
}

void sendEvent(QWidget* popup, QEvent::Type type)
{
    QEvent event(type);
    QCoreApplication::sendEvent(popup, &event);
}

// Deferred deletions normally wait for the event loop. Naming the event type delivers them now,
// and the null receiver means for all objects.
void runDeferredDeletes()
{
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

} // namespace

class TestNotification : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void popupIsFramelessSelfDeletingTool_data();
    void popupIsFramelessSelfDeletingTool();
    void hoverStopsCountdownAndLeaveRestartsItInFull();
    void countdownClosesPopup();
    void closeAnnouncesAndDeletesPopup();
    void languageChangeReappliesTexts();
    void backgroundComesFromStyleSheet();
    void noticeShowsTextAsPlainText_data();
    void noticeShowsTextAsPlainText();
    void noticeClosesOnClick_data();
    void noticeClosesOnClick();
};

void TestNotification::initTestCase()
{
    qRegisterMetaType<Base*>();
    QVERIFY(qobject_cast<QApplication*>(qApp));
}

void TestNotification::popupIsFramelessSelfDeletingTool_data()
{
    QTest::addColumn<int>("timeoutMs");

    QTest::newRow("notice") << 7500;
    QTest::newRow("short") << 1200;
}

void TestNotification::popupIsFramelessSelfDeletingTool()
{
    QFETCH(int, timeoutMs);

    Base popup(timeoutMs);
    QVERIFY(popup.isWindow());
    QVERIFY(!popup.parent());
    const Qt::WindowFlags flags = popup.windowFlags();
    QVERIFY(flags.testFlag(Qt::FramelessWindowHint));
    QVERIFY(flags.testFlag(Qt::WindowStaysOnTopHint));
    // The window type is a value spread over several bits, not one flag: Qt::SplashScreen contains
    // all bits of Qt::Tool, so testFlag() alone would accept it.
    QCOMPARE(flags & Qt::WindowType_Mask, Qt::Tool);
    QVERIFY(popup.testAttribute(Qt::WA_TranslucentBackground));
    QVERIFY(popup.testAttribute(Qt::WA_DeleteOnClose));

    // The popup was never shown, so the countdown has to be started by construction.
    QTimer* timer = autoCloseTimer(&popup);
    QVERIFY(timer);
    QVERIFY(timer->isActive());
    QCOMPARE(timer->interval(), timeoutMs);
}

void TestNotification::hoverStopsCountdownAndLeaveRestartsItInFull()
{
    const int timeoutMs = 7500;
    auto* popup = new Notification(timeoutMs);
    QPointer<Notification> guard(popup);
    QTimer* timer = autoCloseTimer(popup);
    QVERIFY(timer);

    // As if most of the time had gone already.
    timer->start(40);
    sendEvent(popup, QEvent::Enter);
    QVERIFY(!timer->isActive());

    sendEvent(popup, QEvent::Leave);
    QVERIFY(timer->isActive());
    // start(40) above also changed the timer's interval to 40, so finding 7500 again proves that
    // leaving sets the full timeout instead of resuming the rest.
    QCOMPARE(timer->interval(), timeoutMs);
    QVERIFY2(timer->remainingTime() > timeoutMs - 1000, qPrintable(QString::number(timer->remainingTime())));

    // Hovering again stops it once more: nothing closes the popup meanwhile.
    sendEvent(popup, QEvent::Enter);
    QVERIFY(!timer->isActive());
    QVERIFY(guard);
    delete popup;
}

void TestNotification::countdownClosesPopup()
{
    auto* popup = new Notification(7500);
    QPointer<Notification> guard(popup);
    QSignalSpy closed(popup, &Base::closed);
    QSignalSpy destroyed(popup, &QObject::destroyed);

    // Fires on the next pass of the event loop, so the test need not wait 7.5 seconds; the 5000
    // below are only upper limits.
    autoCloseTimer(popup)->start(0);
    QVERIFY(closed.wait(5000));
    QCOMPARE(closed.count(), 1);
    // wait() succeeds only for a signal emitted while it runs, so the deletion must come after
    // closed() and not together with it.
    QVERIFY(destroyed.wait(5000));
    QVERIFY(!guard);
}

void TestNotification::closeAnnouncesAndDeletesPopup()
{
    auto* popup = new Base(7500);
    QPointer<Base> guard(popup);
    QSignalSpy closed(popup, &Base::closed);

    QVERIFY(popup->close());
    QCOMPARE(closed.count(), 1);
    // The popup still exists here, as its deletion is only posted; the announced pointer must be
    // compared before the deletions run.
    QCOMPARE(closed.first().first().value<Base*>(), popup);
    runDeferredDeletes();
    QVERIFY(!guard);
}

void TestNotification::languageChangeReappliesTexts()
{
    CountingPopup popup(7500);

    sendEvent(&popup, QEvent::LanguageChange);
    QCOMPARE(popup.retranslations, 1);
    sendEvent(&popup, QEvent::FontChange);
    sendEvent(&popup, QEvent::PaletteChange);
    QCOMPARE(popup.retranslations, 1);
    sendEvent(&popup, QEvent::LanguageChange);
    QCOMPARE(popup.retranslations, 2);
}

void TestNotification::backgroundComesFromStyleSheet()
{
    Base popup(7500);
    popup.setStyleSheet(QStringLiteral("background-color: rgb(10, 200, 30);"));
    popup.resize(40, 30);

    QImage image(popup.size(), QImage::Format_ARGB32);
    // If the popup painted nothing, the pixel in the middle would stay transparent and the
    // comparison would fail.
    image.fill(Qt::transparent);
    popup.render(&image);
    QCOMPARE(image.pixelColor(20, 15), QColor(10, 200, 30));
}

void TestNotification::noticeShowsTextAsPlainText_data()
{
    QTest::addColumn<QString>("text");

    QTest::newRow("plain") << QStringLiteral("The call was diverted");
    QTest::newRow("markup in a name") << QStringLiteral("<b>Ann</b> & <img src=x> diverted the call");
}

void TestNotification::noticeShowsTextAsPlainText()
{
    QFETCH(QString, text);

    Notification notice(7500);
    notice.setType(1);
    notice.setText(text);

    QLabel* shown = nullptr;
    const QList<QLabel*> labels = notice.findChildren<QLabel*>();
    // text() returns the source string whatever the format, so this finds the label even if it
    // rendered markup; the format is checked separately.
    for (QLabel* label : labels) {
        if (label->text() == text)
            shown = label;
    }
    QVERIFY(shown);
    QCOMPARE(shown->textFormat(), Qt::PlainText);
}

void TestNotification::noticeClosesOnClick_data()
{
    QTest::addColumn<QString>("target");

    QTest::newRow("close button") << QStringLiteral("notificationCloseButton");
    // An empty target makes the test click the popup itself, two pixels from its lower left
    // corner, instead of a child button.
    QTest::newRow("anywhere on the notice") << QString();
}

void TestNotification::noticeClosesOnClick()
{
    QFETCH(QString, target);

    auto* notice = new Notification(7500);
    QPointer<Notification> guard(notice);
    notice->setText(QStringLiteral("Hello"));
    notice->show();
    QVERIFY(QTest::qWaitForWindowExposed(notice));
    QSignalSpy closed(notice, &Base::closed);

    if (target.isEmpty()) {
        QTest::mouseClick(notice, Qt::LeftButton, Qt::NoModifier, QPoint(2, notice->height() - 2));
    } else {
        auto* button = notice->findChild<QPushButton*>(target);
        QVERIFY(button);
        QTest::mouseClick(button, Qt::LeftButton);
    }
    // Exactly one signal: a click on the button must not also close the popup a second time
    // through the click handling of the popup.
    QCOMPARE(closed.count(), 1);
    runDeferredDeletes();
    QVERIFY(!guard);
}

QTEST_MAIN(TestNotification)
#include "tst_notification.moc"
