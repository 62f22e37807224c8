#pragma once

class QObject;

namespace Preferences {

// The pages live below the application's layer: they reach its slots by name, and only when the
// running application object is the program's own.
class ApplicationLink
{
public:
    // The application object when it is the program's, else null.
    static QObject* application();
    // Connects sender's signal to the application's slot of the same signature (SIGNAL / SLOT
    // strings); false, without a warning, when there is no such application or slot.
    static bool connect(QObject* sender, const char* signal, const char* slot);
};

} // namespace Preferences
