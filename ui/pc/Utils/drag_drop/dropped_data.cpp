/*
 * Filters drop data by format first and then entry by entry, so that missing data or a missing
 * format gives an empty list and one bad entry does not spoil the rest.
 */
#include "Utils/drag_drop/dropped_data.h"

#include "vorn/contacts/contact_ids.h"
#include "vorn/contacts/contacts.h"

#include <QMimeData>

namespace Utils {

const char* const DroppedData::ContactMimeType = "application/zarn.contact";
const char* const DroppedData::UriListMimeType = "text/uri-list";

QList<QUrl> DroppedData::localFiles(const QMimeData* data)
{
    QList<QUrl> files;
    if (!data || !data->hasFormat(QLatin1String(UriListMimeType)))
        return files;
    const QList<QUrl> urls = data->urls();
    for (const QUrl& url : urls) {
        // A host names a share on another machine; the program sends only what is here.
        if (url.isValid() && url.isLocalFile() && url.host().isEmpty() && !url.toLocalFile().isEmpty())
            files.append(url);
    }
    return files;
}

QList<int> DroppedData::knownContactIds(const QMimeData* data, const Vorn::Contacts::Contacts* contacts)
{
    QList<int> known;
    if (!data || !contacts || !data->hasFormat(QLatin1String(ContactMimeType)))
        return known;
    const QString text = QString::fromUtf8(data->data(QLatin1String(ContactMimeType)));
    const QList<int> ids = Vorn::Contacts::parseContactIds(text);
    for (int id : ids) {
        // Id 0 is the user's own contact. With 5 and 9 known, the ids 5, 0, 7, 5, 9 give 5 and 9:
        // 0 is barred, 7 is unknown and the second 5 is a repeat.
        if (id != 0 && !known.contains(id) && contacts->getContact(id))
            known.append(id);
    }
    return known;
}

} // namespace Utils
