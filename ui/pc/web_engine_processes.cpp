/*
 * Adds a limit of one renderer process to the engine's flags variable, keeping the flags already
 * there.
 */
#include "web_engine_processes.h"

#include "web_engine_sandbox.h"

#include <QList>
#include <QtGlobal>

const char* const WebEngineProcesses::RendererLimitFlag = "--renderer-process-limit";

QByteArray WebEngineProcesses::withProcessModel(const QByteArray& chromiumFlags)
{
    const QByteArray limit(RendererLimitFlag);
    // Whole flags are compared: "--renderer-process-limit=4" keeps the caller's text unchanged,
    // while a longer flag name that merely starts alike does not count.
    for (const QByteArray& flag : chromiumFlags.split(' ')) {
        if (flag == limit || flag.startsWith(limit + '='))
            return chromiumFlags;
    }
    const QByteArray ours = limit + "=1";
    return chromiumFlags.trimmed().isEmpty() ? ours : chromiumFlags + ' ' + ours;
}

void WebEngineProcesses::apply()
{
    const char* variable = WebEngineSandbox::FlagsVariable;
    qputenv(variable, withProcessModel(qgetenv(variable)));
}
