#pragma once

#include <QJsonValue>
#include <QString>
#include <QVariantList>

#include <optional>

namespace Vorn {
namespace Sim {

// The locations of a fixture's call-settings sections (anywhere, simultaneous ring), as the
// service sends them: maps of "id" (above 0, unique; default one more than the last),
// "description", "phoneNumber" and "active" (default false).
//
//   [{"id": 1, "description": "Mobile", "phoneNumber": "+49 170 1", "active": true}]
//
// None, with the reason in error, when the value is not such a list.
std::optional<QVariantList> readLocations(const QJsonValue& value, const QString& where, QString* error);

// The index of the location with that id in the list; -1 when there is none.
int locationIndex(const QVariantList& locations, int id);

// Whether the service rings that text: a phone number (digits, at least one, with "+", blanks,
// "-", "/", "(" and ")") or a SIP address ("sip:" or user@host).
bool isRingable(const QString& number);

// Whether a payload value is a boolean itself, not a number or text standing for one.
bool isBool(const QVariant& value);

} // namespace Sim
} // namespace Vorn
