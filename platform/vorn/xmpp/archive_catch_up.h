#pragma once

#include <QDateTime>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QXmppMessage.h>

#include <functional>

class QDomElement;
class QXmppMamManager;

namespace Vorn {
namespace Xmpp {

class IqRequests;

// Reads the user's own message archive on the server from a mark on, a page at a time in the
// order the server took the messages, and hands over what it found with the id of the last one
// (the next mark). Or finds only the archive's last id, to read from there later. At most
// MaxPages pages are read: what lies beyond them is not handed over.
class ArchiveCatchUp : public QObject
{
    Q_OBJECT
public:
    static constexpr int PageSize = 100;
    static constexpr int MaxPages = 20;

    // ok is false when the server refused a query (or the stream ended): then messages holds what
    // came before, and last is empty.
    using Done = std::function<void(bool ok, const QList<QXmppMessage>& messages, const QString& last)>;

    ArchiveCatchUp(QXmppMamManager& archive, IqRequests& iqs, QObject* parent = nullptr);

    // Reads what the archive holds after the message of that id; with an empty mark, what it took
    // from since on (everything when since is null too).
    void readAfter(const QString& mark, const QDateTime& since, Done done);
    // Finds the id of the archive's last message, empty when it holds none; no messages.
    void findLast(Done done);
    // Whether a query of this id is under way.
    bool isAsking(const QString& queryId) const { return !m_QueryId.isEmpty() && queryId == m_QueryId; }

private:
    void query(const QString& after, bool lastOnly);

    QDateTime m_Since;
    void onMessage(const QString& queryId, const QXmppMessage& message);
    void onPageDone(const QDomElement& answer, bool lastOnly);

    QPointer<QXmppMamManager> m_Archive;
    IqRequests& m_Iqs;
    Done m_Done;
    QString m_QueryId;
    QList<QXmppMessage> m_Found;
    QString m_Last;
    int m_Pages = 0;
};

} // namespace Xmpp
} // namespace Vorn
