#pragma once

class QQmlEngine;
class QUrl;

namespace QML {

// The one QQmlEngine every QML view of the program shares; a view per engine would cost memory and
// start-up time for each window. Created on first use. The application calls destroy() from its
// destructor, after its windows are gone and while the GUI application still exists; should it not,
// a post routine of the application object destroys it as a last resort.
class Engine
{
public:
    // Never null while a QGuiApplication exists.
    static QQmlEngine* instance();
    // Views still open must not outlive this; the next instance() creates a new engine.
    static void destroy();
    // Compiles a scene on the engine's loader thread while the GUI thread goes on; a view that loads
    // it later finds it compiled instead of waiting for the compilation.
    static void preload(const QUrl& url);
    // Frees at once what the engine's scripts no longer reach, which it would otherwise keep until
    // scripts allocate again; the objects it held, scattered over the heap, keep the C library from
    // handing the pages around them back. Creates no engine.
    static void collectGarbage();

private:
    Engine() = delete;
};

} // namespace QML
