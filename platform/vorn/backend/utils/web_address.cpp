/*
 * Judges and shortens web addresses by their parsed parts.
 */
#include "vorn/backend/utils/web_address.h"

namespace Vorn {
namespace Utils {

bool isWebAddress(const QUrl& url)
{
    const QString scheme = url.scheme().toLower();
    // A relative URL also counts as valid for QUrl, so the scheme and host need their own tests.
    return url.isValid() && !url.host().isEmpty()
        && (scheme == QLatin1String("http") || scheme == QLatin1String("https"));
}

QString addressForLog(const QUrl& url)
{
    return url.adjusted(QUrl::RemoveUserInfo | QUrl::RemoveQuery | QUrl::RemoveFragment).toString();
}

} // namespace Utils
} // namespace Vorn
