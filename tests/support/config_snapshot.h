#pragma once

#include <QString>
#include <QStringList>
#include <QVariantMap>

// The configuration snapshot as QML reads it: its properties in declaration order, and their values
// when nothing is configured.
namespace ConfigSnapshot {

inline const QStringList& propertyNames()
{
    static const QStringList names
        = {"playingFileIntoCall", "callTransferType", "offlineMsgIndicatorEnabled", "conferenceBridgeAutoDetect",
            "roomsUseQDM", "conferenceModeratorControls", "presenceEnabled", "locationEnabled", "projectRoomsEnabled",
            "voiceMailEnabled", "visualVoiceMailEnabled", "bannerEnabled", "bannerUrl", "bannerHeight"};
    return names;
}

inline QVariantMap unconfiguredValues()
{
    QVariantMap values;
    for (const QString& name : propertyNames())
        values.insert(name, false);
    values.insert(QStringLiteral("callTransferType"), 0);
    values.insert(QStringLiteral("bannerUrl"), QString());
    values.insert(QStringLiteral("bannerHeight"), 0);
    return values;
}

} // namespace ConfigSnapshot
