#include "vorn/settings/user_connection_times.h"

#include "vorn/settings/settings_catalogue.h"

namespace Vorn {

QDateTime UserConnectionTimes::lastKnown(const QString& account) const
{
    if (readSetting(SettingsCatalogue::XmppConnectedAccount) != account)
        return QDateTime();
    // The file is the user's to edit and the clock may have been set back: a time that does not read
    // as one, or one still to come, bounds nothing and must not hold back the times noted from now on.
    const QDateTime at = QDateTime::fromString(readSetting(SettingsCatalogue::XmppConnectedUntil), Qt::ISODate);
    if (!at.isValid() || at > QDateTime::currentDateTimeUtc())
        return QDateTime();
    return at.toUTC();
}

void UserConnectionTimes::note(const QString& account, const QDateTime& at)
{
    if (account.isEmpty() || !at.isValid())
        return;
    const QDateTime known = lastKnown(account);
    if (known.isValid() && known >= at)
        return;
    Settings store(SettingsCatalogue::XmppConnectedUntil.store);
    store.setValue(SettingsCatalogue::XmppConnectedAccount.key(), account);
    store.setValue(SettingsCatalogue::XmppConnectedUntil.key(), at.toUTC().toString(Qt::ISODateWithMs));
}

} // namespace Vorn
