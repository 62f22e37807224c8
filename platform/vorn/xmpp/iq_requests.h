#pragma once

#include "vorn/backend/request.h"

#include <QXmppClientExtension.h>

#include <QDomElement>
#include <QHash>
#include <functional>

class QXmppIq;

namespace Vorn {
namespace Xmpp {

// Sends IQs and hands each one's answer (type "result" or "error") to the callback given with it.
// QXmpp 1.4 has no such tracking; this extension sits first in the client's list so that it sees
// the answers before any manager that would take them. An IQ that gets no answer before the
// stream ends is answered with null (the connection is gone).
//
// Only the party an IQ went to answers it: QXmpp's ids are a counter anyone can guess. An answer
// from anyone else under a waiting id goes no further, to no callback and to no QXmpp manager; the
// IQ waits on for its addressee. An IQ sent to nobody in particular is the user's own account's to
// answer: from its bare JID, its server or without a sender; one to the bare JID, from that or
// without a sender.
class IqRequests : public QXmppClientExtension
{
    Q_OBJECT
public:
    // The answer element; null when the stream ended first.
    using Callback = std::function<void(const QDomElement& answer)>;

    IqRequests() = default;

    // False, and no callback, when the client could not send it.
    bool send(const QXmppIq& iq, Callback callback);
    // Waits for the answer to an IQ a QXmpp manager sent (id and addressee as it sent them), which
    // then reaches callback and not the manager.
    void expect(const QString& id, const QString& to, Callback callback);
    // Forgets the IQs waiting; their callbacks hear null.
    void dropAll();

    bool handleStanza(const QDomElement& element) override;

    // Whether an answer element is "result".
    static bool isResult(const QDomElement& answer);
    // The request error an answer that is no result means: Unavailable without an answer,
    // NotFound for "item-not-found", else Refused; text for the log.
    static Vorn::Backend::RequestError refusal(const QDomElement& answer, const QString& text);

private:
    bool isFromAddressee(const QString& from, const QString& to);

    struct Waiting
    {
        QString to; // whom it was sent to: only that party answers it
        Callback callback;
        bool forged = false; // someone else answered in its place
    };

    QHash<QString, Waiting> m_Waiting; // by IQ id
};

} // namespace Xmpp
} // namespace Vorn
