#pragma once

#include "vorn/backend/history/record.h"
#include "vorn/sim/domain.h"

#include <QHash>
#include <QList>
#include <QSet>

namespace Vorn {
namespace Sim {

// The history and voice-mail domain: each user's chats, call logs and voice mail, oldest first,
// and the number of voice messages waiting.
//
// Fixture members of an account:
//   "history": [{...}]                  the entries, in order (see Service); an entry without
//                                       an "id" gets "h1", "h2", ... in order
// An entry added later without an id gets the next number and a tag of this run ("h3-1f0c..."):
// the fixture is loaded again at every start, and the client keeps what it saw by id.
//   "messageWaiting": 2                 voice messages not yet heard; default 0
//
// A test adds entries (addRecord) and changes the message-waiting count; the client loads the
// entries of a type (LoadHistory), marks entries read or new (SetHistoryUnread) and deletes voice
// mails (DeleteVoiceMail, refused for other entries). The user's signed-in connections hear each
// change (Connection::historyAdded, historyChanged, historyRemoved, messageWaitingChanged). A
// client that was away catches up from the sign-in result. An unknown id is NotFound.
class HistoryDomain : public Domain
{
public:
    struct UserHistory
    {
        QList<Vorn::History::Record> records;
        int messageWaiting = 0;
        int lastId = 0; // of the ids the domain gave out
    };

    explicit HistoryDomain(DomainHost& host);

    QList<Request::Kind> kinds() const override;
    bool readAccount(const QString& user, const QJsonObject& account, QString* error) override;
    Answer handle(const QString& user, const Request& request) override;
    void fillSignIn(const QString& user, SignInResult& result) const override;

    // Empty for an unknown user.
    UserHistory of(const QString& user) const { return m_Users.value(accountUser(user)); }

    // Test controls; false for an unknown user or a count below 0.
    bool addRecord(const QString& user, const Vorn::History::Record& record);
    bool setMessageWaiting(const QString& user, int count);
    // The user's next load of that type is refused (Unavailable), once.
    bool failNextLoad(const QString& user, Vorn::History::Record::Type type);

private:
    Answer load(const QString& name, const Request& request);
    Answer setUnread(const QString& name, const Request& request);
    Answer deleteVoiceMail(const QString& name, const Request& request);
    int indexOf(const QString& name, const QString& id) const;

    QHash<QString, UserHistory> m_Users; // by account user
    QHash<QString, QSet<int>> m_FailingLoads; // types, by account user
    const QString m_RunTag;
};

} // namespace Sim
} // namespace Vorn
