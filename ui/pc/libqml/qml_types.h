#pragma once

namespace QML {

// Makes the program's own types known to QML under "Kalvos" 1.0 and "Zelvana" 1.0, layer by layer
// from the bottom up, and its scenes reachable. The application calls it before the first scene
// loads: every scene imports one of the two modules. Calls after the first do nothing.
void registerQmlTypes();

} // namespace QML
