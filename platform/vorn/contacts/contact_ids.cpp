#include "vorn/contacts/contact_ids.h"

#include <QStringList>

namespace Vorn {
namespace Contacts {

QList<int> parseContactIds(const QString& text)
{
    QList<int> ids;
    const QStringList parts = text.split(QLatin1Char(','));
    for (const QString& part : parts) {
        bool ok = false;
        // toInt() alone would accept blanks around the digits; a part is the digits alone.
        const int id = part.toInt(&ok);
        if (ok && part.trimmed() == part && !part.startsWith(QLatin1Char('+')))
            ids.append(id);
    }
    return ids;
}

QString joinContactIds(const QList<int>& ids)
{
    QStringList texts;
    texts.reserve(ids.size());
    for (int id : ids)
        texts.append(QString::number(id));
    return texts.join(QLatin1Char(','));
}

} // namespace Contacts
} // namespace Vorn
