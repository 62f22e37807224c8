// The busy-lamp window over a live service: its rows and their states come from the service, a
// ringing colleague's call is picked up from the row only where the configuration allows it, a
// ringing line brings back a window the user closed, closing asks first, the window grows
// with the list, and the keyboard alone works it.
#include "Providers/factory.h"
#include "Utils/alerts/blf_call_alert_handler.h"
#include "Utils/menus/menu_handler.h"
#include "Utils/sounds/sounds_player.h"
#include "Utils/windowing/stays_below_own_dialogs.h"
#include "libqml/components/about.h"
#include "libqml/components/blf_window.h"
#include "libqml/components/communications/communications_window.h"
#include "libqml/components/communications/communications_window_manager.h"
#include "libqml/components/communications/window_manager_call_helper.h"
#include "libqml/components/contact_card.h"
#include "libqml/components/presence_rules_window.h"
#include "libqml/components/team_telephony_close_dialog.h"
#include "libqml/utils/style.h"
#include "support/keyboard_reach.h"
#include "support/menu_text.h"
#include "support/qml_scene.h"
#include "support/qml_test_main.h"
#include "support/scene_items.h"
#include "support/settings_store_fixture.h"
#include "support/sim_fixtures.h"
#include "support/sim_session.h"
#include "support/test_audio.h"
#include "vorn/contacts/blf_controller.h"
#include "vorn/contacts/contacts.h"
#include "vorn/controllers/comms_session_controller.h"
#include "vorn/controllers/communication_session.h"
#include "vorn/models/selection_handler.h"
#include "vorn/requests/request_channel.h"
#include "vorn/settings/settings.h"
#include "vorn/settings/settings_catalogue.h"

#include <QCheckBox>
#include <QDialog>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QQuickItem>
#include <QSet>
#include <QSignalSpy>
#include <QtTest>

#include <algorithm>
#include <memory>

using Vorn::SettingsCatalogue;
using Vorn::Backend::Request;
using Vorn::Contacts::BlfController;
using Vorn::Sim::BlfDomain;

namespace {

const QString User = QStringLiteral("x@example.net");
const int Base = BlfController::kContactIdBase;

const QByteArray kLines = SimFixtures::json(
    "'busyLamp': {'lines': ["
    "  {'id': 1, 'name': 'Ines Albrecht', 'number': '+49 30 311', 'state': 'available'},"
    "  {'id': 2, 'name': 'Tomasz Nowak', 'number': '+49 30 312', 'state': 'ringing', 'caller': '+49 89 77'},"
    "  {'id': 3, 'name': 'Grace Okafor', 'number': '+49 30 313', 'state': 'busy'},"
    "  {'id': 4, 'name': 'Henrik Lund', 'number': '+49 30 314', 'state': 'offline'}]}");

QString flag(bool on)
{
    return on ? QStringLiteral("true") : QStringLiteral("false");
}

} // namespace

class TestBlfWindow : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void rowsAndStatesFromTheService();
    void ringingRowBlinks();
    void sortOrderFollowsTheCommand();
    void pickupAllowedAndRefused_data();
    void pickupAllowedAndRefused();
    void callerToolTip_data();
    void callerToolTip();
    void ringingLineBringsBackAClosedWindow_data();
    void ringingLineBringsBackAClosedWindow();
    void ownRingerSilencesTheAlert();
    void ringingLineLeavesTheFocusAlone();
    void staysBelowTheProgramsDialogs();
    void staysBelowTheProgramsQmlDialogs_data();
    void staysBelowTheProgramsQmlDialogs();
    void stepsDownWhereItWouldCoverAChatWindow();
    void closeAsksFirst();
    void windowGrowsWithTheList();
    void keyboardAloneWorksTheList_data();
    void keyboardAloneWorksTheList();
    void listFramedWhileNoRowIsCurrent();
    void menuKeysOpenTheColleaguesMenu_data();
    void menuKeysOpenTheColleaguesMenu();

private:
    void open(bool pickup = true, bool callerTip = true, bool withMenus = false);
    // The texts of the rows as shown, top to bottom.
    QStringList shownRows() const;
    QQuickItem* item(const QString& name) const { return SceneItems::named(m_Window->view()->rootObject(), name); }

    QML::Style m_Style;
    std::unique_ptr<SettingsStoreFixture> m_Stores;
    std::unique_ptr<TestAudio> m_Audio;
    SimSession m_Sim;
    std::unique_ptr<Utils::CommunicationsWindowManager> m_WindowManager;
    std::unique_ptr<Providers::Factory> m_Factory;
    std::unique_ptr<Utils::MenuHandler> m_Menus;
    QPointer<QML::BlfWindow> m_Window;
    std::unique_ptr<QmlScene> m_Scene;
};

void TestBlfWindow::initTestCase()
{
    QCoreApplication::setApplicationName(QStringLiteral("Zarn"));
}

void TestBlfWindow::init()
{
    m_Stores.reset(new SettingsStoreFixture({Vorn::Settings::User, Vorn::Settings::Data}));
    m_Audio = std::make_unique<TestAudio>();
}

void TestBlfWindow::cleanup()
{
    m_Scene.reset();
    delete m_Window;
    m_Menus.reset();
    m_Factory.reset();
    m_WindowManager.reset();
    m_Sim.reset();
    m_Audio.reset();
    m_Stores.reset();
}

void TestBlfWindow::open(bool pickup, bool callerTip, bool withMenus)
{
    m_Sim.load(SimFixtures::oneAccount(kLines));
    m_Sim.config = SimFixtures::config(QStringLiteral("A"),
        SimFixtures::withTelephony({{153, flag(true)}, {154, flag(callerTip)}, {155, flag(pickup)}, {74, flag(true)}}));
    m_Sim.signIn(User, QStringLiteral("p"));
    auto contacts = m_Sim.session->contactsManager();
    m_WindowManager = std::make_unique<Utils::CommunicationsWindowManager>(nullptr, contacts, nullptr, nullptr);
    m_Factory = std::make_unique<Providers::Factory>(m_Sim.session.get(), contacts, m_WindowManager.get(), nullptr);
    if (withMenus)
        m_Menus = std::make_unique<Utils::MenuHandler>(m_Sim.session.get(), m_Factory.get(), nullptr,
            m_Sim.session->getConfig(), nullptr, nullptr, nullptr, m_WindowManager.get(), nullptr);
    m_Window = new QML::BlfWindow(contacts->getModel(Vorn::Contacts::Contacts::BusyLampContacts), m_Sim.session.get(),
        m_Menus.get(), m_Factory.get(), m_WindowManager.get(), false, true);
    // The program has the main window show them.
    if (m_Menus)
        connect(m_Menus.get(), &Utils::MenuHandler::openMenu, m_Window.data(), &QML::Window::openMenu);
    QVERIFY(!m_Window->isVisible());
    m_Window->applySettings();
    QVERIFY(QTest::qWaitForWindowExposed(m_Window));
    m_Scene = std::make_unique<QmlScene>(m_Window.data());
}

QStringList TestBlfWindow::shownRows() const
{
    QList<QQuickItem*> items;
    SceneItems::collect(m_Window->view()->rootObject(), &items);
    QList<QPair<qreal, QString>> rows;
    for (QQuickItem* child : items) {
        if (child->objectName().startsWith(QLatin1String("blfRowText_")) && child->isVisible())
            rows.append({child->mapToScene(QPointF(0, 0)).y(), child->property("text").toString()});
    }
    std::sort(rows.begin(), rows.end());
    QStringList texts;
    for (const auto& row : rows)
        texts << row.second;
    return texts;
}

void TestBlfWindow::rowsAndStatesFromTheService()
{
    open();
    QCOMPARE(m_Window->windowTitle(), QStringLiteral("Team Telephony"));
    // Without a stored choice the list goes by last name.
    QTRY_COMPARE(shownRows(),
        QStringList({QStringLiteral("\u2068Ines Albrecht\u2069 (Available)"), QStringLiteral("Henrik Lund"),
            QStringLiteral("\u2068Tomasz Nowak\u2069 (Ringing)"), QStringLiteral("\u2068Grace Okafor\u2069 (Busy)")}));
    QVERIFY(item(QStringLiteral("blfAnswerButton_%1").arg(Base + 2))->isVisible());
    QVERIFY(!item(QStringLiteral("blfAnswerButton_%1").arg(Base + 1))->isVisible());

    QVERIFY(m_Sim.service->busyLamp().setLineState(User, 3, BlfDomain::Ringing, QStringLiteral("+1 555")));
    QVERIFY(m_Sim.service->busyLamp().setLineState(User, 2, BlfDomain::Dialing));
    QTRY_COMPARE(shownRows(),
        QStringList({QStringLiteral("\u2068Ines Albrecht\u2069 (Available)"), QStringLiteral("Henrik Lund"),
            QStringLiteral("\u2068Tomasz Nowak\u2069 (Busy)"), QStringLiteral("\u2068Grace Okafor\u2069 (Ringing)")}));
    QVERIFY(item(QStringLiteral("blfAnswerButton_%1").arg(Base + 3))->isVisible());
    QVERIFY(!item(QStringLiteral("blfAnswerButton_%1").arg(Base + 2))->isVisible());
}

// A ringing line's row blinks between the row colours, 600 ms each way, with nothing in between
// to draw; once the line stops ringing the row takes the colour of a row at rest.
void TestBlfWindow::ringingRowBlinks()
{
    open();
    QQuickItem* ringing = nullptr;
    QQuickItem* atRest = nullptr;
    QTRY_VERIFY((ringing = item(QStringLiteral("blfRow_%1").arg(Base + 2)))
        && (atRest = item(QStringLiteral("blfRow_%1").arg(Base + 1))));
    const auto colourOf = [](QQuickItem* row) {
        return SceneItems::named(row, QStringLiteral("blfRowBackground"))->property("color").value<QColor>();
    };
    const QColor rest = colourOf(atRest);
    // Three changes of colour, every colour the row takes on the way noted.
    QSet<QRgb> seen;
    QRgb last = colourOf(ringing).rgba();
    int changes = 0;
    QVERIFY(QTest::qWaitFor(
        [&] {
            const QRgb now = colourOf(ringing).rgba();
            seen.insert(now);
            changes += now != last ? 1 : 0;
            last = now;
            return changes >= 3;
        },
        20000));
    QCOMPARE(seen.size(), 2);
    QVERIFY(seen.contains(rest.rgba()));

    QVERIFY(m_Sim.service->busyLamp().setLineState(User, 2, BlfDomain::Available));
    QTRY_COMPARE(colourOf(ringing), rest);
    QTest::qWait(700);
    QCOMPARE(colourOf(ringing), rest);
}

void TestBlfWindow::sortOrderFollowsTheCommand()
{
    Vorn::writeSetting(SettingsCatalogue::ContactListSort, QStringLiteral("first name"));
    open();
    QTRY_COMPARE(shownRows().value(0), QStringLiteral("\u2068Grace Okafor\u2069 (Busy)"));
    m_Window->changePrimarySortField(1);
    QTRY_COMPARE(shownRows().value(0), QStringLiteral("\u2068Ines Albrecht\u2069 (Available)"));
    QCOMPARE(shownRows().value(3), QStringLiteral("\u2068Grace Okafor\u2069 (Busy)"));
}

void TestBlfWindow::pickupAllowedAndRefused_data()
{
    QTest::addColumn<bool>("allowed");
    QTest::addColumn<QString>("way");
    QTest::newRow("button") << true << "button";
    QTest::newRow("double click") << true << "double click";
    QTest::newRow("from the scene's call") << true << "call";
    QTest::newRow("not allowed, double click") << false << "double click";
    QTest::newRow("not allowed, from the scene's call") << false << "call";
}

void TestBlfWindow::pickupAllowedAndRefused()
{
    QFETCH(bool, allowed);
    QFETCH(QString, way);
    open(allowed);
    QCOMPARE(m_Window->allowPickup(), allowed);
    QTRY_VERIFY(item(QStringLiteral("blfRow_%1").arg(Base + 2)));
    const QString button = QStringLiteral("blfAnswerButton_%1").arg(Base + 2);
    // The button shows only where pick-up is allowed.
    QCOMPARE(item(button)->isVisible(), allowed);
    if (way == QLatin1String("button"))
        m_Scene->click(button);
    else if (way == QLatin1String("double click"))
        m_Scene->doubleClick(QStringLiteral("blfRowMouse_%1").arg(Base + 2), QPointF(40, 10));
    else
        m_Window->pickupBlfCall(m_Sim.session->contactsManager()->getContact(Base + 2));

    if (!allowed) {
        // Nothing is to come: only a short wait can show it.
        QTest::qWait(50);
        QCOMPARE(m_Sim.service->requests(Request::PickUpCall).size(), 0);
        return;
    }
    QTRY_COMPARE(m_Sim.service->requests(Request::PickUpCall).size(), 1);
    QCOMPARE(m_Sim.service->requests(Request::PickUpCall).first().payload.value(QStringLiteral("id")).toInt(), 2);
    QTRY_COMPARE(shownRows().value(2), QStringLiteral("\u2068Tomasz Nowak\u2069 (Available)"));
    QCOMPARE(m_Sim.service->calls().calls(User).size(), 1);
}

void TestBlfWindow::callerToolTip_data()
{
    QTest::addColumn<bool>("configured");
    QTest::addColumn<QString>("tip");
    QTest::newRow("caller named") << true << "+49 89 77";
    QTest::newRow("not configured") << false << "";
}

void TestBlfWindow::callerToolTip()
{
    QFETCH(bool, configured);
    QFETCH(QString, tip);
    open(true, configured);
    QCOMPARE(m_Window->getBlfAlertedContactTooltip(Base + 2), tip);
    QCOMPARE(m_Window->getBlfAlertedContactTooltip(Base + 1), QString());
}

void TestBlfWindow::ringingLineBringsBackAClosedWindow_data()
{
    QTest::addColumn<bool>("openWhenRings");
    QTest::newRow("opens when a line rings") << true;
    QTest::newRow("stays closed") << false;
}

void TestBlfWindow::ringingLineBringsBackAClosedWindow()
{
    QFETCH(bool, openWhenRings);
    Vorn::writeSetting(SettingsCatalogue::ConfirmCloseTeamTelephony, false);
    Vorn::writeSetting(SettingsCatalogue::OpenTeamTelephonyWhenRings, openWhenRings);
    open();
    // Tomasz rings already; the user closes the window without being asked.
    m_Window->close();
    QVERIFY(!m_Window->isVisible());
    QCOMPARE(Vorn::readSetting(SettingsCatalogue::ShowTeamTelephonyWindow), false);
    QVERIFY(m_Sim.service->busyLamp().setLineState(User, 1, BlfDomain::Ringing));
    QTRY_COMPARE(m_Window->isVisible(), openWhenRings);
    // Tomasz stops ringing, Ines still rings: the window stays as it is.
    QVERIFY(m_Sim.service->busyLamp().setLineState(User, 2, BlfDomain::Available));
    QTRY_COMPARE(shownRows().value(2), QStringLiteral("\u2068Tomasz Nowak\u2069 (Available)"));
    QCOMPARE(m_Window->isVisible(), openWhenRings);
    // No line rings any more: the window the user closed goes again.
    QVERIFY(m_Sim.service->busyLamp().setLineState(User, 1, BlfDomain::Busy));
    QTRY_VERIFY(!m_Window->isVisible());
}

void TestBlfWindow::ownRingerSilencesTheAlert()
{
    open();
    Utils::Sounds::BlfRingPlayer* player = m_Window->alertHandler()->player();
    QVERIFY(player);
    // Tomasz's line rang before the window applied its settings: the next change decides.
    QVERIFY(m_Sim.service->busyLamp().setLineState(User, 1, BlfDomain::Busy));
    QTRY_VERIFY(!player->isStopped());
    emit m_WindowManager->getCallHelper()->playingIncomingCallAlert();
    QVERIFY(player->isStopped());
    emit m_WindowManager->getCallHelper()->stoppingIncomingCallAlert();
    QVERIFY(!player->isStopped());
}

void TestBlfWindow::ringingLineLeavesTheFocusAlone()
{
    Vorn::writeSetting(SettingsCatalogue::BringTeamTelephonyToFront, true);
    open();
    // The user types into another window while the busy-lamp window is open beside it.
    QLineEdit typing;
    typing.show();
    typing.activateWindow();
    QTRY_COMPARE(QApplication::activeWindow(), static_cast<QWidget*>(&typing));
    QSignalSpy alerts(m_Window->alertHandler(), &Utils::BlfCallAlertHandler::blfAlert);
    QVERIFY(m_Sim.service->busyLamp().setLineState(User, 1, BlfDomain::Ringing));
    QTRY_VERIFY(!alerts.isEmpty());
    QCoreApplication::processEvents();
    QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("abc"));
    QCOMPARE(QApplication::activeWindow(), static_cast<QWidget*>(&typing));
    QCOMPARE(typing.text(), QStringLiteral("abc"));
    QVERIFY(m_Window->isVisible());
}

// On top of other programs by default, it covered Save As, the preferences and the call settings,
// and a ringing line raised it over them.
void TestBlfWindow::staysBelowTheProgramsDialogs()
{
    Vorn::writeSetting(SettingsCatalogue::BringTeamTelephonyToFront, true);
    open();
    const auto onTop = [this] { return m_Window->windowFlags().testFlag(Qt::WindowStaysOnTopHint); };
    QVERIFY(onTop());

    QDialog saveAs;
    saveAs.show();
    QTRY_VERIFY(!onTop());
    // A window of the program that calls itself a dialog (the call settings).
    QWidget callSettings;
    Utils::OwnDialogs::markAsDialog(&callSettings);
    callSettings.show();
    saveAs.hide();
    QCoreApplication::processEvents();
    QVERIFY(!onTop());

    // A line rings meanwhile: shown, still below the dialog.
    QSignalSpy alerts(m_Window->alertHandler(), &Utils::BlfCallAlertHandler::blfAlert);
    QVERIFY(m_Sim.service->busyLamp().setLineState(User, 1, BlfDomain::Ringing));
    QTRY_VERIFY(!alerts.isEmpty());
    QCoreApplication::processEvents();
    QVERIFY(m_Window->isVisible());
    QVERIFY(!onTop());

    // The dialogs gone, it is on top again; with the user's choice off it stays an ordinary window.
    callSettings.hide();
    QTRY_VERIFY(onTop());
    Vorn::writeSetting(SettingsCatalogue::TeamTelephonyAlwaysOnTop, false);
    m_Window->applySettings();
    QVERIFY(!onTop());
}

void TestBlfWindow::staysBelowTheProgramsQmlDialogs_data()
{
    QTest::addColumn<int>("dialog");
    QTest::newRow("About") << 0;
    QTest::newRow("presence rules") << 1;
    QTest::newRow("contact card") << 2;
}

// The program's QML dialogs count as its dialogs: Team Telephony does not cover them.
void TestBlfWindow::staysBelowTheProgramsQmlDialogs()
{
    QFETCH(int, dialog);
    Vorn::writeSetting(SettingsCatalogue::BringTeamTelephonyToFront, true);
    open();
    const auto onTop = [this] { return m_Window->windowFlags().testFlag(Qt::WindowStaysOnTopHint); };
    QVERIFY(onTop());
    std::unique_ptr<QWidget> shown;
    if (dialog == 0) {
        shown = std::make_unique<QML::About>(false);
    } else if (dialog == 1) {
        shown = std::make_unique<QML::PresenceRulesWindow>(nullptr, m_Factory.get());
    } else {
        auto card = std::make_unique<QML::ContactCard>(false, m_Sim.session->contactsManager(), nullptr,
            m_Sim.session->getConfig(), m_Factory.get(), nullptr, false);
        card->activate();
        shown = std::move(card);
    }
    shown->show();
    QTRY_VERIFY(!onTop());
    shown->hide();
    QTRY_VERIFY(onTop());
}

// A chat window the user works in is not covered: where Team Telephony would lie over it, it is an
// ordinary window; moved apart, it is on top again.
void TestBlfWindow::stepsDownWhereItWouldCoverAChatWindow()
{
    Vorn::writeSetting(SettingsCatalogue::BringTeamTelephonyToFront, true);
    open();
    const auto onTop = [this] { return m_Window->windowFlags().testFlag(Qt::WindowStaysOnTopHint); };
    QVERIFY(onTop());
    auto* sessions = m_Sim.session->getCommsSessionController();
    qRegisterMetaType<Vorn::Controllers::CommunicationSession*>();
    QSignalSpy ready(sessions, &Vorn::Controllers::CommsSessionController::sessionReady);
    sessions->getRequestChannel()->send(Request::StartChat,
        {{QStringLiteral("addresses"), QStringList {QStringLiteral("ada@example.net")}}}, sessions, nullptr, nullptr);
    QVERIFY(ready.wait());
    auto* session = ready.last().first().value<Vorn::Controllers::CommunicationSession*>();
    // The window as the program makes it for the chat.
    m_WindowManager->createCommsWindow(session);
    QPointer<QML::CommunicationsWindow> chat = m_WindowManager->getCommsWindow(session);
    QVERIFY(chat);
    const QRect beside = m_Window->frameGeometry().translated(m_Window->frameGeometry().width() + 50, 0);
    chat->setGeometry(QRect(beside.topLeft(), QSize(400, 300)));
    chat->show();
    QVERIFY(QTest::qWaitForWindowExposed(chat.data()));
    QCoreApplication::processEvents();
    QVERIFY(onTop());

    // The chat window moves under Team Telephony.
    chat->move(m_Window->frameGeometry().topLeft());
    QTRY_VERIFY(!onTop());
    chat->move(beside.topLeft());
    QTRY_VERIFY(onTop());
    // Team Telephony moves onto it.
    m_Window->move(chat->frameGeometry().topLeft() + QPoint(20, 20));
    QTRY_VERIFY(!onTop());
    chat->hide();
    QTRY_VERIFY(onTop());
}

void TestBlfWindow::closeAsksFirst()
{
    open();
    m_Window->close();
    QPointer<Dialogs::TeamTelephonyCloseDialog> dialog = m_Window->closeDialog();
    QVERIFY(dialog);
    QVERIFY(dialog->isVisible());
    QVERIFY(m_Window->isVisible());
    QCOMPARE(dialog->windowTitle(), QStringLiteral("Warning"));
    // A second close while it is open only brings it forward.
    QTest::keyClick(m_Window.data(), Qt::Key_W, Qt::ControlModifier);
    QCOMPARE(m_Window->closeDialog(), dialog.data());

    dialog->alwaysAskCheckBox()->setChecked(false);
    dialog->yesButton()->click();
    QTRY_VERIFY(!dialog);
    QVERIFY(!m_Window->isVisible());
    QCOMPARE(Vorn::readSetting(SettingsCatalogue::ConfirmCloseTeamTelephony), false);
    QCOMPARE(Vorn::readSetting(SettingsCatalogue::ShowTeamTelephonyWindow), false);

    // Turned on again in the preferences; the next close hides it at once.
    Vorn::writeSetting(SettingsCatalogue::ShowTeamTelephonyWindow, true);
    m_Window->applySettings();
    QVERIFY(m_Window->isVisible());
    m_Window->close();
    QVERIFY(!m_Window->closeDialog());
    QVERIFY(!m_Window->isVisible());
}

void TestBlfWindow::windowGrowsWithTheList()
{
    open();
    for (int id = 10; id < 31; ++id) {
        BlfDomain::Line line;
        line.id = id;
        line.name = QStringLiteral("Colleague %1").arg(id);
        QVERIFY(m_Sim.service->busyLamp().addLine(User, line));
    }
    // 25 rows: at most 20 rows high.
    QTRY_COMPARE(m_Window->height(), 520);
    for (int id = 10; id < 28; ++id)
        QVERIFY(m_Sim.service->busyLamp().removeLine(User, id));
    QTRY_COMPARE(m_Window->selectionModel()->rowCount(), 7);
    QCOMPARE(m_Window->height(), 7 * 26);
    // Six rows or fewer change nothing: the window keeps its last height.
    for (int id = 28; id < 31; ++id)
        QVERIFY(m_Sim.service->busyLamp().removeLine(User, id));
    QTRY_COMPARE(m_Window->selectionModel()->rowCount(), 4);
    QCOMPARE(m_Window->height(), 7 * 26);
}

// Tab reaches the list as one stop and the ringing row's answer button, each framed; the arrows
// step the selection within the list; Return on the ringing row or Space on its button answers.
void TestBlfWindow::keyboardAloneWorksTheList_data()
{
    QTest::addColumn<bool>("fromButton");
    QTest::newRow("return in the list") << false;
    QTest::newRow("space on the answer button") << true;
}

void TestBlfWindow::keyboardAloneWorksTheList()
{
    QFETCH(bool, fromButton);
    open();
    QTRY_COMPARE(shownRows().size(), 4);
    m_Window->activateWindow();
    QTRY_COMPARE(QApplication::activeWindow(), static_cast<QWidget*>(m_Window.data()));
    QList<TabWalk::Stop> walk;
    const QString fault = KeyboardReach::check(m_Window, &walk);
    QVERIFY2(fault.isEmpty(), qPrintable(fault));
    // The list as one stop, or its current row, and the ringing row's answer button.
    QCOMPARE(walk.size(), 2);

    QQuickItem* list = item(QStringLiteral("blfList"));
    QQuickItem* answer = item(QStringLiteral("blfAnswerButton_%1").arg(Base + 2));
    auto press = [this](Qt::Key key) {
        QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : m_Window.data(), key);
    };
    // The list, or its current row, has the keys.
    auto onList = [list] {
        const QQuickItem* stop = TabWalk::current().item;
        return stop == list || (stop && stop->objectName().startsWith(QLatin1String("blfRow_")));
    };
    for (int step = 0; step < 8 && !onList(); ++step)
        press(Qt::Key_Tab);
    QVERIFY(onList());
    auto current = [list] { return list->property("currentIndex").toInt(); };
    const int ringingRow = shownRows().indexOf(QStringLiteral("\u2068Tomasz Nowak\u2069 (Ringing)"));
    QVERIFY(ringingRow >= 1);
    // The arrows move within the list and leave the keys there.
    for (int step = 0; step < 8 && current() != ringingRow; ++step)
        press(Qt::Key_Down);
    QCOMPARE(current(), ringingRow);
    press(Qt::Key_Up);
    QCOMPARE(current(), ringingRow - 1);
    QVERIFY(onList());
    // Return on a line that does not ring answers nothing.
    press(Qt::Key_Return);
    press(Qt::Key_Down);
    QCOMPARE(current(), ringingRow);
    QCOMPARE(m_Sim.service->requests(Request::PickUpCall).size(), 0);
    if (fromButton) {
        QVERIFY(KeyboardReach::tabTo(m_Window, answer) >= 0);
        press(Qt::Key_Space);
    } else {
        press(Qt::Key_Return);
    }
    QTRY_COMPARE(m_Sim.service->requests(Request::PickUpCall).size(), 1);
    QCOMPARE(m_Sim.service->requests(Request::PickUpCall).first().payload.value(QStringLiteral("id")).toInt(), 2);
    QTRY_VERIFY(!answer->isVisible());
    // The keys stay in the list.
    QTRY_VERIFY(onList());
}

// The keys in the list before any row is current: the whole list shows the frame; once a row is
// current, the row shows it instead.
void TestBlfWindow::listFramedWhileNoRowIsCurrent()
{
    open();
    QTRY_COMPARE(shownRows().size(), 4);
    m_Window->activateWindow();
    QTRY_COMPARE(QApplication::activeWindow(), static_cast<QWidget*>(m_Window.data()));
    QQuickItem* list = item(QStringLiteral("blfList"));
    QVERIFY(list);
    QCOMPARE(list->property("currentIndex").toInt(), -1);
    m_Window->view()->setFocus(Qt::TabFocusReason);
    list->forceActiveFocus(Qt::TabFocusReason);
    QTRY_VERIFY(list->hasActiveFocus());
    QQuickItem* listFrame = nullptr;
    for (QQuickItem* child : list->childItems()) {
        if (child->objectName() == QLatin1String("keyFocusFrame"))
            listFrame = child;
    }
    QVERIFY(listFrame);
    QTRY_VERIFY(listFrame->isVisible());
    // Around the list, not somewhere in it.
    QCOMPARE(listFrame->mapToScene(QPointF(0, 0)), list->mapToScene(QPointF(0, 0)));
    QCOMPARE(listFrame->size(), list->size());

    QTest::keyClick(m_Window->view(), Qt::Key_Down);
    QTRY_COMPARE(list->property("currentIndex").toInt(), 0);
    auto* row = list->property("currentItem").value<QQuickItem*>();
    QVERIFY(row);
    QQuickItem* rowFrame = SceneItems::named(row, QStringLiteral("keyFocusFrame"));
    QVERIFY(rowFrame);
    QTRY_VERIFY(rowFrame->isVisible());
    QVERIFY(!listFrame->isVisible());
}

void TestBlfWindow::menuKeysOpenTheColleaguesMenu_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");
    QTest::newRow("menu key") << int(Qt::Key_Menu) << int(Qt::NoModifier);
    QTest::newRow("shift F10") << int(Qt::Key_F10) << int(Qt::ShiftModifier);
}

// The Menu key and Shift+F10 on the current row open the menu a right click opens, below the row, its
// first entry chosen; the arrows and Return work it, and Escape gives the keys back to the row.
void TestBlfWindow::menuKeysOpenTheColleaguesMenu()
{
    QFETCH(int, key);
    QFETCH(int, modifiers);
    open(true, true, true);
    QTRY_COMPARE(shownRows().size(), 4);
    const QString ines = QStringLiteral("blfRow_%1").arg(Base + 1);
    QQuickItem* row = item(ines);
    QVERIFY(row);
    auto popup = [] { return qobject_cast<QMenu*>(QApplication::activePopupWidget()); };

    // What the right click opens.
    m_Scene->click(QStringLiteral("blfRowMouse_%1").arg(Base + 1), Qt::RightButton);
    QTRY_VERIFY(popup());
    const QStringList clicked = MenuText::describe(popup());
    QVERIFY(clicked.size() > 1);
    popup()->close();
    QTRY_VERIFY(!popup());

    m_Window->activateWindow();
    QTRY_COMPARE(QApplication::activeWindow(), static_cast<QWidget*>(m_Window.data()));
    QQuickItem* list = item(QStringLiteral("blfList"));
    auto onRow = [row] { return TabWalk::current().item == row; };
    for (int step = 0; step < 8 && TabWalk::current().item != list && !onRow(); ++step)
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    for (int step = 0; step < 8 && list->property("currentIndex").toInt() != 0; ++step)
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Up);
    QTRY_VERIFY(onRow());
    const auto press = [](Qt::Key pressed, Qt::KeyboardModifiers with = Qt::NoModifier) {
        QWidget* target
            = QApplication::activePopupWidget() ? QApplication::activePopupWidget() : QApplication::focusWidget();
        QTest::keyClick(target, pressed, with);
    };

    press(Qt::Key(key), Qt::KeyboardModifiers(modifiers));
    QTRY_VERIFY(popup());
    QCOMPARE(MenuText::describe(popup()), clicked);
    QCOMPARE(popup()->pos(), row->mapToGlobal(QPointF(0, row->height())).toPoint());
    QVERIFY(popup()->activeAction());
    QCOMPARE(MenuText::shownText(popup()->activeAction()), clicked.first());
    press(Qt::Key_Escape);
    QTRY_VERIFY(!popup());
    QTRY_VERIFY(onRow());

    // Down to the second entry and Return: that entry's command runs.
    press(Qt::Key(key), Qt::KeyboardModifiers(modifiers));
    QTRY_VERIFY(popup());
    QAction* first = popup()->activeAction();
    press(Qt::Key_Down);
    QAction* chosen = popup()->activeAction();
    QVERIFY(chosen && chosen != first);
    QSignalSpy triggered(chosen, &QAction::triggered);
    press(Qt::Key_Return);
    QTRY_COMPARE(triggered.size(), 1);
    QTRY_VERIFY(!popup());
}

ZARN_QML_TEST_MAIN(TestBlfWindow)
#include "tst_blf_window.moc"
