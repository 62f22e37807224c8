#include "vorn/actions/mixed_source_composite.h"

namespace Vorn {
namespace Actions {

// The configuration is accepted for callers; the simulated service switches no action off by it.
MixedSourceComposite::MixedSourceComposite(
    const Vorn::Configuration::Config*, SourceComposite* contacts, SourceComposite* activeComms, QObject* parent)
    : SourceComposite(parent)
    , m_Contacts(contacts)
    , m_ActiveComms(activeComms)
{
    for (SourceComposite* part : {contacts, activeComms}) {
        if (part)
            connect(part, &SourceComposite::sourcesChanged, this, &MixedSourceComposite::follow);
    }
    follow();
}

void MixedSourceComposite::follow()
{
    QList<Source*> sources;
    if (m_Contacts)
        sources += m_Contacts->getSources();
    if (m_ActiveComms)
        sources += m_ActiveComms->getSources();
    setSources(sources);
}

} // namespace Actions
} // namespace Vorn
