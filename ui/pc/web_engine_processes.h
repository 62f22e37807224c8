#pragma once

#include <QByteArray>

// Every page the program shows is its own (the chat pages it builds), so one renderer process serves
// them all: a further chat window costs a page, not a process, and opens without starting one.
class WebEngineProcesses
{
public:
    static const char* const RendererLimitFlag;

    // The engine's flags with the program's process model added, unless they choose a limit already.
    static QByteArray withProcessModel(const QByteArray& chromiumFlags);
    // Sets the engine's flags for this process, before the engine first starts.
    static void apply();
};
