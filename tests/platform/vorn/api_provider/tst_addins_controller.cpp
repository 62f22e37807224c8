// The add-ins interface's connectors and the models QML lists them in: every add-in, and those
// waiting for the user's decision, which a decision takes out.
#include "support/model_tester.h"
#include "vorn/api_provider/connector_data.h"
#include "vorn/api_provider/connectors_model.h"
#include "vorn/api_provider/controller.h"

#include <QSignalSpy>
#include <QtTest>

namespace {

using Vorn::ApiProvider::ConnectorData;
using Vorn::ApiProvider::ConnectorsModel;
using Vorn::ApiProvider::Controller;

// Reads names in row order through the model interface, so one helper serves both lists and a
// wrong order fails just like a wrong name.
QStringList names(const QAbstractItemModel* model)
{
    QStringList result;
    for (int row = 0; row < model->rowCount(); ++row)
        result << model->index(row, 0).data(ConnectorsModel::NameRole).toString();
    return result;
}

} // namespace

// Each test makes its own Controller, so no connector carries over and no init() is needed.
class TestAddinsController : public QObject
{
    Q_OBJECT

private slots:
    void modelsByKind();
    void rowsCarryTheConnector();
    void decisionsLeaveTheWaitingList_data();
    void decisionsLeaveTheWaitingList();
    void invalidStatesAreIgnored();
    void goneConnectorLeavesEveryList();
};

void TestAddinsController::modelsByKind()
{
    Controller controller;
    QVERIFY(!controller.isInitialized());
    QVERIFY(controller.InitializeController());
    QVERIFY(controller.isInitialized());
    QVERIFY(controller.getModel(Controller::AllConnectors));
    QVERIFY(controller.getModel(Controller::WaitingConnectors));
    QVERIFY(controller.getModel(Controller::AllConnectors) != controller.getModel(Controller::WaitingConnectors));
    // Numbers that belong to no kind give null, not one of the two lists.
    QVERIFY(!controller.getModel(2));
    QVERIFY(!controller.getModel(-1));
}

void TestAddinsController::rowsCarryTheConnector()
{
    Controller controller;
    // InitializeController() is not called here or in the tests below: the models exist and fill
    // without it.
    QAbstractItemModel* waiting = controller.getModel(Controller::WaitingConnectors);
    // Watching starts before the first connector is added, so the insertion is covered too.
    watchModels({waiting, controller.getModel(Controller::AllConnectors)});
    ConnectorData* connector = controller.addConnector(
        QStringLiteral("Dialer"), QStringLiteral("Acme"), QStringLiteral("Dials <b>fast</b>"), QStringLiteral("1.2"));
    QCOMPARE(waiting->rowCount(), 1);
    const QModelIndex row = waiting->index(0, 0);
    QCOMPARE(row.data(ConnectorsModel::NameRole).toString(), QStringLiteral("Dialer"));
    QCOMPARE(row.data(ConnectorsModel::VendorRole).toString(), QStringLiteral("Acme"));
    // The markup comes back untouched; the model neither strips nor escapes it.
    QCOMPARE(row.data(ConnectorsModel::DescriptionRole).toString(), QStringLiteral("Dials <b>fast</b>"));
    QCOMPARE(row.data(ConnectorsModel::VersionRole).toString(), QStringLiteral("1.2"));
    QCOMPARE(row.data(ConnectorsModel::ConnectedRole).toBool(), false);
    // The row hands out the connector object itself, the same one addConnector() returned.
    QCOMPARE(row.data(ConnectorsModel::ConnectorRole).value<ConnectorData*>(), connector);
    QCOMPARE(waiting->roleNames().value(ConnectorsModel::ExpandedStateRole), QByteArray("expandedState"));
    // Made after the connector was added, so it counts only what setConnected() causes.
    QSignalSpy changed(waiting, &QAbstractItemModel::dataChanged);
    connector->setConnected(true);
    QCOMPARE(changed.size(), 1);
    QCOMPARE(row.data(ConnectorsModel::ConnectedRole).toBool(), true);
}

// Both decisions run through the same checks, because a rejected connector leaves the waiting list
// just as an accepted one does.
void TestAddinsController::decisionsLeaveTheWaitingList_data()
{
    QTest::addColumn<int>("decision");
    QTest::newRow("enabled") << int(ConnectorData::Accepted);
    QTest::newRow("disabled") << int(ConnectorData::Rejected);
}

void TestAddinsController::decisionsLeaveTheWaitingList()
{
    QFETCH(int, decision);
    Controller controller;
    QAbstractItemModel* waiting = controller.getModel(Controller::WaitingConnectors);
    QAbstractItemModel* all = controller.getModel(Controller::AllConnectors);
    watchModels({waiting, all});
    ConnectorData* first = controller.addConnector(QStringLiteral("One"), {}, {}, {});
    controller.addConnector(QStringLiteral("Two"), {}, {}, {});
    QCOMPARE(names(waiting), (QStringList {QStringLiteral("One"), QStringLiteral("Two")}));
    first->setState(decision);
    QCOMPARE(names(waiting), QStringList {QStringLiteral("Two")});
    // The full list keeps a decided connector, and in its old place.
    QCOMPARE(names(all), (QStringList {QStringLiteral("One"), QStringLiteral("Two")}));
    // Asked again, it waits again.
    first->setState(ConnectorData::Pending);
    // One was added first but now stands last: a connector that starts waiting again joins the end
    // instead of returning to its old row.
    QCOMPARE(names(waiting), (QStringList {QStringLiteral("Two"), QStringLiteral("One")}));
}

void TestAddinsController::invalidStatesAreIgnored()
{
    Controller controller;
    ConnectorData* connector = controller.addConnector(QStringLiteral("One"), {}, {}, {});
    QSignalSpy changed(connector, &ConnectorData::stateChanged);
    // 7 and -1 are no states and are dropped. Pending is valid but is already the state of a new
    // connector, so it sends no signal either.
    connector->setState(7);
    connector->setState(-1);
    connector->setState(ConnectorData::Pending);
    QCOMPARE(changed.size(), 0);
    QCOMPARE(connector->state(), int(ConnectorData::Pending));
}

void TestAddinsController::goneConnectorLeavesEveryList()
{
    Controller controller;
    QAbstractItemModel* waiting = controller.getModel(Controller::WaitingConnectors);
    QAbstractItemModel* all = controller.getModel(Controller::AllConnectors);
    watchModels({waiting, all});
    ConnectorData* connector = controller.addConnector(QStringLiteral("One"), {}, {}, {});
    controller.addConnector(QStringLiteral("Two"), {}, {}, {});
    // Deleted directly, without telling the controller. Both models have to drop the row
    // themselves, or ConnectorRole would hand out a dangling pointer, and the controller must not
    // delete the object again when it goes.
    delete connector;
    QCOMPARE(names(waiting), QStringList {QStringLiteral("Two")});
    QCOMPARE(names(all), QStringList {QStringLiteral("Two")});
}

// Only models and plain objects are used, so the test runs without a GUI application or a display.
QTEST_GUILESS_MAIN(TestAddinsController)

#include "tst_addins_controller.moc"
