/*
 * Routes each scheme to the slot named by the string "open", looked up at run time, until
 * destruction unregisters it.
 */
#include "support/desktop_url_capture.h"

#include <QDesktopServices>

DesktopUrlCapture::DesktopUrlCapture(const QStringList& schemes)
    : m_Schemes(schemes)
{
    for (const QString& scheme : m_Schemes)
        QDesktopServices::setUrlHandler(scheme, this, "open");
}

DesktopUrlCapture::~DesktopUrlCapture()
{
    for (const QString& scheme : m_Schemes)
        QDesktopServices::unsetUrlHandler(scheme);
}
