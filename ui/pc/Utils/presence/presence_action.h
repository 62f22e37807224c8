#pragma once

#include <QAction>
#include <QVariant>

namespace Utils {

// One entry of the availability menu; its data is the presence state it publishes.
class PresenceAction : public QAction
{
    Q_OBJECT
    Q_PROPERTY(QVariant data READ data WRITE setData)
public:
    PresenceAction(int state, QObject* parent)
        : QAction(parent)
    {
        setData(state);
    }
};

} // namespace Utils
