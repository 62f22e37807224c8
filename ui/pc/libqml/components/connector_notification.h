#pragma once

#include "libqml/window/qml_window.h"

#include <QPointer>

class QAbstractItemModel;

namespace QML {

// "New Add-ins": shown, without taking the keyboard, while add-ins wait for the user to enable or
// disable them, over the add-ins interface's model of waiting connectors; hidden while none waits.
class ConnectorNotification : public Window
{
    Q_OBJECT
    Q_PROPERTY(QAbstractItemModel* addinsModel READ addinsModel CONSTANT)

public:
    static const char* const SceneUrl;

    ConnectorNotification(QAbstractItemModel* addinsModel, QWidget* parent = nullptr);
    ~ConnectorNotification() override;

    QAbstractItemModel* addinsModel() const { return m_Model; }

    QSize minimumWindowSize() const override;
    QSize maximumWindowSize() const override;

public slots:
    void onModelChanged();

private:
    QPointer<QAbstractItemModel> m_Model;
};

} // namespace QML
