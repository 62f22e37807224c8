/*
 * Follows a chat's history from the newest page back, each page naming through its before mark
 * where the next one starts. The state of one reading is shared by the callbacks of its requests
 * and lives as long as one of them holds it. readPage() asks, onPage() collects and decides
 * whether to hand on, and each asks the other in turn until the reading ends.
 */
#include "vorn/controllers/service_history_reader.h"

#include "vorn/backend/request.h"
#include "vorn/requests/request_channel.h"
#include "zu/core/logging/logging.h"

#include <QPointer>

#include <memory>
#include <utility>

namespace Vorn {
namespace Controllers {

using Vorn::Data::Message::Data;

namespace {

struct Reading
{
    QPointer<Requests::RequestChannel> requests;
    QPointer<QObject> context;
    QString address;
    QDateTime since;
    ServiceHistoryReader::Convert convert;
    ServiceHistoryReader::Deliver deliver;
    QList<Data> batch; // read and not yet handed on, oldest first
    int read = 0;
    int delivered = 0;
    int pages = 0;
};

void readPage(const std::shared_ptr<Reading>& reading, const QString& before);

// Hands the batch on when it is the first, as large as all before it, or the last.
void onPage(const std::shared_ptr<Reading>& reading, const QString& asked, const Backend::ChatHistoryPage& page)
{
    const int limit = ServiceHistoryReader::limit();
    QList<Backend::ChatMessageRecord> messages = page.messages;
    // Keeps the end of the page, its newest messages: with 4,990 read, a limit of 5,000 and a page
    // of 30, mid(20) leaves the last 10.
    if (reading->read + messages.size() > limit)
        messages = messages.mid(reading->read + messages.size() - limit);
    reading->read += messages.size();
    QList<Data> older;
    older.reserve(messages.size() + reading->batch.size());
    for (const Backend::ChatMessageRecord& message : qAsConst(messages))
        older.append(reading->convert(message));
    // This page is older than what is held, so it goes in front.
    older.append(reading->batch);
    reading->batch = older;
    // A service that names the same page again, or pages without end, ends it too.
    const bool last
        = page.before.isEmpty() || page.before == asked || reading->read >= limit || ++reading->pages >= limit;
    // With pages of 50 the batches are 50, 50, 100, 200: each waits until it equals all delivered
    // so far.
    if (!last && reading->delivered > 0 && reading->batch.size() < reading->delivered)
        return readPage(reading, page.before);
    reading->delivered += reading->batch.size();
    const QList<Data> batch = std::move(reading->batch);
    // Emptied before deliver(), so that a later failure does not hand the same messages on again.
    reading->batch.clear();
    if (reading->deliver(batch) && !last)
        readPage(reading, page.before);
}

void readPage(const std::shared_ptr<Reading>& reading, const QString& before)
{
    // Ends the reading silently once either is destroyed; messages still held are dropped.
    if (!reading->requests || !reading->context)
        return;
    QVariantMap payload {{QStringLiteral("address"), reading->address}, {QStringLiteral("since"), reading->since}};
    if (!before.isEmpty())
        payload.insert(QStringLiteral("before"), before);
    reading->requests->send(
        Backend::Request::FetchChatHistory, payload, reading->context,
        [reading, before](
            const QVariant& result) { onPage(reading, before, result.value<Backend::ChatHistoryPage>()); },
        [reading](const Backend::RequestError& error) {
            ZU_LOG_WARNING << "The service's chat history is not available: code " << error.code;
            // What came before the failure still shows.
            if (!reading->batch.isEmpty())
                reading->deliver(std::exchange(reading->batch, {}));
        });
}

} // namespace

void ServiceHistoryReader::read(Requests::RequestChannel* requests, QObject* context, const QString& address,
    const QDateTime& since, Convert convert, Deliver deliver)
{
    auto reading = std::make_shared<Reading>();
    reading->requests = requests;
    reading->context = context;
    reading->address = address;
    reading->since = since;
    reading->convert = std::move(convert);
    reading->deliver = std::move(deliver);
    readPage(reading, QString());
}

int ServiceHistoryReader::s_Limit = DefaultLimit;

} // namespace Controllers
} // namespace Vorn
