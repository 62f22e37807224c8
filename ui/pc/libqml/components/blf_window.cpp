/*
 * Shows colleagues' lines in a window that is hidden rather than closed, and that a ringing line
 * can bring up. The model feeds two paths: sorted and wrapped for selection it reaches the scene,
 * and unsorted it goes to the alert handler, whose blfAlert signal drives onAlertWindow.
 * Visibility follows the stored ShowTeamTelephonyWindow setting: closing writes it and
 * applySettings acts on it, while an alert may show the window without changing it. Screen changes
 * and new heights pass through clampedPosition to keep the window in the available area.
 */
#include "libqml/components/blf_window.h"

#include "Providers/factory.h"
#include "Utils/alerts/blf_call_alert_handler.h"
#include "Utils/drag_drop/blf_contacts_drag_drop_handler.h"
#include "Utils/menus/menu_handler.h"
#include "Utils/selection/blf_selection_handler.h"
#include "Utils/windowing/stays_below_own_dialogs.h"
#include "Utils/windowing/window_manager.h"
#include "Utils/windowing/window_placement.h"
#include "libqml/components/communications/communications_window_manager.h"
#include "libqml/components/communications/window_manager_call_helper.h"
#include "libqml/components/team_telephony_close_dialog.h"
#include "vorn/actions/action.h"
#include "vorn/actions/provider.h"
#include "vorn/configuration/config.h"
#include "vorn/configuration/config_id.h"
#include "vorn/contacts/blf_controller.h"
#include "vorn/contacts/contacts.h"
#include "vorn/models/blf_contacts_sort.h"
#include "vorn/models/selection_handler.h"
#include "vorn/sessions/session_manager_base.h"
#include "vorn/settings/settings_catalogue.h"
#include "zu/core/logging/logging.h"

#include <QApplication>
#include <QCloseEvent>
#include <QGuiApplication>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QQmlContext>
#include <QScreen>

namespace QML {

using Vorn::SettingsCatalogue;
using Vorn::Actions::Action;

const char* const BlfWindow::SceneUrl = "qrc:/windows/MainWindow/Blf/BlfContainer.qml";

BlfWindow::BlfWindow(QAbstractItemModel* blfModel, Vorn::Sessions::SessionManagerBase* session,
    Utils::MenuHandler* menuHandler, Providers::Factory* factory, Utils::CommunicationsWindowManager* windowManager,
    bool alwaysOnTop, bool transferAllowed, QWidget* parent)
    : Window(false, parent)
    , m_Session(session)
    , m_MenuHandler(menuHandler)
    , m_Factory(factory)
    , m_AllowPickup(Vorn::Configuration::flag(
          session ? session->getConfig() : nullptr, Vorn::Configuration::Id::TeamTelephonyPickup))
{
    // Shown beside the main window as the user left it, or by a ringing line, it takes no focus.
    setAttribute(Qt::WA_ShowWithoutActivating);
    applyTitle();
    // Keeping on top is left to this helper, which is why the base class is given false. It must
    // exist before applySettings or showWithoutFocus runs, as both use it unchecked.
    m_OnTop = new Utils::StaysBelowOwnDialogs(this);
    m_OnTop->setOnTop(alwaysOnTop);

    // Any stored value other than "first name" sorts by last name.
    const int field = Vorn::readSetting(SettingsCatalogue::ContactListSort) == QLatin1String("first name") ? 0 : 1;
    m_Sort = new Vorn::Models::BlfContactsSort(field, this);
    m_Sort->setSourceModel(blfModel);
    m_Sort->sort(0, Qt::AscendingOrder);

    // Built on the sorted model, not on blfModel, so that moving the selection follows the order
    // on screen.
    m_SelectionModel = new Vorn::Models::SelectionHandler(m_Sort, 1, this);
    m_ItemSelection = new QItemSelectionModel(m_SelectionModel, this);
    m_SelectionHandler = new Utils::BlfSelectionHandler(m_SelectionModel, m_ItemSelection, this);
    // The two models need each other: the item selection is constructed over m_SelectionModel,
    // which can therefore learn of it only afterwards.
    m_SelectionModel->setSelectionModel(m_ItemSelection);

    Vorn::Contacts::Contacts* contacts = session ? session->contactsManager().data() : nullptr;
    m_DragDrop = new Utils::BlfContactsDragDropHandler(
        session ? session->getCommsSessionController() : nullptr, contacts, transferAllowed, this);

    // Listens to the source model, so sorting the list does not touch the alerts.
    m_AlertHandler = new Utils::BlfCallAlertHandler(blfModel, this);
    m_AlertHandler->initialize();

    // Without a window manager or its call helper the window still works; the handler just does
    // not hear of the user's own ringer.
    if (Utils::WindowManagerCallHelper* calls = windowManager ? windowManager->getCallHelper() : nullptr) {
        if (!connect(calls, &Utils::WindowManagerCallHelper::playingIncomingCallAlert, m_AlertHandler,
                &Utils::BlfCallAlertHandler::incomingCallRingerPlaying))
            ZU_LOG_ERROR << "___connect4_check___"
                         << " failed";
        if (!connect(calls, &Utils::WindowManagerCallHelper::stoppingIncomingCallAlert, m_AlertHandler,
                &Utils::BlfCallAlertHandler::incomingCallRingerStopped))
            ZU_LOG_ERROR << "___connect4_check___"
                         << " failed";
    }
    if (!connect(m_AlertHandler, &Utils::BlfCallAlertHandler::blfAlert, this, &BlfWindow::onAlertWindow))
        ZU_LOG_ERROR << "___connect3_check___"
                     << " failed";
    // Screens come, go and change their panels: the window stays on the main window's screen.
    const QList<QScreen*> screens = QGuiApplication::screens();
    for (QScreen* screen : screens)
        watchScreen(screen);
    // The loop above covers only the screens present now. A later one has to be watched as well,
    // or changes to its available area would go unnoticed.
    ZU_CONNECT(qApp, &QGuiApplication::screenAdded, this, [this](QScreen* screen) {
        watchScreen(screen);
        repositionOnDesktopResized();
    });
    ZU_CONNECT(qApp, &QGuiApplication::screenRemoved, this, &BlfWindow::repositionOnDesktopResized);

    // Set before loadQML, so the scene's bindings find these names when they are first evaluated.
    if (QQmlContext* context = view() ? view()->viewContext() : nullptr) {
        context->setContextProperty(QStringLiteral("blfSelectionModel"), m_SelectionModel);
        context->setContextProperty(QStringLiteral("blfSelectionHandler"), m_SelectionHandler);
        context->setContextProperty(QStringLiteral("blfContactsDragDropHandler"), m_DragDrop);
    }
    loadQML(QString::fromLatin1(SceneUrl));
}

BlfWindow::~BlfWindow()
{
    // The question has no parent widget, so it would otherwise stay open after the window it asks
    // about is gone.
    if (m_CloseDialog)
        m_CloseDialog->close();
}

Dialogs::TeamTelephonyCloseDialog* BlfWindow::closeDialog() const
{
    return m_CloseDialog.data();
}

QObject* BlfWindow::menuHandler() const
{
    return m_MenuHandler.data();
}

QString BlfWindow::helpContext() const
{
    return QStringLiteral("team_telephony");
}

void BlfWindow::watchScreen(QScreen* screen)
{
    ZU_CONNECT(screen, &QScreen::availableGeometryChanged, this, &BlfWindow::repositionOnDesktopResized);
}

void BlfWindow::applyTitle()
{
    setTitle(tr("Team Telephony"));
}

void BlfWindow::applySettings()
{
    // Needs the alert handler, so settings can be applied only once the constructor has made it.
    m_AlertHandler->preferencesChanged();
    if (Vorn::readSetting(SettingsCatalogue::ShowTeamTelephonyWindow))
        show();
    else
        hide();
    m_OnTop->setOnTop(Vorn::readSetting(SettingsCatalogue::TeamTelephonyAlwaysOnTop));
}

void BlfWindow::placeBeside(int left, int top, int right)
{
    // A window already on screen stays where the user has put it; the main window's frame decides
    // only where a hidden one will appear.
    if (isVisible())
        return;
    const QRect available = Utils::WindowManager::availableGeometry();
    move(Utils::WindowPlacement::besideFrame(available, left, top, right, frameGeometry().width()));
}

void BlfWindow::changePrimarySortField(int field)
{
    m_Sort->changePrimarySortField(field);
}

void BlfWindow::onAlertWindow(bool alert)
{
    // When the ringing ends, a window that was up only for the call goes away again. One the user
    // keeps open has the setting on and stays.
    if (!alert) {
        if (!Vorn::readSetting(SettingsCatalogue::ShowTeamTelephonyWindow))
            hide();
        return;
    }
    // Two settings share this choice. A visible window asks whether it may come to the front, a
    // hidden one whether it may open at all; with the first on and the second off, a ring raises
    // an open window but leaves a hidden one hidden.
    const bool raise = isVisible() ? Vorn::readSetting(SettingsCatalogue::BringTeamTelephonyToFront)
                                   : Vorn::readSetting(SettingsCatalogue::OpenTeamTelephonyWhenRings);
    if (raise)
        showWithoutFocus();
}

void BlfWindow::showWithoutFocus()
{
    // A line rings every few seconds: taking the focus would send what the user types elsewhere.
    show();
    // show() leaves a minimized window minimized.
    if (isMinimized())
        showNormal();
    // Nor does it cover a question the user is answering, or any other dialog of the program.
    QWidget* active = QApplication::activeWindow();
    // Catches a modal widget, or an active window of type Dialog other than this one. With another
    // program in front there is no active window here, and only the modal check and dialogShown()
    // below can hold the raise back.
    const bool dialogActive
        = QApplication::activeModalWidget() || (active && active != this && active->windowType() == Qt::Dialog);
    if (!dialogActive && !m_OnTop->dialogShown())
        raise();
    else
        m_OnTop->raiseDialogs();
}

void BlfWindow::handleCloseWindowEvent()
{
    // With confirmation switched off, closing hides the window at once.
    if (!Vorn::readSetting(SettingsCatalogue::ConfirmCloseTeamTelephony)) {
        hideWindow();
        return;
    }
    // A second close request brings the open question forward instead of asking twice. The
    // QPointer turns null when the dialog is deleted, and the next request then makes a new one.
    if (m_CloseDialog) {
        m_CloseDialog->showAndActivate();
        return;
    }
    m_CloseDialog = new Dialogs::TeamTelephonyCloseDialog(
        Vorn::readSetting(SettingsCatalogue::TeamTelephonyAlwaysOnTop), nullptr);
    // Only accepting hides the window; any other way out of the question leaves it as it was.
    if (!connect(m_CloseDialog.data(), &Dialogs::TeamTelephonyCloseDialog::accepted, this, &BlfWindow::hideWindow))
        ZU_LOG_ERROR << "___connect3_check___"
                     << " failed";
    m_CloseDialog->show();
}

void BlfWindow::hideWindow()
{
    // Written first because applySettings reads it back: in the other order the old value would
    // show the window again. The stored value also keeps the end of a later alert from leaving the
    // window open.
    Vorn::writeSetting(SettingsCatalogue::ShowTeamTelephonyWindow, false);
    applySettings();
}

void BlfWindow::pickupBlfCall(QObject* contact)
{
    // The button, the double click and the menu all end here or in the busy lamp, which checks again.
    if (!m_AllowPickup) {
        ZU_LOG_INFO << "Pick-up of a colleague's call is not allowed";
        return;
    }
    auto* source = qobject_cast<Vorn::Actions::Source*>(contact);
    // The cast gives null for a null contact as well as for one that is no action source.
    // m_Factory is a plain pointer, unlike the session and the menu handler, so the factory has to
    // outlive this window.
    if (!source || !m_Factory)
        return;
    Vorn::Actions::Provider* provider = m_Factory->createActionsProvider(nullptr, true);
    // Triggering an action can run code that deletes the provider. The guard is then null and the
    // delete at the end does nothing; otherwise the provider made for this one call is freed
    // there.
    QPointer<Vorn::Actions::Provider> guard(provider);
    provider->setAcceptedActions({Action::AnswerCall, Action::AnswerCallFromPhone}, true);
    provider->setActionSource(source);
    // The plain answer comes first if it is enabled. If it is missing or disabled, answering from
    // the phone is tried, and with neither action nothing happens.
    Action* answer = provider->getActionById(Action::AnswerCall);
    if (answer && answer->isEnabled())
        answer->trigger();
    else if (Action* fromPhone = provider->getActionById(Action::AnswerCallFromPhone))
        fromPhone->trigger();
    delete guard.data();
}

QString BlfWindow::getBlfAlertedContactTooltip(int blfContactId) const
{
    Vorn::Contacts::BlfController* blf = m_Session ? m_Session->getBlfController() : nullptr;
    // The order matters: a non-null blf proves that m_Session is set, so the session can be used
    // in the second test. An empty text is returned when the configuration does not allow the
    // tooltip.
    if (!blf || !Vorn::Configuration::flag(m_Session->getConfig(), Vorn::Configuration::Id::TeamTelephonyCallerTooltip))
        return QString();
    return blf->getBlfRemoteCallerName(blfContactId);
}

QPoint BlfWindow::clampedPosition(const QPoint& position, int clientHeight) const
{
    return Utils::WindowPlacement::clampToAvailable(
        Utils::WindowManager::availableGeometry(), position, frameGeometry().width(), clientHeight);
}

void BlfWindow::repositionOnDesktopResized()
{
    // Uses the present position and height, so this can run after any screen change.
    move(clampedPosition(pos(), height()));
}

void BlfWindow::setWindowHeight(int height)
{
    resize(width(), height);
    // Clamps with the height asked for and takes over only y: the window may shift up or down to
    // fit, but its x stays.
    move(x(), clampedPosition(pos(), height).y());
}

void BlfWindow::moveSelection(bool up)
{
    m_SelectionHandler->moveSelection(up);
}

void BlfWindow::keyPressEvent(QKeyEvent* event)
{
    // Ctrl+W and Ctrl+M both take the close path. Only the Ctrl bit is tested, so further
    // modifiers do not matter, and the event still goes on to the base class.
    const bool closing
        = (event->modifiers() & Qt::ControlModifier) && (event->key() == Qt::Key_W || event->key() == Qt::Key_M);
    if (closing)
        handleCloseWindowEvent();
    Window::keyPressEvent(event);
}

void BlfWindow::closeEvent(QCloseEvent* event)
{
    handleCloseWindowEvent();
    // Ignoring the event keeps Qt from closing the window. Hiding is left to the settings or to
    // the answer to the question, so the window and its alert handler live on and a later ring can
    // show it again.
    event->ignore();
}

void BlfWindow::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::LanguageChange)
        applyTitle();
    Window::changeEvent(event);
}

} // namespace QML
