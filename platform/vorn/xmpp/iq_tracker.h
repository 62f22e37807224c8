#pragma once

#include <QDomElement>
#include <QHash>
#include <QString>

#include <QXmppClientExtension.h>

#include <functional>

class QXmppStanza;

namespace Vorn {
namespace Xmpp {

// Sends iqs and hands each answer to the function that waits for it; also lets its owner claim
// the presences and messages it alone handles (a room's), before the client's other handlers see
// them. Installed first among the client's extensions.
class IqTracker : public QXmppClientExtension
{
    Q_OBJECT
public:
    // The answering iq; a null element when the stream ended before the answer.
    using Reply = std::function<void(const QDomElement& iq)>;
    // True when the stanza was handled and nobody else is to see it.
    using Claim = std::function<bool(const QDomElement& stanza)>;

    IqTracker() = default;

    // Sends the iq (giving it an id if it has none): done hears a result, failed an error (or the
    // end of the stream). False when the stream did not take it; neither runs then.
    bool send(QXmppIq& iq, Reply done, Reply failed);
    void setClaim(Claim claim) { m_Claim = std::move(claim); }

    bool handleStanza(const QDomElement& stanza) override;

protected:
    void setClient(QXmppClient* client) override;

private:
    struct Waiting
    {
        QString from; // who must answer: the addressee (empty: the user's own server)
        Reply done;
        Reply failed;
    };

    void failAll();

    QHash<QString, Waiting> m_Waiting; // by iq id
    Claim m_Claim;
};

} // namespace Xmpp
} // namespace Vorn
