#pragma once

#include "vorn/services/web_link.h"

#include <QList>
#include <QObject>

namespace Vorn {
namespace Services {

// A titled group of web links, which the user opens and closes in the pane.
class WebGroup : public QObject
{
    Q_OBJECT
    Q_PROPERTY(bool expanded READ isExpanded WRITE setExpanded NOTIFY expandedChanged)

public:
    WebGroup(const LocalizedText& name, bool expanded, QObject* parent);

    bool isExpanded() const { return m_Expanded; }
    void setExpanded(bool expanded);
    Q_INVOKABLE QString getName(const QString& activeLanguage, const QString& defaultLanguage) const;
    Q_INVOKABLE int getLinkCount() const { return m_Links.size(); }
    const QList<WebLink*>& links() const { return m_Links; }
    // Takes the link as a child.
    void addLink(WebLink* link);

signals:
    void expandedChanged();

private:
    LocalizedText m_Name;
    bool m_Expanded;
    QList<WebLink*> m_Links;
};

} // namespace Services
} // namespace Vorn
