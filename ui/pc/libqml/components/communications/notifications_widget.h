#pragma once

#include "libqml/window/qml_view.h"

#include <QPointer>

namespace Vorn {
namespace Controllers {
class CommunicationSession;
}
} // namespace Vorn

namespace QML {

// The strip at the top of a communications window: one panel at a time that needs the user's
// attention (the answer buttons, a share notice, the consultation's "Transfer" button) or that the
// user opened from the window's menus (transfer, park, add participants; the one opened last
// replaces another that is open). It decides whether it is
// shown and how high it is, and brings the window forward when something needs an answer.
class NotificationsWidget : public View
{
    Q_OBJECT
    Q_PROPERTY(bool addParticipantsVisible READ addParticipantsVisible WRITE setAddParticipantsVisible NOTIFY
            addParticipantsVisibleChanged)
    Q_PROPERTY(bool callTransferVisible READ callTransferVisible WRITE setCallTransferVisible NOTIFY
            callTransferVisibleChanged)
    Q_PROPERTY(bool callParkVisible READ callParkVisible WRITE setCallParkVisible NOTIFY callParkVisibleChanged)
    Q_PROPERTY(bool callTransferButtonVisible READ callTransferButtonVisible NOTIFY callTransferButtonVisibleChanged)

public:
    // Fixed heights of the strip, by what it shows.
    static constexpr int ContactPanelHeight = 115; // add participants or transfer
    static constexpr int ParkPanelHeight = 110;
    static constexpr int ShareNoticeHeight = 90; // orphan invitation or mismatched share versions
    static constexpr int ButtonRowHeight = 40; // answer buttons or the "Transfer" button
    static constexpr int DefaultHeight = 75;

    NotificationsWidget(Vorn::Controllers::CommunicationSession* session, QWidget* parent);
    ~NotificationsWidget() override;

    bool addParticipantsVisible() const { return m_AddParticipantsVisible; }
    void setAddParticipantsVisible(bool visible);
    bool callTransferVisible() const { return m_CallTransferVisible; }
    void setCallTransferVisible(bool visible);
    bool callParkVisible() const { return m_CallParkVisible; }
    void setCallParkVisible(bool visible);
    bool callTransferButtonVisible() const { return m_CallTransferButtonVisible; }

public slots:
    void checkIfNeedsToBeVisible();
    void closeContactList();
    void transferCallTriggered();
    void callParkTriggered();
    void addParticipantsTriggered();

signals:
    void addParticipantsVisibleChanged();
    void callTransferVisibleChanged();
    void callParkVisibleChanged();
    void callTransferButtonVisibleChanged();
    // The window lays itself out again.
    void resizeWindow();
    // The open panel takes the keys (its first field).
    void panelKeysWanted();

protected:
    // Escape in an open transfer, park or add-participants panel closes the panel: the strip
    // claims it before the window's own Escape (which closes the window) takes it.
    bool event(QEvent* event) override;

private:
    void updateTransferButton();
    bool needsAttention() const;
    // The session's desktop share, read through its Qt properties ("state", "mismatchedTags"); null
    // while the client carries no share.
    QObject* webCollab() const;
    bool mismatchedTags() const;
    bool shareNoticeShown() const;
    bool callWaitingForUser() const;
    int wantedHeight() const;
    void bringWindowForward(QWidget* window);
    void openPanel(void (NotificationsWidget::*setter)(bool));
    void givePanelKeys();
    bool panelOpen() const { return m_AddParticipantsVisible || m_CallTransferVisible || m_CallParkVisible; }
    // The communications window this strip belongs to; null without a parent.
    QWidget* hostWindow() const;

    QPointer<Vorn::Controllers::CommunicationSession> m_Session;
    bool m_AddParticipantsVisible = false;
    bool m_CallTransferVisible = false;
    bool m_CallParkVisible = false;
    bool m_CallTransferButtonVisible = false;
    // A panel opened from a menu waits for the window to have the keys again: on X the window gets
    // them back from the menu's popup only after the panel opened, and its activation would put them
    // back where they were before.
    bool m_PanelWaitsForKeys = false;
};

} // namespace QML
