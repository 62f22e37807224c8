#include "application.h"
#include "libqml/utils/style.h"

int main(int argc, char** argv)
{
    // The desktop's own scaling applies; the program itself stays unaware of the screen's DPI.
    QCoreApplication::setAttribute(Qt::AA_DisableHighDpiScaling);
    // The web engine draws with the views' GL contexts; sharing must be set up before the application
    // object exists. This alone starts nothing: the engine starts with the first page a view loads.
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);

    Application application(argc, argv);
    if (application.isRunning()) {
        application.sendMessage(Application::instanceMessage(argc, argv), 5000);
        return 0;
    }
    // Shared by every QML view; it goes before the application object does.
    QML::Style style;
    if (!application.initialize())
        return 1;
    return Application::exec();
}
