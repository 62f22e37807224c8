// The ring signals offered for a choice: the two fixed rows, then the theme's list as written, and
// only the fixed rows when the list cannot be read.
#include "Models/ringer_model.h"
#include "support/model_tester.h"
#include "support/theme_resources.h"

#include <QtTest>

#include <memory>

class TestRingerModel : public QObject
{
    Q_OBJECT
private slots:
    void rowsOfTheThemesList();
    void withoutAListOnlyTheFixedRows();
};

namespace {

// "text|file" of every row.
QStringList rows(const QAbstractItemModel& model)
{
    QStringList result;
    for (int row = 0; row < model.rowCount(); ++row) {
        const QModelIndex index = model.index(row, 0);
        result << index.data().toString() + QLatin1Char('|') + index.data(Qt::UserRole).toString();
    }
    return result;
}

} // namespace

void TestRingerModel::rowsOfTheThemesList()
{
    ThemeResources theme;
    QVERIFY(theme.registered);
    QObject owner;
    auto* model = new Models::RingerModel(&owner);
    watchModels({model});
    // The description keeps its letter case here; only the sounds page translates it.
    QCOMPARE(rows(*model),
        QStringList({"Select other...|", "Use default ring signal|", "standard ring signal|:/sounds/ring_standard.wav",
            "Bright|:/sounds/ring_bright.wav", "Soft|:/sounds/ring_soft.wav",
            "Team telephony alert|:/sounds/team_telephony.wav"}));
    // Other roles and rows outside the list give nothing.
    QVERIFY(!model->index(2, 0).data(Qt::DecorationRole).isValid());
    QVERIFY(!model->data(model->index(6, 0)).isValid());
    QCOMPARE(model->roleNames().value(Qt::UserRole), QByteArray("file"));
}

void TestRingerModel::withoutAListOnlyTheFixedRows()
{
    Models::RingerModel model(nullptr);
    watchModels({&model});
    QCOMPARE(rows(model), QStringList({"Select other...|", "Use default ring signal|"}));
}

QTEST_GUILESS_MAIN(TestRingerModel)
#include "tst_ringer_model.moc"
