#include "application.h"

int main(int argc, char** argv)
{
    // The desktop's own scaling applies; the program itself stays unaware of the screen's DPI.
    QCoreApplication::setAttribute(Qt::AA_DisableHighDpiScaling);

    Application application(argc, argv);
    if (application.isRunning()) {
        application.sendMessage(Application::instanceMessage(argc, argv), 5000);
        return 0;
    }
    if (!application.initialize())
        return 1;
    return Application::exec();
}
