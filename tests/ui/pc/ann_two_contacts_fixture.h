#pragma once

#include <QByteArray>
#include <QString>

// The simulated service's account for the call window's whole-program tests: Ann, with Ada and Bea
// as contacts, each with a work number to ring in from or to transfer to.
namespace AnnTwoContacts {

inline const QString User = QStringLiteral("ann@example.org");

inline const QByteArray Fixture = R"({
  "format": 1,
  "accounts": [
    {"user": "ann@example.org", "password": "pw1", "displayName": "Ann Example",
     "contacts": [{"id": 1, "firstName": "Ada", "lastName": "Lovelace", "numbers": {"work": "+49305551"}},
                  {"id": 2, "firstName": "Bea", "lastName": "Berg", "numbers": {"work": "+4940555"}}],
     "calls": {}}
  ]
})";

} // namespace AnnTwoContacts
