/*
 * Decides whether web pages run in the engine's sandbox and, for root only, sets the variable that
 * turns it off.
 */
#include "web_engine_sandbox.h"

#include <QList>
#include <QtGlobal>

#include <unistd.h>

const char* const WebEngineSandbox::DisableVariable = "QTWEBENGINE_DISABLE_SANDBOX";
const char* const WebEngineSandbox::FlagsVariable = "QTWEBENGINE_CHROMIUM_FLAGS";

WebEngineSandbox::Choice WebEngineSandbox::choose(
    unsigned effectiveUserId, bool disableVariableSet, const QByteArray& chromiumFlags)
{
    // The environment is asked first, so root with the variable already set gets OffByEnvironment.
    // Being set is enough, whatever the value.
    if (disableVariableSet || chromiumFlags.split(' ').contains("--no-sandbox"))
        return OffByEnvironment;
    return effectiveUserId == 0 ? OffForRoot : Kept;
}

WebEngineSandbox::Choice WebEngineSandbox::apply()
{
    const Choice choice = choose(::geteuid(), qEnvironmentVariableIsSet(DisableVariable), qgetenv(FlagsVariable));
    if (choice == OffForRoot)
        qputenv(DisableVariable, "1");
    return choice;
}
