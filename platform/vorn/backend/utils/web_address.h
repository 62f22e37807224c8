#pragma once

#include <QString>
#include <QUrl>

namespace Vorn {
namespace Utils {

// Whether url is a web page the desktop browser or an HTTP request may be given: valid, http or
// https, with a host. Addresses from the service or the settings are checked with it first.
bool isWebAddress(const QUrl& url);

// The address as logs and reports carry it: scheme, host, port and path; no user, password,
// query or fragment, which may hold tokens.
QString addressForLog(const QUrl& url);

} // namespace Utils
} // namespace Vorn
