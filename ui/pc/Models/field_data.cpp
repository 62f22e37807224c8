/*
 * Holds one constant table that ties each contact card field to its label, visual group,
 * configuration ids and contact property, and answers lookups in it by field type. The accessors
 * go through field(), which turns an unknown type into null, and each then returns its own neutral
 * value. There is no mutable state, so calls may come in any order.
 */
#include "Models/field_data.h"

#include "vorn/backend/contacts/properties.h"

#include <QtGlobal>

namespace Models {

namespace {

using Vorn::Contacts::Properties;

struct Field
{
    const char* name;
    int group;
    int showId;
    int editableId;
    int propertyKey;
};

// By field type. The configuration pairs are the provider's: not in the order of the types.
const Field Fields[FieldData::FieldCount] = {
    {QT_TRANSLATE_NOOP("QObject", "Display Name"), 0, 24, 42, Properties::DisplayName},
    {QT_TRANSLATE_NOOP("QObject", "First Name"), 0, 25, 43, Properties::FirstName},
    {QT_TRANSLATE_NOOP("QObject", "Last Name"), 0, 26, 44, Properties::LastName},
    {QT_TRANSLATE_NOOP("QObject", "Work Phone"), 1, 28, 46, Properties::WorkPhone},
    {QT_TRANSLATE_NOOP("QObject", "Work Extension"), 1, 30, 48, Properties::Extension},
    {QT_TRANSLATE_NOOP("QObject", "Mobile Phone"), 1, 27, 45, Properties::MobilePhone},
    {QT_TRANSLATE_NOOP("QObject", "Personal Phone"), 1, 29, 47, Properties::PersonalPhone},
    {QT_TRANSLATE_NOOP("QObject", "Street Address"), 2, 31, 49, Properties::Street},
    {QT_TRANSLATE_NOOP("QObject", "City"), 2, 32, 50, Properties::City},
    {QT_TRANSLATE_NOOP("QObject", "Postal Code"), 2, 33, 51, Properties::PostalCode},
    {QT_TRANSLATE_NOOP("QObject", "Country"), 2, 34, 52, Properties::Country},
    {QT_TRANSLATE_NOOP("QObject", "Email Address"), 3, 36, 54, Properties::Email},
    {QT_TRANSLATE_NOOP("QObject", "IM Address"), 3, 35, 53, Properties::ImAddress},
    {QT_TRANSLATE_NOOP("QObject", "Dial-in Number"), 4, 37, 55, Properties::ConferenceNumber},
    {QT_TRANSLATE_NOOP("QObject", "Conference ID"), 4, 38, 56, Properties::ConferenceId},
    {QT_TRANSLATE_NOOP("QObject", "Security PIN"), 4, 39, 57, Properties::ConferencePin},
    {QT_TRANSLATE_NOOP("QObject", "Web Address"), 5, 40, 58, Properties::WebAddress},
    {QT_TRANSLATE_NOOP("QObject", "Collaboration Room"), 5, 0, 0, Properties::MyRoomWebCollaboration},
};

// The type is the array index, so a row's place in the table must equal its FieldType value: type
// 12 is JidField and reads the "IM Address" row. Negative values and 18 or more give null.
const Field* field(int type)
{
    return type >= 0 && type < FieldData::FieldCount ? &Fields[type] : nullptr;
}

} // namespace

const char* FieldData::name(int type)
{
    return field(type) ? field(type)->name : "";
}

int FieldData::group(int type)
{
    // 0 is a real group, that of the name fields, so an unknown type needs -1.
    return field(type) ? field(type)->group : -1;
}

int FieldData::showId(int type)
{
    // 0 has two causes: an unknown type, and a known field without an id, such as CollabRoomField.
    return field(type) ? field(type)->showId : 0;
}

int FieldData::editableId(int type)
{
    return field(type) ? field(type)->editableId : 0;
}

int FieldData::propertyKey(int type)
{
    return field(type) ? field(type)->propertyKey : 0;
}

} // namespace Models
