#pragma once

#include "vorn/actions/source.h"
#include "vorn/backend/history/record.h"
#include "vorn/contacts/icontact.h"
#include "vorn/utils/shared_pointer.h"

namespace Vorn {
namespace Models {

// One row of the history: a chat, a call log or a voice mail, with the stored contact of the
// other party when the user's list has one. As an action source it offers what its contact
// offers, or chat and call to its address without one.
class TimelineEntry : public Vorn::Actions::Source
{
    Q_OBJECT
    Q_PROPERTY(int itemType READ getItemType CONSTANT)
    Q_PROPERTY(int itemSubType READ getItemSubType CONSTANT)
    Q_PROPERTY(QDateTime timestamp READ getTimestamp CONSTANT)
    Q_PROPERTY(QString address READ getAddress CONSTANT)
    Q_PROPERTY(QString username READ getUserName CONSTANT)
    Q_PROPERTY(int duration READ getDuration CONSTANT)
    Q_PROPERTY(bool hasNewComms READ hasNewComms NOTIFY hasNewCommsChanged)
    Q_PROPERTY(bool incoming READ isIncoming CONSTANT)
    Q_PROPERTY(QString entryId READ getEntryId CONSTANT)

public:
    enum ItemType {
        Chat = History::Record::Chat,
        Call = History::Record::Call,
        VoiceMail = History::Record::VoiceMail,
    };
    Q_ENUM(ItemType)
    enum SubType {
        Audio = 0,
        Video = 1,
        Fax = 2,
    };
    Q_ENUM(SubType)

    static const int kSourceType = 4;

    TimelineEntry(const History::Record& record, Vorn::Contacts::IContact* contact, QObject* parent);

    int getItemType() const { return m_Record.type; }
    int getItemSubType() const { return m_Record.fax ? Fax : m_Record.video ? Video : Audio; }
    // The service's id of the entry.
    QString getEntryId() const { return m_Record.id; }
    QDateTime getTimestamp() const { return m_Record.time; }
    QString getAddress() const { return m_Record.address; }
    QString getUserName() const { return m_Record.name; }
    int getDuration() const { return m_Record.duration; }
    // Came as a live event: the user's own, kept whatever the service lists later.
    bool isLocal() const { return m_Record.local; }
    // The stored contact of the other party; null without one or once it left the list.
    Vorn::Contacts::IContact* getContact() const { return m_Contact.data(); }

    Q_INVOKABLE bool isCallEntry() const { return m_Record.type == History::Record::Call; }
    Q_INVOKABLE bool isMissed() const { return m_Record.missed; }
    bool isIncoming() const { return m_Record.incoming; }
    bool hasNewComms() const { return m_New; }
    // What the service reports: the entry's new (unread) state now.
    void setNewComms(bool isNew);
    // A missed call, unread chat messages, that the user has now seen: the timeline asks the
    // service (newCommsChangeRequested).
    Q_INVOKABLE void resetMissedCalls();
    Q_INVOKABLE void dismissUnreadMessages();

    QList<Vorn::Actions::ActionData> getActions() const override;
    int getSourceType() const override { return kSourceType; }

signals:
    void hasNewCommsChanged();
    // The user marked the entry seen, or new again; the timeline asks the service.
    void voiceMailRead();
    void voiceMailUnRead();
    void newCommsChangeRequested(bool isNew);

private:
    History::Record m_Record;
    Vorn::Utils::SharedPointer<Vorn::Contacts::IContact> m_Contact;
    bool m_New;
};

} // namespace Models
} // namespace Vorn
