#pragma once

namespace QML {

// Makes the windows' types, and the platform's objects they hand to QML, known to QML under
// "Kalvos" 1.0 and "Zelvana" 1.0, and the windows' scenes reachable under "qrc:/".
// Calls after the first do nothing.
void registerComponentTypes();

} // namespace QML
