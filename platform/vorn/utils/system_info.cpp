/*
 * Builds a one-line description of the machine from Qt's system queries and writes it to the log
 * at info level.
 */
#include "vorn/utils/system_info.h"

#include "zu/core/logging/logging.h"

#include <QGuiApplication>
#include <QLocale>
#include <QScreen>
#include <QStringList>
#include <QSysInfo>

namespace Vorn {
namespace Utils {

namespace {

// Screens exist only under a GUI application; a console process reports none.
QString screensText()
{
    // The cast also yields null when no application object exists yet, so the text is "0" in that
    // case too.
    if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        return QStringLiteral("0");
    const QList<QScreen*> screens = QGuiApplication::screens();
    QStringList sizes;
    // Sizes are in device-independent pixels, which is why the ratio follows: a 3840x2160 panel at
    // ratio 2 reads "1920x1080@2".
    for (const QScreen* screen : screens)
        sizes.append(QStringLiteral("%1x%2@%3")
                         .arg(screen->size().width())
                         .arg(screen->size().height())
                         .arg(screen->devicePixelRatio()));
    // The count comes first, as in "2 [1920x1080@1, 1920x1080@2]"; with no screens the result is
    // "0 []".
    return QStringLiteral("%1 [%2]").arg(screens.size()).arg(sizes.join(QStringLiteral(", ")));
}

} // namespace

QString SystemInfo::systemData()
{
    const QStringList parts {
        QStringLiteral("OS: ") + QSysInfo::prettyProductName(),
        QStringLiteral("Kernel: ") + QSysInfo::kernelType() + QLatin1Char(' ') + QSysInfo::kernelVersion(),
        QStringLiteral("CPU architecture: ") + QSysInfo::currentCpuArchitecture(),
        QStringLiteral("Qt: ") + QString::fromLatin1(qVersion()),
        QStringLiteral("Screens: ") + screensText(),
        QStringLiteral("Locale: ") + QLocale::system().name(),
    };
    return QStringLiteral("System data: ") + parts.join(QStringLiteral("; "));
}

void SystemInfo::logSystemData()
{
    ZU_LOG_INFO << systemData();
}

} // namespace Utils
} // namespace Vorn
