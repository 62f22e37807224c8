#pragma once

// What the benchmarks that run the program's own application object share.

#include "application.h"
#include "vorn/client.h"
#include "vorn/sim/service.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <sys/resource.h>

#include <cstdio>

namespace Bench {

// A private home for the run, so that no earlier settings or accounts take part. Made before the
// application object, which reads these folders.
class PrivateHome
{
public:
    PrivateHome()
    {
        for (const char* name : {"XDG_RUNTIME_DIR", "XDG_DATA_HOME", "XDG_CONFIG_HOME", "HOME"})
            qputenv(name, QFile::encodeName(m_Dir.path() + QLatin1Char('/') + QLatin1String(name)));
        const QString runtime = m_Dir.path() + QLatin1String("/XDG_RUNTIME_DIR");
        QDir().mkpath(runtime);
        QFile::setPermissions(runtime, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }

private:
    QTemporaryDir m_Dir;
};

// Starts the application on the simulated service holding the fixture; false, with the reason on
// standard error under the benchmark's name, when either fails.
inline bool startOnService(Application& app, Vorn::Sim::Service& service, const QByteArray& fixture, const char* bench)
{
    if (!app.initialize()) {
        std::fprintf(stderr, "%s: start-up failed\n", bench);
        return false;
    }
    QString error;
    if (!service.loadJson(fixture, &error)) {
        std::fprintf(stderr, "%s: %s\n", bench, qPrintable(error));
        return false;
    }
    app.client()->setService(&service);
    return true;
}

// The process's peak resident memory so far, in kB.
inline long peakRssKb()
{
    rusage usage {};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

} // namespace Bench
