#include "libqml/qml_types.h"

#include "libqml/items/qml_logger.h"
#include "libqml/utils/config_xml.h"
#include "libqml/utils/qml_helper.h"
#include "libqml/window/qml_view.h"
#include "vorn/actions/action.h"
#include "vorn/contacts/icontact.h"
#include "vorn/models/groups.h"
#include "vorn/models/timeline_entry.h"
#include "vorn/models/timeline_filter.h"
#include "vorn/presence/presence_data.h"
#include "vorn/sessions/sub_session.h"

#include <QAbstractItemModel>
#include <QMenu>
#include <QQmlEngine>

namespace QML {

namespace {

const char* const Kalvos = "Kalvos";
const char* const Zelvana = "Zelvana";

template <typename T> void creatable(const char* uri, const char* name)
{
    qmlRegisterType<T>(uri, 1, 0, name);
}

template <typename T> void uncreatable(const char* uri, const char* name, const char* reason)
{
    qmlRegisterUncreatableType<T>(uri, 1, 0, name, QString::fromLatin1(reason));
}

} // namespace

void registerQmlTypes()
{
    // A second registration would give every type a new id and shadow the first.
    static bool registered = false;
    if (registered)
        return;
    registered = true;

    // Types QML may declare.
    creatable<Logger>(Zelvana, "Logger");

    // Types whose objects the program hands to QML; QML uses their properties, methods and enums.
    uncreatable<View>(Kalvos, "View", "View cannot be created from QML");
    uncreatable<ConfigXML>(Kalvos, "ConfigXML", "ConfigXML cannot be created from QML");
    uncreatable<QAbstractItemModel>(Kalvos, "QAbstractItemModel", "QAbstractItemModel cannot be created from QML");
    uncreatable<QMenu>(Kalvos, "QMenu", "QMenu cannot be created from QML");
    uncreatable<QmlHelper>(Kalvos, "QmlHelper", "QmlHelper cannot be created from QML");
    uncreatable<Vorn::Actions::Action>(Kalvos, "Action", "Action cannot be created from QML");
    uncreatable<Vorn::Presence::PresenceData>(Kalvos, "Presence", "Presence cannot be created from QML");
    uncreatable<Vorn::Models::Groups>(Kalvos, "GroupsModel", "GroupsModel cannot be created from QML");
    uncreatable<Vorn::Models::TimelineEntry>(Kalvos, "TimelineEntry", "TimelineEntry cannot be created from QML");
    uncreatable<Vorn::Models::TimelineFilter>(Kalvos, "TimelineFilter", "TimelineFilter cannot be created from QML");
    uncreatable<Vorn::Contacts::IContact>(Zelvana, "Contact", "Contact cannot be created from QML");
    uncreatable<Vorn::Sessions::SubSession>(Zelvana, "SubSession", "SubSession cannot be created from QML");
}

} // namespace QML
