#pragma once

#include "vorn/actions/action_data.h"

#include <QList>
#include <QObject>

namespace Vorn {
namespace Actions {

// Whatever a provider's actions apply to: it lists the actions it can take part in and names its kind.
class Source : public QObject
{
    Q_OBJECT
public:
    explicit Source(QObject* parent = nullptr);

    virtual QList<ActionData> getActions() const = 0;
    virtual int getSourceType() const = 0;

signals:
    // What getActions() lists may have changed; providers holding this source work their set out again.
    void actionsChanged();
};

} // namespace Actions
} // namespace Vorn
