#pragma once

#include "vorn/backend/contacts/contact_record.h"
#include "vorn/backend/history/record.h"

#include <QJsonObject>

#include <optional>

namespace Vorn {
namespace Sim {

// The contacts and history entries of a fixture file (format in Service). Null, with the reason in
// error, when a member has the wrong type.
std::optional<Vorn::Contacts::ContactRecord> contactFromJson(const QJsonObject& object, int id, QString* error);
std::optional<Vorn::History::Record> historyFromJson(const QJsonObject& object, QString* error);
// A presence state by its fixture name ("available", "busy", ...) or number; -1 when unknown.
int presenceStateFromJson(const QJsonValue& value);

} // namespace Sim
} // namespace Vorn
