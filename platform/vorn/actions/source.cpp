#include "vorn/actions/source.h"

namespace Vorn {
namespace Actions {

Source::Source(QObject* parent)
    : QObject(parent)
{
}

} // namespace Actions
} // namespace Vorn
