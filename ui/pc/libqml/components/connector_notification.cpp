/*
 * Shows or hides a small fixed-size window according to whether the add-ins model has rows. The
 * constructor follows the model's row signals, sets up the window, loads the scene and then
 * applies the model's present state; later changes arrive through onModelChanged.
 */
#include "libqml/components/connector_notification.h"

#include "Utils/windowing/quiet_show.h"
#include "zu/core/logging/logging.h"

#include <QAbstractItemModel>

namespace QML {

const char* const ConnectorNotification::SceneUrl = "qrc:/components/ConnectorList.qml";

ConnectorNotification::ConnectorNotification(QAbstractItemModel* addinsModel, QWidget* parent)
    : Window(true, parent)
    , m_Model(addinsModel)
{
    if (m_Model) {
        // Only inserted and removed rows are followed; a model reset does not reach
        // onModelChanged.
        ZU_CONNECT(m_Model.data(), &QAbstractItemModel::rowsInserted, this, &ConnectorNotification::onModelChanged);
        ZU_CONNECT(m_Model.data(), &QAbstractItemModel::rowsRemoved, this, &ConnectorNotification::onModelChanged);
    }
    setResizable(false);
    setWindowFlag(Qt::WindowMinimizeButtonHint, false);
    setFixedSize(minimumWindowSize());
    setTitle(tr("New Add-ins"));
    // Rows already in the model send no signal, so the first check is made by hand, once the scene
    // is there to show.
    if (loadQML(QString::fromLatin1(SceneUrl)))
        onModelChanged();
    else
        ZU_LOG_ERROR << "loadQML(QString::fromLatin1(SceneUrl)) " << SceneUrl
                     << " failed. Returning from failed assertion";
}

ConnectorNotification::~ConnectorNotification() = default;

QSize ConnectorNotification::minimumWindowSize() const
{
    return QSize(360, 200);
}

QSize ConnectorNotification::maximumWindowSize() const
{
    return minimumWindowSize();
}

void ConnectorNotification::onModelChanged()
{
    ZU_TRACE_SCOPE;
    // The QPointer turns null if the model is destroyed; that counts as nothing waiting.
    const bool waiting = m_Model && m_Model->rowCount() > 0;
    // An add-in asks while the user may be typing elsewhere: the window comes forward and flashes,
    // the keys stay where they go.
    if (waiting)
        Utils::showWithoutKeyboard(this);
    else
        hide();
}

} // namespace QML
