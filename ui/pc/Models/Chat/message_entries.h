#pragma once

#include "Models/Chat/chat_text_formatter.h"
#include "Models/Chat/page_feed.h"
#include "Models/Chat/page_tokens.h"
#include "zu/core/refcounting/smart_ptr.h"

#include <QCoreApplication>
#include <QSet>
#include <QString>

namespace Vorn {
namespace Data {
namespace Message {
class Data;
}
} // namespace Data
namespace Models {
class Smileys;
using SmileysPtr = Zu::Core::Refcounting::SmartPtr<Smileys>;
} // namespace Models
} // namespace Vorn

namespace Models {
namespace Chat {

class ConversationRows;

// The chat's messages as page entries: a message's date and sender rows where they change, its text
// formatted (links, emoticons), the token that names its element on the page, and the failure a
// message that was not delivered shows in place.
class MessageEntries
{
    Q_DECLARE_TR_FUNCTIONS(Models::Chat::MessageModel)

public:
    MessageEntries(ConversationRows& rows, bool linksEnabled);

    void setSmileys(const Vorn::Models::SmileysPtr& smileys);
    // The message's entry; the rows go on past it.
    QString html(const Vorn::Data::Message::Data& message);
    // The new content of a message on the page that has just failed; no id for any other change.
    PageFeed::Update failureOf(const Vorn::Data::Message::Data& message);
    // The platform id of a message's token; empty for any other text.
    QString messageIdOf(const QString& token) const { return m_Tokens.idFor(token); }

    // The emoticon list's passes for the text formatter; none without a list.
    static ChatTextFormatter::Emoticons emoticonsOf(const Vorn::Models::SmileysPtr& smileys);

private:
    QString content(const Vorn::Data::Message::Data& message);

    ConversationRows& m_Rows;
    PageTokens m_Tokens;
    // Messages the page shows as failed.
    QSet<QString> m_Failed;
    bool m_LinksEnabled;
    Vorn::Models::SmileysPtr m_Smileys;
};

} // namespace Chat
} // namespace Models
