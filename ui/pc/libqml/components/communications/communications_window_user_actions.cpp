// What the user does in the window's panes or on the window itself: drops, files, menus, the dial
// pad's placement, error texts, the "dismissed" boxes and a few single commands.
#include "Dialogs/file_dialog.h"
#include "Dialogs/message_window.h"
#include "Providers/factory.h"
#include "Utils/actions/text_field_actions_handler.h"
#include "Utils/drag_drop/dropped_data.h"
#include "Utils/rooms/my_room_helper.h"
#include "Utils/text/string_helper.h"
#include "Utils/windowing/window_manager.h"
#include "libqml/components/call_debug_window.h"
#include "libqml/components/communications/communication_window_dialpad.h"
#include "libqml/components/communications/communications_window.h"
#include "libqml/components/communications/communications_window_menu_actions.h"
#include "libqml/components/communications/notifications_widget.h"
#include "libqml/components/communications/webcollab_sharing_notification.h"
#include "libqml/components/contact_mouse_over.h"
#include "vorn/actions/action.h"
#include "vorn/actions/provider.h"
#include "vorn/configuration/config.h"
#include "vorn/contacts/contact_ids.h"
#include "vorn/contacts/contacts.h"
#include "vorn/contacts/icontact.h"
#include "vorn/controllers/communication_session.h"
#include "vorn/controllers/ft_controller.h"
#include "vorn/media_engine/call_base_ptr.h"
#include "vorn/models/comms_session_participants_sort.h"
#include "vorn/models/search_filter.h"
#include "vorn/sessions/session_manager_base.h"
#include "vorn/settings/settings_catalogue.h"
#include "zu/core/logging/logging.h"

#include <QAbstractButton>
#include <QAction>
#include <QCursor>
#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QGuiApplication>
#include <QMenu>
#include <QMessageBox>
#include <QMimeData>
#include <QRegularExpression>
#include <QScreen>
#include <QTemporaryFile>

namespace QML {

namespace {

using ConfigId = Vorn::Configuration::Id;

// The session actions provider's file transfer.
constexpr int SendFileAction = 10;

// The conference errors' texts, by error code.
const char* const MeetMeErrors[] = {
    QT_TRANSLATE_NOOP("QML::CommunicationsWindow", "Dismiss participant failed"),
    QT_TRANSLATE_NOOP("QML::CommunicationsWindow", "Lock conference failed"),
    QT_TRANSLATE_NOOP("QML::CommunicationsWindow", "Unlock conference failed"),
    QT_TRANSLATE_NOOP("QML::CommunicationsWindow", "Mute participant failed"),
    QT_TRANSLATE_NOOP("QML::CommunicationsWindow", "Unmute participant failed"),
};

// Where a window of that size opens at the cursor: to the left of or above it where it would
// leave the available area of the cursor's screen.
QPoint besideCursor(const QSize& size, int gap)
{
    const QPoint cursor = QCursor::pos();
    QScreen* screen = QGuiApplication::screenAt(cursor);
    // With no screen under the cursor, a square of 1048576 pixels stands in for the available
    // area, so an ordinary window isn't moved to the other side.
    const QRect available = screen ? screen->availableGeometry() : QRect(QPoint(0, 0), QSize(1 << 20, 1 << 20));
    QPoint position = cursor + QPoint(gap, 0);
    if (cursor.x() + size.width() + gap > available.width())
        position.setX(cursor.x() - size.width() - gap);
    if (cursor.y() + size.height() > available.height())
        position.setY(cursor.y() - size.height());
    return position;
}

} // namespace

// Drag and drop

void CommunicationsWindow::dragEnterEvent(QDragEnterEvent* event)
{
    const QMimeData* data = event->mimeData();
    // A drag with URLs is judged as files alone: when sending is disabled it is not accepted, even
    // if it also carries contacts.
    if (data->hasFormat(QLatin1String(Utils::DroppedData::UriListMimeType))) {
        const Vorn::Actions::Action* send
            = m_ActionsProvider ? m_ActionsProvider->getActionById(SendFileAction) : nullptr;
        if (send && send->isEnabled())
            event->acceptProposedAction();
        return;
    }
    if (data->hasFormat(QLatin1String(Utils::DroppedData::ContactMimeType)) && m_Session
        && m_Session->isAllowedToInvite())
        event->acceptProposedAction();
}

void CommunicationsWindow::dropEvent(QDropEvent* event)
{
    if (!m_Session)
        return;
    const QMimeData* data = event->mimeData();
    if (data->hasFormat(QLatin1String(Utils::DroppedData::UriListMimeType))) {
        // Accepted before the files are looked at, so the drop counts as taken even if none of
        // them can be sent.
        event->acceptProposedAction();
        // Only local files go anywhere; the file transfer that sends them is the chat's.
        const QList<QUrl> files = Utils::DroppedData::localFiles(data);
        if (files.size() != data->urls().size())
            ZU_LOG_INFO << "Rejected " << data->urls().size() - files.size() << " dropped URLs that are no local files";
        // Without a session manager there is no controller to ask, and the extensions go unchecked
        // here.
        Vorn::Controllers::FtController* transfers = m_SessionManager ? m_SessionManager->getFtController() : nullptr;
        bool refused = false;
        // Each file is judged by itself: of three files with one forbidden extension, the other
        // two still go to the session.
        for (const QUrl& url : files) {
            if (transfers && !transfers->isAcceptedFile(url.toLocalFile())) {
                ZU_LOG_INFO << "Rejected sending of the file " << url.toLocalFile()
                            << " because of a forbidden extension";
                refused = true;
                continue;
            }
            ZU_LOG_INFO << "File URL Path: " << url.toString();
            m_Session->fileDropped(url);
        }
        // One notice covers all refused files of the drop. The method is looked up by name at run
        // time, so renaming it in the model wouldn't fail to compile here.
        if (refused && m_MessageModel)
            QMetaObject::invokeMethod(m_MessageModel, "onFtRejectedByExtension");
    } else if (data->hasFormat(QLatin1String(Utils::DroppedData::ContactMimeType))) {
        const QList<int> ids = Utils::DroppedData::knownContactIds(
            data, m_SessionManager ? m_SessionManager->contactsManager().data() : nullptr);
        // When none of the dropped contacts is known, the event stays unaccepted and dropped()
        // isn't sent.
        if (ids.isEmpty())
            return;
        event->acceptProposedAction();
        m_Session->addParticipants(Vorn::Contacts::joinContactIds(ids), QString());
    } else {
        return;
    }
    // Reached for files, even if all were refused, and for contacts handed to the session; other
    // data has returned by now.
    emit dropped();
}

// Files

void CommunicationsWindow::openFileSelectDialog()
{
    auto* dialog = new Dialogs::FileDialog(this, Dialogs::FileDialog::OpenAnyFile, QString());
    ZU_CONNECT(dialog, &Dialogs::FileDialog::fileSelected, this, &CommunicationsWindow::fileSelected);
    // open() doesn't wait for the choice: the path arrives later in fileSelected, which therefore
    // looks up the session and its chat afresh.
    dialog->open();
}

void CommunicationsWindow::fileSelected(QString path)
{
    if (Vorn::Controllers::ChatInterface* chat = m_Session ? m_Session->getChatInterface() : nullptr)
        emit startFileTransfer(chat, path);
}

void CommunicationsWindow::saveAcceptedFolder(QString fileName)
{
    // Keeps the folder only: "/home/a/b.txt" leaves "/home/a".
    m_LastSaveFolder = QFileInfo(fileName).absolutePath();
}

void CommunicationsWindow::showProhibitedExtensionsClicked()
{
    const Vorn::Configuration::Config* config = m_SessionManager ? m_SessionManager->getConfig() : nullptr;
    // Commas and semicolons both separate, along with white space after them, and empty parts are
    // dropped: "exe, bat;;cmd" is shown as "exe, bat, cmd".
    const QStringList extensions = config
        ? config->text(ConfigId::ProhibitedFileExtensions)
              .split(QRegularExpression(QStringLiteral("[,;]\\s*")), Qt::SkipEmptyParts)
        : QStringList();
    Dialogs::MessageWindow::showWarning(tr("File Type Not Allowed"),
        tr("Following file types are not allowed\n\n%1").arg(extensions.join(QStringLiteral(", "))),
        m_Factory && m_Factory->isAlwaysOnTop(), QDialogButtonBox::Ok);
}

// An empty path asks the user for a file, and the choice goes on through fileSelectedToInsert. A
// given path is copied to a temporary file first, and it is the copy's name that is sent on.
void CommunicationsWindow::insertFileIntoCall(QString path)
{
    if (path.isEmpty()) {
        auto* dialog = new Dialogs::FileDialog(this, Dialogs::FileDialog::OpenAnyFile, QString());
        ZU_CONNECT(dialog, &Dialogs::FileDialog::fileSelected, this, &CommunicationsWindow::fileSelectedToInsert);
        dialog->open();
        // The inner dialog may be null, in which case the title and the filter for sound files are
        // left out.
        if (QFileDialog* shown = dialog->dialog()) {
            shown->setWindowTitle(tr("Select File to Send..."));
            shown->setNameFilter(tr("*.wav *.amr"));
        }
        return;
    }
    Vorn::MediaEngine::CallBasePtr* call = m_Session ? m_Session->getCall() : nullptr;
    if (!call)
        return;
    // The copy is played from after this returns: it stays until the call's playback of it is
    // over (the call ends at the latest) or the window goes.
    auto* copy
        = new QTemporaryFile(QDir::tempPath() + QStringLiteral("/sound_XXXXXX.") + QFileInfo(path).suffix(), this);
    // The copy keeps the suffix of the source: "ring.wav" becomes something like
    // "sound_Ab12Cd.wav" in the temporary folder.
    QFile source(path);
    // The parts run from left to right, so nothing is read unless the copy could be opened. A
    // write shorter than the source counts as failure too, and deleting the object removes the
    // partial file.
    if (!copy->open() || !source.open(QIODevice::ReadOnly) || copy->write(source.readAll()) != source.size()) {
        ZU_LOG_WARNING << "The sound file could not be copied for the call";
        delete copy;
        return;
    }
    // Closing writes out what is still buffered. QTemporaryFile keeps the file on disk until the
    // object is destroyed, so it can be opened by its name afterwards.
    copy->close();
    ZU_CONNECT(call, &Vorn::MediaEngine::CallBasePtr::closed, copy, &QObject::deleteLater);
    emit startPlayingFileIntoCall(copy->fileName());
}

void CommunicationsWindow::fileSelectedToInsert(QString fname)
{
    emit startPlayingFileIntoCall(fname);
}

// Menus

void CommunicationsWindow::showOptionsMenu()
{
    QMenu* menu = m_MenuActions ? m_MenuActions->createOptionsMenu() : nullptr;
    m_OptionsMenu = menu;
    // destroyed is sent from within the menu's destructor; the queued connection delays the slot
    // until control is back in the event loop.
    if (menu)
        ZU_CONNECT(
            menu, &QObject::destroyed, this, &CommunicationsWindow::optionsMenuVisibleChanged, Qt::QueuedConnection);
    // Tells of the opening; the connection above tells of the end, so readers of the visibility
    // hear of both.
    emit optionsMenuVisibleChanged();
    openMenu(menu);
}

void CommunicationsWindow::openTextFieldMenu()
{
    auto* menu = new QMenu();
    // Without a handler the menu is opened with no actions.
    if (m_TextFieldActionsHandler)
        menu->addActions(m_TextFieldActionsHandler->createActions(menu, false));
    openMenu(menu);
}

// Returns an empty menu without a parent, for the caller to fill and to dispose of. The connection
// is to the menu and not to single actions, so it covers actions added later.
QMenu* CommunicationsWindow::callClassificationsMenu()
{
    auto* menu = new QMenu();
    ZU_CONNECT(menu, &QMenu::triggered, this, &CommunicationsWindow::callClassificationsMenuTriggered);
    return menu;
}

void CommunicationsWindow::callClassificationsMenuTriggered(QAction* action)
{
    if (!m_Session || !action)
        return;
    const QString data = action->data().toString();
    // The action's data takes precedence over its label, so a label can differ from the value set.
    // An action "Internal" without data sets "Internal".
    m_Session->setCurrentCallSecurityClassification(data.isEmpty() ? action->text() : data);
}

void CommunicationsWindow::hideParticipantMouseOver()
{
    // deleteLater lets the card finish an event it may be handling; clearing the pointer makes a
    // second call do nothing.
    if (m_HoverCard)
        m_HoverCard->deleteLater();
    m_HoverCard = nullptr;
}

// The dial pad

bool CommunicationsWindow::dialpadVisible() const
{
    return m_Dialpad && m_Dialpad->isVisible();
}

void CommunicationsWindow::setDialpadVisible(bool visible)
{
    if (!m_Dialpad)
        return;
    // Place and on-top setting come before setVisible, so the pad appears where and how it should.
    // Its size goes into the placement, which is worked out anew from the cursor at each call.
    m_Dialpad->move(besideCursor(m_Dialpad->size(), 0));
    m_Dialpad->setAlwaysOnTop(m_AlwaysOnTop);
    m_Dialpad->setVisible(visible);
    emit dialpadVisibleChanged();
}

// Conference and share errors

void CommunicationsWindow::onMeetMeErrorReceived(Vorn::MyRoom::MeetMeErrorType type)
{
    m_MeetMeError = int(type);
    emit meetMeErrorChanged();
}

QString CommunicationsWindow::meetMeError() const
{
    // The stored code is an index into MeetMeErrors, so the table must keep the order of the
    // codes: 2 gives "Unlock conference failed". An unset value, a negative one or one from 5 up
    // gives an empty text.
    bool known = false;
    const int code = m_MeetMeError.toInt(&known);
    if (!m_MeetMeError.isValid() || !known || code < 0 || code >= int(std::size(MeetMeErrors)))
        return QString();
    return tr(MeetMeErrors[code]);
}

void CommunicationsWindow::setMeetMeError(const QString&)
{
    // The argument is ignored: writing any text clears the error, and meetMeError() is empty until
    // the next one arrives.
    m_MeetMeError = QVariant();
    emit meetMeErrorChanged();
}

void CommunicationsWindow::onDXVerror(DXVClient::DXVLIBERROR code, DXVClient::ErrorType type)
{
    QString text;
    // The type picks the table of texts, since the same code is looked up differently for starting
    // and joining; any type but 0 and 1 is treated as initiating.
    switch (int(type)) {
    case 0:
        text = Utils::StringHelper::shareStartErrorText(int(code));
        break;
    case 1:
        text = Utils::StringHelper::shareJoinErrorText(int(code));
        break;
    default:
        text = Utils::StringHelper::shareInitiateErrorText(int(code));
        break;
    }
    // A code without a text leaves the previous error standing and sends no signal.
    if (text.isEmpty())
        return;
    m_DxvError = text;
    emit dxvErrorChanged();
}

void CommunicationsWindow::messageSendingFailed()
{
    auto* box = new QMessageBox(QMessageBox::NoIcon, tr("Error Sending Message"),
        tr("Your message could not be sent due to a network issue. Because of this some chat messages might not be "
           "visible in the history."),
        QMessageBox::Ok, this);
    // show() returns at once, so the box must delete itself when closed. Window modality blocks
    // this window and not the application's others.
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setWindowModality(Qt::WindowModal);
    box->setTextFormat(Qt::PlainText);
    box->show();
}

// The "dismissed" boxes

void CommunicationsWindow::onKickedFromChat(QString kickerName)
{
    if (m_NotificationsWidget && m_NotificationsWidget->isVisible())
        m_NotificationsWidget->hide();
    // A box still open is reused and only gets new words, so a dismissal from the share followed
    // by one from the chat shows a single box.
    if (!m_DismissedBox) {
        m_DismissedBox = new QMessageBox(QMessageBox::NoIcon, QString(), QString(), QMessageBox::Ok, this);
        m_DismissedBox->setAttribute(Qt::WA_DeleteOnClose);
        m_DismissedBox->setWindowModality(Qt::WindowModal);
        // The kicker's name is someone else's text: never markup.
        m_DismissedBox->setTextFormat(Qt::PlainText);
        // Tied to the box's destruction, so share and chat are closed however the box goes. The
        // session is the receiver: if it is destroyed first, the connections go with it.
        if (m_Session)
            ZU_CONNECT(m_DismissedBox.data(), &QObject::destroyed, m_Session.data(),
                &Vorn::Controllers::CommunicationSession::closeWebcollab);
        if (m_Session)
            ZU_CONNECT(m_DismissedBox.data(), &QObject::destroyed, m_Session.data(),
                &Vorn::Controllers::CommunicationSession::closeChat);
        m_DismissedBox->show();
    }
    // Worked out at each call, also for a reused box, so the words match whether a share is active
    // now.
    const bool share = m_Session && m_Session->webCollabActive();
    m_DismissedBox->setWindowTitle(share ? tr("Dismissed from Chat and Share") : tr("Dismissed from Chat"));
    m_DismissedBox->setText(share ? tr("You have been dismissed from chat and share by %1.").arg(kickerName)
                                  : tr("You have been dismissed from chat by %1.").arg(kickerName));
}

void CommunicationsWindow::onKickedFromShare()
{
    // An open box stays as it is, so the words about the chat aren't replaced by the shorter ones
    // about the share.
    if (m_DismissedBox)
        return;
    m_DismissedBox = new QMessageBox(QMessageBox::NoIcon, tr("Dismissed from Share"),
        tr("You have been dismissed from share."), QMessageBox::Ok, this);
    m_DismissedBox->setAttribute(Qt::WA_DeleteOnClose);
    m_DismissedBox->setWindowModality(Qt::WindowModal);
    // The button closes the share first and then the chat, in the order of connecting.
    if (m_Session) {
        ZU_CONNECT(m_DismissedBox.data(), &QMessageBox::buttonClicked, m_Session.data(),
            &Vorn::Controllers::CommunicationSession::closeWebcollab);
        ZU_CONNECT(m_DismissedBox.data(), &QMessageBox::buttonClicked, m_Session.data(),
            &Vorn::Controllers::CommunicationSession::closeChat);
    }
    m_DismissedBox->show();
}

// Other commands

void CommunicationsWindow::openPreferences()
{
    emit preferenceActivated(3);
}

void CommunicationsWindow::primarySortFieldChanged()
{
    const QString field = Vorn::readSetting(Vorn::SettingsCatalogue::ContactListSort);
    // Only the exact text "first name" gives 0; any other value, an empty one included, gives 1.
    m_PrimarySortField = field == QLatin1String("first name") ? 0 : 1;
    m_ParticipantsSort->changePrimarySortField(m_PrimarySortField);
    emit ownNameChanged();
}

QString CommunicationsWindow::getMyRoomInfo()
{
    const Vorn::Contacts::IContact* contact = m_Session ? m_Session->getContact() : nullptr;
    if (!contact)
        return QString();
    const Vorn::Configuration::Config* config = m_SessionManager ? m_SessionManager->getConfig() : nullptr;
    return Utils::MyRoomHelper::myRoomInfoText(contact, Vorn::Configuration::flag(config, ConfigId::ProjectRooms),
        Vorn::Configuration::flag(config, ConfigId::RoomsUseConferenceBridge), true);
}

void CommunicationsWindow::searchTextChanged(QString text)
{
    if (!m_SearchFilter) {
        ZU_LOG_ERROR << "QML::CommunicationsWindow::searchTextChanged Searching without m_SearchFilter.";
        return;
    }
    m_SearchFilter->setSearchText(text);
}

void CommunicationsWindow::addParticipantClicked(QString uri, int contactId)
{
    emit addParticipant(m_Session, uri, contactId);
}

void CommunicationsWindow::alwaysOnTopTriggered()
{
    // sender() is set only while a signal is being delivered, so a direct call of this slot does
    // nothing.
    auto* action = qobject_cast<QAction*>(sender());
    if (!action)
        return;
    const bool onTop = action->isChecked();
    // The action's own toggle, connected after this slot, flips it back to onTop.
    action->setChecked(!onTop);
    // The window changes first, then the member that setDialpadVisible passes on to the dial pad,
    // which thus follows at its next call.
    setAlwaysOnTop(onTop);
    m_AlwaysOnTop = onTop;
}

void CommunicationsWindow::showSharingNotification()
{
    // A short notice of its own (it closes itself), centred on the main window's screen.
    auto* notice = new WebcollabSharingNotification();
    // The rectangle serves to work out the position: a notice of 300 by 100 centred on (960, 520)
    // has its top left corner at (811, 471).
    QRect area = notice->rect();
    area.moveCenter(Utils::WindowManager::availableGeometry().center());
    notice->move(area.topLeft());
    notice->show();
}

void CommunicationsWindow::showDebugWindow()
{
    Vorn::MediaEngine::CallBasePtr* call = m_Session ? m_Session->getCall() : nullptr;
    // Calls placed through the desk phone carry no media here: nothing to debug.
    if (!call || call->isCallFromPhone())
        return;
    CallDebugWindow* debug = CallDebugWindow::create(Vorn::MediaEngine::Call(call));
    if (!debug)
        return;
    // The debug window is not made a child here, so this connection is what closes it along with
    // the communications window.
    ZU_CONNECT(this, &QObject::destroyed, debug, &QWidget::close);
    debug->loadDebugQml();
}

} // namespace QML
