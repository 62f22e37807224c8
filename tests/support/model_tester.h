#pragma once

#include <QAbstractItemModel>
#include <QAbstractItemModelTester>
#include <initializer_list>

// Checks every change of each model against the model rules for as long as the model lives; a
// broken rule fails the running Qt Test function. Null models are skipped.
inline void watchModels(std::initializer_list<QAbstractItemModel*> models)
{
    for (QAbstractItemModel* model : models) {
        if (model)
            new QAbstractItemModelTester(model, QAbstractItemModelTester::FailureReportingMode::QtTest, model);
    }
}
