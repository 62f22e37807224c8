// Starts the application from wherever this program was placed, as if it were the client, and
// reports on standard output what a user would have seen: the boxes and the outcome.
#include "application.h"

#include <QTextStream>

int main(int argc, char** argv)
{
    Application application(argc, argv);
    QTextStream out(stdout);
    application.setCriticalBox([&out](const QString& title, const QString& text) {
        out << "BOX|" << title << '|' << QString(text).replace(QLatin1Char('\n'), QLatin1String("\\n")) << '\n';
        out.flush();
    });
    const bool initialized = application.initialize();
    out << "INITIALIZE|" << (initialized ? "true" : "false") << '\n';
    out << "TRANSLATED|" << QCoreApplication::translate("Application", "Initialization Error") << '\n';
    out.flush();
    return initialized ? 0 : 1;
}
