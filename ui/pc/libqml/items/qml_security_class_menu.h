#pragma once

#include "libqml/items/qml_menu.h"

namespace QML {

// The menu of the security classifications a call can take; the call's current classification is
// marked "(Current Call)" and its entry carries the plain classification as data.
class QmlSecurityClassMenu : public QmlMenu
{
    Q_OBJECT

public:
    explicit QmlSecurityClassMenu(QQuickItem* parent = nullptr);
    ~QmlSecurityClassMenu() override;

    Q_INVOKABLE void setInCallSecurityClassification(const QString& inCallClass);
    // Translates the mark again after a language change.
    Q_INVOKABLE void updateLanguage();
};

} // namespace QML
