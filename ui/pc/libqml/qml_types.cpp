/*
 * Runs both layers' registrations, foundation first; the once-only check is left to them.
 */
#include "libqml/qml_types.h"

#include "libqml/components/component_qml_types.h"
#include "libqml/utils/foundation_qml_types.h"

namespace QML {

void registerQmlTypes()
{
    registerFoundationTypes();
    registerComponentTypes();
}

} // namespace QML
