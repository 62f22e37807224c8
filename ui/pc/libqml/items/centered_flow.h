#pragma once

#include "libqml/items/declarative_base_positioner.h"

// Lays its visible children out left to right in rows, starting a new row where the next child
// would pass its width, and centres every row in that width. Without a width of its own it is one
// row as wide as its children.
class CenteredFlow : public DeclarativeBasePositioner
{
    Q_OBJECT

public:
    explicit CenteredFlow(QQuickItem* parent = nullptr);
    ~CenteredFlow() override;

protected:
    void positionChildren(QSizeF& contentSize) override;
};
