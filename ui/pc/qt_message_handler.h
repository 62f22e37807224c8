#pragma once

#include <QString>
#include <QtGlobal>

// Routes every Qt message into the platform log under "QtLogger"; a fatal message aborts after
// it has been written.
void qtMessageHandler(QtMsgType type, const QMessageLogContext& context, const QString& text);

// Installs qtMessageHandler and removes it again as the process exits, before the platform logger
// goes: a message from an exit handler (a library ending the process with exit()) then goes to
// standard error instead of waiting on the logger's torn-down state.
void installQtMessageHandler();
// Puts Qt's own handler back in place of qtMessageHandler; any other handler is kept.
void removeQtMessageHandler();

// Log level of a Qt message type, or -1 for types that are not written.
int logLevelOfQtMessage(QtMsgType type);
