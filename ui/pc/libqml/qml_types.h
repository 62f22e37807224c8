#pragma once

namespace QML {

// Makes the program's own types known to QML under "Kalvos" 1.0 and "Zelvana" 1.0. Every scene imports
// one of the two, so this runs before the first scene loads; calls after the first do nothing.
void registerQmlTypes();

} // namespace QML
