#include "vorn/controllers/search/ivq_directory_search.h"

#include "vorn/sessions/request_channel.h"
#include "zu/core/logging/logging.h"

namespace Vorn {
namespace Controllers {
namespace Search {

IvqDirectorySearch::IvqDirectorySearch(Sessions::RequestChannel* requests, QObject* parent)
    : ContactSearch(parent)
    , m_Requests(requests)
{
    // Queued connections and signal spies carry them.
    qRegisterMetaType<Vorn::Ivq::IvqComponent::Error>();
    qRegisterMetaType<Vorn::Ivq::IvqErrorInfo>();
}

void IvqDirectorySearch::startSearch(const ContactSearchData& data, int searchId)
{
    const quint32 serial = ++m_Serial;
    if (!m_Requests) {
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
    setSearching(false);
    emit searchContactsResults(results, quint32(searchId));
}

void IvqDirectorySearch::onError(quint32 serial, const Backend::RequestError& error)
{
    if (serial != m_Serial)
        return;
    ZU_LOG_WARNING << "Directory search failed: " << int(error.code);
    setSearching(false);
    const Ivq::IvqComponent::Error kind = error.code == Backend::RequestError::Unavailable
        ? Ivq::IvqComponent::NetworkError
        : (error.code == Backend::RequestError::NotFound ? Ivq::IvqComponent::NotFound
                                                         : Ivq::IvqComponent::ServerError);
    emit errorMessage(kind, Ivq::IvqErrorInfo {int(error.code), error.text});
}

} // namespace Search
} // namespace Controllers
} // namespace Vorn
