#pragma once

#include <QDateTime>
#include <QString>

namespace Vorn {
namespace Backend {

// When the program last knew an account connected, kept by the client beyond the run: a server can
// have kept messages for the account only since then. The back end reads it once the sign-in is
// told (the client binds the user's own store on signedIn) and reports each time it knows the
// account connected, at a sign-in and at a connection's end.
class ConnectionTimes
{
public:
    virtual ~ConnectionTimes() = default;

    // The last time kept for the account (a bare address, lower case); invalid when none is.
    virtual QDateTime lastKnown(const QString& account) const = 0;
    // The account was connected at that time.
    virtual void note(const QString& account, const QDateTime& at) = 0;
};

} // namespace Backend
} // namespace Vorn
