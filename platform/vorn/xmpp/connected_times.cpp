/*
 * Keeps one account name with one time in the settings; the time counts only while the stored name
 * is the account asked for, and it only moves forward for that account.
 */
#include "vorn/xmpp/connected_times.h"

#include "vorn/settings/settings_catalogue.h"

namespace Vorn {
namespace Xmpp {

QDateTime ConnectedTimes::lastKnown(const QString& bareJid)
{
    if (readSetting(SettingsCatalogue::XmppConnectedAccount) != bareJid)
        return QDateTime();
    const QDateTime at = QDateTime::fromString(readSetting(SettingsCatalogue::XmppConnectedUntil), Qt::ISODate);
    return at.isValid() ? at.toUTC() : QDateTime();
}

void ConnectedTimes::note(const QString& bareJid, const QDateTime& at)
{
    if (bareJid.isEmpty() || !at.isValid())
        return;
    // Another account's time reads as invalid here, so it is replaced even when it is later.
    const QDateTime known = lastKnown(bareJid);
    if (known.isValid() && known >= at)
        return;
    Settings store(SettingsCatalogue::XmppConnectedUntil.store);
    store.setValue(SettingsCatalogue::XmppConnectedAccount.key(), bareJid);
    store.setValue(SettingsCatalogue::XmppConnectedUntil.key(), at.toUTC().toString(Qt::ISODateWithMs));
}

} // namespace Xmpp
} // namespace Vorn
