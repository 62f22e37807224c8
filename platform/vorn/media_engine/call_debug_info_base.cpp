/*
 * Carries a call's engine statistics between the service and whoever reads them. Fetching and
 * changing a value both go through one request path, which adds the call's session and handles the
 * answer. A successful answer replaces the whole value map; a refusal or a vanished call only sets
 * the error text.
 */
#include "vorn/media_engine/call_debug_info_base.h"

#include "vorn/backend/request.h"
#include "vorn/requests/request_channel.h"

#include <QTimer>

namespace Vorn {
namespace MediaEngine {

CallDebugInfoBase::CallDebugInfoBase(const Call& call, QObject* parent)
    : QObject(parent)
    , m_Call(call.Raw())
{
    QTimer::singleShot(0, this, &CallDebugInfoBase::init);
}

CallDebugInfoBase::~CallDebugInfoBase() = default;

void CallDebugInfoBase::init()
{
    ask(Backend::Request::FetchCallDebugInfo, {});
}

void CallDebugInfoBase::setValue(const QString& name, const QVariant& value)
{
    if (name.isEmpty())
        return;
    // The new value isn't stored here: readers keep seeing the old one until the answer brings the
    // map in force.
    ask(Backend::Request::SetCallDebugValue, {{QStringLiteral("name"), name}, {QStringLiteral("value"), value}});
}

void CallDebugInfoBase::ask(int kind, const QVariantMap& payload)
{
    Requests::RequestChannel* requests = m_Call ? m_Call->requestChannel() : nullptr;
    if (!requests) {
        setLastError(tr("The call has ended."));
        return;
    }
    QVariantMap sent = payload;
    // Inserted last, so the call's own session wins over a payload entry of the same name.
    sent.insert(QStringLiteral("session"), m_Call->sessionId());
    requests->send(
        Backend::Request::Kind(kind), sent, this,
        [this](const QVariant& result) {
            setLastError(QString());
            const QVariantMap values = result.toMap();
            // An answer that isn't a map converts to an empty one and so clears the values.
            if (values != m_Values) {
                m_Values = values;
                emit valuesChanged();
            }
        },
        [this](const Backend::RequestError& error) {
            setLastError(error.text.isEmpty() ? tr("The media engine refused (%1).").arg(error.code) : error.text);
        });
}

void CallDebugInfoBase::setLastError(const QString& error)
{
    if (m_LastError == error)
        return;
    m_LastError = error;
    emit lastErrorChanged();
}

} // namespace MediaEngine
} // namespace Vorn
