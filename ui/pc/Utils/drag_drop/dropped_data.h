#pragma once

#include <QList>
#include <QString>
#include <QUrl>

class QMimeData;

namespace Vorn {
namespace Contacts {
class Contacts;
}
} // namespace Vorn

namespace Utils {

// What a drop from anywhere (another program too) may carry into a communications window, read
// strictly: files only as local paths, contacts only as ids the contacts manager knows.
class DroppedData
{
public:
    static const char* const ContactMimeType;
    static const char* const UriListMimeType;

    // The local files of the URI list, in order: "file:" URLs without a host and with a path.
    // Anything else (web addresses, other schemes, remote shares) is left out.
    static QList<QUrl> localFiles(const QMimeData* data);
    // The contact ids the data names (UTF-8, comma-separated) that the manager holds, each once,
    // in order; never the user's own contact. Empty without a manager.
    static QList<int> knownContactIds(const QMimeData* data, const Vorn::Contacts::Contacts* contacts);
};

} // namespace Utils
