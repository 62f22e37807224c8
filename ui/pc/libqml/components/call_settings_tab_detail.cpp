/*
 * Keeps one tab's title and type for the scene to bind to; setting a value it already has emits
 * nothing.
 */
#include "libqml/components/call_settings_tab_detail.h"

#include "libqml/components/call_settings.h"

namespace QML {

CallSettingsTabDetail::CallSettingsTabDetail(CallSettings* window, QObject* parent)
    : QObject(parent)
    , m_Window(window)
{
}

CallSettings* CallSettingsTabDetail::window() const
{
    return m_Window.data();
}

void CallSettingsTabDetail::setTabTitle(const QString& title)
{
    if (title == m_Title)
        return;
    // Stored before the signal, so that its handlers read the new title.
    m_Title = title;
    emit tabTitleChanged();
}

void CallSettingsTabDetail::setTabType(TabType type)
{
    if (type == m_Type)
        return;
    m_Type = type;
    emit tabTypeChanged();
}

} // namespace QML
