#pragma once

#include <QMetaType>

// The second share back end's failures, as its client library numbers them: a code (the service's
// answer, SIP-like: 409 already in the share, ...) and what was under way.
namespace DXVClient {

enum DXVLIBERROR : int {
    NoError = 0,
    Refused = 403,
    NotFound = 404,
    AlreadyInShare = 409,
    Unavailable = 503,
};

enum ErrorType : int {
    StartError = 0, // starting the user's own share
    JoinError = 1, // joining someone else's
    InitiateError = 2, // setting the share up
};

} // namespace DXVClient

Q_DECLARE_METATYPE(DXVClient::DXVLIBERROR)
Q_DECLARE_METATYPE(DXVClient::ErrorType)
