/*
 * Asks the server's directory through the request channel and turns the answer into results. Each
 * search takes a new serial, which its two callbacks carry along; starting or cancelling raises
 * the counter, so that an answer or error with an older serial is dropped without a signal. The
 * caller's search ID goes back with the results alone.
 */
#include "vorn/controllers/search/ivq_directory_search.h"

#include "vorn/requests/request_channel.h"
#include "zu/core/logging/logging.h"

namespace Vorn {
namespace Controllers {
namespace Search {

IvqDirectorySearch::IvqDirectorySearch(Requests::RequestChannel* requests, QObject* parent)
    : ContactSearch(parent)
    , m_Requests(requests)
{
    Ivq::IvqComponent::registerMetaTypes();
}

void IvqDirectorySearch::startSearch(const ContactSearchData& data, int searchId)
{
    const quint32 serial = ++m_Serial;
    if (!m_Requests) {
        // Runs before startSearch() returns. The serial is the current one, so the error gets
        // through and also ends an earlier search still marked as running.
        onError(serial, Backend::RequestError(Backend::RequestError::Unavailable));
        return;
    }
    setSearching(true);
    const QVariantMap payload {{QStringLiteral("term"), data.term()}, {QStringLiteral("max"), data.maxResults()}};
    m_Requests->send(
        Backend::Request::SearchDirectory, payload, this,
        [this, serial, searchId](const QVariant& result) { onAnswer(serial, searchId, result); },
        [this, serial](const Backend::RequestError& error) { onError(serial, error); });
}

void IvqDirectorySearch::cancelSearch()
{
    // Nothing withdraws the request itself; its answer merely finds another serial.
    ++m_Serial;
    setSearching(false);
}

void IvqDirectorySearch::onAnswer(quint32 serial, int searchId, const QVariant& result)
{
    if (serial != m_Serial)
        return;
    QList<ContactSearchResult> results;
    const QVariantList records = result.toList();
    results.reserve(records.size());
    for (const QVariant& record : records)
        results.append(ContactSearchResult::fromRecord(record.toMap()));
    // Cleared before the results go out, so that a receiver finds isSearching() false.
    setSearching(false);
    emit searchContactsResults(results, quint32(searchId));
}

void IvqDirectorySearch::onError(quint32 serial, const Backend::RequestError& error)
{
    if (serial != m_Serial)
        return;
    ZU_LOG_WARNING << "Directory search failed: " << int(error.code);
    setSearching(false);
    Ivq::IvqErrorInfo info;
    const Ivq::IvqComponent::Error kind = Ivq::IvqComponent::fromRequestError(error, &info);
    // The directory's own "no such entry" is not a server fault.
    emit errorMessage(error.code == Backend::RequestError::NotFound ? Ivq::IvqComponent::NotFound : kind, info);
}

} // namespace Search
} // namespace Controllers
} // namespace Vorn
