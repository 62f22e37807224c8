#pragma once

#include <QDateTime>
#include <QDomDocument>
#include <QList>

namespace Vorn {
namespace Xmpp {

// A message as a sign-in received it: the stanza, in a document of its own, and when it came.
struct ReceivedMessage
{
    QDomDocument stanza;
    QDateTime arrived;
};

// The messages that sign-ins of one account received and no session took: a sign-in that failed or
// was given up after the server had handed over what it kept for the user. The server has forgotten
// them, so they wait here for the account's next sign-in in this run (EarlyMessages::adopt). What
// goes over the bounds (MaxMessages, MaxCharacters of the stanzas' text) is dropped, the newest
// first, and logged: a server cannot make the program hold without end what it sends to failing sign-ins.
class KeptMessages
{
public:
    static constexpr int MaxMessages = 1000;
    static constexpr int MaxCharacters = 8 * 1024 * 1024;

    explicit KeptMessages(int maxMessages = MaxMessages, int maxCharacters = MaxCharacters)
        : m_MaxMessages(maxMessages)
        , m_MaxCharacters(maxCharacters)
    {
    }

    // Keeps messages after those kept already, oldest first.
    void keep(const QList<ReceivedMessage>& messages);
    // Hands over everything kept, oldest first, and keeps nothing.
    QList<ReceivedMessage> take();

    int count() const { return int(m_Messages.size()); }
    int characters() const { return m_Characters; }

private:
    int m_MaxMessages;
    int m_MaxCharacters;
    QList<ReceivedMessage> m_Messages;
    int m_Characters = 0;
};

} // namespace Xmpp
} // namespace Vorn
