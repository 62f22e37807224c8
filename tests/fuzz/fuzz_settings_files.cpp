// The settings files that come from outside the program, the first byte choosing the reader: the
// installation's settings file, the data directory's (theme, proxy), the language file, the
// ring-signal list and the application's names. What is out of range falls back: a configuration
// key is whole or none, a stored theme never reaches beyond a themes directory, a proxy port outside
// 1 to 65535 gives the scheme's own; a list reads back the same through a writer.
#include "Utils/settings/theme.h"
#include "Utils/sounds/ring_signals.h"
#include "Utils/text/i18n.h"
#include "fuzz_support.h"
#include "startup_environment.h"
#include "vorn/configuration/configuration_key.h"
#include "vorn/services/proxy_connectivity_test.h"
#include "vorn/settings/settings_catalogue.h"
#include "vorn/utils/path.h"
#include "zu/bytes.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QXmlStreamWriter>

#include <memory>

using Utils::Sounds::RingSignals;
using Vorn::Settings;
using Vorn::SettingsCatalogue;

namespace {

// Runs each input through one of five checks: its first byte picks the check and the remaining
// bytes become the file's content. The two settings checks write that content to disk and point
// the settings paths at it before reading, while the other three parse it from memory. Settings
// paths and application names are state shared by the whole process, so the start-up set-up must
// come before the first input, and the names check must put back what it changed. Broken rules go
// through FUZZ_CHECK; results that are read and dropped only exercise the reader.
const QStringList SupportedLanguages = {QStringLiteral("en"), QStringLiteral("de"), QStringLiteral("fr"),
    QStringLiteral("it"), QStringLiteral("es"), QStringLiteral("es_419"), QStringLiteral("ja"), QStringLiteral("zh_CN"),
    QStringLiteral("ko"), QStringLiteral("fr_CA")};

// Created on the first call and shared from then on, so the start-up code and later inputs work
// under the same root. The static object removes the directory when it is destroyed at normal
// exit.
QTemporaryDir& workDirectory()
{
    static QTemporaryDir directory;
    return directory;
}

// Each input gets a file of its own: the settings cache could take a rewritten file of the same
// size and time for the old one.
QString writeSettingsFile(const QByteArray& content)
{
    static int count = 0;
    // Counts up from 1 for the life of the process, so these numbered directories cannot collide
    // with the "data" directory made beside them.
    const QString directory = workDirectory().filePath(QString::number(++count));
    QDir().mkpath(directory);
    QFile file(directory + QLatin1Char('/') + Settings::fileName());
    // A short write counts as a failure too: otherwise the reader would see a truncated file that
    // no longer matches the input. The file closes, and so is flushed, when this function returns,
    // before the caller reads it.
    if (!file.open(QIODevice::WriteOnly) || file.write(content) != content.size())
        FuzzSupport::fail("cannot write the settings file", file.fileName());
    return directory;
}

void checkInstallationSettings(const QByteArray& content)
{
    const QString directory = writeSettingsFile(content);
    Settings::setPath(Settings::Installation, directory);
    const QByteArray key = Vorn::Configuration::readConfigurationKey(Settings::filePath(Settings::Installation));
    FUZZ_CHECK(key.isEmpty() || key.size() == Vorn::Configuration::ConfigurationKeySize, QString::number(key.size()));
    // The results from here on are dropped: the calls are made only to run the readers on
    // arbitrary stored values.
    Utils::Theme::defaultTheme();
    Vorn::readSetting(SettingsCatalogue::MaxToolTipLength);
    Vorn::readSetting(SettingsCatalogue::ChatMaxMessageLength);
    Vorn::readSetting(SettingsCatalogue::PresetLoginAddress);
    // Has to follow the last read. It keeps a long run from piling up one directory per input.
    QDir(directory).removeRecursively();
}

// Follows the stored theme from its name to its resources file, then compares the parent of the
// theme's own directory with the permitted roots. An empty result means that no theme was found,
// and there is nothing to check.
void checkThemeStaysInside()
{
    const QString name = Utils::Theme::themeNameFromPath(Utils::Theme::activeTheme());
    const QString resources = Utils::Theme::activeThemeResources(name);
    if (resources.isEmpty())
        return;
    const QFileInfo found(resources);
    // For themes/plain/resources.rcc this gives themes. A name such as "a/b" would give themes/a,
    // which is not a root. Canonical paths on both sides keep links and ".." from hiding a
    // difference.
    const QString root = QFileInfo(found.absolutePath() + QStringLiteral("/..")).canonicalFilePath();
    const QStringList roots = Utils::Theme::themeDirectories(QString(), true);
    bool inside = false;
    for (const QString& candidate : roots)
        inside = inside || QFileInfo(candidate).canonicalFilePath() == root;
    FUZZ_CHECK(inside && found.fileName() == QLatin1String("resources.rcc"), resources);
}

// The fallback is the port expected when the stored one is unusable: the callers pass 80 for http
// and 443 for https.
void checkProxy(const QUrl& url, int fallback)
{
    const int type = Vorn::readSetting(SettingsCatalogue::ProxyType);
    // The system's proxy is the desktop's affair, not this file's.
    if (type == 1)
        return;
    const QNetworkProxy proxy = Vorn::Services::ProxyConnectivityTest::proxyFor(url);
    // No proxy is an accepted answer for whatever is stored; the rules below bind only when one is
    // returned.
    if (proxy.type() == QNetworkProxy::NoProxy)
        return;
    FUZZ_CHECK(type == 2 && !proxy.hostName().trimmed().isEmpty(), proxy.hostName());
    const bool secured = url.scheme() == QLatin1String("https");
    bool number = false;
    const int port = Vorn::readSetting(secured ? SettingsCatalogue::ProxyHttpsPort : SettingsCatalogue::ProxyHttpPort)
                         .toInt(&number);
    // Text that is not a number clears the flag, so it counts as out of range. With https, a
    // stored 8080 must come back as 8080, while 0, 70000 or "abc" must give 443.
    const bool inRange = number && port >= 1 && port <= 65535;
    FUZZ_CHECK(proxy.port() == (inRange ? port : fallback), QString::number(proxy.port()));
}

void checkDataSettings(const QByteArray& content)
{
    const QString directory = writeSettingsFile(content);
    // Both paths lead to the same file, so one input can set theme and proxy together. They must
    // be set before the checks, which read through them.
    Settings::setPath(Settings::Data, directory);
    Settings::setPath(Settings::Proxy, directory);
    checkThemeStaysInside();
    checkProxy(QUrl(QStringLiteral("http://example.net/")), 80);
    checkProxy(QUrl(QStringLiteral("https://example.net/")), 443);
    QDir(directory).removeRecursively();
}

void checkLanguageFile(const QByteArray& content)
{
    const I18N::Catalogue catalogue = I18N::readLanguageFile(content);
    // Both maps must hold the same language codes, so a code with a name also has an installer id
    // and the reverse.
    FUZZ_CHECK(catalogue.names.keys() == catalogue.installerIds.keys(), QString());
    for (const QString& code : catalogue.names.keys())
        FUZZ_CHECK(SupportedLanguages.contains(code), code);
}

// A flag that is false is left out rather than written as "false", so the round trip also tests
// that a missing attribute reads as unset.
QByteArray writeRingSignals(const QList<RingSignals::Entry>& entries)
{
    QByteArray document;
    QXmlStreamWriter writer(&document);
    writer.writeStartDocument();
    writer.writeStartElement(QStringLiteral("ringers"));
    for (const RingSignals::Entry& entry : entries) {
        writer.writeStartElement(QStringLiteral("ringer"));
        writer.writeAttribute(QStringLiteral("file"), entry.file);
        writer.writeAttribute(QStringLiteral("description"), entry.description);
        if (entry.isDefault)
            writer.writeAttribute(QStringLiteral("default"), QStringLiteral("true"));
        if (entry.isDefaultTeamTelephony)
            writer.writeAttribute(QStringLiteral("defaultTeamTelephony"), QStringLiteral("true"));
        writer.writeEndElement();
    }
    // Also closes the "ringers" element, which is still open here.
    writer.writeEndDocument();
    return document;
}

// Order counts: entries are compared position by position, in all four fields.
bool sameEntries(const QList<RingSignals::Entry>& first, const QList<RingSignals::Entry>& second)
{
    if (first.size() != second.size())
        return false;
    for (int i = 0; i < first.size(); ++i) {
        const RingSignals::Entry& a = first.at(i);
        const RingSignals::Entry& b = second.at(i);
        if (a.file != b.file || a.description != b.description || a.isDefault != b.isDefault
            || a.isDefaultTeamTelephony != b.isDefaultTeamTelephony)
            return false;
    }
    return true;
}

void checkRingSignals(const QByteArray& content)
{
    const Zu::Bytes document = Zu::Bytes::Use(content.constData(), size_t(content.size()));
    const QList<RingSignals::Entry> entries = RingSignals::entries(document);
    for (const bool teamTelephony : {false, true}) {
        // Two routes to the same answer must agree: the index found in the parsed list and the
        // file name taken straight from the document. A negative index means no entry is marked,
        // and the name must then be empty.
        const int marked = RingSignals::firstMarked(entries, teamTelephony);
        const QString file = RingSignals::markedFile(document, teamTelephony ? "defaultTeamTelephony" : "default");
        FUZZ_CHECK(file == (marked < 0 ? QString() : entries.at(marked).file), file);
    }
    const QByteArray written = writeRingSignals(entries);
    const QList<RingSignals::Entry> reread
        = RingSignals::entries(Zu::Bytes::Use(written.constData(), size_t(written.size())));
    // Compares parsed entries, not bytes, so the input's layout may differ from what the writer
    // produces.
    FUZZ_CHECK(sameEntries(reread, entries), QString::fromUtf8(written));
}

void checkApplicationNames(const QByteArray& content)
{
    QBuffer file;
    // The data must be set before opening, since QBuffer ignores setData while open. Text mode
    // turns "\r\n" into "\n" on reading.
    file.setData(content);
    file.open(QIODevice::ReadOnly | QIODevice::Text);
    StartupEnvironment::readApplicationNames(&file);
    for (const QString& name : {QCoreApplication::applicationName(), QCoreApplication::organizationName(),
             QCoreApplication::organizationDomain()}) {
        FUZZ_CHECK(name == name.trimmed() && !name.contains(QLatin1Char('\n')), name);
    }
    // The themes' user directory follows the names: back to the harness's own.
    QCoreApplication::setApplicationName(QStringLiteral("fuzz"));
    QCoreApplication::setOrganizationName(QStringLiteral("fuzz"));
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    FuzzSupport::quietQt();
    // Set before the application exists and before the data path is asked for, so that user data
    // lands in the temporary directory.
    qputenv("XDG_DATA_HOME", QFile::encodeName(workDirectory().filePath(QStringLiteral("data"))));
    FuzzSupport::ensureApplication();
    QCoreApplication::setApplicationName(QStringLiteral("fuzz"));
    QCoreApplication::setOrganizationName(QStringLiteral("fuzz"));
    // One theme the data directory's setting may name.
    const QString theme = Vorn::Utils::Path::writableDataPath() + QStringLiteral("/themes/plain");
    // The names must already be set here, because the path depends on them; otherwise the theme
    // would lie where later lookups do not search.
    QDir().mkpath(theme);
    QFile resources(theme + QStringLiteral("/resources.rcc"));
    // Opening for writing is enough to create the file; it stays empty, as the theme check looks
    // only at its path.
    resources.open(QIODevice::WriteOnly);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    const QByteArray content = FuzzSupport::bytes(data + 1, size - 1);
    // A first byte of 7, for example, gives 2 and so the language file. The content after it may
    // be empty.
    switch (data[0] % 5) {
    case 0:
        checkInstallationSettings(content);
        break;
    case 1:
        checkDataSettings(content);
        break;
    case 2:
        checkLanguageFile(content);
        break;
    case 3:
        checkRingSignals(content);
        break;
    default:
        checkApplicationNames(content);
        break;
    }
    return 0;
}
