/*
 * Builds the help address from the configured file, a topic and the active language, and opens it
 * if its scheme is allowed. helpUrl is the shared step: canShowHelp and showHelp both judge its
 * result with isOpenableScheme, so they agree as long as the settings stay the same.
 */
#include "Utils/windowing/help_interface.h"

#include "vorn/settings/settings_catalogue.h"
#include "zu/core/logging/logging.h"

#include <QDesktopServices>
#include <QUrl>
#include <QUrlQuery>

namespace Utils {

namespace {

const QString ContextItem = QStringLiteral("context");
const QString LanguageItem = QStringLiteral("lang");

// The help file comes from configuration we do not control: only web pages and local files.
bool isOpenableScheme(const QUrl& url)
{
    // A bare path such as "/opt/help.html" has an empty scheme and is refused; a local file has to
    // be configured as a "file:" address.
    const QString scheme = url.scheme().toLower();
    return scheme == QLatin1String("http") || scheme == QLatin1String("https") || scheme == QLatin1String("file");
}

} // namespace

// Every help-aware widget is a top-level window; a parent only owns it, never embeds it.
HelpInterface::HelpInterface(QWidget* parent)
    : QWidget(parent, Qt::Window)
{
}

HelpInterface::~HelpInterface() = default;

QString HelpInterface::helpContext() const
{
    return QString();
}

QString HelpInterface::currentLanguage()
{
    return Vorn::readSetting(Vorn::SettingsCatalogue::ActiveLanguage);
}

QUrl HelpInterface::helpUrl(const QString& context)
{
    const QString helpFile = Vorn::readSetting(Vorn::SettingsCatalogue::HelpFile);
    QUrl url(helpFile, QUrl::TolerantMode);
    if (url.isEmpty())
        return QUrl();
    // Starting from the address's own query keeps its items: "help.html?v=2" with topic "chat" and
    // language "en" becomes "help.html?v=2&context=chat&lang=en".
    QUrlQuery query(url);
    query.addQueryItem(ContextItem, context);
    query.addQueryItem(LanguageItem, currentLanguage());
    url.setQuery(query);
    return url;
}

bool HelpInterface::canShowHelp()
{
    // The topic only changes the query, never the scheme, so an empty one is enough for this test.
    const QUrl url = helpUrl(QString());
    return !url.isEmpty() && isOpenableScheme(url);
}

void HelpInterface::showHelp(const QString& context)
{
    const QUrl url = helpUrl(context);
    if (url.isEmpty())
        return;
    if (!isOpenableScheme(url)) {
        ZU_LOG(3) << "Help file not opened: unsupported scheme \"" << url.scheme() << "\"";
        return;
    }
    const UrlOpener& opener = urlOpener();
    const bool opened = opener ? opener(url) : QDesktopServices::openUrl(url);
    if (!opened)
        ZU_LOG(3) << "Help file could not be opened";
}

HelpInterface::UrlOpener& HelpInterface::urlOpener()
{
    // Returned by reference, so an opener assigned through it stays in place for later showHelp()
    // calls until it is replaced.
    static UrlOpener opener;
    return opener;
}

} // namespace Utils
