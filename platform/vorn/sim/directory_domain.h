#pragma once

#include "vorn/sim/domain.h"

#include <QHash>
#include <QList>
#include <QVariantMap>

namespace Vorn {
namespace Sim {

// The server's directory of the people in the user's company. An account's "directory" member
// lists them; an account without one has no directory (and its sessions no directory search):
//
//   "directory": {
//     "entries": [                           optional: people, each a record of texts:
//       {"displayName": "Ada Lovelace",        "uri", "displayName", "firstName", "lastName",
//        "firstName": "Ada", "lastName": "Lovelace", "hiraganaFirstName", "hiraganaLastName",
//        "jid": "ada@zarn.example",            "jid", "phone", "uid", and any other member
//        "phone": "+49 30 555 1000",           ("mail", "title", "department", "mobile",
//        "extension": "1000", "title": "..."}  "extension", "location", ...) as it is
//     ],
//     "generate": {                          optional: more people, made from name lists
//       "count": 300,                          how many
//       "firstNames": ["Ada", ...],            person i is firstNames[i mod F] with
//       "lastNames": ["Lovelace", ...],          lastNames[(i div F) mod L], numbered from 2 on
//       "departments": ["Sales", ...],           where names repeat; departments and titles
//       "titles": ["Engineer", ...],             taken in turn
//       "mailDomain": "zarn.example",          their IM and mail addresses' domain
//       "firstExtension": 3000                 person i has extension firstExtension + i
//     }
//   }
//
// SearchDirectory (payload: term, max) answers the records in directory order whose display,
// first or last name, a word of the display name, IM or mail address, telephone number or
// extension equals the term (case ignored), or starts with it when the term ends in "*"; an
// empty term or "*" alone finds everyone. max above 0 keeps that many. Refusal: NotFound for an
// account without a directory.
class DirectoryDomain : public Domain
{
public:
    explicit DirectoryDomain(DomainHost& host);

    QList<Request::Kind> kinds() const override;
    bool readAccount(const QString& user, const QJsonObject& account, QString* error) override;
    Answer handle(const QString& user, const Request& request) override;
    void fillSignIn(const QString& user, SignInResult& result) const override;

    // Test controls: the user's directory, replaced whole (an account gets one).
    void setEntries(const QString& user, const QList<QVariantMap>& entries);
    QList<QVariantMap> entries(const QString& user) const;
    // People made from name lists as the fixture's "generate" member describes.
    static QList<QVariantMap> generate(const QJsonObject& recipe);
    // The records of entries that the term finds (see above).
    static QVariantList find(const QList<QVariantMap>& entries, const QString& term, int max);

private:
    QHash<QString, QList<QVariantMap>> m_Users;
};

} // namespace Sim
} // namespace Vorn
