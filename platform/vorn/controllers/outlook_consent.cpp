/*
 * Stores a yes or no under one settings key and signals when the stored answer changes. Both slots
 * end in store(), and the subclasses differ only in the key they pass.
 */
#include "vorn/controllers/outlook_consent.h"

namespace Vorn {
namespace Controllers {

OutlookConsent::OutlookConsent(const Vorn::BoolSetting& key, QObject* parent)
    : QObject(parent)
    , m_Key(key)
{
}

bool OutlookConsent::isEnabled() const
{
    return Vorn::readSetting(m_Key);
}

void OutlookConsent::outlookQueryResponse(bool accepted)
{
    store(accepted);
}

void OutlookConsent::outlookCalendarChecked(bool enabled)
{
    store(enabled);
}

void OutlookConsent::store(bool enabled)
{
    // Compared before the write, because isEnabled() reads the same setting and would afterwards
    // see the new value.
    const bool changed = enabled != isEnabled();
    Vorn::writeSetting(m_Key, enabled);
    if (changed)
        emit enabledChanged(enabled);
}

OutlookCalendar::OutlookCalendar(QObject* parent)
    : OutlookConsent(Vorn::SettingsCatalogue::OutlookCalendarEnabled, parent)
{
}

namespace Search {

OutlookContactSearch::OutlookContactSearch(QObject* parent)
    : OutlookConsent(Vorn::SettingsCatalogue::OutlookSearchEnabled, parent)
{
}

} // namespace Search
} // namespace Controllers
} // namespace Vorn
