// The program's dialogs by keyboard alone: from the control that has the keys when a dialog opens,
// Tab goes through every control the dialog shows (its Qt Quick scene's buttons, check boxes and
// fields among them) and comes back round, and each control looks different while it has the keys.
#include "Dialogs/message_window.h"
#include "Dialogs/simple_credentials_dialog.h"
#include "Utils/rooms/configure_room.h"
#include "Utils/rooms/delete_room_dialog.h"
#include "libqml/components/about.h"
#include "libqml/components/presence_rules_window.h"
#include "libqml/components/team_telephony_close_dialog.h"
#include "libqml/utils/style.h"
#include "libqml/window/scene_tab_chain.h"
#include "support/qml_test_main.h"
#include "support/scene_items.h"
#include "support/settings_store_fixture.h"
#include "support/tab_walk.h"
#include "vorn/contacts/contacts.h"
#include "vorn/controllers/room_form.h"

#include <QApplication>
#include <QImage>
#include <QMap>
#include <QPointer>
#include <QQuickItem>
#include <QQuickWidget>
#include <QtTest>

#include <functional>
#include <memory>

namespace {

using WindowMaker = std::function<QWidget*()>;

// The kinds of scene item a user works with, by their QML type.
bool isSceneControl(const QQuickItem* item)
{
    const QString type = QString::fromLatin1(item->metaObject()->className());
    for (const char* control : {"Button_QMLTYPE", "TextButton_QMLTYPE", "Checkbox_QMLTYPE", "RequestButton_QMLTYPE"})
        if (type.startsWith(QLatin1String(control)))
            return item->property("enabled").toBool();
    return false;
}

// The scenes' controls the user sees.
QList<QQuickItem*> sceneControls(QWidget* window)
{
    QList<QQuickItem*> found;
    for (QQuickWidget* scene : window->findChildren<QQuickWidget*>()) {
        if (!scene->isVisibleTo(window) || !scene->rootObject())
            continue;
        QList<QQuickItem*> items;
        SceneItems::collect(scene->rootObject(), &items);
        for (QQuickItem* item : items) {
            if (item->isVisible() && isSceneControl(item))
                found << item;
        }
    }
    return found;
}

} // namespace

Q_DECLARE_METATYPE(WindowMaker)

class TestDialogKeyboard : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void tabReachesEveryControl_data();
    void tabReachesEveryControl();

private:
    QML::Style m_Style;
    std::unique_ptr<SettingsStoreFixture> m_Stores;
};

void TestDialogKeyboard::initTestCase()
{
    QCoreApplication::setApplicationName(QStringLiteral("Zarn"));
    m_Stores = std::make_unique<SettingsStoreFixture>();
}

void TestDialogKeyboard::tabReachesEveryControl_data()
{
    QTest::addColumn<WindowMaker>("make");
    QTest::newRow("About") << WindowMaker([] { return new QML::About(false); });
    QTest::newRow("Configure Presence") << WindowMaker([] { return new QML::PresenceRulesWindow(nullptr, nullptr); });
    QTest::newRow("Add Room") << WindowMaker([] {
        return new Dialogs::ConfigureRoom(QStringLiteral("team@rooms.example.net"),
            Vorn::Controllers::RoomForm::of({{"name", "Team"}}), true, 5,
            Vorn::Utils::SharedPointer<Vorn::Contacts::Contacts>(), nullptr);
    });
    QTest::newRow("Edit Room") << WindowMaker([] {
        return new Dialogs::ConfigureRoom(QStringLiteral("team@rooms.example.net"),
            Vorn::Controllers::RoomForm::of({{"name", "Team"}}), false, 5,
            Vorn::Utils::SharedPointer<Vorn::Contacts::Contacts>(), nullptr);
    });
    QTest::newRow("Delete Room") << WindowMaker([] {
        return new Dialogs::DeleteRoomDialog(QStringLiteral("team@rooms.example.net"), QStringLiteral("Team"), nullptr);
    });
    QTest::newRow("Team Telephony close")
        << WindowMaker([] { return new Dialogs::TeamTelephonyCloseDialog(false, nullptr); });
    QTest::newRow("question") << WindowMaker([] {
        return Dialogs::MessageWindow::showQuestion(QStringLiteral("Delete"), QStringLiteral("Delete it?"), false,
            QDialogButtonBox::Yes | QDialogButtonBox::No, true, false);
    });
    QTest::newRow("credentials") << WindowMaker([] {
        return new Dialogs::SimpleCredentialsDialog(
            QStringLiteral("Proxy"), QStringLiteral("Sign in to the proxy"), QStringLiteral("ann"), QString(), false);
    });
}

void TestDialogKeyboard::tabReachesEveryControl()
{
    QFETCH(WindowMaker, make);
    QPointer<QWidget> window = make();
    QVERIFY(window);
    // Gone however the case ends.
    struct Gone
    {
        QPointer<QWidget> window;
        ~Gone() { delete window.data(); }
    } gone {window};
    window->setAttribute(Qt::WA_DeleteOnClose);
    window->show();
    QVERIFY(QTest::qWaitForWindowExposed(window));
    window->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(window));

    // Round from where the keys are: each stop as it looks with them.
    QMap<QWidget*, QImage> looks;
    QList<TabWalk::Stop> stops;
    for (int press = 0; press < 80; ++press) {
        QWidget* target = QApplication::focusWidget() ? QApplication::focusWidget() : window.data();
        QTest::keyClick(target, Qt::Key_Tab);
        const TabWalk::Stop stop = TabWalk::current();
        if (stops.contains(stop))
            break;
        stops << stop;
        if (stop.item) {
            QQuickItem* frame = SceneItems::named(stop.item, QStringLiteral("keyFocusFrame"));
            const bool field = stop.item->property("cursorVisible").toBool();
            QVERIFY2(field || (frame && frame->isVisible()), qPrintable(stop.name()));
        } else if (stop.widget && !qobject_cast<QQuickWidget*>(stop.widget.data())) {
            looks.insert(stop.widget, stop.widget->grab().toImage());
        }
    }
    const QString walked = TabWalk::names(stops).join(QLatin1Char(' '));
    QVERIFY2(!stops.isEmpty() && !stops.constFirst().isNull(), qPrintable(walked));
    for (QWidget* control : TabWalk::controls(window)) {
        // A scene is reached through its controls; one without any is no stop.
        auto* scene = qobject_cast<QQuickWidget*>(control);
        if (scene && QML::SceneTabChain::stops(scene).isEmpty())
            continue;
        QVERIFY2(
            TabWalk::reached(stops, control), qPrintable(control->objectName() + QStringLiteral(" not in ") + walked));
    }
    for (QQuickItem* control : sceneControls(window)) {
        bool reached = false;
        for (const TabWalk::Stop& stop : stops)
            reached = reached || stop.item == control;
        QVERIFY2(reached, qPrintable(control->objectName() + QStringLiteral(" not in ") + walked));
    }
    // Without the keys each looks otherwise.
    for (auto it = looks.cbegin(); it != looks.cend(); ++it) {
        if (it.key()->hasFocus())
            continue;
        QVERIFY2(it.key()->grab().toImage() != it.value(),
            qPrintable(it.key()->objectName() + QLatin1Char(' ') + it.key()->metaObject()->className()));
    }
}

ZARN_QML_TEST_MAIN(TestDialogKeyboard)
#include "tst_dialog_keyboard.moc"
