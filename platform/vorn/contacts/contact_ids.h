#pragma once

#include <QList>
#include <QString>

namespace Vorn {
namespace Contacts {

// Contact ids as they travel in selections and drag and drop: decimal, joined by "," with no
// blanks. Parsing is strict: an empty or malformed part is left out, never read as id 0 (the
// user's own contact).
QList<int> parseContactIds(const QString& text);
QString joinContactIds(const QList<int>& ids);

} // namespace Contacts
} // namespace Vorn
