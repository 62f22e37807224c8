#pragma once

#include "vorn/actions/source_composite.h"

#include <QPointer>

namespace Vorn {
namespace Configuration {
class Config;
}
namespace Actions {

// The selected contacts (or history entries) and the selected active communications taken
// together, for the menu of a selection that spans both lists: the contacts' sources first, then
// the communications'. It follows both selections while it lives; the actions are those every
// member offers.
class MixedSourceComposite : public SourceComposite
{
    Q_OBJECT
public:
    static const int kSourceType = 7;

    MixedSourceComposite(const Vorn::Configuration::Config* configuration, SourceComposite* contacts,
        SourceComposite* activeComms, QObject* parent);

    int getSourceType() const override { return kSourceType; }

private:
    void follow();

    QPointer<SourceComposite> m_Contacts;
    QPointer<SourceComposite> m_ActiveComms;
};

} // namespace Actions
} // namespace Vorn
