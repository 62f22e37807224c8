#include "libqml/components/panes/pane_name.h"

#include <QMetaEnum>

namespace QML {
namespace Panes {

QString paneName(Pane pane)
{
    if (pane == Pane::NoView)
        return QString();
    QString name = QString::fromLatin1(QMetaEnum::fromType<Pane>().valueToKey(int(pane)));
    if (!name.isEmpty())
        name[0] = name.at(0).toLower();
    return name;
}

Pane paneFromName(const QString& name)
{
    // Only the exact state names count: "ContactsView" is no state of the scene.
    if (name.isEmpty() || !name.at(0).isLower())
        return Pane::NoView;
    QString key = name;
    key[0] = key.at(0).toUpper();
    bool ok = false;
    const int value = QMetaEnum::fromType<Pane>().keyToValue(key.toLatin1().constData(), &ok);
    return ok && value != int(Pane::NoView) ? Pane(value) : Pane::NoView;
}

} // namespace Panes
} // namespace QML
