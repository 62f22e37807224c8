#pragma once

#include "vorn/controllers/service_history_reader.h"
#include "vorn/media/media_backend.h"

#include <QString>

namespace Vorn {
namespace Controllers {

// A smaller history reading for the tests; the program keeps its own.
struct TestTuning
{
    // The most messages one reading takes; 0 or less restores the default.
    static void setHistoryLimit(int messages)
    {
        ServiceHistoryReader::s_Limit = messages > 0 ? messages : ServiceHistoryReader::DefaultLimit;
    }
};

} // namespace Controllers

namespace Media {

// The tests' hand in where the program's media back end comes from.
struct TestTuning
{
    // Where the plugin is looked for besides "plugins" beside the executable (tests run elsewhere).
    static void addPluginDirectory(const QString& directory) { BackendSlot::s_Directories.append(directory); }
    // Puts a back end in the plugin's place (null: none, as on a machine without the plugin), so
    // that tests play into a device they can read; not owned.
    static void setBackend(Backend* backend)
    {
        BackendSlot::s_Tried = true;
        BackendSlot::s_Backend = backend;
    }
    // The next backend() looks for the plugin again.
    static void resetBackend()
    {
        BackendSlot::s_Tried = false;
        BackendSlot::s_Backend = nullptr;
    }
};

} // namespace Media
} // namespace Vorn
