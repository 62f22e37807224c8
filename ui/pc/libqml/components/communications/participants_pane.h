#pragma once

#include "libqml/components/communications/pane.h"

#include <QAbstractItemModel>
#include <QList>
#include <QPointer>
#include <QString>
#include <QVariant>

class QMenu;
class QMimeData;

namespace Utils {
class ParticipantSelectionHandler;
namespace Actions {
class ParticipantMenuActions;
}
} // namespace Utils
namespace Vorn {
namespace Actions {
class Provider;
}
namespace Models {
class CommsSessionParticipantsSort;
class SearchFilter;
class SelectionHandler;
} // namespace Models
namespace MyRoom {
// The conference's error codes (0 dismiss, 1 lock, 2 unlock, 3 mute, 4 unmute participant failed).
enum MeetMeErrorType : int;
} // namespace MyRoom
} // namespace Vorn

namespace QML {

class ContactMouseOver;

namespace Communications {

// The participants of a communications window: the sorted, selectable list with its menus and hover
// card, a participant's contact actions, the contact search that adds participants, and the errors
// of the conference the user owns.
class ParticipantsPane : public Pane
{
    Q_OBJECT
    Q_PROPERTY(QAbstractItemModel* participants READ participants NOTIFY participantsChanged)
    Q_PROPERTY(QObject* selectionHandler READ selectionHandler NOTIFY participantsChanged)
    Q_PROPERTY(QAbstractItemModel* contactModel READ contactModel NOTIFY contactModelChanged)
    Q_PROPERTY(QString meetMeError READ meetMeError WRITE setMeetMeError NOTIFY meetMeErrorChanged)
    Q_PROPERTY(bool ownParticipantMenuVisible READ ownParticipantMenuVisible NOTIFY ownParticipantMenuVisibleChanged)
    Q_PROPERTY(QString ownName READ ownName NOTIFY ownNameChanged)
    Q_PROPERTY(int primarySortField READ primarySortField NOTIFY ownNameChanged)

public:
    ParticipantsPane(const PaneContext& context, QObject* parent);
    ~ParticipantsPane() override;

    QAbstractItemModel* participants() const;
    QObject* selectionHandler() const;
    QAbstractItemModel* contactModel() const;
    QString meetMeError() const;
    void setMeetMeError(const QString& error);
    bool ownParticipantMenuVisible() const { return !m_OwnParticipantMenu.isNull(); }
    QString ownName() const;
    // 0 first name, 1 last name.
    int primarySortField() const { return m_PrimarySortField; }
    QObject* ownContact() const;
    Vorn::Actions::Provider* contactActionsProvider() const { return m_ContactActionsProvider; }
    Utils::Actions::ParticipantMenuActions* actions() const { return m_Actions; }

    // The session's participants came; false when they were the list's already.
    bool setParticipants(QObject* participants);
    // Once the list's scene is loaded: the conference owner's controls, and the list is complete.
    void connectConferenceOwner(QObject* participants);
    // The contacts to search when adding a participant, made anew for each call.
    void createContactFilter();
    // Invites the known contacts dropped on the window; false when none is known.
    bool inviteDroppedContacts(const QMimeData* data);

public slots:
    void primarySortFieldChanged();
    void showParticipantMouseOver(QVariant participant);
    void hideParticipantMouseOver();
    void triggerParticipantAction(QVariant participant, int actionId);
    void searchTextChanged(QString text);
    void addParticipantClicked(QString uri, int contactId);
    void showParticipantPopupMenu(QList<QObject*> objects);
    void showOwnParticipantPopupMenu(QString selectedText);
    void onMeetMeErrorReceived(Vorn::MyRoom::MeetMeErrorType type);
    // The language changed: an error shown is told again in the new one.
    void retranslate();
    QString getMyRoomInfo();

signals:
    void participantsChanged();
    void contactModelChanged();
    void meetMeErrorChanged();
    void ownNameChanged();
    void ownParticipantMenuVisibleChanged();
    void addParticipant(Vorn::Controllers::CommunicationSession* session, QString uri, int contactId);

private:
    void createModels();

    Vorn::Models::CommsSessionParticipantsSort* m_Sort = nullptr;
    Vorn::Models::SelectionHandler* m_Model = nullptr;
    Utils::ParticipantSelectionHandler* m_SelectionHandler = nullptr;
    QPointer<Vorn::Models::SearchFilter> m_SearchFilter;
    Vorn::Actions::Provider* m_ContactActionsProvider = nullptr;
    Utils::Actions::ParticipantMenuActions* m_Actions = nullptr;
    QPointer<ContactMouseOver> m_HoverCard;
    QPointer<QMenu> m_OwnParticipantMenu;
    QVariant m_MeetMeError;
    int m_PrimarySortField = 1;
};

} // namespace Communications
} // namespace QML
