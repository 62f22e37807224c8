/*
 * Shows as much of the first line of a text as fits the label's width and offers a longer version
 * as the tool tip. The full text is kept apart from what QLabel holds, so that each resize elides
 * from the original. setText refreshes both versions, a resize just the visible one.
 */
#include "Widgets/cutting_label.h"

#include "vorn/settings/settings_catalogue.h"

#include <QGuiApplication>
#include <QScreen>
#include <QTextDocument>

namespace Widgets {

namespace {

// Breaks every line wider than maxWidth into chunks of equal character count. A last chunk
// shorter than the others stays with the one before when that one leaves room for it.
void wrapLongLines(QString& text, const QFontMetrics& metrics, int maxWidth)
{
    if (maxWidth <= 0)
        return;
    const QStringList lines = text.split(QLatin1Char('\n'));
    // Start of the current line within text, which grows with every inserted line feed while lines
    // keeps the original split.
    int offset = 0;
    for (const QString& line : lines) {
        const int length = line.size();
        if (length == 0) {
            offset += 1;
            continue;
        }
        const int width = metrics.horizontalAdvance(line);
        if (width > maxWidth) {
            // 100 characters 900 px wide with a limit of 400 make 3 parts of 33; the single
            // character left over joins the last part if that is narrower than 400. With more
            // parts than characters chunk is 0 and the line stays whole.
            const int chunk = length / (width / maxWidth + 1);
            for (int position = chunk; chunk > 0 && position < length; position += chunk) {
                const bool shortRest = length - position < chunk;
                if (shortRest && metrics.horizontalAdvance(line.mid(position - chunk, chunk)) < maxWidth)
                    continue;
                text.insert(offset + position, QLatin1Char('\n'));
                offset += 1;
            }
        }
        offset += length + 1;
    }
}

// An elided or shortened text may end inside a tag, which would break the markup.
QString withoutUnfinishedTag(const QString& text)
{
    const int open = text.lastIndexOf(QLatin1Char('<'));
    if (open >= 0 && text.indexOf(QLatin1Char('>'), open) < 0)
        return text.left(open);
    return text;
}

} // namespace

CuttingLabel::CuttingLabel(const QString& text, QWidget* parent, Qt::WindowFlags flags)
    : QLabel(parent, flags)
    , m_MaxToolTipLength(Vorn::readSetting(Vorn::SettingsCatalogue::MaxToolTipLength))
{
    // Set before the text, because setText checks the format.
    setTextFormat(Qt::PlainText);
    setMinimumSize(40, 20);
    setText(text);
}

QSize CuttingLabel::sizeHint() const
{
    // Measured on the full text; the elided one would keep a shortened label from asking for more
    // room.
    return fontMetrics().size(Qt::TextSingleLine, m_FullText);
}

QSize CuttingLabel::minimumSizeHint() const
{
    return minimumSize();
}

void CuttingLabel::setText(const QString& text)
{
    m_FullText = text;
    setToolTip(toolTipText());
    showElidedText();
}

void CuttingLabel::resizeEvent(QResizeEvent* event)
{
    QLabel::resizeEvent(event);
    showElidedText();
}

QString CuttingLabel::toolTipText() const
{
    QString tip = m_FullText;
    // A limit of 0 or less means no shortening.
    if (m_MaxToolTipLength > 0 && m_MaxToolTipLength < tip.size()) {
        tip.truncate(m_MaxToolTipLength);
        while (tip.endsWith(QLatin1Char(' ')))
            tip.chop(1);
        if (!tip.isEmpty())
            tip += tr("...");
    }
    // Wrapping follows the shortening, so inserted line feeds do not count towards the limit.
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        wrapLongLines(tip, fontMetrics(), int(screen->geometry().width() * 0.5));
    if (showsRichText(tip))
        return withoutUnfinishedTag(tip);
    // Tool tips take anything that looks like markup for markup; plain text must stay plain.
    if (Qt::mightBeRichText(tip))
        return Qt::convertFromPlainText(tip, Qt::WhiteSpacePre);
    return tip;
}

void CuttingLabel::showElidedText()
{
    QString shown = fontMetrics().elidedText(m_FullText, Qt::ElideRight, width());
    const int lineFeed = shown.indexOf(QLatin1Char('\n'));
    if (lineFeed >= 0)
        shown = shown.left(lineFeed) + tr("...");
    if (showsRichText(shown))
        shown = withoutUnfinishedTag(shown);
    // The base method is needed here: this class's own setText would replace the full text with
    // the elided one and call back into this method.
    QLabel::setText(shown);
}

bool CuttingLabel::showsRichText(const QString& text) const
{
    return textFormat() == Qt::RichText || (textFormat() == Qt::AutoText && Qt::mightBeRichText(text));
}

} // namespace Widgets
