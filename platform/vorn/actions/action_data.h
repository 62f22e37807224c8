#pragma once

namespace Vorn {
namespace Actions {

// What a source offers or a provider reports for one platform action: its id.
class ActionData
{
public:
    explicit ActionData(int id = 0)
        : m_Id(id)
    {
    }

    int getId() const { return m_Id; }

    bool operator==(const ActionData& other) const { return m_Id == other.m_Id; }
    bool operator!=(const ActionData& other) const { return m_Id != other.m_Id; }

private:
    int m_Id;
};

} // namespace Actions
} // namespace Vorn
