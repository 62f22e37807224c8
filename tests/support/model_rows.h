#pragma once

#include "vorn/models/roles.h"

#include <QAbstractItemModel>
#include <QStringList>

// A list model's rows as text: "[group]" for a header row, the row's display text otherwise.
inline QStringList rowsOf(const QAbstractItemModel* model)
{
    QStringList rows;
    for (int row = 0; row < model->rowCount(); ++row) {
        const QModelIndex index = model->index(row, 0);
        const bool header = index.data(Vorn::Models::ItemKindRole).toInt() == Vorn::Models::HeaderItem;
        rows.append(header ? QLatin1Char('[') + index.data().toString() + QLatin1Char(']') : index.data().toString());
    }
    return rows;
}
