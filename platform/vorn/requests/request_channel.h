#pragma once

#include "vorn/backend/connection.h"
#include "vorn/backend/request.h"

#include <QMap>
#include <QObject>
#include <QPointer>
#include <QVariant>

#include <functional>

namespace Vorn {
namespace Requests {

// The session's way to ask the service: one per session, over whichever connection is signed in
// now. Every request gets exactly one answer - its result or a RequestError - later, from the
// event loop, and only while the caller's context object lives: an answer arriving after the
// caller or the session is gone reaches nothing.
//
// A request sent while no connection is signed in, or still unanswered when the connection goes
// (dropped, closed, signed out), is refused with RequestError::Unavailable.
class RequestChannel : public QObject
{
    Q_OBJECT
public:
    using ResultHandler = std::function<void(const QVariant&)>;
    using ErrorHandler = std::function<void(const Vorn::Backend::RequestError&)>;

    explicit RequestChannel(QObject* parent = nullptr);
    ~RequestChannel() override;

    // The signed-in connection to send on; null, or a new one, first refuses what is pending.
    void attach(Vorn::Backend::Connection* connection);
    bool isAttached() const { return m_Connection; }
    int pendingCount() const { return m_Pending.size(); }

    // Sends a request; onResult or onError runs later unless context is gone by then. Either
    // handler may be empty.
    void send(Vorn::Backend::Request::Kind kind, const QVariantMap& payload, QObject* context, ResultHandler onResult,
        ErrorHandler onError);
    // The same with a secret beside the payload (a password), which no log sees.
    void sendWithSecret(Vorn::Backend::Request::Kind kind, const QVariantMap& payload, const QString& secret,
        QObject* context, ResultHandler onResult, ErrorHandler onError);
    // The same with the result as its type.
    template <class Result>
    void send(Vorn::Backend::Request::Kind kind, const QVariantMap& payload, QObject* context,
        std::function<void(const Result&)> onResult, ErrorHandler onError)
    {
        send(
            kind, payload, context,
            [onResult](const QVariant& result) {
                if (onResult)
                    onResult(result.value<Result>());
            },
            std::move(onError));
    }

private:
    struct Pending
    {
        QPointer<QObject> context;
        ResultHandler onResult;
        ErrorHandler onError;
    };

    void onAnswered(int requestId, const QVariant& result);
    void onRefused(int requestId, const Vorn::Backend::RequestError& error);
    // Refuses from the event loop, bound to the caller's context.
    static void refuseLater(const Pending& pending, const Vorn::Backend::RequestError& error);
    void refuseAllPending();

    QPointer<Vorn::Backend::Connection> m_Connection;
    QMap<int, Pending> m_Pending; // by request id, oldest first
};

} // namespace Requests
} // namespace Vorn
