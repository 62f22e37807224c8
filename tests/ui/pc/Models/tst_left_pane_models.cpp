// The left pane's buttons and the history tabs: which exist and in which order, as the provider
// configuration says; the view and the tab a session starts on; the last view kept for the next.
#include "Models/left_pane_buttons_model.h"
#include "Models/time_line_tabs_model.h"
#include "support/model_tester.h"
#include "support/settings_store_fixture.h"
#include "support/sim_fixtures.h"
#include "vorn/settings/settings.h"

#include <QtTest>

#include <memory>

namespace {

using Buttons = Models::LeftPaneButtonsModel;
using Tabs = Models::TimeLineTabsModel;
using Values = QMap<int, QString>;

// The models get this configuration as a raw pointer, so a test keeps the returned owner in a
// local declared before the model, which lets the model go first.
std::unique_ptr<Vorn::Configuration::Config> config(const Values& values)
{
    return SimFixtures::config(QStringLiteral("t"), values);
}

// Adds a "true" for each id to a copy of the given values: on({62}, {{16, "history"}}) gives 16 =
// "history" and 62 = "true". An id that is also in the values loses its value there, since insert
// replaces.
Values on(std::initializer_list<int> ids, Values values = {})
{
    for (int id : ids)
        values.insert(id, QStringLiteral("true"));
    return values;
}

// The rows as shown: the type role of each, in row order.
QList<int> types(const QAbstractItemModel& model)
{
    // A row without the role would read as 0 here, because toInt turns an invalid variant into 0,
    // and 0 is a real type as well.
    QList<int> result;
    for (int row = 0; row < model.rowCount(); ++row)
        result << model.index(row, 0).data(Models::OrderedEntriesModel::TypeRole).toInt();
    return result;
}

// Read apart from the types because the numbers need not be unique: a configured position and a
// counted one can both be 1.
QList<int> orders(const QAbstractItemModel& model)
{
    QList<int> result;
    for (int row = 0; row < model.rowCount(); ++row)
        result << model.index(row, 0).data(Models::OrderedEntriesModel::OrderRole).toInt();
    return result;
}

// Writes a user setting, or removes the key when the value is an invalid QVariant. This lets a
// data row say "nothing stored" with QVariant() instead of needing a flag of its own.
void store(const char* key, const QVariant& value)
{
    Vorn::Settings settings(Vorn::Settings::User);
    if (value.isValid())
        settings.setValue(QLatin1String(key), value);
    else
        settings.remove(QLatin1String(key));
}

// Opens the store anew for the read. A missing key gives an invalid variant, whose toString equals
// QString(), so the comparisons treat a removed and an empty value alike.
QVariant stored(const char* key)
{
    return Vorn::Settings(Vorn::Settings::User).value(QLatin1String(key));
}

} // namespace

// QtTest takes the private slots as tests and feeds each one from the slot of the same name with
// _data. It runs init and cleanup around each data row, so rows do not share a settings fixture.
class TestLeftPaneModels : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void buttonsFollowTheConfiguration_data();
    void buttonsFollowTheConfiguration();
    void buttonRowsGiveIconToolTipTypeAndOrder();
    void withoutConfigurationNothingIsShown();
    void startView_data();
    void startView();
    void lastViewIsKeptForTheNextSession_data();
    void lastViewIsKeptForTheNextSession();
    void buttonNamesAndDefault();

    void tabsFollowTheConfiguration_data();
    void tabsFollowTheConfiguration();
    void tabToStartWith_data();
    void tabToStartWith();
    void tabsByRowAndType();

private:
    // Held from init to cleanup, so it exists before a test builds a model and outlasts the
    // models, which are locals of the tests.
    std::unique_ptr<SettingsStoreFixture> m_Stores;
};

void TestLeftPaneModels::init()
{
    m_Stores.reset(new SettingsStoreFixture({Vorn::Settings::User}));
}

void TestLeftPaneModels::cleanup()
{
    m_Stores.reset();
}

// Types and orders are both listed in row order. Keys 17 to 22 hold the positions of types 0 to 5.
// A shown button without a position takes the next number of a counter that starts at 1 and runs
// in type order; rows are then sorted by number, and equal numbers stay in type order.
void TestLeftPaneModels::buttonsFollowTheConfiguration_data()
{
    QTest::addColumn<Values>("values");
    QTest::addColumn<QList<int>>("types");
    QTest::addColumn<QList<int>>("orders");

    // Type 1 is absent and leaves no gap: types 0, 2 and 3 are counted 1, 2, 3.
    QTest::newRow("the three always there") << Values() << QList<int> {0, 2, 3} << QList<int> {1, 2, 3};
    // Type 1 is counted after type 0, so it gets 2 and the buttons behind it move up to 3 and 4.
    QTest::newRow("My Room brings the rooms button") << on({62}) << QList<int> {0, 1, 2, 3} << QList<int> {1, 2, 3, 4};
    QTest::newRow("project rooms bring it too") << on({63}) << QList<int> {0, 1, 2, 3} << QList<int> {1, 2, 3, 4};
    QTest::newRow("directory") << on({151}) << QList<int> {0, 2, 3, 4} << QList<int> {1, 2, 3, 4};
    QTest::newRow("web button") << on({411}) << QList<int> {0, 2, 3, 5} << QList<int> {1, 2, 3, 4};
    QTest::newRow("all six") << on({62, 151, 411}) << QList<int> {0, 1, 2, 3, 4, 5} << QList<int> {1, 2, 3, 4, 5, 6};
    // A configured position keeps its number and does not move the counter.
    QTest::newRow("dial pad first") << Values {{20, QStringLiteral("1")}} << QList<int> {0, 3, 2}
                                    << QList<int> {1, 1, 2};
    // The positions run 6 to 1 for types 0 to 5, so the rows come out exactly reversed and the
    // counter is not used.
    QTest::newRow("every position configured") << on({63, 151, 411},
        {{17, QStringLiteral("6")}, {18, QStringLiteral("5")}, {19, QStringLiteral("4")}, {20, QStringLiteral("3")},
            {21, QStringLiteral("2")}, {22, QStringLiteral("1")}})
                                               << QList<int> {5, 4, 3, 2, 1, 0} << QList<int> {1, 2, 3, 4, 5, 6};
    // Positions for types 1 and 4 neither create a row nor disturb the counting, since the flags
    // that bring those buttons are not set.
    QTest::newRow("an absent button's position counts for nothing") << Values {{18, QStringLiteral("1")},
        {21, QStringLiteral("1")}} << QList<int> {0, 2, 3} << QList<int> {1, 2, 3};
    // The value of a flag matters, not its presence: "false" gives the same rows as no entry.
    QTest::newRow("false flags") << Values {{62, QStringLiteral("false")}, {151, QStringLiteral("false")}}
                                 << QList<int> {0, 2, 3} << QList<int> {1, 2, 3};
}

void TestLeftPaneModels::buttonsFollowTheConfiguration()
{
    QFETCH(Values, values);
    QFETCH(QList<int>, types);
    QFETCH(QList<int>, orders);

    const auto configuration = config(values);
    Buttons model(configuration.get(), nullptr);
    watchModels({&model});
    // The :: is needed because QFETCH has declared locals named types and orders, which hide the
    // helper functions.
    QCOMPARE(::types(model), types);
    QCOMPARE(::orders(model), orders);
}

// All six buttons are on and no position is configured, so the row number equals the type. The
// loop relies on this when it uses the row both as a list index and as a LeftPaneButtonType.
void TestLeftPaneModels::buttonRowsGiveIconToolTipTypeAndOrder()
{
    const auto configuration = config(on({62, 151, 411}));
    Buttons model(configuration.get(), nullptr);
    watchModels({&model});

    const QStringList icons
        = {QStringLiteral("lp_contacts"), QStringLiteral("lp_ownroom"), QStringLiteral("lp_history"),
            QStringLiteral("lp_dialpad"), QStringLiteral("lp_directory"), QStringLiteral("lp_extapp")};
    // Types 1 and 5 have an empty tooltip, and both the role and getToolTip must say so.
    const QStringList tips = {QStringLiteral("Contacts"), QString(), QStringLiteral("Communication History"),
        QStringLiteral("Dialpad"), QStringLiteral("Directory"), QString()};
    for (int row = 0; row < model.rowCount(); ++row) {
        const QModelIndex index = model.index(row, 0);
        // The icon's address is delivered as the display role, so the decoration role has to stay
        // invalid.
        QCOMPARE(index.data(Qt::DisplayRole).toString(), QStringLiteral("qrc:/windows/MainWindow/") + icons.at(row));
        QCOMPARE(index.data(Qt::ToolTipRole).toString(), tips.at(row));
        QCOMPARE(model.getToolTip(Buttons::LeftPaneButtonType(row)), tips.at(row));
        QVERIFY(!index.data(Qt::DecorationRole).isValid());
    }
    QCOMPARE(model.roleNames().value(291), QByteArray("buttonType"));
    QVERIFY(!model.roleNames().contains(359));
    QCOMPARE(model.roleNames().value(Qt::DisplayRole), QByteArray("display"));
    // Row 6 is one past the last of the six and must give an invalid variant.
    QVERIFY(!model.data(model.index(6, 0), Qt::DisplayRole).isValid());
}

// A view name is stored first so that its disappearance can be seen. The inner block ends both
// models before the store is read, so a write made as late as their destruction counts too.
void TestLeftPaneModels::withoutConfigurationNothingIsShown()
{
    store("mainWindow/leftpane", QStringLiteral("history"));
    {
        Buttons buttons(nullptr, nullptr);
        Tabs tabs(nullptr, nullptr);
        watchModels({&buttons, &tabs});
        QCOMPARE(buttons.rowCount(), 0);
        // 0 is also the contacts button's type; with no rows it is merely the fallback value.
        QCOMPARE(buttons.lastActiveView(), 0);
        QCOMPARE(buttons.getConfDefaultButtonAsString(), QString());
        QCOMPARE(tabs.rowCount(), 0);
        QCOMPARE(tabs.lastTabType(), 0);
        QCOMPARE(tabs.tabTypeAt(0), 0);
        QCOMPARE(tabs.tabName(1), QString());
    }
    // No button has the last view's type: nothing is remembered.
    QCOMPARE(stored("mainWindow/leftpane").toString(), QString());
}

// The rows pin down the order of choice: the stored view if its button is there, then the default
// named by key 16, then the first button by order. The rooms view can be chosen only with flag 63;
// flag 62 shows its button but does not make it a start view.
void TestLeftPaneModels::startView_data()
{
    QTest::addColumn<Values>("values");
    QTest::addColumn<QVariant>("stored");
    QTest::addColumn<int>("expected");

    const QVariant none;
    const auto name = [](const char* text) { return QVariant(QString::fromLatin1(text)); };
    QTest::newRow("nothing stored, no default: the first button") << Values() << none << 0;
    // The positions put type 3 at 1, type 0 at 2 and type 2 at 3, so the first row is the dial
    // pad.
    QTest::newRow("nothing stored, no default: the first by order")
        << Values {{20, QStringLiteral("1")}, {17, QStringLiteral("2")}, {19, QStringLiteral("3")}} << none << 3;
    QTest::newRow("nothing stored: the default") << Values {{16, QStringLiteral("history")}} << none << 2;
    QTest::newRow("the stored view before the default")
        << Values {{16, QStringLiteral("history")}} << name("dialpad") << 3;
    QTest::newRow("a stored view whose button is gone: the default")
        << Values {{16, QStringLiteral("dialpad")}} << name("directory") << 3;
    // Neither name has a button, as flags 151 and 411 are both missing, so the choice falls
    // through to the first row.
    QTest::newRow("gone, and no default button: the first")
        << Values {{16, QStringLiteral("web-button")}} << name("directory") << 0;
    QTest::newRow("rooms with project rooms") << on({63}) << name("rooms") << 1;
    QTest::newRow("rooms without project rooms: the default")
        << on({62}, {{16, QStringLiteral("history")}}) << name("rooms") << 2;
    // Contacts is counted 1 and rooms is configured 1. Rooms is refused both as stored view and as
    // default, which leaves contacts, type 0.
    QTest::newRow("rooms without project rooms, rooms the default: the first other")
        << on({62}, {{16, QStringLiteral("rooms")}, {18, QStringLiteral("1")}}) << name("rooms") << 0;
    // Rooms has 1, history is counted 1, the dial pad 2, and contacts has 3. Rooms leads but is
    // skipped, so the next row, history, wins with type 2.
    QTest::newRow("rooms first by default, without project rooms: the next")
        << on({62}, {{18, QStringLiteral("1")}, {17, QStringLiteral("3")}}) << none << 2;
    QTest::newRow("the web button") << on({411}) << name("web-button") << 5;
}

// The setting is written before the model is built, as it would be found at the start of a
// session.
void TestLeftPaneModels::startView()
{
    QFETCH(Values, values);
    QFETCH(QVariant, stored);
    QFETCH(int, expected);

    store("mainWindow/leftpane", stored);
    const auto configuration = config(values);
    Buttons model(configuration.get(), nullptr);
    QCOMPARE(model.lastActiveView(), expected);
}

void TestLeftPaneModels::lastViewIsKeptForTheNextSession_data()
{
    QTest::addColumn<Values>("values");
    QTest::addColumn<int>("picked");
    QTest::addColumn<QString>("storedName");
    QTest::addColumn<int>("nextStart");

    QTest::newRow("dial pad") << Values() << 3 << QStringLiteral("dialpad") << 3;
    QTest::newRow("history") << Values() << 2 << QStringLiteral("history") << 2;
    QTest::newRow("web button") << on({411}) << 5 << QStringLiteral("web-button") << 5;
    // Type 4 has no button without flag 151, so an empty name is kept and the next session starts
    // with the default, history.
    QTest::newRow("a type without a button") << Values {{16, QStringLiteral("history")}} << 4 << QString() << 2;
}

// Two models in turn over one configuration and one store stand for two sessions.
void TestLeftPaneModels::lastViewIsKeptForTheNextSession()
{
    QFETCH(Values, values);
    QFETCH(int, picked);
    QFETCH(QString, storedName);
    QFETCH(int, nextStart);

    const auto configuration = config(values);
    {
        // The block ends the first model before the store is read and the second model is built.
        // setProperty returns true only for a declared property, so the check also fails if
        // lastActiveView stops being one.
        Buttons first(configuration.get(), nullptr);
        // As the scene writes it.
        QVERIFY(first.setProperty("lastActiveView", picked));
    }
    QCOMPARE(stored("mainWindow/leftpane").toString(), storedName);
    Buttons next(configuration.get(), nullptr);
    QCOMPARE(next.lastActiveView(), nextStart);
}

void TestLeftPaneModels::buttonNamesAndDefault()
{
    const auto configuration = config(on({63, 151}, {{16, QStringLiteral("directory")}}));
    Buttons model(configuration.get(), nullptr);
    QCOMPARE(model.getConfDefaultButtonAsString(), QStringLiteral("directory"));
    QCOMPARE(model.confNameToButtonType(QStringLiteral("contacts")), 0);
    QCOMPARE(model.confNameToButtonType(QStringLiteral("rooms")), 1);
    QCOMPARE(model.confNameToButtonType(QStringLiteral("history")), 2);
    QCOMPARE(model.confNameToButtonType(QStringLiteral("dialpad")), 3);
    QCOMPARE(model.confNameToButtonType(QStringLiteral("directory")), 4);
    // Absent or unknown: 0.
    QCOMPARE(model.confNameToButtonType(QStringLiteral("web-button")), 0);
    // Names are compared with their letter case. The 0 cannot be told from the answer for
    // "contacts".
    QCOMPARE(model.confNameToButtonType(QStringLiteral("History")), 0);
    // viewName is static and knows nothing of the configuration: it names the web button's view
    // although this model has no such button. Type 6, one past the last, gives an empty name.
    QCOMPARE(Buttons::viewName(Buttons::WebButton), QStringLiteral("webButtonView"));
    QCOMPARE(Buttons::viewName(Buttons::RoomsButton), QStringLiteral("roomsView"));
    QCOMPARE(Buttons::viewName(6), QString());
}

// Types are 0 for chat, 1 for calls and 2 for voice mail, but the counter runs calls, chat, voice
// mail. Calls therefore comes first unless positions say otherwise, and equal numbers keep that
// counting order.
void TestLeftPaneModels::tabsFollowTheConfiguration_data()
{
    QTest::addColumn<Values>("values");
    QTest::addColumn<QList<int>>("types");
    QTest::addColumn<QList<int>>("orders");

    QTest::newRow("calls alone") << Values() << QList<int> {1} << QList<int> {1};
    QTest::newRow("calls and chat") << on({361}) << QList<int> {1, 0} << QList<int> {1, 2};
    QTest::newRow("calls and voice mail") << on({126}) << QList<int> {1, 2} << QList<int> {1, 2};
    QTest::newRow("all three") << on({361, 126}) << QList<int> {1, 0, 2} << QList<int> {1, 2, 3};
    // Calls has the configured 3 and leaves the counter alone, so chat is counted 1. Voice mail
    // has the configured 1 and follows chat, giving the orders 1, 1, 3.
    QTest::newRow("voice mail first") << on({361, 126}, {{210, QStringLiteral("1")}, {209, QStringLiteral("3")}})
                                      << QList<int> {0, 2, 1} << QList<int> {1, 1, 3};
}

void TestLeftPaneModels::tabsFollowTheConfiguration()
{
    QFETCH(Values, values);
    QFETCH(QList<int>, types);
    QFETCH(QList<int>, orders);

    const auto configuration = config(values);
    Tabs model(configuration.get(), nullptr);
    watchModels({&model});
    QCOMPARE(::types(model), types);
    QCOMPARE(::orders(model), orders);
    // The same role number is called "buttonType" in the buttons model; the scene's names differ
    // per model.
    QCOMPARE(model.roleNames().value(291), QByteArray("filterType"));
    const QStringList icons
        = {QStringLiteral("timeline_chat_tab"), QStringLiteral("timeline_call_tab"), QStringLiteral("timeline_vm_tab")};
    for (int row = 0; row < model.rowCount(); ++row) {
        // The icons are listed by type, so they are looked up with the row's expected type and not
        // with the row.
        QCOMPARE(model.index(row, 0).data().toString(),
            QStringLiteral("qrc:/windows/MainWindow/History/") + icons.at(types.at(row)));
    }
}

// The stored tab wins if it is shown, otherwise the first row does.
void TestLeftPaneModels::tabToStartWith_data()
{
    QTest::addColumn<Values>("values");
    QTest::addColumn<QVariant>("stored");
    QTest::addColumn<int>("expected");

    QTest::newRow("nothing stored: the first tab") << on({361, 126}) << QVariant() << 1;
    QTest::newRow("nothing stored, voice mail first")
        << on({126}, {{210, QStringLiteral("1")}, {209, QStringLiteral("2")}}) << QVariant() << 2;
    QTest::newRow("the stored tab") << on({361, 126}) << QVariant(QStringLiteral("voicemail")) << 2;
    QTest::newRow("a stored tab that is gone: the first") << on({126}) << QVariant(QStringLiteral("chat")) << 1;
    // The chat tab is there, but "Chat" is not its name "chat", so the first tab, calls, is taken.
    QTest::newRow("an unknown name: the first") << on({361}) << QVariant(QStringLiteral("Chat")) << 1;
}

void TestLeftPaneModels::tabToStartWith()
{
    QFETCH(Values, values);
    QFETCH(QVariant, stored);
    QFETCH(int, expected);

    store("timeline/filterFlag", stored);
    const auto configuration = config(values);
    Tabs model(configuration.get(), nullptr);
    QCOMPARE(model.lastTabType(), expected);
}

// tabTypeAt and getToolTip take a row, while tabName takes a type. With the rows 1, 0, 2 the
// difference shows: getToolTip(0) is "Calls" but tabName(0) is "chat". The buttons model's
// getToolTip, in contrast, takes a type.
void TestLeftPaneModels::tabsByRowAndType()
{
    const auto configuration = config(on({361, 126}, {{208, QStringLiteral("1")}}));
    Tabs model(configuration.get(), nullptr);
    // Chat 1, calls 1 (counted), voice mail 2.
    QCOMPARE(types(model), (QList<int> {1, 0, 2}));
    QCOMPARE(model.tabTypeAt(2), 2);
    // A row outside the list, on either side, answers with the first row's type, here calls.
    QCOMPARE(model.tabTypeAt(3), 1);
    QCOMPARE(model.tabTypeAt(-1), 1);
    QCOMPARE(model.getToolTip(0), QStringLiteral("Calls"));
    QCOMPARE(model.getToolTip(1), QStringLiteral("Chat"));
    QCOMPARE(model.getToolTip(2), QStringLiteral("VoiceMail"));
    QCOMPARE(model.getToolTip(7), QStringLiteral("Calls"));
    QCOMPARE(model.tabName(0), QStringLiteral("chat"));
    QCOMPARE(model.tabName(1), QStringLiteral("calls"));
    QCOMPARE(model.tabName(2), QStringLiteral("voicemail"));
    QCOMPARE(model.tabName(3), QString());

    const auto callsOnly = config(Values());
    // Voice mail is a known type but has no tab here, so its name is empty. Row 1 is already
    // outside the single row and falls back to calls.
    Tabs single(callsOnly.get(), nullptr);
    QCOMPARE(single.tabName(2), QString());
    QCOMPARE(single.tabTypeAt(1), 1);
}

QTEST_GUILESS_MAIN(TestLeftPaneModels)

#include "tst_left_pane_models.moc"
