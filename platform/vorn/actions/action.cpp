#include "vorn/actions/action.h"

namespace Vorn {
namespace Actions {

Action::Action(const ActionData& data, QObject* parent)
    : QObject(parent)
    , m_Data(data)
{
}

} // namespace Actions
} // namespace Vorn
