/*
 * Gives each platform id one serial token and records the pair in both directions, so a token that
 * comes back leads to its id.
 */
#include "Models/Chat/page_tokens.h"

namespace Models {
namespace Chat {

PageTokens::PageTokens(const QString& prefix)
    : m_Prefix(prefix)
{
}

QString PageTokens::tokenFor(const QString& platformId)
{
    const auto known = m_Tokens.constFind(platformId);
    if (known != m_Tokens.constEnd())
        return known.value();
    // With prefix t the first new id becomes t1, the second t2.
    const QString token = m_Prefix + QString::number(m_Next++);
    m_Tokens.insert(platformId, token);
    m_Ids.insert(token, platformId);
    return token;
}

QString PageTokens::idFor(const QString& token) const
{
    return m_Ids.value(token);
}

QString PageTokens::existingToken(const QString& platformId) const
{
    return m_Tokens.value(platformId);
}

} // namespace Chat
} // namespace Models
