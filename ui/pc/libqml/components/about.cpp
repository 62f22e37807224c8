/*
 * Fills the About scene with texts taken from the application object, the build and Qt, and keeps
 * the window at one fixed size. The scene reads them through the properties; on a language change
 * the title is set again and versionInfoChanged makes it read the translated ones anew.
 */
#include "libqml/components/about.h"

#include "Utils/windowing/escape_closer.h"
#include "Utils/windowing/stays_below_own_dialogs.h"
#include "Utils/windowing/window_manager.h"
#include "libqml/components/credits.h"

#include <QCoreApplication>
#include <QDate>
#include <QEvent>
#include <QKeySequence>
#include <QLocale>
#include <QShortcut>

namespace QML {

const char* const About::SceneUrl = "qrc:/windows/About/About.qml";

About::About(bool alwaysOnTop, QWidget* parent)
    : Window(alwaysOnTop, parent)
{
    applyTitle();
    setResizable(false);
    // Within the constructor this virtual call reaches About's own version, so the size is already
    // 490 by 300 when the window is centred below.
    resize(minimumWindowSize());
    loadQML(QString::fromLatin1(SceneUrl));
    auto* close = new QShortcut(QKeySequence::Close, this);
    connect(close, &QShortcut::activated, this, &QWidget::close);
    Utils::closeOnEscape(this);
    Utils::OwnDialogs::markAsDialog(this);
    Utils::WindowManager::centerWindow(this);
}

About::~About() = default;

QString About::versionInfo() const
{
    return tr("Version: %1").arg(QString::fromLatin1(ZARN_VERSION));
}

QString About::productName() const
{
    return QCoreApplication::applicationName();
}

QString About::organizationName() const
{
    return organizationNotice(QCoreApplication::organizationName());
}

int About::buildYear() const
{
    return yearOfBuildDate(QString::fromLatin1(__DATE__));
}

QString About::qtversionInfo() const
{
    return tr("version %1").arg(QString::fromLatin1(qVersion()));
}

QVariantList About::credits() const
{
    return Credits::byLicence();
}

// __DATE__ pads a one-digit day with a blank: "Jan  5 2027" becomes "Jan 5 2027" through
// simplified(), which the format's single d then reads, giving 2027.
int About::yearOfBuildDate(const QString& buildDate)
{
    // The C locale reads the English month abbreviations whatever the user's language.
    const QDate date = QLocale::c().toDate(buildDate.simplified(), QStringLiteral("MMM d yyyy"));
    return date.isValid() ? date.year() : 0;
}

QString About::organizationNotice(const QString& organization)
{
    // The comparison is exact and case-sensitive; other names, an empty one included, pass through
    // unchanged.
    return organization == QLatin1String("Zelvana") ? organization + QLatin1String(", Inc") : organization;
}

QString About::helpContext() const
{
    return QStringLiteral("about");
}

QSize About::minimumWindowSize() const
{
    return QSize(490, 300);
}

QSize About::maximumWindowSize() const
{
    // Equal to the minimum, which leaves no range to resize in.
    return minimumWindowSize();
}

void About::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::LanguageChange) {
        applyTitle();
        // Also the notify signal of qtversionInfo, so this one emit refreshes both version texts.
        emit versionInfoChanged();
    }
    Window::changeEvent(event);
}

void About::applyTitle()
{
    setTitle(tr("About %1").arg(QCoreApplication::applicationName()));
}

} // namespace QML
