/*
 * Records the program's path in an environment variable kept per machine and per user, writing to
 * at most one of the two stores.
 */
#include "os/client_path.h"

#include "os/environment_store.h"

#include <QDir>

namespace Os {

QString clientPathVariable()
{
    return QStringLiteral("KWEL8_CLIENT_PATH");
}

bool publishClientPath(const QString& executablePath, EnvironmentStore& machine, EnvironmentStore& user)
{
    const QString path = QDir::toNativeSeparators(executablePath);
    const QString machineValue = machine.value(clientPathVariable());
    const QString userValue = user.value(clientPathVariable());
    if (userValue == path)
        return true;
    // A user value that is already there is the one to update, and with neither set the user store
    // is chosen. The machine store is written only if it alone holds a different path.
    if (!userValue.isEmpty() || machineValue.isEmpty())
        return user.setValue(clientPathVariable(), path);
    if (machineValue != path)
        return machine.setValue(clientPathVariable(), path);
    return true;
}

bool publishClientPath(const QString& executablePath)
{
    EnvironmentStore machine(EnvironmentStore::Scope::Machine);
    EnvironmentStore user(EnvironmentStore::Scope::User);
    return publishClientPath(executablePath, machine, user);
}

} // namespace Os
