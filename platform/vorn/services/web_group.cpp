/*
 * Keeps a group's links in the order they were added, and its open or closed state, and signals
 * when that state changes.
 */
#include "vorn/services/web_group.h"

namespace Vorn {
namespace Services {

WebGroup::WebGroup(const LocalizedText& name, bool expanded, QObject* parent)
    : QObject(parent)
    , m_Name(name)
    , m_Expanded(expanded)
{
}

void WebGroup::setExpanded(bool expanded)
{
    // The model rebuilds all its rows on the signal, so setting the same state again must stay
    // silent.
    if (expanded == m_Expanded)
        return;
    m_Expanded = expanded;
    emit expandedChanged();
}

QString WebGroup::getName(const QString& activeLanguage, const QString& defaultLanguage) const
{
    return localized(m_Name, activeLanguage, defaultLanguage);
}

void WebGroup::addLink(WebLink* link)
{
    link->setParent(this);
    m_Links.append(link);
}

} // namespace Services
} // namespace Vorn
