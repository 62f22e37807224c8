// Starts the application from wherever this program was placed, as if it were the client, and
// reports on standard output what a user would have seen: the boxes and the outcome.
#include "application.h"
#include "libqml/components/login_window.h"
#include "libqml/window/qml_view.h"
#include "support/message_window_test_answer.h"

#include <QTextStream>

int main(int argc, char** argv)
{
    Application application(argc, argv);
    Dialogs::MessageWindowTestAnswer answer;
    answer.press(QDialogButtonBox::Ok);
    const bool initialized = application.initialize();
    if (initialized && application.loginWindow()) {
        // What start-up leaves until the login window is drawn is done before the report, too.
        application.loginWindow()->view()->afterNextFrame(
            &application, [] { QCoreApplication::quit(); }, 5000);
        QCoreApplication::exec();
    }

    QTextStream out(stdout);
    for (const auto& box : answer.shown()) {
        out << "BOX|" << box.title << '|' << QString(box.text).replace(QLatin1Char('\n'), QLatin1String("\\n")) << '|'
            << box.icon << '|' << (box.textFormat == Qt::PlainText ? "plain" : "other") << '\n';
    }
    out << "INITIALIZE|" << (initialized ? "true" : "false") << '\n';
    out << "TRANSLATED|" << QCoreApplication::translate("Application", "Initialization Error") << '\n';
    out.flush();
    return initialized ? 0 : 1;
}
