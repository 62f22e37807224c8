#pragma once

#include <QObject>

namespace Vorn {
namespace Sessions {

// A signed-in session of the platform: the owner of its sub-sessions and controllers.
class SessionManagerBase : public QObject
{
    Q_OBJECT
public:
    explicit SessionManagerBase(QObject* parent = nullptr)
        : QObject(parent)
    {
    }
};

} // namespace Sessions
} // namespace Vorn
