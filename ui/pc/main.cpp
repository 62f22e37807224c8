#include "application.h"
#include "libqml/utils/style.h"
#include "os/local_time_zone.h"
#include "software_graphics.h"

int main(int argc, char** argv)
{
    // Before any thread starts, which the application object does.
    Os::LocalTimeZone::pin();
    // The desktop's own scaling applies; the program itself stays unaware of the screen's DPI.
    QCoreApplication::setAttribute(Qt::AA_DisableHighDpiScaling);
    SoftwareGraphics graphics;
    // Shared by every QML view: it outlives the application object, whose windows' scenes read it
    // until they go.
    QML::Style style;
    Application application(argc, argv);
    graphics.restoreEnvironment();
    if (application.isRunning()) {
        application.sendMessage(Application::instanceMessage(argc, argv), 5000);
        return 0;
    }
    if (!application.initialize())
        return 1;
    return Application::exec();
}
