#pragma once

#include <QMetaType>
#include <QObject>
#include <QString>
#include <QVariantMap>

namespace Vorn {
namespace Backend {

// One thing the program asks of the service. The payload holds plain values only, never a secret:
// the service logs it as it arrives (Service::requestLog). Ids count up from 1 per service.
class Request
{
    Q_GADGET
public:
    // Grouped by the domain that answers them (see Service).
    enum Kind {
        // session
        SignIn = 1, // payload: user, loginAddress, configName, reconnection; the secret travels apart
        SignOut = 2,
        // payload: type (Sessions::SubSession::Type); result: the type. The service stops or starts
        // that protocol for the user and tells it as Connection::subSessionChanged.
        StopSubSession = 3,
        StartSubSession = 4,
        // presence
        PublishPresence = 10, // payload: state (int), automatic (bool); result: the state in force (int)
        PublishStatusText = 12, // payload: text; result: the text
        PublishLocation = 13, // payload: location (QVariantMap, see Utils::Location::Info); result: it
        SetAvatar = 14, // payload: image (PNG data, empty to clear); result: the data
        // contacts
        AddContact = 20, // payload: record (ContactRecord, id 0); result: the new contact's id (int)
        RemoveContact = 21, // payload: id; result: the id
        SetFavourite = 22, // payload: id, favourite (bool); result: the id
        AddToGroup = 23, // payload: id, group (name); result: the id
        RemoveFromGroup = 24, // payload: id, group (name); result: the id
        RenameGroup = 25, // payload: group (name), name (the new one); result: the new name
        RemoveGroup = 26, // payload: group (name); result: the name
        MoveGroup = 27, // payload: name, position (0 first of the user's groups); result: the position
        AddGroup = 28, // payload: group (name); result: the name
        // presence subscriptions
        SetSubscription = 11, // payload: id, subscribed (bool); result: the id
        // communications; payload addresses: the other parties' IM addresses or numbers (QStringList)
        // payload: addresses, media ("audio", "video", "deskphone"), onBehalfOf (optional: the executive's
        // address); result: session id (int)
        StartCall = 40,
        StartChat = 41, // payload: addresses, group (optional, bool); result: session id
        StartShare = 42, // payload: addresses; result: session id
        StartConference = 43, // payload: addresses; result: session id
        // payload: addresses (the one target), or session, address and toSession (int, 0 none) for a
        // communication under way; result: session id
        TransferCall = 44,
        EndCommunications = 45, // payload: media ("calls", "chats"); result: how many ended (int)
        JoinRoom = 46, // payload: jid, or addresses (the room's address first); result: the room's jid
        PullCall = 47, // payload: addresses (the party of the call to take over); result: session id
        // communications under way
        AddParticipants = 60, // payload: session (int), contactIds (list of int), uri; result: the session
        CloseChat = 62, // payload: session; result: the session
        // calls under way (CallsDomain); session: the communication's id
        AnswerCall = 95, // payload: session, media ("audio", "video"); result: the session
        EndCall = 96, // payload: session; hangs up, declines or cancels; result: the session
        HoldCall = 97, // payload: session, hold (bool: false resumes); result: the session
        MuteCall = 98, // payload: session, muted (bool); result: the session
        SendDtmf = 99, // payload: session, digits (0-9, *, #, comma); result: the session
        // call settings
        FetchCallServices = 50, // result: the ids of the call services offered (list of int)
        FetchCallService = 51, // payload: id; result: the service (id, state, attributes)
        ChangeCallService = 52, // payload: id, state, attributes (optional); result: the service
        // result: locations (list of id, description, phoneNumber, active), alertAll (bool)
        FetchAnywhereLocations = 53,
        SetAnywhereLocationActive = 54, // payload: id, active; result: the locations
        // result: active, doNotRing (bool), locations (list of id, phoneNumber, active: answer confirmation)
        FetchSimultaneousRing = 55,
        SetSimultaneousRingActive = 56, // payload: active; result: as FetchSimultaneousRing
        SetAnywhereAlertAll = 57, // payload: alertAll (bool); result: it
        // payload: id; result: the location with useDiversionInhibitor, answerConfirmationRequired,
        // halcyraCallControl (bools)
        FetchAnywhereLocationDetails = 58,
        // payload: id and the three bools of FetchAnywhereLocationDetails; result: as that
        SaveAnywhereLocationDetails = 59,
        AddAnywhereLocation = 61, // payload: phoneNumber; result: the new location's id
        RemoveAnywhereLocation = 63, // payload: id; result: the id
        // payload: active, doNotRing, locations (list of id, phoneNumber, active); result: as FetchSimultaneousRing
        SaveSimultaneousRing = 64,
        // chat rooms
        RequestRoomConfiguration = 70, // payload: jid; result: the form (QVariantMap)
        DestroyRoom = 71, // payload: jid; result: the jid
        // rooms listing and My Room
        ListRooms = 110, // result: "rooms" and "publicRooms" (QList<RoomRecord> each)
        CreateRoom = 111, // payload: name (optional); result: the new room's jid
        GuestInvitation = 112, // result: the guest invitation of the user's My Room (text)
        ResetGuestInvitation = 113, // result: the new guest invitation; the old one admits nobody
        // a guest waiting at the user's My Room (an occupant of affiliation GuestPending); payload:
        // jid (the room), guest (the guest's address); result: the guest's address
        AdmitGuest = 114, // the guest comes in (affiliation Guest)
        TurnAwayGuest = 115, // the guest leaves the room

        // Chat rooms and conferences (see RoomsDomain); JoinRoom may carry a password.
        LeaveRoom = 250, // payload: jid; result: the jid
        SubmitRoomConfiguration
        = 251, // payload: jid, form (QVariantMap as RequestRoomConfiguration's); result: the jid
        FetchRoomMembers = 252, // payload: jid; result: the members' addresses (QStringList)
        RemoveRoomMembers = 253, // payload: jid, members (QStringList); result: the jid
        KickOccupant = 254, // payload: jid, occupant (address); result: the jid
        SetOccupantModerator = 255, // payload: jid, occupant, moderator (bool); result: the jid
        MuteConferenceParticipant = 256, // payload: session, party, muted (bool); result: the session
        DismissConferenceParticipants = 257, // payload: session, parties (QStringList); result: the session
        LockConference = 258, // payload: session, locked (bool); result: the session

        SearchDirectory = 130, // payload: term, max; result: the records found (see DirectoryDomain)
        // history
        LoadHistory = 80, // payload: type (History::Record::Type); result: its entries (QList<Record>)
        SetHistoryUnread = 81, // payload: ids (QStringList), unread (bool); result: the ids
        DeleteVoiceMail = 82, // payload: id; result: the id
        // voice-mail media
        // The media engine's settings: captureDevice (camera id), profileLevel (int) and the picture
        // size it stands for (captureWidth, captureHeight; -1 for a level that names none), agc (bool),
        // recordingDirectory, audioInput and audioOutput (device ids); result: them, as applied.
        ConfigureMedia = 180,

        FetchVoiceMailMedia = 90, // payload: id (the history entry's); result: data (bytes), name (the file's)
        // service prompts
        AnswerDisclaimer = 160, // payload: accepted (bool); result: it
        // payload: url (scheme, host and path only), ok (bool), proxy (bool: through a proxy); result: ok
        ReportConnectivity = 161,
        // the service-interface password (see CredentialsDomain)
        FetchCredentialsStatus = 200, // result: days until the password expires (int), or none when it does not
        ChangePassword = 201, // no payload: the old and the new password travel as the secret; result: none
        // contact card and directory synchronisation
        UpdateContact = 140, // payload: id, properties (key as text to value; replaces them all); result: the id
        // payload: key (Contacts::Properties::Key, 0 any of the contact's addresses), properties (as
        // UpdateContact: the contact's); result: matches (int), properties (the single match's, as above)
        SyncContact = 141,
        // busy lamp
        PickUpCall = 190, // payload: id (the monitored line's), media ("audio", "deskphone"); result: session id
        // presence requests: another user asks to see the user's presence; payload: jid (the asker's)
        AcceptPresenceRequest = 150, // result: the jid; the asker joins the user's list
        DenyPresenceRequest = 151, // result: the jid
        BlockPresenceRequest = 152, // result: the jid; later requests of that jid are dropped
        // presence rules: what incoming calls do in each presence state
        FetchPresenceRules = 155, // result: the rules (list of maps: state, action, param)
        SetPresenceRules = 156, // payload: rules (as fetched); result: the rules in force
        // calls under way, continued (CallsDomain); session: the communication's id; result: it
        RecordCall = 210, // payload: session, action ("start", "pause", "resume", "stop")
        ParkCall = 211, // payload: session, extension (empty: the user's own)
        SetCallVideo = 212, // payload: session, video (bool: add or take away)
        MergeCalls = 213, // payload: session, withSession (its call joins the session's conference)
        TransferToExecutive = 214, // payload: session, address (empty: back to the call's executive)
        SetCallClassification = 215, // payload: session, classification
        FetchCallDebugInfo = 216, // payload: session; result: the engine's statistics (QVariantMap)
        SetCallDebugValue = 217, // payload: session, name, value; result: the statistics
        // payload: session, path (a sound file of the user's, read by the media at once); the file is
        // played to the other parties
        PlayFileIntoCall = 218,
        // chats (ChatDomain); session: the communication's id
        SendChatMessage = 230, // payload: session, id (the client's, unique), text; result: the id
        SetChatTyping = 231, // payload: session, typing (bool); result: the session
        // payload: address (a party or a room), since (date-time; invalid: everything), before (the
        // `before` of the page answered last; absent: the newest page); result: ChatHistoryPage
        FetchChatHistory = 232,
        DeleteChatMessage = 233, // payload: address (the chat's), id; result: the id
        OfferFile = 234, // payload: session, name, size, path (the file); result: the transfer (FileTransferRecord)
        AcceptFileTransfer = 235, // payload: id; result: the id
        RejectFileTransfer = 236, // payload: id, reason (FileTransferRecord::RejectReason); result: the id
        CancelFileTransfer = 237, // payload: id; result: the id
        DeleteChatHistory = 238, // payload: address (a party or a room); result: how many messages went
        // desktop shares (ShareDomain); session: the communication's id; result: it
        JoinShare = 265, // payload: session; the user watches the share the service offered
        DeclineShare = 266, // payload: session; the invitation is refused
        LeaveShare = 267, // payload: session; the user leaves (and stops presenting)
        StartPresenting = 268, // payload: session; the user's own desktop becomes the share
        StopPresenting = 269, // payload: session; the user's share pauses, the user stays
        AllowParticipantShare = 270, // payload: session, allowed (bool): participants may present
        RequestFloor = 271, // payload: session; the user asks the presenter for the floor
        RemoveShareParticipant = 272, // payload: session, address (the participant's chat address)
        // payload: session, content (ContentItem id); the floor holder makes it what the share's
        // group sees
        SetActiveContent = 273,
        RequestBaseline = 274, // payload: session; the presenter's whole picture is sent again
        // the call-centre agent (CallCentreDomain)
        FetchCallCentreAgent = 290, // result: the agent's states, codes and queues (without names)
        FetchCallCentreQueueName = 291, // payload: id (the queue's service user id); result: its name
        // payload: status (a state's name; empty keeps it), reason (an unavailable code), queues
        // (list of id, available); result: as FetchCallCentreAgent
        PublishCallCentreAgent = 292,
    };
    Q_ENUM(Kind)

    Kind kind = SignIn;
    int id = 0;
    QVariantMap payload;

    // "AddContact", for logs and test messages.
    static QString kindName(Kind kind);
    // The secret a ChangePassword carries: both passwords, apart from the payload.
    static QString passwordChangeSecret(const QString& oldPassword, const QString& newPassword);
};

// Why the service refused a request. The first five also say why a connection or a sign-in failed
// (the session's failure, Sessions::SessionManagerBase::Error, takes their numbers).
class RequestError
{
    Q_GADGET
public:
    enum Code {
        NoError = 0,
        NetworkUnreachable = 1,
        AuthenticationFailed = 2,
        ServerConnectionFailed = 3,
        ConfigurationError = 4,
        CertificateNotTrusted = 5, // the server's certificate did not verify: the connection was refused
        NotFound = 10, // the request names something the service does not hold
        Refused = 11, // the service will not do it (invalid data, not allowed)
        Unavailable = 12, // no connection to the service carried it, or it was lost before the answer
        Emergency = 13, // a call to an emergency number, which the service does not carry
        // Chat-room joins the room refuses.
        PasswordRequired = 20,
        WrongPassword = 21,
        MembersOnly = 22,
        Banned = 23,
    };
    Q_ENUM(Code)

    RequestError() = default;
    RequestError(Code errorCode, const QString& errorText = QString())
        : code(errorCode)
        , text(errorText)
    {
    }

    bool isError() const { return code != NoError; }
    bool operator==(const RequestError& other) const { return code == other.code && text == other.text; }

    Code code = NoError;
    QString text; // for the log; never shown to the user as it is
};

} // namespace Backend
} // namespace Vorn

Q_DECLARE_METATYPE(Vorn::Backend::Request)
Q_DECLARE_METATYPE(Vorn::Backend::RequestError)
