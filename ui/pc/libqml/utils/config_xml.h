/*
 * Declares pure virtual getters that a subclass fills in, while QML reads them as properties of
 * this base type. The properties are CONSTANT and have no change signal, so a binding is not run
 * again when a getter would return something new; the values must therefore be settled before a
 * scene first reads them.
 */
#pragma once

#include <QObject>
#include <QString>

namespace QML {

// What QML sees of the session's provider configuration: fourteen values fixed for the session,
// hence constant properties.
class ConfigXML : public QObject
{
    Q_OBJECT
    Q_PROPERTY(bool playingFileIntoCall READ playingFileIntoCall CONSTANT)
    Q_PROPERTY(int callTransferType READ callTransferType CONSTANT)
    Q_PROPERTY(bool offlineMsgIndicatorEnabled READ offlineMsgIndicatorEnabled CONSTANT)
    Q_PROPERTY(bool conferenceBridgeAutoDetect READ conferenceBridgeAutoDetect CONSTANT)
    Q_PROPERTY(bool roomsUseQDM READ roomsUseQDM CONSTANT)
    Q_PROPERTY(bool conferenceModeratorControls READ conferenceModeratorControls CONSTANT)
    Q_PROPERTY(bool presenceEnabled READ presenceEnabled CONSTANT)
    Q_PROPERTY(bool locationEnabled READ locationEnabled CONSTANT)
    Q_PROPERTY(bool projectRoomsEnabled READ projectRoomsEnabled CONSTANT)
    Q_PROPERTY(bool voiceMailEnabled READ voiceMailEnabled CONSTANT)
    Q_PROPERTY(bool visualVoiceMailEnabled READ visualVoiceMailEnabled CONSTANT)
    Q_PROPERTY(bool bannerEnabled READ bannerEnabled CONSTANT)
    Q_PROPERTY(QString bannerUrl READ bannerUrl CONSTANT)
    Q_PROPERTY(int bannerHeight READ bannerHeight CONSTANT)

public:
    // Q_ENUM lets a scene compare by name, as in callTransferType === ConfigXML.BlindCT, which
    // tests for 2. Renumbering changes what the plain int from the getter means.
    enum CallTransferType { NoCT = 0, TalkFirstCT = 1, BlindCT = 2, FullCT = 3 };
    Q_ENUM(CallTransferType)

    using QObject::QObject;

    virtual bool playingFileIntoCall() const = 0;
    virtual bool offlineMsgIndicatorEnabled() const = 0;
    virtual bool conferenceBridgeAutoDetect() const = 0;
    virtual bool roomsUseQDM() const = 0;
    virtual bool conferenceModeratorControls() const = 0;
    // The result is an int, so the compiler does not hold an implementation to the values of
    // CallTransferType.
    virtual int callTransferType() const = 0;
    virtual bool presenceEnabled() const = 0;
    virtual bool locationEnabled() const = 0;
    virtual bool projectRoomsEnabled() const = 0;
    virtual bool voiceMailEnabled() const = 0;
    virtual bool visualVoiceMailEnabled() const = 0;
    virtual bool bannerEnabled() const = 0;
    virtual QString bannerUrl() const = 0;
    virtual int bannerHeight() const = 0;
};

} // namespace QML
