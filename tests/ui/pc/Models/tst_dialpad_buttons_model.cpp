// The dial pad's call buttons: which of the main actions they are, in which order, and which one
// is the wide default button, as the provider's offered actions change.
#include "Models/dialpad_buttons_model.h"
#include "support/listed_source.h"
#include "support/model_tester.h"
#include "vorn/actions/action.h"
#include "vorn/actions/provider.h"

#include <QtTest>

using Vorn::Actions::Action;

class TestDialpadButtonsModel : public QObject
{
    Q_OBJECT
private slots:
    void buttonsOrderAndDefault_data();
    void buttonsOrderAndDefault();
    void followsTheProvider();
};

namespace {

// The buttons by action id, the default one marked "*".
QStringList buttons(const QAbstractItemModel& model)
{
    QStringList result;
    // The role is looked up by its name. If the model did not publish that name, key() would
    // return 0, which is Qt::DisplayRole, and the stars would then depend on the display text.
    const int defaultRole = model.roleNames().key("isDefaultAction");
    for (int row = 0; row < model.rowCount(); ++row) {
        const QModelIndex index = model.index(row, 0);
        const auto* action = index.data(Vorn::Actions::Provider::ActionRole).value<Action*>();
        // A row without an action is written as "0", so it shows up in the comparison and does not
        // crash the test.
        result << QString::number(action ? action->getId() : 0) + (index.data(defaultRole).toBool() ? "*" : "");
    }
    return result;
}

} // namespace

void TestDialpadButtonsModel::buttonsOrderAndDefault_data()
{
    QTest::addColumn<QList<int>>("offered");
    QTest::addColumn<QStringList>("expected");

    // Call 4, Call from Phone 5, Video Call 6.
    const int call = Action::Call;
    const int video = Action::VideoCall;
    const int phone = Action::CallFromPhone;
    // The order depends on what is offered, not just on a fixed rank: with all three, the default
    // call button sits in the middle, while with call and video it comes first. Chat and the
    // profile actions are filtered out.
    QTest::newRow("all three") << QList<int> {Action::Chat, call, phone, video, Action::ViewProfile}
                               << QStringList {"6", "4*", "5"};
    QTest::newRow("call and video") << QList<int> {video, call} << QStringList {"4*", "6"};
    // Without Call neither button is the default, whereas Call from Phone becomes the default when
    // it stands alone, as in the next row.
    QTest::newRow("call from phone and video") << QList<int> {phone, video} << QStringList {"5", "6"};
    QTest::newRow("only call from phone") << QList<int> {phone} << QStringList {"5*"};
    QTest::newRow("none of them") << QList<int> {Action::Chat, Action::EditProfile} << QStringList {};
}

void TestDialpadButtonsModel::buttonsOrderAndDefault()
{
    QFETCH(QList<int>, offered);
    QFETCH(QStringList, expected);
    // Source, provider and model are declared in this order so that they are destroyed in reverse,
    // each before the object it was given a pointer to.
    ListedSource source(offered);
    Vorn::Actions::Provider provider(offered, nullptr);
    provider.setAcceptedActions(offered, true);
    provider.setActionSource(&source);
    Models::DialpadButtonsModel model(nullptr);
    watchModels({&model});
    model.setSourceModel(&provider);
    model.sort(0, Qt::AscendingOrder);
    QCOMPARE(buttons(model), expected);
}

void TestDialpadButtonsModel::followsTheProvider()
{
    const QList<int> all {Action::Call, Action::CallFromPhone, Action::VideoCall};
    // The provider accepts all three actions from the start while the source offers one, so a
    // later change of the source alone is enough to bring in the others.
    ListedSource source({Action::CallFromPhone});
    Vorn::Actions::Provider provider(all, nullptr);
    provider.setAcceptedActions(all, true);
    provider.setActionSource(&source);
    Models::DialpadButtonsModel model(nullptr);
    watchModels({&model});
    model.setSourceModel(&provider);
    model.sort(0, Qt::AscendingOrder);
    QCOMPARE(buttons(model), QStringList {"5*"});
    // sort() is not called again: the model has to insert and reorder by itself. Call from Phone
    // also loses its default mark here, going from "5*" to "5", although its own action did not
    // change.
    source.setIds(all);
    QCOMPARE(buttons(model), (QStringList {"6", "4*", "5"}));
}

// This main creates a QCoreApplication without a GUI, so the tests here must not create widgets.
QTEST_GUILESS_MAIN(TestDialpadButtonsModel)
#include "tst_dialpad_buttons_model.moc"
