#pragma once

#include <QColor>
#include <QDateTime>
#include <QMap>
#include <QObject>
#include <QString>
#include <QTime>
#include <QVariant>

namespace QML {

// Formatting and icon lookup for the QML scenes; each view publishes one as "qmlHelper".
// Stateless apart from its constant icon tables.
class QmlHelper : public QObject
{
    Q_OBJECT

public:
    explicit QmlHelper(QObject* parent = nullptr);

    // Whether the file exists; "qrc:/x" is looked up as the resource ":/x".
    Q_INVOKABLE bool checkResource(const QString& resource) const;
    // The text as HTML, every case-insensitive match of search wrapped in a span with the given
    // style, each with its own letters. The text is always escaped, since
    // it holds other people's data and the result is shown as rich text.
    Q_INVOKABLE QString modifyStyle(const QString& text, const QString& search, const QString& style) const;
    Q_INVOKABLE QString formatTime(const QDateTime& dateTime) const;
    // Empty for an invalid value.
    Q_INVOKABLE QString formatDateTime(const QDateTime& dateTime) const;
    // "Today, <time>" for today's date, otherwise the locale's narrow date and time.
    Q_INVOKABLE QString formatHistoryEntryTime(const QDateTime& dateTime) const;
    Q_INVOKABLE QString formatSize(qlonglong size) const;
    // Another party's name set apart from the sentence it goes into (Utils::StringHelper::isolated).
    Q_INVOKABLE QString isolated(const QString& text) const;
    // "mm:ss" below an hour, "hh:mm:ss" otherwise; empty for an invalid time.
    Q_INVOKABLE QString formatActiveCommsEntryTime(const QTime& time) const;
    Q_INVOKABLE QString formatHistoryEntryDuration(const QTime& time) const;
    // As formatHistoryEntryDuration, but hours go on counting past a day ("25:01:02"). Empty for a
    // negative duration.
    Q_INVOKABLE QString formatHistoryEntryDurationinMsecs(qlonglong time) const;
    // The translated name of a history entry's media (a key of the entry's SubType); empty for a
    // value without key.
    Q_INVOKABLE QString getHistoryEntrySubTypeString(int type) const;
    // Control characters and "|" become blanks, then the ends are trimmed.
    Q_INVOKABLE QString stripWhiteSpaceChars(const QString& name) const;
    // Empty for an id without icon. Id 18 shows as 17 for other people.
    Q_INVOKABLE QString getPresenceIcon(int id, bool large, bool self = false) const;
    // The text of a platform action in its current state, for the tool tip of its button; prov is
    // the actions provider holding it, or null.
    Q_INVOKABLE QString getTooltip(int actionId, QObject* prov) const;
    // A contact group's name as the list shows it: the groups the list makes itself are translated.
    // Empty for anything but a group.
    Q_INVOKABLE QString getGroupName(const QVariant& groupVar) const;
    // Re-indented with four spaces for the debug console; parse errors are ignored.
    Q_INVOKABLE QString formatXmlToTree(const QString& xml) const;
    // Empty for a state without icon.
    Q_INVOKABLE QString getBlfIcon(int state) const;
    // The small icon of the presence that a presence rule's state stands for.
    Q_INVOKABLE QString getIconForPresenceRules(int state) const;
    // Saturation times the factor, kept within 0..255; hue, value and alpha unchanged.
    Q_INVOKABLE QColor getSaturatedColor(const QColor& color, double saturationFactor) const;
    // The image base of a history entry's status button; empty for anything but a call or a voice mail.
    Q_INVOKABLE QString getTimelineStatusImageBase(QObject* entry) const;
    // The media icon of a voice mail; empty for anything else.
    Q_INVOKABLE QString getVoicemailTypeIndicatorImage(QObject* entry) const;
    Q_INVOKABLE QString getSharePanelTooltip(bool panelVisible, bool controlsPanel, bool viewing) const;

private:
    static QString formatDuration(qint64 hours, int minutes, int seconds);

    QMap<int, QString> m_SmallPresenceIcons;
    QMap<int, QString> m_LargePresenceIcons;
    QMap<int, QString> m_OwnPresenceIcons;
    QMap<int, QString> m_BlfIcons;
};

} // namespace QML
