/*
 * Composes the program's user agent text from the application's name and version and the running
 * system.
 */
#include "vorn/utils/user_agent.h"

#include <QCoreApplication>
#include <QRegularExpression>
#include <QSysInfo>

namespace Vorn {
namespace Utils {

QString userAgent()
{
    static const QRegularExpression blanks(QStringLiteral("\\s+"));
    QString product = QCoreApplication::applicationName().trimmed();
    product.replace(blanks, QStringLiteral("-"));
    const QString version = QCoreApplication::applicationVersion().trimmed();
    if (!version.isEmpty())
        product += QLatin1Char('/') + version;
    // One arg() call with all four strings substitutes them in a single pass, so a "%2" inside the
    // product is not taken for a placeholder.
    return QStringLiteral("%1 (%2; %3; Qt %4)")
        .arg(product, QSysInfo::prettyProductName(), QSysInfo::currentCpuArchitecture(),
            QString::fromLatin1(qVersion()));
}

} // namespace Utils
} // namespace Vorn
