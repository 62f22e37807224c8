#include "support/server_process.h"

#include <csignal>
#include <sys/prctl.h>
#include <unistd.h>

ServerProcess::ServerProcess(int deathSignal)
    : m_DeathSignal(deathSignal)
    , m_Parent(::getpid())
{
    connect(this, &QProcess::started, this, [this] { m_Group = processId(); });
}

void ServerProcess::endGroup()
{
    if (m_Group > 0)
        ::kill(-pid_t(m_Group), SIGKILL);
    m_Group = 0;
}

void ServerProcess::setupChildProcess()
{
    ::setpgid(0, 0);
    ::prctl(PR_SET_PDEATHSIG, m_DeathSignal);
    // The test may have died between the fork and the line above.
    if (::getppid() != pid_t(m_Parent))
        ::_exit(127);
}
