#pragma once

#include <QMetaType>
#include <QObject>
#include <QString>
#include <QVariantMap>

namespace Vorn {
namespace Sim {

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
        // presence
        PublishPresence = 10, // payload: state (int), automatic (bool); result: the state in force (int)
        // contacts
        AddContact = 20, // payload: record (ContactRecord, id 0); result: the new contact's id (int)
        RemoveContact = 21, // payload: id; result: the id
        SetFavourite = 22, // payload: id, favourite (bool); result: the id
        MoveGroup = 23, // payload: name, position (0 first of the user's groups); result: the position
        // chat rooms
        JoinRoom = 40, // payload: jid; result: the jid
        RequestRoomConfiguration = 41, // payload: jid; result: the form (QVariantMap)
        DestroyRoom = 42, // payload: jid; result: the jid
    };
    Q_ENUM(Kind)

    Kind kind = SignIn;
    int id = 0;
    QVariantMap payload;

    // "AddContact", for logs and test messages.
    static QString kindName(Kind kind);
};

// Why the service refused a request. The first four match Sessions::SessionManagerBase::Error, so
// that a refused sign-in reads the same either way.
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
        NotFound = 10, // the request names something the service does not hold
        Refused = 11, // the service will not do it (invalid data, not allowed)
        Unavailable = 12, // no connection to the service carried it, or it was lost before the answer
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

} // namespace Sim
} // namespace Vorn

Q_DECLARE_METATYPE(Vorn::Sim::Request)
Q_DECLARE_METATYPE(Vorn::Sim::RequestError)
