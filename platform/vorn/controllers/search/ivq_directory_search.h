#pragma once

#include "vorn/controllers/search/contact_search.h"
#include "vorn/ivq/ivq_component.h"

#include <QPointer>

namespace Vorn {
namespace Requests {
class RequestChannel;
}
namespace Backend {
class RequestError;
}

namespace Controllers {
namespace Search {

// The server's telephony directory, asked through the session's request channel
// (Backend::Request::SearchDirectory). Only the latest search answers; an older answer is dropped.
class IvqDirectorySearch : public ContactSearch
{
    Q_OBJECT
public:
    IvqDirectorySearch(Requests::RequestChannel* requests, QObject* parent);

    void startSearch(const ContactSearchData& data, int searchId) override;
    void cancelSearch() override;

signals:
    void errorMessage(Vorn::Ivq::IvqComponent::Error error, const Vorn::Ivq::IvqErrorInfo& info);

private:
    void onAnswer(quint32 serial, int searchId, const QVariant& result);
    void onError(quint32 serial, const Vorn::Backend::RequestError& error);

    QPointer<Requests::RequestChannel> m_Requests;
    quint32 m_Serial = 0; // the search that may still answer
};

// The whole enterprise directory, fetched at once (an empty term).
class IvqContactFullSearch : public IvqDirectorySearch
{
    Q_OBJECT
public:
    using IvqDirectorySearch::IvqDirectorySearch;
    int searchKind() const override { return FullDirectory; }
};

} // namespace Search
} // namespace Controllers
} // namespace Vorn
