/*
 * Turns raw values into texts, colours and icon paths that scenes can show directly. The
 * constructor expands the presence table and the BLF codes into maps from id to path, and the icon
 * getters then just look up, with an unknown id giving an empty string. The duration functions
 * meet in formatDuration, while other texts come from Utils::StringHelper, QLocale or tr. Objects
 * arrive from QML as QObject pointers and are cast first, so null or an object of another type is
 * handled before it is used.
 */
#include "libqml/utils/qml_helper.h"

#include "Utils/actions/actions_helper.h"
#include "Utils/text/constants.h"
#include "Utils/text/string_helper.h"
#include "vorn/actions/provider.h"
#include "vorn/backend/services/presence_rules_data.h"
#include "vorn/contacts/igroup.h"
#include "vorn/models/timeline_entry.h"
#include "vorn/presence/presence_data.h"

#include <QDomDocument>
#include <QFile>
#include <QLocale>
#include <QMetaEnum>
#include <QRegularExpression>

namespace QML {

namespace {

using State = Vorn::Presence::PresenceData::State;

const QString PresencePrefix = QStringLiteral("qrc:/presence/");
const QString BlfPrefix = QStringLiteral("qrc:/windows/TeamTelephony/");
const QString HistoryPrefix = QStringLiteral("qrc:/windows/MainWindow/History/");

// The media names are translated by their enumeration keys; listed so that the translators see them.
[[maybe_unused]] const char* const SubTypeNames[] = {
    QT_TRANSLATE_NOOP("QML::QmlHelper", "Audio"),
    QT_TRANSLATE_NOOP("QML::QmlHelper", "Video"),
    QT_TRANSLATE_NOOP("QML::QmlHelper", "Fax"),
};

// Other people's icons are "presence_<stem>_small.png" and "presence_<stem>_large.png".
struct PresenceIcons
{
    int id;
    // Null keeps the id out of the small and large maps, so other people's icon is empty for it.
    const char* stem;
    // Null keeps the id out of the map of own icons. A file name here is complete, whereas a stem
    // still gets its prefix and size.
    const char* own;
};

// The order of rows does not matter, but an id must appear once, since a later row would replace
// the earlier one in the maps. Pending has icons for others and none for oneself; Unknown is the
// reverse.
const PresenceIcons PresenceTable[] = {
    {State::Unknown, nullptr, "ownpresence_offline.png"},
    {State::Pending, "pending", nullptr},
    {State::Offline, "inactive", "ownpresence_offline.png"},
    {State::OfflineOther, "inactive", "ownpresence_offline.png"},
    {State::Away, "away", "ownpresence_away.png"},
    {State::AwayChosen, "away", "ownpresence_away.png"},
    {State::AwayExtended, "away", "ownpresence_away.png"},
    {State::AvailableOther, "present", "ownpresence_online.png"},
    {State::Deskphone, "ondesk", "ownpresence_onlineondesk.png"},
    {State::Mobile, "onmobile", "ownpresence_onlineonmobile.png"},
    {State::Available, "present", "ownpresence_online.png"},
    {State::Busy, "busy", "ownpresence_busy.png"},
    {State::Meeting, "inmeeting", "ownpresence_busyinmeeting.png"},
    {State::MeetingOther, "inmeeting", "ownpresence_busyinmeeting.png"},
    {State::OnCall, "incall", "ownpresence_busyincall.png"},
    {State::OnCallOther, "incall", "ownpresence_busyincall.png"},
    {State::BusyOther, "busy", "ownpresence_busy.png"},
    {State::BusyChosen, "busy", "ownpresence_busy.png"},
    // Others' alias is looked up as BusyChosen, so it needs no icons of its own.
    {State::BusyAlias, nullptr, "ownpresence_busy.png"},
    {State::DoNotDisturb, "dnd", "ownpresence_busy.png"},
};

} // namespace

QmlHelper::QmlHelper(QObject* parent)
    : QObject(parent)
{
    for (const PresenceIcons& row : PresenceTable) {
        if (row.stem) {
            // The stem "away" gives "qrc:/presence/presence_away_small.png" and the same path with
            // "_large.png".
            const QString stem = PresencePrefix + QStringLiteral("presence_") + QLatin1String(row.stem);
            m_SmallPresenceIcons.insert(row.id, stem + QStringLiteral("_small.png"));
            m_LargePresenceIcons.insert(row.id, stem + QStringLiteral("_large.png"));
        }
        if (row.own)
            m_OwnPresenceIcons.insert(row.id, PresencePrefix + QLatin1String(row.own));
    }
    // The codes run from 1 to 5, and 3 and 4 share one icon. For 0 or 6 getBlfIcon finds nothing
    // and returns an empty string.
    m_BlfIcons.insert(1, BlfPrefix + QStringLiteral("blf_offline.png"));
    m_BlfIcons.insert(2, BlfPrefix + QStringLiteral("blf_available.png"));
    m_BlfIcons.insert(3, BlfPrefix + QStringLiteral("blf_ringing.png"));
    m_BlfIcons.insert(4, BlfPrefix + QStringLiteral("blf_ringing.png"));
    m_BlfIcons.insert(5, BlfPrefix + QStringLiteral("blf_incall.png"));
}

bool QmlHelper::checkResource(const QString& resource) const
{
    // "qrc:/x" minus "qrc" is the resource path ":/x".
    if (resource.startsWith(QLatin1String("qrc:/")))
        return QFile::exists(resource.mid(3));
    return QFile::exists(resource);
}

QString QmlHelper::modifyStyle(const QString& text, const QString& search, const QString& style) const
{
    // An empty search matches everywhere with length 0, so the loop below would never move
    // forward.
    if (search.isEmpty())
        return text.toHtmlEscaped();
    int match = text.indexOf(search, 0, Qt::CaseInsensitive);
    if (match < 0)
        return text.toHtmlEscaped();

    // Matching the raw text and escaping each piece keeps a search from matching inside an entity.
    const QString escapedStyle = style.toHtmlEscaped();
    // For the text "Anna & an" and the search "an", matches start at 0 and 7. The result is a span
    // with "An", then "na &amp; ", then a span with "an", and an empty rest.
    QString result;
    int from = 0;
    // Style and match go into the template through a single arg call, which fills both places in
    // one pass. With chained calls a "%2" inside the style would be taken for a placeholder.
    while (match >= 0) {
        // Each match shows its own letters.
        result += text.mid(from, match - from).toHtmlEscaped()
            + QStringLiteral("<span style=\"%1\">%2</span>")
                  .arg(escapedStyle, text.mid(match, search.size()).toHtmlEscaped());
        // The search goes on behind the match, so matches do not overlap: "aaa" searched for "aa"
        // gives one span and a plain "a".
        from = match + search.size();
        match = text.indexOf(search, from, Qt::CaseInsensitive);
    }
    return result + text.mid(from).toHtmlEscaped();
}

QString QmlHelper::formatTime(const QDateTime& dateTime) const
{
    return Utils::StringHelper::formatTimeWithoutSeconds(dateTime.time());
}

QString QmlHelper::formatDateTime(const QDateTime& dateTime) const
{
    if (!dateTime.isValid())
        return QString();
    // The pattern is translatable so that a language can put the time before the date.
    return tr("%1 %2", "Date and time")
        .arg(QLocale::system().toString(dateTime.date(), QLocale::NarrowFormat),
            Utils::StringHelper::formatTimeWithoutSeconds(dateTime.time()));
}

QString QmlHelper::formatHistoryEntryTime(const QDateTime& dateTime) const
{
    if (dateTime.date() == QDate::currentDate())
        return tr("Today, %1").arg(Utils::StringHelper::formatTimeWithoutSeconds(dateTime.time()));
    // An invalid value also ends here, as its null date is not today's, and QLocale makes an empty
    // string of it.
    return QLocale::system().toString(dateTime, QLocale::NarrowFormat);
}

QString QmlHelper::formatSize(qlonglong size) const
{
    return Utils::StringHelper::formatSize(size);
}

QString QmlHelper::isolated(const QString& text) const
{
    return Utils::StringHelper::isolated(text);
}

QString QmlHelper::formatActiveCommsEntryTime(const QTime& time) const
{
    return formatHistoryEntryDuration(time);
}

QString QmlHelper::formatHistoryEntryDuration(const QTime& time) const
{
    if (!time.isValid())
        return QString();
    return formatDuration(time.hour(), time.minute(), time.second());
}

QString QmlHelper::formatHistoryEntryDurationinMsecs(qlonglong time) const
{
    // Counted here rather than through a QTime, which would wrap at a day.
    if (time < 0)
        return QString();
    // Parts of a second are dropped, so 999 gives "00:00". For 90061000 the seconds are 90061,
    // hence 25 hours, 1501 % 60 = 1 minute and 1 second: "25:01:01".
    const qint64 seconds = time / 1000;
    return formatDuration(seconds / 3600, int(seconds / 60 % 60), int(seconds % 60));
}

QString QmlHelper::getHistoryEntrySubTypeString(int type) const
{
    // The key is known only at run time, so the translation tools cannot find it here. A new
    // SubType key needs its line in SubTypeNames; without a translation tr returns the key itself.
    const char* key = QMetaEnum::fromType<Vorn::Models::TimelineEntry::SubType>().valueToKey(type);
    return key ? tr(key) : QString();
}

QString QmlHelper::stripWhiteSpaceChars(const QString& name) const
{
    static const QRegularExpression controlCharacters(Constants::ControlCharactersPattern);
    // replace changes the string in place, so it works on a copy. Trimming comes last to remove
    // blanks that the replacement put at the ends as well.
    return QString(name).replace(controlCharacters, QStringLiteral(" ")).trimmed();
}

QString QmlHelper::getPresenceIcon(int id, bool large, bool self) const
{
    // Own icons come in one size, so large is ignored here. BusyAlias has its own row in this map
    // and must not be swapped as below.
    if (self)
        return m_OwnPresenceIcons.value(id);
    if (id == State::BusyAlias)
        id = State::BusyChosen;
    return large ? m_LargePresenceIcons.value(id) : m_SmallPresenceIcons.value(id);
}

QString QmlHelper::getTooltip(int actionId, QObject* prov) const
{
    // The cast gives null when prov is null or not a provider.
    return Utils::ActionsHelper::getActionText(actionId, qobject_cast<Vorn::Actions::Provider*>(prov), false);
}

QString QmlHelper::getGroupName(const QVariant& groupVar) const
{
    // A variant that holds no QObject yields null, and so does the cast for an object that is not
    // a group; both end in the empty string.
    const auto* group = qobject_cast<const Vorn::Contacts::IGroup*>(groupVar.value<QObject*>());
    if (!group)
        return QString();
    switch (group->getId()) {
    case Vorn::Contacts::IGroup::AllContactsId:
        return tr("All Contacts");
    case Vorn::Contacts::IGroup::FavouritesId:
        return tr("Favorites");
    default:
        return group->getName();
    }
}

QString QmlHelper::formatXmlToTree(const QString& xml) const
{
    QDomDocument document(QStringLiteral("data"));
    document.setContent(xml);
    return document.toString(4);
}

QString QmlHelper::getIconForPresenceRules(int state) const
{
    // The rule's state is numbered differently from the presence ids, so it is converted before
    // the lookup. self stays false, which picks the icons for other people.
    return getPresenceIcon(Vorn::Services::PresenceRulesData::PresenceStateToIMPState(state), false);
}

QString QmlHelper::getBlfIcon(int state) const
{
    return m_BlfIcons.value(state);
}

QColor QmlHelper::getSaturatedColor(const QColor& color, double saturationFactor) const
{
    // An invalid colour goes back unchanged, because fromHsv would make a valid one of it.
    if (!color.isValid())
        return color;
    int hue = 0;
    int saturation = 0;
    int value = 0;
    int alpha = 0;
    color.getHsv(&hue, &saturation, &value, &alpha);
    // Bounded as a double first: a huge or negative factor must not overflow the conversion.
    const double saturated = qBound(0.0, saturation * saturationFactor, 255.0);
    // The fraction is cut off. Saturation 100 with factor 1.5 gives 150, and 200 gives 300, held
    // at 255. A grey has hue -1, which fromHsv accepts, and its saturation of 0 stays 0 under any
    // finite factor.
    return QColor::fromHsv(hue, int(saturated), value, alpha);
}

QString QmlHelper::getTimelineStatusImageBase(QObject* entry) const
{
    using Vorn::Models::TimelineEntry;
    const auto* timelineEntry = qobject_cast<const TimelineEntry*>(entry);
    if (!timelineEntry)
        return QString();
    // The paths returned here carry no file extension, unlike those of the other icon getters, so
    // the scene has to complete them. Direction is tested before isMissed, so an outgoing call
    // gets the outgoing image whatever isMissed says.
    switch (timelineEntry->getItemType()) {
    case TimelineEntry::Call:
        if (!timelineEntry->isIncoming())
            return HistoryPrefix + QStringLiteral("history_outgoing");
        return HistoryPrefix
            + (timelineEntry->isMissed() ? QStringLiteral("history_missed") : QStringLiteral("history_incoming"));
    case TimelineEntry::VoiceMail:
        return QStringLiteral("qrc:/windows/options_dotted");
    default:
        return QString();
    }
}

QString QmlHelper::getVoicemailTypeIndicatorImage(QObject* entry) const
{
    using Vorn::Models::TimelineEntry;
    const auto* timelineEntry = qobject_cast<const TimelineEntry*>(entry);
    if (!timelineEntry || timelineEntry->getItemType() != TimelineEntry::VoiceMail)
        return QString();
    // A voice mail that is neither audio nor video gets the fax icon, including one with an
    // unknown subtype.
    switch (timelineEntry->getItemSubType()) {
    case TimelineEntry::Audio:
        return HistoryPrefix + QStringLiteral("vm_audio.png");
    case TimelineEntry::Video:
        return HistoryPrefix + QStringLiteral("vm_video.png");
    default:
        return HistoryPrefix + QStringLiteral("vm_fax.png");
    }
}

QString QmlHelper::getSharePanelTooltip(bool panelVisible, bool controlsPanel, bool viewing) const
{
    // viewing counts only when the button does not control the panel, and panelVisible only when
    // it does.
    if (controlsPanel)
        return panelVisible ? tr("Hide Share Panel") : tr("Show Share Panel");
    return viewing ? tr("Share Active") : tr("Share is View-only");
}

QString QmlHelper::formatDuration(qint64 hours, int minutes, int seconds)
{
    // Two digits is the least width, not a limit: 125 hours and 5 seconds give "125:00:05", while
    // 0 hours, 5 minutes and 7 seconds give "05:07". Callers rule out negative values beforehand.
    const QLatin1Char zero('0');
    if (hours == 0)
        return QStringLiteral("%1:%2").arg(minutes, 2, 10, zero).arg(seconds, 2, 10, zero);
    return QStringLiteral("%1:%2:%3").arg(hours, 2, 10, zero).arg(minutes, 2, 10, zero).arg(seconds, 2, 10, zero);
}

} // namespace QML
