#include "vorn/settings/user_connection_times.h"

#include "vorn/settings/settings_catalogue.h"

namespace Vorn {

QDateTime UserConnectionTimes::lastKnown(const QString& account) const
{
    if (readSetting(SettingsCatalogue::XmppConnectedAccount) != account)
        return QDateTime();
    const QDateTime at = QDateTime::fromString(readSetting(SettingsCatalogue::XmppConnectedUntil), Qt::ISODate);
    return at.isValid() ? at.toUTC() : QDateTime();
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
