#pragma once

#include <QHash>
#include <QString>

namespace Models {
namespace Chat {

// Names for page elements that stand for platform ids. A platform id is someone else's data and
// may hold anything; a token is the prefix and a serial number, so it is safe in an element id, an
// attribute and a script. The same id keeps its token for the life of the page model.
class PageTokens
{
public:
    explicit PageTokens(const QString& prefix);

    QString tokenFor(const QString& platformId);
    // The platform id of a token this object gave out; empty for any other text.
    QString idFor(const QString& token) const;
    // The token already given to a platform id; empty when none.
    QString existingToken(const QString& platformId) const;

private:
    QString m_Prefix;
    int m_Next = 1;
    QHash<QString, QString> m_Tokens;
    QHash<QString, QString> m_Ids;
};

} // namespace Chat
} // namespace Models
