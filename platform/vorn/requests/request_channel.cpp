/*
 * Matches answers to requests by the id the connection returns on sending. sendWithSecret() files
 * the handlers under that id, and an answer, a refusal or the connection's end takes them out
 * again, so they run at most once. Answers from the connection run their handler directly within
 * its signal, while refusals decided here are deferred through refuseLater().
 */
#include "vorn/requests/request_channel.h"

#include "vorn/backend/connection.h"
#include "zu/core/logging/logging.h"

#include <QTimer>

namespace Vorn {
namespace Requests {

using Backend::RequestError;

RequestChannel::RequestChannel(QObject* parent)
    : QObject(parent)
{
}

RequestChannel::~RequestChannel() = default;

void RequestChannel::attach(Backend::Connection* connection)
{
    // Attaching the same connection again must neither refuse its pending requests nor connect its
    // signals twice.
    if (m_Connection == connection)
        return;
    // The old connection may live on, and a late answer from it could otherwise meet a new request
    // with the same id.
    if (m_Connection)
        m_Connection->disconnect(this);
    refuseAllPending();
    m_Connection = connection;
    if (!connection)
        return;
    ZU_CONNECT(connection, &Backend::Connection::answered, this, &RequestChannel::onAnswered);
    ZU_CONNECT(connection, &Backend::Connection::refused, this, &RequestChannel::onRefused);
    // A connection that closes answers nothing more.
    for (auto closing : {&Backend::Connection::dropped, &Backend::Connection::signedOut})
        ZU_CONNECT(connection, closing, this, &RequestChannel::refuseAllPending);
    ZU_CONNECT(connection, &Backend::Connection::closedByService, this, &RequestChannel::refuseAllPending);
}

void RequestChannel::send(Backend::Request::Kind kind, const QVariantMap& payload, QObject* context,
    ResultHandler onResult, ErrorHandler onError)
{
    sendWithSecret(kind, payload, QString(), context, std::move(onResult), std::move(onError));
}

void RequestChannel::sendWithSecret(Backend::Request::Kind kind, const QVariantMap& payload, const QString& secret,
    QObject* context, ResultHandler onResult, ErrorHandler onError)
{
    const Pending pending {context, std::move(onResult), std::move(onError)};
    // An id of 0 means not sent, whether no connection is signed in or the connection itself
    // returned 0.
    const int id = m_Connection && m_Connection->phase() == Backend::Connection::SignedIn
        ? m_Connection->sendWithSecret(kind, payload, secret)
        : 0;
    if (id == 0) {
        ZU_LOG_WARNING << "Request " << Backend::Request::kindName(kind) << " not sent: not connected";
        refuseLater(pending, RequestError(RequestError::Unavailable, QStringLiteral("not connected")));
        return;
    }
    // The id is known only after sending, so an answer emitted inside that call would find no
    // entry.
    m_Pending.insert(id, pending);
}

void RequestChannel::onAnswered(int requestId, const QVariant& result)
{
    // Taken out before the handler runs, so the handler can send again. An unknown id yields an
    // empty Pending, whose null context ends it here.
    const Pending pending = m_Pending.take(requestId);
    if (pending.context && pending.onResult)
        pending.onResult(result);
}

void RequestChannel::onRefused(int requestId, const RequestError& error)
{
    const Pending pending = m_Pending.take(requestId);
    if (pending.context && pending.onError)
        pending.onError(error);
}

void RequestChannel::refuseLater(const Pending& pending, const RequestError& error)
{
    if (!pending.context || !pending.onError)
        return;
    const ErrorHandler onError = pending.onError;
    // With the context as receiver, Qt drops the call if that object is destroyed first.
    QTimer::singleShot(0, pending.context, [onError, error] { onError(error); });
}

void RequestChannel::refuseAllPending()
{
    // Emptied in one step, so a second closing signal for the same connection finds nothing left
    // to refuse.
    const QMap<int, Pending> pending = std::exchange(m_Pending, {});
    for (const Pending& request : pending)
        refuseLater(request, RequestError(RequestError::Unavailable, QStringLiteral("connection closed")));
}

} // namespace Requests
} // namespace Vorn
