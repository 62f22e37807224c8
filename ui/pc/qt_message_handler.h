#pragma once

#include <QString>
#include <QtGlobal>

// Routes every Qt message into the platform log under "QtLogger"; a fatal message aborts after
// it has been written.
void qtMessageHandler(QtMsgType type, const QMessageLogContext& context, const QString& text);

// Log level of a Qt message type, or -1 for types that are not written.
int logLevelOfQtMessage(QtMsgType type);
