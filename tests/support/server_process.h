#pragma once

#include <QProcess>

// A test server's process, run as the test's child in a process group of its own, that ends with the
// test however the test ends. The kernel sends it deathSignal when the test process dies (also by
// SIGKILL or a crash); endGroup() ends what is left of its group, such as workers that outlived the
// main process. Its children that make sessions of their own (Erlang's port programs) are not in the
// group: they end as the main process does.
class ServerProcess : public QProcess
{
public:
    // SIGKILL unless only the server's own handler can end the rest of it: Kamailio's workers do not
    // notice their main process's death, while ejabberd loses a SIGTERM that comes as it boots.
    explicit ServerProcess(int deathSignal);

    // Kills every process left in the group of the last start, once; for after the main process ended.
    void endGroup();

protected:
    void setupChildProcess() override;

private:
    const int m_DeathSignal;
    const qint64 m_Parent;
    qint64 m_Group = 0;
};
