/*
 * Reads add-ins from a JSON fixture and registers them with the controller, which owns them from
 * then on. addFromDemo() only finds and reads the file; add() does the parsing, so a fixture can
 * also come straight from memory.
 */
#include "vorn/api_provider/demo_addins.h"

#include "vorn/api_provider/connector_data.h"
#include "vorn/api_provider/controller.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace Vorn {
namespace ApiProvider {

namespace {

// -1 for a state name the fixture format does not know.
int stateOf(const QJsonValue& value)
{
    // The default applies to a missing state and also to one that is not a string, such as 5; an
    // unknown string gives -1.
    const QString name = value.toString(QStringLiteral("waiting"));
    if (name == QLatin1String("accepted"))
        return ConnectorData::Accepted;
    if (name == QLatin1String("rejected"))
        return ConnectorData::Rejected;
    if (name == QLatin1String("waiting"))
        return ConnectorData::Pending;
    return -1;
}

} // namespace

int DemoAddins::add(const QByteArray& fixture, Controller& controller)
{
    // Each step yields an empty value when the input is not of the expected kind, so malformed
    // JSON or a missing list ends as an empty array and a count of 0.
    const QJsonArray addins = QJsonDocument::fromJson(fixture).object().value(QLatin1String("addins")).toArray();
    int added = 0;
    for (const QJsonValue& value : addins) {
        const QJsonObject addin = value.toObject();
        const QString name = addin.value(QLatin1String("name")).toString();
        const int state = stateOf(addin.value(QLatin1String("state")));
        // Checked before addConnector(), which registers the entry at once. Of three entries, one
        // of them nameless, two are added and 2 is returned.
        if (name.isEmpty() || state < 0)
            continue;
        ConnectorData* connector = controller.addConnector(name, addin.value(QLatin1String("vendor")).toString(),
            addin.value(QLatin1String("description")).toString(), addin.value(QLatin1String("version")).toString());
        // The connector was registered as Pending, so an accepted or rejected one leaves the
        // waiting model here.
        connector->setState(state);
        connector->setConnected(addin.value(QLatin1String("connected")).toBool());
        ++added;
    }
    return added;
}

int DemoAddins::addFromDemo(const QString& applicationDirectory, Controller& controller)
{
    QFile file(QDir(applicationDirectory).filePath(QStringLiteral("demo_service.json")));
    if (!file.open(QIODevice::ReadOnly))
        return 0;
    return add(file.readAll(), controller);
}

} // namespace ApiProvider
} // namespace Vorn
