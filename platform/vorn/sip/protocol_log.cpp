/*
 * Passes selected lines of the library's log to every living ProtocolLog. The library's callback
 * filters by domain and level, tell() redacts the text once and queues it to each registered log,
 * which emits it on its own thread. The list of logs is shared between threads and is touched only
 * under its mutex.
 */
#include "vorn/sip/protocol_log.h"

#include "vorn/backend/log_redaction.h"

#include <QList>
#include <QMutex>
#include <QMutexLocker>

#include <bctoolbox/logging.h>
#include <linphone/factory.h>
#include <linphone/logging.h>

#include <cstring>

namespace Vorn::Sip {

namespace {

// The signalling library's domain, whose messages as they travel it writes at message level.
constexpr const char* SignallingDomain = "belle-sip";

struct Listeners
{
    QMutex mutex;
    QList<ProtocolLog*> logs; // each leaves in its destructor
};

Listeners& listeners()
{
    // Never destroyed: the library may still log while the program ends.
    static auto* all = new Listeners;
    return *all;
}

void cbLogMessageWritten(LinphoneLoggingService*, const char* domain, LinphoneLogLevel level, const char* message)
{
    const bool signalling = domain && std::strcmp(domain, SignallingDomain) == 0;
    // Warnings and above pass from every domain; message level passes only from the signalling
    // library, and lower levels not at all.
    if (!message || (level < LinphoneLogLevelWarning && !(signalling && level == LinphoneLogLevelMessage)))
        return;
    ProtocolLog::tell(QString::fromUtf8(message));
}

} // namespace

void ProtocolLog::tapTheLibrary()
{
    // A static's initialiser runs once, so repeated calls do not add a second callback that would
    // double each line. The log level below is set on every call.
    static const bool tapped = [] {
        LinphoneLoggingService* service = linphone_logging_service_get();
        LinphoneLoggingServiceCbs* callbacks = linphone_factory_create_logging_service_cbs(linphone_factory_get());
        linphone_logging_service_cbs_set_log_message_written(callbacks, &cbLogMessageWritten);
        linphone_logging_service_add_callbacks(service, callbacks);
        linphone_logging_service_cbs_unref(callbacks);
        return true;
    }();
    Q_UNUSED(tapped)
    bctbx_set_log_level(SignallingDomain, BCTBX_LOG_MESSAGE);
}

ProtocolLog::ProtocolLog(QObject* parent)
    : QObject(parent)
{
    Listeners& all = listeners();
    QMutexLocker lock(&all.mutex);
    all.logs.append(this);
}

ProtocolLog::~ProtocolLog()
{
    // Waits for a tell() in progress on another thread, which may be about to post to this log.
    Listeners& all = listeners();
    QMutexLocker lock(&all.mutex);
    all.logs.removeAll(this);
}

void ProtocolLog::tell(const QString& text)
{
    // Done before locking, so the mutex is not held while the text is worked on.
    const QString redacted = Backend::LogRedaction::redactSip(text.trimmed());
    Listeners& all = listeners();
    QMutexLocker lock(&all.mutex);
    for (ProtocolLog* log : qAsConst(all.logs)) {
        // Queued, so the slots run after the mutex is released and may themselves create or
        // destroy a ProtocolLog.
        QMetaObject::invokeMethod(
            log, [log, redacted] { emit log->line(redacted); }, Qt::QueuedConnection);
    }
}

} // namespace Vorn::Sip
