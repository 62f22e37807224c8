#pragma once

#include <QString>

namespace Os {

// Makes the program the desktop's handler of a URL scheme: a hidden desktop entry of its own in the
// user's applications directory ($XDG_DATA_HOME/applications) and the scheme's default-application
// line in $XDG_CONFIG_HOME/mimeapps.list. A link "<scheme>:x" then starts the executable with the
// single argument "--<scheme>:x". Schemes are compared in lower case.
class UrlScheme
{
public:
    // Rewrites the entry whether or not it exists. Handlers that were the scheme's default before
    // stay listed after ours, so that unregistering gives the scheme back to them.
    static bool registerScheme(const QString& scheme, const QString& displayName, const QString& executablePath);
    // Removes our entry and our name from the scheme's default-application line; entries and lines
    // of other programs stay. Succeeds when there was nothing to remove.
    static bool unregisterScheme(const QString& scheme);
    // Whether links of the scheme start this executable: our entry exists, runs executablePath as
    // registerScheme writes it, and is the first of the scheme's default applications.
    static bool isRegistered(const QString& scheme, const QString& executablePath);

    // RFC 3986: a letter followed by letters, digits, '+', '-' or '.'.
    static bool isValidScheme(const QString& scheme);
    // The desktop file id that we own for the scheme; empty for an invalid scheme.
    static QString desktopFileId(const QString& scheme);
    static QString desktopFilePath(const QString& scheme);
    static QString mimeAppsListPath();
};

} // namespace Os
