#pragma once

#include <QObject>
#include <QString>

namespace Models {

// The fields of the contact card: their types, and what the provider configuration and the
// contact say about each.
class FieldData
{
    Q_GADGET
public:
    enum FieldType {
        DisplayNameField = 0,
        FirstNameField = 1,
        LastNameField = 2,
        WorkPhoneField = 3,
        ExtensionField = 4,
        MobilePhoneField = 5,
        PersonalPhoneField = 6,
        StreetField = 7,
        CityField = 8,
        PostalCodeField = 9,
        CountryField = 10,
        EmailField = 11,
        JidField = 12,
        ConferencePhoneField = 13,
        ConferenceIdField = 14,
        ConferencePinField = 15,
        WebUrlField = 16,
        CollabRoomField = 17,
    };
    Q_ENUM(FieldType)

    static const int FieldCount = 18;

    // The untranslated name (translated in the context "QObject").
    static const char* name(int type);
    // The visual group the field belongs to.
    static int group(int type);
    // The configuration ids that show the field and make it editable; 0 where there is none.
    static int showId(int type);
    static int editableId(int type);
    // The contact property (Vorn::Contacts::Properties::Key) the field shows; 0 for an unknown type.
    static int propertyKey(int type);
};

} // namespace Models
