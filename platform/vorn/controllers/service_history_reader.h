#pragma once

#include "vorn/backend/chat_record.h"
#include "vorn/data/message_data.h"

#include <QDateTime>
#include <QList>
#include <QString>

#include <functional>

class QObject;

namespace Vorn {
namespace Requests {
class RequestChannel;
}
namespace Controllers {

// Reads a chat's history from the service a page at a time, newest first, and hands it on in
// batches, each older than the one before: the newest page at once, then batches that double, so
// that a long history shows its end without waiting for its start and costs the chat few new
// contents. It stops at the limit, where the service has nothing older, at a failure, or when a
// batch is no longer wanted.
class ServiceHistoryReader
{
public:
    using Convert = std::function<Vorn::Data::Message::Data(const Vorn::Backend::ChatMessageRecord&)>;
    // A batch, oldest first; false: no more.
    using Deliver = std::function<bool(const QList<Vorn::Data::Message::Data>&)>;

    // Reading goes on only while context lives.
    static void read(Vorn::Requests::RequestChannel* requests, QObject* context, const QString& address,
        const QDateTime& since, Convert convert, Deliver deliver);

    // The most messages one reading takes, the newest ones: 5,000.
    static int limit() { return s_Limit; }

private:
    // Tests take a smaller limit (tests/support/vorn_test_tuning.h).
    friend struct TestTuning;
    static constexpr int DefaultLimit = 5000;
    static int s_Limit;
};

} // namespace Controllers
} // namespace Vorn
