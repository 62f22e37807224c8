// The add-ins list as the preferences' add-ins page shows it (no acceptance buttons): one row per
// connector over the add-ins interface's model of all connectors, details behind "+", an "Enabled"
// box that decides at once, and add-ins' own texts kept plain.
#include "libqml/utils/style.h"
#include "support/build_tree.h"
#include "support/qml_scene.h"
#include "support/scene_items.h"
#include "vorn/api_provider/connector_data.h"
#include "vorn/api_provider/controller.h"

#include <QAbstractItemModel>
#include <QQuickItem>
#include <QResource>
#include <QtTest>

#include <memory>

using Vorn::ApiProvider::ConnectorData;
using Vorn::ApiProvider::Controller;

namespace {

// What the list reads from its rootWindow: the page's connector model and language property.
class AddinsPage : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QAbstractItemModel* addinsModel READ addinsModel CONSTANT)
    Q_PROPERTY(QString languageChangeProperty READ languageChangeProperty NOTIFY languageChanged)

public:
    // Keeps the bare pointer without taking ownership, so the controller the model comes from must
    // outlive the page.
    explicit AddinsPage(QAbstractItemModel* model)
        : m_Model(model)
    {
    }
    QAbstractItemModel* addinsModel() const { return m_Model; }
    QString languageChangeProperty() const { return QString(); }

signals:
    void languageChanged();

private:
    QAbstractItemModel* m_Model;
};

} // namespace

// Each case adds its connectors to a fresh controller, then calls load(), which shows the
// controller's model through the page object. Checks and clicks reach the items by object name
// within a row, and rows are numbered from 0 in the order of the add() calls.
class TstConnectorList : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void rowsAlternateFromATransparentFirstRow();
    void expandButtonShowsTheDetails();
    void enabledBoxDecidesAtOnceAndFollowsTheConnector_data();
    void enabledBoxDecidesAtOnceAndFollowsTheConnector();
    void onlyAcceptedAddinsAreDrawnInFull_data();
    void onlyAcceptedAddinsAreDrawnInFull();
    void addinTextsArePlain();

private:
    ConnectorData* add(const QString& name, const QString& vendor = QStringLiteral("Acme"),
        const QString& description = QStringLiteral("Dials"));
    bool load();
    QQuickItem* row(int index) const;
    QQuickItem* inRow(int index, const QString& name) const;
    QVariant rowProperty(int index, const QString& name, const char* property) const;
    void clickInRow(int index, const QString& name);

    QML::Style m_Style;
    // The page points into the controller and the scene reads the page, so the three are built in
    // this order and taken down in reverse.
    std::unique_ptr<Controller> m_Controller;
    std::unique_ptr<AddinsPage> m_Page;
    std::unique_ptr<QmlScene> m_Scene;
    // The connectors add() made; the test deletes them itself in cleanup().
    QList<ConnectorData*> m_Connectors;
};

void TstConnectorList::initTestCase()
{
    // The check box images come with the default theme.
    QVERIFY(QResource::registerResource(BuildTree::path(ZARN_INSTALL_DIR "/themes/default/resources.rcc")));
}

// Runs before each data row too, so no connector or state carries over from one to the next.
void TstConnectorList::init()
{
    m_Controller = std::make_unique<Controller>();
    QVERIFY(m_Controller->InitializeController());
    m_Page = std::make_unique<AddinsPage>(m_Controller->getModel(Controller::AllConnectors));
}

void TstConnectorList::cleanup()
{
    // The scene goes first, while the page and the connectors its bindings read still exist. The
    // connectors follow while the controller is alive, and the controller goes last because the
    // page holds a pointer to its model.
    m_Scene.reset();
    qDeleteAll(m_Connectors);
    m_Connectors.clear();
    m_Page.reset();
    m_Controller.reset();
}

// The version is the same for every connector, "1.2", which the details test expects to read back.
ConnectorData* TstConnectorList::add(const QString& name, const QString& vendor, const QString& description)
{
    ConnectorData* connector = m_Controller->addConnector(name, vendor, description, QStringLiteral("1.2"));
    m_Connectors.append(connector);
    return connector;
}

// Returns a bool for the caller to wrap in QVERIFY: a QVERIFY in here would leave only this
// helper, and the test would go on without a scene.
bool TstConnectorList::load()
{
    m_Scene = std::make_unique<QmlScene>();
    // Set before loading, as the component's bindings look up rootWindow while they are first
    // evaluated.
    m_Scene->setContextProperty(QStringLiteral("rootWindow"), m_Page.get());
    if (!m_Scene->load(QUrl(QStringLiteral("qrc:/components/ConnectorList.qml"))))
        return false;
    // As the preferences page sets it up.
    return m_Scene->setProperty(QString(), "useAcceptanceButtons", false) && m_Scene->waitForFrame();
}

QQuickItem* TstConnectorList::row(int index) const
{
    return m_Scene->item(QStringLiteral("connector_%1").arg(index));
}

// Searches below one row only, since the same object names recur in every row.
QQuickItem* TstConnectorList::inRow(int index, const QString& name) const
{
    return SceneItems::named(row(index), name);
}

// A missing item gives an invalid QVariant instead of a null access; it reads as an empty text or
// 0, so a comparison with an expected text or an opacity of 1.0 fails in the test itself.
QVariant TstConnectorList::rowProperty(int index, const QString& name, const char* property) const
{
    QQuickItem* item = inRow(index, name);
    return item ? item->property(property) : QVariant();
}

void TstConnectorList::clickInRow(int index, const QString& name)
{
    QQuickItem* item = inRow(index, name);
    // Marks the test as failed with the item's name, but returns only from this helper; the
    // caller's next lines still run.
    QVERIFY2(item, qPrintable(name));
    // The click goes to the view at the item's position, so it takes the same path as a user's
    // click instead of calling a handler directly.
    QTest::mouseClick(m_Scene->view(), Qt::LeftButton, Qt::NoModifier, m_Scene->viewPos(item));
}

// Three rows are the fewest that show the pattern repeating: transparent, light, transparent.
void TstConnectorList::rowsAlternateFromATransparentFirstRow()
{
    add(QStringLiteral("Dialer"));
    add(QStringLiteral("Notes"));
    add(QStringLiteral("Recorder"));
    QVERIFY(load());
    const QColor light = m_Style.colors().value(QStringLiteral("lightBackground")).value<QColor>();
    // Guards the comparison below: were the style's colour missing or itself transparent, row 1
    // could match it without any visible stripe.
    QVERIFY(light.isValid() && light.alpha() > 0);
    // Only the alpha is compared, since a fully transparent colour looks the same whatever its
    // red, green and blue.
    QCOMPARE(row(0)->property("color").value<QColor>().alpha(), 0);
    QCOMPARE(row(1)->property("color").value<QColor>(), light);
    QCOMPARE(row(2)->property("color").value<QColor>().alpha(), 0);
}

void TstConnectorList::expandButtonShowsTheDetails()
{
    ConnectorData* connector = add(QStringLiteral("Dialer"));
    QVERIFY(load());
    QQuickItem* button = inRow(0, QStringLiteral("expandButton"));
    QVERIFY(button && button->isVisible());
    QCOMPARE(QSizeF(button->width(), button->height()), QSizeF(14, 14));
    // The sign is a separate object behind the button's label property; the pointer is kept to
    // read "+", "-" and "+" again across the two clicks.
    QObject* label = button->property("label").value<QObject*>();
    QVERIFY(label);
    QCOMPARE(label->property("text").toString(), QStringLiteral("+"));
    QVERIFY(!rowProperty(0, QStringLiteral("connectorDetails"), "visible").toBool());

    clickInRow(0, QStringLiteral("expandButton"));
    QTRY_VERIFY(rowProperty(0, QStringLiteral("connectorDetails"), "visible").toBool());
    QCOMPARE(label->property("text").toString(), QStringLiteral("-"));
    QCOMPARE(rowProperty(0, QStringLiteral("connectedLine"), "text").toString(), QStringLiteral("Connected: No"));
    // Changed while the details are open and compared without waiting, so the text has to follow
    // the connector's signal directly.
    connector->setConnected(true);
    QCOMPARE(rowProperty(0, QStringLiteral("connectedLine"), "text").toString(), QStringLiteral("Connected: Yes"));
    QCOMPARE(rowProperty(0, QStringLiteral("vendorLine"), "text").toString(), QStringLiteral("Vendor Name: Acme"));
    QCOMPARE(
        rowProperty(0, QStringLiteral("descriptionLine"), "text").toString(), QStringLiteral("Description: Dials"));
    QCOMPARE(rowProperty(0, QStringLiteral("versionLine"), "text").toString(), QStringLiteral("Version: 1.2"));

    clickInRow(0, QStringLiteral("expandButton"));
    QTRY_VERIFY(!rowProperty(0, QStringLiteral("connectorDetails"), "visible").toBool());
    QCOMPARE(label->property("text").toString(), QStringLiteral("+"));
}

// A connector still waiting for a decision shows an unchecked box, just like a rejected one, so a
// click accepts either.
void TstConnectorList::enabledBoxDecidesAtOnceAndFollowsTheConnector_data()
{
    QTest::addColumn<int>("before");
    QTest::addColumn<int>("afterClick");
    QTest::newRow("waiting, enabled") << int(ConnectorData::Pending) << int(ConnectorData::Accepted);
    QTest::newRow("rejected, enabled") << int(ConnectorData::Rejected) << int(ConnectorData::Accepted);
    QTest::newRow("accepted, disabled") << int(ConnectorData::Accepted) << int(ConnectorData::Rejected);
}

void TstConnectorList::enabledBoxDecidesAtOnceAndFollowsTheConnector()
{
    QFETCH(int, before);
    QFETCH(int, afterClick);
    ConnectorData* connector = add(QStringLiteral("Dialer"));
    // Set before load(), so the first check covers the box's initial value, not an update.
    connector->setState(before);
    QVERIFY(load());
    QQuickItem* box = inRow(0, QStringLiteral("enabledCheckBox"));
    QVERIFY(box && box->isVisible());
    // The button exists in the row but stays hidden, because load() turns the acceptance buttons
    // off.
    QVERIFY(!inRow(0, QStringLiteral("enableButton"))->isVisible());
    // The box is drawn: its image comes from the theme.
    QVERIFY(rowProperty(0, QStringLiteral("checkImage"), "visible").toBool());
    QCOMPARE(box->property("checked").toBool(), before == ConnectorData::Accepted);

    clickInRow(0, QStringLiteral("enabledCheckBox"));
    QCOMPARE(connector->state(), afterClick);
    QCOMPARE(box->property("checked").toBool(), afterClick == ConnectorData::Accepted);

    // A decision taken elsewhere (the notification) shows here too, also after a click.
    const int other = afterClick == ConnectorData::Accepted ? ConnectorData::Rejected : ConnectorData::Accepted;
    // Takes the opposite of what the click led to: in the "waiting, enabled" row the click gives
    // Accepted, this sets Rejected and the box must be unchecked again. A box that assigned its
    // own checked value on a click would lose its binding and fail here.
    connector->setState(other);
    QCOMPARE(box->property("checked").toBool(), other == ConnectorData::Accepted);
}

// Waiting add-ins are as faint as rejected ones; only acceptance gives full opacity.
void TstConnectorList::onlyAcceptedAddinsAreDrawnInFull_data()
{
    QTest::addColumn<int>("state");
    QTest::addColumn<qreal>("opacity");
    QTest::newRow("waiting") << int(ConnectorData::Pending) << 0.5;
    QTest::newRow("rejected") << int(ConnectorData::Rejected) << 0.5;
    QTest::newRow("accepted") << int(ConnectorData::Accepted) << 1.0;
}

void TstConnectorList::onlyAcceptedAddinsAreDrawnInFull()
{
    QFETCH(int, state);
    QFETCH(qreal, opacity);
    ConnectorData* connector = add(QStringLiteral("Dialer"));
    connector->setState(state);
    QVERIFY(load());
    // Opacity is read from each item itself, as an item's property doesn't include its parent's.
    // The details can be checked while still collapsed, since hiding an item leaves its opacity
    // readable.
    QCOMPARE(rowProperty(0, QStringLiteral("connectorName"), "opacity").toReal(), opacity);
    QCOMPARE(rowProperty(0, QStringLiteral("connectorDetails"), "opacity").toReal(), opacity);
    // The expand button and the box stay usable in full.
    QCOMPARE(rowProperty(0, QStringLiteral("expandButton"), "opacity").toReal(), 1.0);
    QCOMPARE(rowProperty(0, QStringLiteral("enabledCheckBox"), "opacity").toReal(), 1.0);
}

void TstConnectorList::addinTextsArePlain()
{
    // Name, vendor and description each carry markup of a different kind, an image, bold text with
    // an ampersand and a link, as these texts come from the add-in.
    add(QStringLiteral("<img src=x>Dialer"), QStringLiteral("Acme & <b>Co</b>"), QStringLiteral("<a href=y>Dials</a>"));
    QVERIFY(load());
    clickInRow(0, QStringLiteral("expandButton"));
    QTRY_VERIFY(rowProperty(0, QStringLiteral("connectorDetails"), "visible").toBool());
    const QStringList lines = {QStringLiteral("connectorName"), QStringLiteral("vendorLine"),
        QStringLiteral("descriptionLine"), QStringLiteral("versionLine"), QStringLiteral("connectedLine")};
    // The format has to be checked apart from the texts: the text property returns the raw string
    // even when it is drawn as rich text. The comparisons below then show that nothing was escaped
    // or stripped on the way.
    for (const QString& line : lines)
        QCOMPARE(rowProperty(0, line, "textFormat").toInt(), int(Qt::PlainText));
    QCOMPARE(rowProperty(0, QStringLiteral("connectorName"), "text").toString(), QStringLiteral("<img src=x>Dialer"));
    QCOMPARE(rowProperty(0, QStringLiteral("vendorLine"), "text").toString(),
        QStringLiteral("Vendor Name: Acme & <b>Co</b>"));
    QCOMPARE(rowProperty(0, QStringLiteral("descriptionLine"), "text").toString(),
        QStringLiteral("Description: <a href=y>Dials</a>"));
}

QTEST_MAIN(TstConnectorList)
#include "tst_connector_list.moc"
