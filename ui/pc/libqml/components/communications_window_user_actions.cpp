/*
 * Receives the window's drag, drop, menu, file, participant and error calls. The two drag-and-drop
 * handlers pass their event on to the base Window; the other slots return at once, without
 * changing the window's state or emitting a signal. The getters answer with fixed values (a null
 * menu, false or an empty string), whatever was called before them. Nothing is kept between calls,
 * so their order does not matter here.
 */
#include "libqml/components/communications_window.h"

#include <QMenu>

// What the user does in the window's panes or on the window itself: drops, files, menus, the hover
// card, the dial pad's placement, error texts and the "dismissed" boxes.

namespace QML {

void CommunicationsWindow::dragEnterEvent(QDragEnterEvent* event)
{
    // The base class decides whether the drag is accepted, and Qt delivers a drop only to a widget
    // that accepted the drag.
    Window::dragEnterEvent(event);
}

void CommunicationsWindow::dropEvent(QDropEvent* event)
{
    Window::dropEvent(event);
}

void CommunicationsWindow::openFileSelectDialog() { }

void CommunicationsWindow::fileSelected(QString path)
{
    Q_UNUSED(path)
}

void CommunicationsWindow::askSaveLocation(Vorn::Data::FTAdapter* ft)
{
    Q_UNUSED(ft)
}

void CommunicationsWindow::saveAcceptedFolder(QString fileName)
{
    Q_UNUSED(fileName)
}

void CommunicationsWindow::showProhibitedExtensionsClicked() { }

void CommunicationsWindow::insertFileIntoCall(QString path)
{
    Q_UNUSED(path)
}

void CommunicationsWindow::fileSelectedToInsert(QString fname)
{
    Q_UNUSED(fname)
}

void CommunicationsWindow::showOptionsMenu() { }

void CommunicationsWindow::showOwnParticipantPopupMenu(QString selectedText)
{
    Q_UNUSED(selectedText)
}

void CommunicationsWindow::showParticipantPopupMenu(QList<QObject*> objects)
{
    Q_UNUSED(objects)
}

void CommunicationsWindow::openTextFieldMenu() { }

QMenu* CommunicationsWindow::callClassificationsMenu()
{
    // Null stands for "no menu", so a caller must test the pointer before filling or opening it.
    return nullptr;
}

void CommunicationsWindow::callClassificationsMenuTriggered(QAction* action)
{
    Q_UNUSED(action)
}

void CommunicationsWindow::triggerParticipantAction(QVariant participant, int actionId)
{
    Q_UNUSED(participant)
    Q_UNUSED(actionId)
}

void CommunicationsWindow::showParticipantMouseOver(QVariant participant)
{
    Q_UNUSED(participant)
}

void CommunicationsWindow::hideParticipantMouseOver() { }

bool CommunicationsWindow::dialpadVisible() const
{
    return false;
}

void CommunicationsWindow::setDialpadVisible(bool visible)
{
    Q_UNUSED(visible)
}

void CommunicationsWindow::onMeetMeErrorReceived(Vorn::MyRoom::MeetMeErrorType type)
{
    Q_UNUSED(type)
}

QString CommunicationsWindow::meetMeError() const
{
    // A null QString, for which isEmpty() and isNull() are both true; a QML binding reads it as an
    // empty string.
    return QString();
}

void CommunicationsWindow::setMeetMeError(const QString& error)
{
    Q_UNUSED(error)
}

void CommunicationsWindow::onDXVerror(DXVClient::DXVLIBERROR code, DXVClient::ErrorType type)
{
    Q_UNUSED(code)
    Q_UNUSED(type)
}

void CommunicationsWindow::messageSendingFailed() { }

void CommunicationsWindow::onKickedFromChat(QString kickerName)
{
    Q_UNUSED(kickerName)
}

void CommunicationsWindow::onKickedFromShare() { }

void CommunicationsWindow::openPreferences() { }

void CommunicationsWindow::primarySortFieldChanged() { }

QString CommunicationsWindow::getMyRoomInfo()
{
    return QString();
}

void CommunicationsWindow::searchTextChanged(QString text)
{
    Q_UNUSED(text)
}

void CommunicationsWindow::addParticipantClicked(QString uri, int contactId)
{
    Q_UNUSED(uri)
    Q_UNUSED(contactId)
}

void CommunicationsWindow::alwaysOnTopTriggered() { }

void CommunicationsWindow::showSharingNotification() { }

void CommunicationsWindow::showDebugWindow() { }

} // namespace QML
