#pragma once

class QObject;

namespace Preferences {

// The one way a page handler meets the page container (PreferencesWidget, or a test's stand-in): the
// handler's enableSave(bool) goes to the container's, and the container's saveSettings() and
// cancelSettings() reach the handler's slots of those names, each where the handler has it. The
// container calls its handlers' saveSettings() in the order they were connected, so a handler
// connects when it is made (see PreferencesWidget for the save order).
void connectSave(QObject* handler, QObject* container);

} // namespace Preferences
