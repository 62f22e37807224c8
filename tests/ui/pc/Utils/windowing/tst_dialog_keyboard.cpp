// The program's dialogs by keyboard alone: from the control that has the keys when a dialog opens,
// Tab goes through every control the dialog shows (its Qt Quick scene's buttons, check boxes and
// fields among them) and comes back round, and each control looks different while it has the keys.
#include "Dialogs/location_publish.h"
#include "Dialogs/message_window.h"
#include "Dialogs/simple_credentials_dialog.h"
#include "Utils/rooms/configure_room.h"
#include "Utils/rooms/delete_room_dialog.h"
#include "libqml/components/about.h"
#include "libqml/components/presence_rules_window.h"
#include "libqml/components/team_telephony_close_dialog.h"
#include "libqml/utils/style.h"
#include "password_change_notification.h"
#include "support/keyboard_reach.h"
#include "support/qml_test_main.h"
#include "support/settings_store_fixture.h"
#include "vorn/contacts/contacts.h"
#include "vorn/controllers/room_form.h"

#include <QApplication>
#include <QPointer>
#include <QtTest>

#include <functional>
#include <memory>

namespace {

using WindowMaker = std::function<QWidget*()>;

} // namespace

// Lets the maker travel through a test data column and QFETCH, which both need a known metatype.
// The macro specialises a Qt template, so it has to stand outside any namespace and before the
// first use of the type.
Q_DECLARE_METATYPE(WindowMaker)

class TestDialogKeyboard : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void tabReachesEveryControl_data();
    void tabReachesEveryControl();

private:
    // A member rather than a local, so it is there before the first dialog is made and outlives
    // the window of each row.
    QML::Style m_Style;
    std::unique_ptr<SettingsStoreFixture> m_Stores;
};

void TestDialogKeyboard::initTestCase()
{
    // Set before the fixture is made, because Qt works out default settings and data locations
    // from the application name.
    QCoreApplication::setApplicationName(QStringLiteral("Zarn"));
    m_Stores = std::make_unique<SettingsStoreFixture>();
}

void TestDialogKeyboard::tabReachesEveryControl_data()
{
    // The column holds a function and not a window, because all rows are filled in before the
    // first one runs. Each dialog is thus built only when its own row starts, and no two are open
    // together. The lambdas are wrapped in WindowMaker explicitly, as the type streamed in must
    // match that of the column.
    QTest::addColumn<WindowMaker>("make");
    QTest::newRow("About") << WindowMaker([] { return new QML::About(false); });
    QTest::newRow("Configure Presence") << WindowMaker([] { return new QML::PresenceRulesWindow(nullptr, nullptr); });
    QTest::newRow("Add Room") << WindowMaker([] {
        return new Dialogs::ConfigureRoom(QStringLiteral("team@rooms.example.net"),
            Vorn::Controllers::RoomForm::of({{"name", "Team"}}), true, 5,
            Vorn::Utils::SharedPointer<Vorn::Contacts::Contacts>(), nullptr);
    });
    // Differs from the row above only in the flag after the form, so both forms of the same dialog
    // are walked through.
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
    // The state is restored before the dialog is handed over, so the walk covers the controls as
    // they stand after that.
    QTest::newRow("Location") << WindowMaker([] {
        auto* location = new Dialogs::LocationPublish;
        location->restoreState();
        return location;
    });
    QTest::newRow("Change Password notice") << WindowMaker([] {
        auto* notice = new Dialogs::PasswordChangeNotification({}, Vorn::Utils::Credentials::IVQ, false);
        notice->showNotice(QStringLiteral("Your password expires in 3 days."));
        return notice;
    });
    // The same class as in the row before, but put into its other state by showInput, so the
    // notice and the form are each checked.
    QTest::newRow("Change Password form") << WindowMaker([] {
        auto* form = new Dialogs::PasswordChangeNotification({}, Vorn::Utils::Credentials::IVQ, false);
        form->showInput(QStringLiteral("Your password has expired."));
        return form;
    });
    QTest::newRow("credentials") << WindowMaker([] {
        return new Dialogs::SimpleCredentialsDialog(
            QStringLiteral("Proxy"), QStringLiteral("Sign in to the proxy"), QStringLiteral("ann"), QString(), false);
    });
}

void TestDialogKeyboard::tabReachesEveryControl()
{
    QFETCH(WindowMaker, make);
    // A QPointer turns null when the widget is deleted, so a window that goes away by itself
    // leaves no dangling pointer here.
    QPointer<QWidget> window = make();
    QVERIFY(window);
    // Gone however the case ends.
    struct Gone
    {
        // A failing QVERIFY returns from the function at once, so the clean-up sits in a
        // destructor. With WA_DeleteOnClose the window may already have been deleted; the pointer
        // is then null and the delete does nothing.
        QPointer<QWidget> window;
        ~Gone() { delete window.data(); }
    } gone {window};
    window->setAttribute(Qt::WA_DeleteOnClose);
    window->show();
    QVERIFY(QTest::qWaitForWindowExposed(window));
    window->activateWindow();
    // activateWindow only asks the window system for activation, so the test waits until it has
    // happened. Until the window is active it gets no key presses, and Tab would lead nowhere.
    QVERIFY(QTest::qWaitForWindowActive(window));

    // The check answers with a text, empty when nothing was found. QVERIFY2 prints that text, so a
    // failing row shows what the check reported.
    const QString faults = KeyboardReach::check(window);
    QVERIFY2(faults.isEmpty(), qPrintable(faults));
}

ZARN_QML_TEST_MAIN(TestDialogKeyboard)
#include "tst_dialog_keyboard.moc"
