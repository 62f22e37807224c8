#pragma once

// A back end's connection driven as the session drives it, for the tests of every back end.

#include "vorn/backend/connection.h"
#include "vorn/backend/service.h"

#include <QElapsedTimer>
#include <QSignalSpy>
#include <QtTest>

#include <memory>

namespace BackendTest {

using Vorn::Backend::Connection;
using Vorn::Backend::SignInResult;

// How long a back end's answer may take in a test.
const int Wait = 20000;

// Waits for expr, or returns false from the function after timeout.
#define WAIT_OR_FALSE(expr, timeout)                                                                                   \
    do {                                                                                                               \
        QElapsedTimer timer_;                                                                                          \
        timer_.start();                                                                                                \
        while (!(expr) && timer_.elapsed() < (timeout))                                                                \
            QTest::qWait(10);                                                                                          \
        if (!(expr))                                                                                                   \
            return false;                                                                                              \
    } while (false)

// One connection of the back end, driven as the session drives it.
class Signing
{
public:
    // The sign-in names the configuration configName.
    Signing(Vorn::Backend::Service& service, const QString& address, const QString& configName = QStringLiteral("XMPP"))
        : configName(configName)
        , connection(service.connectTo(address, nullptr))
        , connected(connection.get(), &Connection::connected)
        , signedIn(connection.get(), &Connection::signedIn)
        , failed(connection.get(), &Connection::failed)
        , dropped(connection.get(), &Connection::dropped)
        , signedOut(connection.get(), &Connection::signedOut)
        , answered(connection.get(), &Connection::answered)
        , refused(connection.get(), &Connection::refused)
        , roomsListed(connection.get(), &Connection::roomsListed)
        , fileSending(connection.get(), &Connection::fileSendingChanged)
        , ownLocation(connection.get(), &Connection::ownLocationChanged)
    {
    }

    // Signs in once the connection is open; true when signedIn or failed came.
    bool signIn(const QString& user, const QString& secret, bool reconnection = false)
    {
        if (connected.isEmpty() && !connected.wait(Wait))
            return false;
        connection->signIn(user, secret, configName, reconnection);
        WAIT_OR_FALSE(!signedIn.isEmpty() || !failed.isEmpty(), Wait);
        return true;
    }
    SignInResult result() const { return signedIn.value(0).value(0).value<SignInResult>(); }
    int failure() const { return failed.isEmpty() ? 0 : failed.first().first().toInt(); }

    // What the server's services tell, from the sign-in result or, where the server answered them
    // after the sign-in, from the event that brings it.
    // The rooms lists, once either holds a room; false when none came.
    bool roomLists(QList<Vorn::Backend::RoomRecord>* rooms, QList<Vorn::Backend::RoomRecord>* publicRooms)
    {
        const SignInResult signedInWith = result();
        WAIT_OR_FALSE(
            !roomsListed.isEmpty() || !signedInWith.rooms.isEmpty() || !signedInWith.publicRooms.isEmpty(), Wait);
        if (roomsListed.isEmpty()) {
            *rooms = signedInWith.rooms;
            *publicRooms = signedInWith.publicRooms;
        } else {
            *rooms = roomsListed.last().at(0).value<QList<Vorn::Backend::RoomRecord>>();
            *publicRooms = roomsListed.last().at(1).value<QList<Vorn::Backend::RoomRecord>>();
        }
        return true;
    }
    // Whether the user can send files; false when the server never said so.
    bool sendsFiles()
    {
        WAIT_OR_FALSE(result().fileSending || (!fileSending.isEmpty() && fileSending.last().at(0).toBool()), Wait);
        return true;
    }
    // The location last published, once there is one; empty when none came.
    QVariantMap publishedLocation()
    {
        const QVariantMap signedInWith = result().publishedLocation;
        const auto told
            = [this, &signedInWith] { return ownLocation.isEmpty() ? signedInWith : ownLocation.last().at(0).toMap(); };
        const auto wait = [&told]() -> bool {
            WAIT_OR_FALSE(!told().isEmpty(), Wait);
            return true;
        };
        wait();
        return told();
    }

    // Sends a request (with a secret beside it, if any) and waits for its answer: the result, or the
    // error's code in error (0 when answered). False when no answer came.
    bool ask(Vorn::Backend::Request::Kind kind, const QVariantMap& payload, QVariant* result = nullptr,
        int* error = nullptr, const QString& secret = QString())
    {
        const int id = connection->sendWithSecret(kind, payload, secret);
        if (id == 0)
            return false;
        const auto find = [id](const QSignalSpy& spy) {
            for (const QList<QVariant>& arguments : spy) {
                if (arguments.at(0).toInt() == id)
                    return arguments.at(1);
            }
            return QVariant();
        };
        WAIT_OR_FALSE(find(answered).isValid() || find(refused).isValid(), Wait);
        if (result)
            *result = find(answered);
        if (error)
            *error = find(refused).isValid() ? int(find(refused).value<Vorn::Backend::RequestError>().code) : 0;
        return true;
    }

    const QString configName;
    std::unique_ptr<Connection> connection;
    QSignalSpy connected;
    QSignalSpy signedIn;
    QSignalSpy failed;
    QSignalSpy dropped;
    QSignalSpy signedOut;
    QSignalSpy answered;
    QSignalSpy refused;
    QSignalSpy roomsListed;
    QSignalSpy fileSending;
    QSignalSpy ownLocation;
};

// Waits until spy holds a signal whose arguments match; false after the timeout.
template <typename Match> bool waitForSignal(QSignalSpy& spy, Match match)
{
    const auto found = [&spy, &match] {
        for (const QList<QVariant>& arguments : spy) {
            if (match(arguments))
                return true;
        }
        return false;
    };
    WAIT_OR_FALSE(found(), Wait);
    return true;
}

} // namespace BackendTest
