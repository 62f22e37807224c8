#pragma once

namespace Vorn {
namespace Actions {

// What a source offers or a provider reports for one platform action: its id and, for an action on
// one property of a contact (Copy Phone Number), the property's key (Contacts::Properties::Key; 0
// for none).
class ActionData
{
public:
    explicit ActionData(int id = 0, int propertyType = 0)
        : m_Id(id)
        , m_PropertyType(propertyType)
    {
    }

    int getId() const { return m_Id; }
    int getPropertyType() const { return m_PropertyType; }

    bool operator==(const ActionData& other) const
    {
        return m_Id == other.m_Id && m_PropertyType == other.m_PropertyType;
    }
    bool operator!=(const ActionData& other) const { return !(*this == other); }

private:
    int m_Id;
    int m_PropertyType;
};

} // namespace Actions
} // namespace Vorn
