/*
 * Reads the ring-signal list and finds the file that carries a given mark. The overloads taking a
 * document work on bytes alone, while those without one read the list from the resources and hand
 * it on. Nothing is cached, so the resource must be registered before a lookup can find anything.
 * The two default lookups also write what they find to the settings.
 */
#include "Utils/sounds/ring_signals.h"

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

// The lookup has a side effect: a file found is stored under the key, so code that reads the
// setting first no longer needs the list. An empty result is not written, which leaves the key as
// it was.
QString storedDefault(const char* mark, const Vorn::TextSetting& key)
{
    const QString file = RingSignals::markedFile(mark);
    if (!file.isEmpty())
        Vorn::writeSetting(key, file);
    return file;
}

} // namespace

QList<RingSignals::Entry> RingSignals::entries(const Zu::Bytes& document)
{
    QList<Entry> found;
    Zu::Xml::Parser parser;
    if (!parser.parse(document))
        return found;
    const Zu::Bytes ringer = QSTB(QStringLiteral("ringer"));
    const Zu::Bytes yes = QSTB(QStringLiteral("true"));
    // Only direct children of the root are visited, so a "ringer" nested deeper is not found.
    for (const Zu::Xml::Element& child : parser.root().Children()) {
        if (child.name() != ringer)
            continue;
        Entry entry;
        entry.file = BTQS(child.attribute(QSTB(QStringLiteral("file"))).value());
        entry.description = BTQS(child.attribute(QSTB(QStringLiteral("description"))).value());
        entry.isDefault = child.attribute(QSTB(QLatin1String(DefaultMark))).value() == yes;
        entry.isDefaultTeamTelephony = child.attribute(QSTB(QLatin1String(TeamTelephonyMark))).value() == yes;
        found.append(entry);
    }
    return found;
}

QList<RingSignals::Entry> RingSignals::entries()
{
    // A list that cannot be opened gives the same empty result as one without ringers; callers
    // cannot tell the two apart.
    QFile list(ListPath);
    if (!list.open(QIODevice::ReadOnly | QIODevice::Text))
        return {};
    const QByteArray document = list.readAll();
    return entries(Zu::Bytes::Copy(document.constData(), size_t(document.size())));
}

QString RingSignals::markedFile(const Zu::Bytes& document, const char* mark)
{
    const bool teamTelephony = qstrcmp(mark, TeamTelephonyMark) == 0;
    // An unknown mark ends here with an empty result. Without this check it would be treated as
    // the default ringer's mark, since the flag has only two values.
    if (!teamTelephony && qstrcmp(mark, DefaultMark) != 0)
        return QString();
    const QList<Entry> found = entries(document);
    const int marked = firstMarked(found, teamTelephony);
    return marked < 0 ? QString() : found.at(marked).file;
}

int RingSignals::firstMarked(const QList<Entry>& entries, bool teamTelephony)
{
    // With several marked entries the earliest wins: marks of false, true, true give index 1.
    for (int i = 0; i < entries.size(); ++i) {
        if (teamTelephony ? entries.at(i).isDefaultTeamTelephony : entries.at(i).isDefault)
            return i;
    }
    return -1;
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
