#include "vorn/actions/contact_source_composite.h"

namespace Vorn {
namespace Actions {

// The configuration is accepted for callers; the simulated service switches no action off by it.
ContactSourceComposite::ContactSourceComposite(const Vorn::Configuration::Config*, QObject* parent)
    : SourceComposite(parent)
{
}

ActiveCommsSourceComposite::ActiveCommsSourceComposite(
    const Vorn::Configuration::Config*, const QString& ownIdentity, QObject* parent)
    : SourceComposite(parent)
    , m_OwnIdentity(ownIdentity)
{
}

} // namespace Actions
} // namespace Vorn
