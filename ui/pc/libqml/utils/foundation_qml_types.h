#pragma once

namespace QML {

// Makes the UI foundation's types (the items, the view, the helper) known to QML under "Kalvos" 1.0
// and "Zelvana" 1.0, and its QML controls and components reachable under "qrc:/". Calls after the
// first do nothing.
void registerFoundationTypes();

} // namespace QML
