#pragma once

#include <vector>

namespace Vorn {
namespace Actions {

// What a source offers or a provider reports for one platform action: its id; for an action on one
// property of a contact (Copy Phone Number), the property's key (Contacts::Properties::Key; 0 for
// none); and, for an action that can go several ways (one per telephone number of a contact), its
// sub-actions, each with its parent's id and the property it uses.
class ActionData
{
public:
    explicit ActionData(int id = 0, int propertyType = 0, std::vector<ActionData> subActions = {})
        : m_Id(id)
        , m_PropertyType(propertyType)
        , m_SubActions(std::move(subActions))
    {
    }

    int getId() const { return m_Id; }
    // The contact property a sub-action uses; 0 for none.
    int getPropertyType() const { return m_PropertyType; }
    const std::vector<ActionData>& getSubActions() const { return m_SubActions; }

    // Actions are the same action when their ids are.
    bool operator==(const ActionData& other) const { return m_Id == other.m_Id; }
    bool operator!=(const ActionData& other) const { return m_Id != other.m_Id; }

private:
    int m_Id;
    int m_PropertyType;
    std::vector<ActionData> m_SubActions;
};

} // namespace Actions
} // namespace Vorn
