/*
 * Renders chat messages as page entries and tracks which of them the page shows as failed. html()
 * draws a new entry: date row, sender row, content, and then moves the shared rows past it.
 * failureOf() draws the content again under the same token when a message on the page times out.
 * Both go through content(), which records the failure, so the same failure is not sent twice.
 */
#include "Models/Chat/message_entries.h"

#include "Models/Chat/conversation_rows.h"
#include "vorn/data/message_data.h"
#include "vorn/models/smileys.h"

namespace Models {
namespace Chat {

using Vorn::Data::Message::Data;

// Only a reference to the rows is kept, so they must outlive this object; whoever else draws with
// them shares their position.
MessageEntries::MessageEntries(ConversationRows& rows, bool linksEnabled)
    : m_Rows(rows)
    , m_Tokens(QStringLiteral("m"))
    , m_LinksEnabled(linksEnabled)
{
}

void MessageEntries::setSmileys(const Vorn::Models::SmileysPtr& smileys)
{
    m_Smileys = smileys;
}

QString MessageEntries::html(const Data& message)
{
    const bool local = message.direction() == Data::Outgoing;
    QString html = m_Rows.dateRow(message.timeStamp());
    if (message.getIsFirstMessage()) {
        html += m_Rows.senderRow(local, message.senderId(),
            m_Rows.nameOf(local, message.senderId(), message.senderName()), message.timeStamp());
    }
    html += content(message);
    // The position moves last, because dateRow() above compares with the entry before this one.
    m_Rows.passMessage(message.senderId(), message.timeStamp());
    return html;
}

PageFeed::Update MessageEntries::failureOf(const Data& message)
{
    // Only a failure changes what the page shows of a message it holds already.
    const QString token = m_Tokens.existingToken(message.id());
    // A message first drawn as failed is already in m_Failed, so it needs no update either.
    if (token.isEmpty() || !message.hasTimedOut() || m_Failed.contains(token))
        return {PageFeed::Update::Message, QString(), QString()};
    return {PageFeed::Update::Message, token, content(message)};
}

QString MessageEntries::content(const Data& message)
{
    // The element carries a token so that a later failure can replace it.
    const QString token = m_Tokens.tokenFor(message.id());
    // The three values go in with one arg() call, so a "%1" typed in a message stays as it was
    // typed.
    QString html = QStringLiteral("<div class='%1_content' id='message-%2'>%3</div>")
                       .arg(message.direction() == Data::Outgoing ? QStringLiteral("local") : QStringLiteral("remote"),
                           token, ChatTextFormatter::toHtml(message.text(), m_LinksEnabled, emoticonsOf(m_Smileys)));
    if (message.hasTimedOut()) {
        html += QLatin1Char('\n') + tr("Request timed out, message wasn't sent.");
        m_Failed.insert(token);
    }
    return html;
}

ChatTextFormatter::Emoticons MessageEntries::emoticonsOf(const Vorn::Models::SmileysPtr& smileys)
{
    ChatTextFormatter::Emoticons emoticons;
    if (smileys.Raw()) {
        // Each function holds its own copy of the pointer, so it does not depend on m_Smileys
        // staying the same. Without a list both functions stay unset.
        emoticons.toIds = [smileys](const QString& plain) { return smileys->replaceSmileysWithUid(plain); };
        emoticons.toImages = [smileys](const QString& html) { return smileys->replaceUidsWithImgs(html, 16, 16); };
    }
    return emoticons;
}

} // namespace Chat
} // namespace Models
