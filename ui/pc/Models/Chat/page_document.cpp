#include "Models/Chat/page_document.h"

#include "libqml/utils/style.h"
#include "zu/core/logging/logging.h"

#include <QFile>

namespace Models {
namespace Chat {

namespace {

const char* const StyleSheetTemplate = ":/windows/CommunicationsWindow/Chat/chatstyle.css.in";

} // namespace

void PageDocument::fillStyleSheet()
{
    QML::Style* style = QML::Style::instance();
    if (!style)
        return;
    QFile file(QString::fromLatin1(StyleSheetTemplate));
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) {
        m_StyleSheet.clear();
        return;
    }
    QString css = QString::fromUtf8(file.readAll());
    if (!style->replaceCssWithStyle(css)) {
        ZU_LOG_WARNING << "FAIL: invalid template date in .css.in";
        return;
    }
    // The sheet sits inside a style element: no markup may end it.
    m_StyleSheet = css.remove(QLatin1Char('<'));
}

QString PageDocument::head() const
{
    // Nothing on the page may reach the network: only the program's own resources load.
    return QStringLiteral("<html><head><meta http-equiv='Content-Security-Policy' content=\"default-src 'none'; "
                          "script-src qrc: 'unsafe-inline'; style-src qrc: 'unsafe-inline'; img-src qrc: data:\">"
                          "<style type='text/css'><!--%1--></style><script language='javascript' "
                          "type='text/javascript' src='qrc:/windows/CommunicationsWindow/Chat/progressbar.js'>"
                          "</script><script language='javascript' type='text/javascript' "
                          "src='qrc:/windows/CommunicationsWindow/Chat/chat.js'></script></head>\n")
        .arg(m_StyleSheet);
}

QString PageDocument::compose(const QString& head, const QString& body, int generation, bool older)
{
    // The list tells the page its generation and whether older entries wait.
    return head
        + QStringLiteral("<body><div id='messagelist' data-generation='%1'%2>")
              .arg(QString::number(generation), older ? QStringLiteral(" data-older='true'") : QString())
        + body + QStringLiteral("</div></body>");
}

void PageDocument::willLoad(const QString& head)
{
    m_Head = head;
    m_Loaded = false;
}

} // namespace Chat
} // namespace Models
