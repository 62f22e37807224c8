/*
 * Decides which links the sign-in form shows and carries out two of them. Help and password help
 * depend on settings that are read afresh on each call, while Preferences follows a menu action
 * held by a guarded pointer, whose changes are passed on as preferencesChanged.
 */
#include "libqml/components/login_links.h"

#include "vorn/settings/settings_catalogue.h"
#include "zu/core/logging/logging.h"

#include <QAction>
#include <QDesktopServices>
#include <QUrl>
#include <QUrlQuery>

namespace QML {

using Vorn::readSetting;
using Vorn::SettingsCatalogue;

LoginLinks::LoginLinks(QObject* parent)
    : QObject(parent)
{
}

bool LoginLinks::showHelp() const
{
    return !readSetting(SettingsCatalogue::HelpFile).isEmpty();
}

bool LoginLinks::showPasswordHelp() const
{
    // Trimmed as in openPasswordHelp(), so a setting of blanks alone counts as no address in both.
    const QString url = readSetting(SettingsCatalogue::ForgotPasswordUrl).trimmed();
    ZU_LOG(2) << "Pwd help link: " << url;
    return !url.isEmpty();
}

void LoginLinks::openPasswordHelp() const
{
    const QString address = readSetting(SettingsCatalogue::ForgotPasswordUrl).trimmed();
    if (address.isEmpty())
        return;
    QUrl url(address, QUrl::TolerantMode);
    // The address comes from the installation's settings: only web pages are opened.
    const QString scheme = url.scheme().toLower();
    // QUrl adds no scheme of its own, so an address without one is refused here too.
    if (!url.isValid() || (scheme != QLatin1String("http") && scheme != QLatin1String("https"))) {
        ZU_LOG(3) << "Pw help link not opened: unsupported address";
        return;
    }
    const QString language = readSetting(SettingsCatalogue::ActiveLanguage);
    if (!language.isEmpty()) {
        // Starting from the URL's own query keeps its parameters: "?a=1" becomes "?a=1&lang=de"
        // for the language "de".
        QUrlQuery query(url);
        query.addQueryItem(QStringLiteral("lang"), language);
        url.setQuery(query);
    }
    ZU_LOG(2) << "Opening pw help link: " << url.toString();
    QDesktopServices::openUrl(url);
}

bool LoginLinks::showPreferences() const
{
    return m_PreferencesAction && m_PreferencesAction->isEnabled();
}

QAction* LoginLinks::preferencesAction() const
{
    return m_PreferencesAction.data();
}

void LoginLinks::setPreferencesAction(QAction* action)
{
    // Without this the old action would go on emitting preferencesChanged, and setting the same
    // action twice would emit it twice per change.
    if (m_PreferencesAction)
        disconnect(m_PreferencesAction, nullptr, this, nullptr);
    m_PreferencesAction = action;
    if (action)
        ZU_CONNECT(action, &QAction::changed, this, &LoginLinks::preferencesChanged);
    emit preferencesChanged();
}

void LoginLinks::triggerPreferences()
{
    if (showPreferences())
        m_PreferencesAction->trigger();
}

} // namespace QML
