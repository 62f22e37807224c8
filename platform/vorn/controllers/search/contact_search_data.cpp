/*
 * Holds what a search asks for, and turns a directory's record into a result: the named members
 * are taken out of a copy, and what is left becomes the additional data.
 */
#include "vorn/controllers/search/contact_search_data.h"

namespace Vorn {
namespace Controllers {
namespace Search {

ContactSearchData::ContactSearchData(const QString& term, quint32 fields, int maxResults, QObject* parent)
    : m_Term(term)
    , m_Fields(fields)
    , m_MaxResults(maxResults)
    , m_Parent(parent)
{
}

ContactSearchResult ContactSearchResult::fromRecord(const QVariantMap& record)
{
    ContactSearchResult result;
    QVariantMap rest = record;
    // take() also removes the member, and a missing one gives an empty string: of uid and mail,
    // only mail stays in rest.
    const auto take = [&rest](const char* name) { return rest.take(QLatin1String(name)).toString(); };
    result.m_Uri = take("uri");
    result.m_DisplayName = take("displayName");
    result.m_FirstName = take("firstName");
    result.m_LastName = take("lastName");
    result.m_HiraganaFirstName = take("hiraganaFirstName");
    result.m_HiraganaLastName = take("hiraganaLastName");
    result.m_Jid = take("jid");
    result.m_Phone = take("phone");
    result.m_Uid = take("uid");
    result.m_Additional = rest;
    return result;
}

} // namespace Search
} // namespace Controllers
} // namespace Vorn
