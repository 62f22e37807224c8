/*
 * Draws the rows that stand between a conversation's entries and picks the name a sender goes by.
 * The row builders read the stored position but do not move it: the caller passes an entry on once
 * its rows are drawn, since a date row asked for later would compare the entry with itself and
 * come out empty. A notice's text is taken as finished HTML, so its caller must escape it.
 */
#include "Models/Chat/conversation_rows.h"

#include "Models/Chat/chat_text_formatter.h"
#include "Utils/text/constants.h"
#include "Utils/text/string_helper.h"
#include "zu/core/logging/logging.h"

#include <QLocale>

namespace Models {
namespace Chat {

ConversationRows::ConversationRows()
    : m_OwnName(tr("Me"))
{
}

QString ConversationRows::dateRow(const QDateTime& stamp) const
{
    // A null date means no dated entry came before, so the first one gets its row. Just the day
    // counts: 23:59 and 00:01 are two minutes apart and still get a row.
    if (!m_Position.date.isNull() && m_Position.date.date() == stamp.date())
        return QString();
    return Constants::ChatDateRow.arg(
        ChatTextFormatter::escape(QLocale::system().toString(stamp.date(), QLocale::ShortFormat)));
}

QString ConversationRows::senderRow(
    bool local, const QString& senderId, const QString& name, const QDateTime& stamp) const
{
    const QString& row = local ? Constants::ChatLocalSenderRow : Constants::ChatRemoteSenderRow;
    return row.arg(ChatTextFormatter::classId(senderId), ChatTextFormatter::escape(name),
        ChatTextFormatter::escape(Utils::StringHelper::formatTimeWithoutSeconds(stamp.time())));
}

QString ConversationRows::notice(const QString& text)
{
    return Constants::ChatSystemMessage.arg(text);
}

QString ConversationRows::timedNotice(const QString& text, const QString& name)
{
    const QString time = Utils::StringHelper::formatTimeWithoutSeconds(QTime::currentTime());
    // Both markers are filled in one call, so a name that contains "%2" is not filled in turn.
    return notice(text.arg(ChatTextFormatter::isolated(name), ChatTextFormatter::escape(time)));
}

QString ConversationRows::displayNameOf(const QString& id, const QString& messageName) const
{
    const auto known = m_Names.constFind(id);
    if (known != m_Names.constEnd()) {
        ZU_LOG_TRACE << "FromParticipants: " << id;
        return known.value();
    }
    ZU_LOG_TRACE << "FromMessage: " << id;
    // A name of blanks counts as none; any other is returned untrimmed.
    return messageName.trimmed().isEmpty() ? id : messageName;
}

} // namespace Chat
} // namespace Models
