/*
 * Names request kinds through Qt's meta-object and packs two passwords into one secret string.
 */
#include "vorn/backend/request.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QMetaEnum>

namespace Vorn {
namespace Backend {

QString Request::kindName(Kind kind)
{
    return QString::fromLatin1(QMetaEnum::fromType<Kind>().valueToKey(kind));
}

QString Request::passwordChangeSecret(const QString& oldPassword, const QString& newPassword)
{
    // JSON quoting keeps the two apart whatever characters they hold, as in ["a","b"].
    return QString::fromUtf8(QJsonDocument(QJsonArray {oldPassword, newPassword}).toJson(QJsonDocument::Compact));
}

} // namespace Backend
} // namespace Vorn
