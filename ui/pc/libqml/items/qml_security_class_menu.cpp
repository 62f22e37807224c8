/*
 * Passes the mark and the call's classification to the base class, refilling the menu after each
 * later change because the base setters only store them.
 */
#include "libqml/items/qml_security_class_menu.h"

namespace QML {

QmlSecurityClassMenu::QmlSecurityClassMenu(QQuickItem* parent)
    : QmlMenu(parent)
{
    setSuffix(tr("(Current Call)"));
}

QmlSecurityClassMenu::~QmlSecurityClassMenu() = default;

void QmlSecurityClassMenu::setInCallSecurityClassification(const QString& inCallClass)
{
    setInCallClass(inCallClass);
    dataChanged();
}

void QmlSecurityClassMenu::updateLanguage()
{
    setSuffix(tr("(Current Call)"));
    dataChanged();
}

} // namespace QML
