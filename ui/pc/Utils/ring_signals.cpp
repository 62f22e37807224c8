/*
 * Finds the ringer that carries a given mark in the ring-signal list and returns its file. Both
 * default methods go through storedDefault(), which has the list read and parsed by the two
 * markedFile() overloads and then writes the file found to the matching setting, on each call.
 */
#include "Utils/ring_signals.h"

#include "vorn/settings/settings_catalogue.h"
#include "zu/xml/parser.h"

#include <QFile>

namespace Utils {
namespace Sounds {

using Vorn::SettingsCatalogue;

const QString RingSignals::ListPath = QStringLiteral(":/sounds/ring_signals.xml");

namespace {

const char* const DefaultMark = "default";
const char* const TeamTelephonyMark = "defaultTeamTelephony";

QString storedDefault(const char* mark, const Vorn::TextSetting& key)
{
    // An empty result skips the write, so an unreadable list leaves the earlier setting in place.
    const QString file = RingSignals::markedFile(mark);
    if (!file.isEmpty())
        Vorn::writeSetting(key, file);
    return file;
}

} // namespace

QString RingSignals::markedFile(const Zu::Bytes& document, const char* mark)
{
    Zu::Xml::Parser parser;
    if (!parser.parse(document))
        return QString();
    const Zu::Bytes ringer = QSTB(QStringLiteral("ringer"));
    const Zu::Bytes yes = QSTB(QStringLiteral("true"));
    const Zu::Bytes markName = QSTB(QLatin1String(mark));
    const Zu::Bytes fileName = QSTB(QStringLiteral("file"));
    // Looks at direct children of the root, and the first match ends the search: of two ringers
    // with the same mark, the earlier one in the document wins.
    for (const Zu::Xml::Element& child : parser.root().Children()) {
        if (child.name() == ringer && child.attribute(markName).value() == yes)
            return BTQS(child.attribute(fileName).value());
    }
    return QString();
}

QString RingSignals::markedFile(const char* mark)
{
    QFile list(ListPath);
    if (!list.open(QIODevice::ReadOnly | QIODevice::Text))
        return QString();
    const QByteArray document = list.readAll();
    return markedFile(Zu::Bytes::Copy(document.constData(), size_t(document.size())), mark);
}

QString RingSignals::defaultRinger()
{
    return storedDefault(DefaultMark, SettingsCatalogue::DefaultRinger);
}

QString RingSignals::defaultTeamTelephony()
{
    return storedDefault(TeamTelephonyMark, SettingsCatalogue::DefaultTeamTelephonyRinger);
}

} // namespace Sounds
} // namespace Utils
