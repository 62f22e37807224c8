/*
 * Keeps a table of named colours and a font family, fills style sheet placeholders from it and
 * moves it to and from CSV files. Construction builds the table from grouped defaults and copies
 * it; setDefaults() later returns to that copy. Entries are text after setColor() but QColor after
 * inverting or randomizing, so lookups, comparisons, placeholders and the export go through
 * valueText() to get one text form. Changes to the table are announced through colorsChanged(),
 * those of the font through fontFamilyChanged(). An import feeds its colours through setColor(),
 * so a file meets the same acceptance check as a single edit.
 */
#include "libqml/utils/style.h"

#include "Utils/text/constants.h"
#include "zu/core/logging/logging.h"

#include <QFile>
#include <QMap>
#include <QRegularExpression>
#include <QSet>
#include <QTime>

namespace QML {

namespace {

Style* s_Instance = nullptr;

const QString ColorPlaceholderStart = QStringLiteral("%%colors:");
const QString PlaceholderEnd = QStringLiteral("%%");
const QString FontPlaceholder = QStringLiteral("%%font:defaultFontFamily%%");
const QString MissingColor = QStringLiteral("#ff0000");
const QString Transparent = QStringLiteral("transparent");

// Groups names by starting value. "#f78f1e" and "#F78F1E" are separate groups because the spelling
// is kept, though both mean the same colour.
struct DefaultGroup
{
    const char* value;
    QStringList names;
};

// Values stay exactly as written, letter case included: exports and QML show them as they are.
const QList<DefaultGroup>& defaultGroups()
{
    static const QList<DefaultGroup> groups = {
        {"#f78f1e",
            {"group1_color_hover", "historyTabActive", "group4_color_active", "loginHighlightText",
                "dialpadPrimaryButton", "group1_color_active", "highlightText", "group2_color_hover", "defaultButton",
                "activeBackground", "group4_color_hover", "group2_color_active"}},
        {"#F78F1E", {"activeIndicator"}},
        {"#FFFFFF",
            {"darkTextShadow", "infoBadgeActiveText", "whiteBackground", "infoBadge", "toasterBackground", "whiteText",
                "inputFieldBackground", "loginBackground", "whiteDivider", "dialpadSecondaryButton"}},
        {"#ffffff",
            {"group6_color_active", "dialpadSecondaryHoverButton", "dialpadSecondaryActiveColor",
                "group6_color_normal"}},
        {"#c00000",
            {"group3_color_active_hover", "dialpadPrimaryActiveColor", "errorText", "group3_color_normal",
                "group3_color_active", "declineButton"}},
        {"#f7bd2f",
            {"group1_color_active_hover", "group2_color_active_hover", "hoverButton", "dialpadPrimaryHoverButton",
                "group4_color_active_hover"}},
        {"#4E4E4E", {"darkText", "darkBackground", "loginDarkText", "sliderColor", "infoBadgeText"}},
        {"#000000", {"group5_color_hover", "toasterText", "alternativeWhiteText", "blackBackground", "blackText"}},
        {"#eeeeee",
            {"dialpadHoverButtonBackground", "dialpadActiveButtonBackground", "group6_color_active_hover",
                "group6_color_hover"}},
        {"#f8f8f8", {"leftBarBackground", "leftBarActiveButtonBackground", "leftBarHoverButtonBackground"}},
        {"#CCCCCC", {"lightText", "loginDivider", "mediumDivider"}},
        {"#eaeaea", {"bottomBarHoverButtonBackground", "bottomBarBackground", "bottomBarActiveButtonBackground"}},
        {"#868686", {"loginMediumText", "mediumText", "inputFieldPlaceholder"}},
        {"#545454", {"group5_color_active", "group5_color_normal", "group4_color_normal"}},
        {"#6B6B6B", {"listSecondLineText", "listSecondLineActiveText"}},
        {"#F1F1F1", {"contactListDivider", "lightDivider"}},
        {"#FFF1E2", {"lightActiveBackground", "lightChatBackground"}},
        {"#FDFDFD", {"mediumBackground"}},
        {"#C4C4C4", {"historyTabHover"}},
        {"#ff3b30", {"infoBadgeActive"}},
        {"#983715", {"group3_color_hover"}},
        {"transparent", {"transparentBackground"}},
        {"#F7F7F7", {"lightBackground"}},
        {"#454545", {"group2_color_normal"}},
        {"#D9D9D9", {"historyTab"}},
        {"#D5D5D5", {"hoverBackground"}},
        {"#7ac043", {"replyButton"}},
        {"#fff0e5", {"errorBgColor"}},
        {"#282828", {"group5_color_active_hover"}},
        {"#333333", {"inputFieldText"}},
        {"#FF0000", {"redText"}},
        {"#E2E2E2", {"darkDivider"}},
        {"#757575", {"group1_color_normal"}},
    };
    return groups;
}

// The value as text: stored strings as they are, QColor values as "#rrggbb" in lower case.
QString valueText(const QVariant& value)
{
    // invertAll() and randomizeAll() store QColor values. This form drops alpha: a QColor of 247,
    // 143, 30 reads "#f78f1e".
    if (value.userType() == QMetaType::QColor)
        return value.value<QColor>().name(QColor::HexRgb);
    return value.toString();
}

// "#ff3b30" has 7 characters and passes, "#80ff3b30" has 9 and is refused. Names such as
// "transparent" pass, because the length limit applies to the "#" form alone.
bool isAcceptedColor(const QString& text)
{
    // QColor also takes "#aarrggbb" and longer forms, which the palette's users do not understand.
    return QColor::isValidColor(text) && !(text.startsWith(QLatin1Char('#')) && text.size() > 7);
}

} // namespace

Style::Style(QObject* parent)
    : QObject(parent)
    , m_FontFamily(Constants::DefaultFontFamily)
    , m_Random(quint32(QTime::currentTime().msec()))
{
    s_Instance = this;
    setDefaultColors();
    // Must follow setDefaultColors(), since setDefaults() restores this copy.
    m_Defaults = m_Colors;
}

// Destroying an older palette leaves a newer one registered, because only the current instance
// clears the pointer.
Style::~Style()
{
    // Nobody may reach a destroyed palette.
    if (s_Instance == this)
        s_Instance = nullptr;
}

Style* Style::instance()
{
    return s_Instance;
}

void Style::setDefaultColors()
{
    for (const DefaultGroup& group : defaultGroups())
        for (const QString& name : group.names)
            setColor(name, QString::fromLatin1(group.value));
}

void Style::setFontFamily(const QVariant& fontFamily)
{
    if (m_FontFamily == fontFamily)
        return;
    m_FontFamily = fontFamily;
    emit fontFamilyChanged();
}

QColor Style::color(const QString& name) const
{
    const auto it = m_Colors.constFind(name);
    if (it == m_Colors.constEnd())
        return QColor();
    return QColor(valueText(*it));
}

// Stores text, even when handed a QColor. An unknown name with an accepted value becomes a new
// entry, which lasts until setDefaults() replaces the whole map.
void Style::setColor(const QString& name, const QVariant& val)
{
    const QString text = val.toString();
    const auto it = m_Colors.constFind(name);
    // The comparison is by spelling: replacing "#ffffff" with "#FFFFFF" counts as a change, since
    // the text is shown and exported as written.
    if (it != m_Colors.constEnd() && valueText(*it) == text)
        return;

    // A refused value never enters a new name, so placeholders for it keep their fallback.
    if (isAcceptedColor(text))
        m_Colors.insert(name, text);
    else
        ZU_LOG_DEBUG << "invalid color: " << text;
    // Also on refusal: an editor showing the refused text re-reads the kept value.
    emit colorsChanged();
}

void Style::setDefaults()
{
    m_Colors = m_Defaults;
    emit colorsChanged();
    setFontFamily(Constants::DefaultFontFamily);
}

void Style::invertAll()
{
    for (auto it = m_Colors.begin(); it != m_Colors.end(); ++it) {
        const QString text = valueText(*it);
        // Inverting this value would give white with alpha 0, which valueText() would then write
        // as the opaque "#ffffff".
        if (text == Transparent)
            continue;
        QColor color(text);
        // The mask flips red, green and blue and leaves alpha alone: "#F78F1E" becomes "#0870e1".
        // A second call restores the colour, but in lower case.
        color.setRgba(color.rgba() ^ 0xffffffu);
        *it = color;
    }
    emit colorsChanged();
}

void Style::randomizeAll()
{
    // Colours already handed out in this call. A repeat is drawn again, so no two randomized
    // entries share a colour, even where their defaults did.
    QSet<QRgb> used;
    for (auto it = m_Colors.begin(); it != m_Colors.end(); ++it) {
        if (valueText(*it) == Transparent)
            continue;
        QColor color;
        // The mask keeps the 24 colour bits, and setRgb() makes the result opaque.
        do
            color.setRgb(m_Random.generate() & 0xffffffu);
        while (used.contains(color.rgb()));
        used.insert(color.rgb());
        *it = color;
    }
    emit colorsChanged();
}

// Works in place from left to right. When a closing "%%" is missing, the colour placeholders
// before that point have already been filled.
bool Style::replaceCssWithStyle(QString& css) const
{
    int from = 0;
    for (;;) {
        const int start = css.indexOf(ColorPlaceholderStart, from);
        if (start < 0)
            break;
        const int nameStart = start + ColorPlaceholderStart.size();
        const int end = css.indexOf(PlaceholderEnd, nameStart);
        if (end < 0)
            return false;
        const QString name = css.mid(nameStart, end - nameStart);
        // For "color: %%colors:redText%%", start is 7, nameStart 16 and end 23, so 23 + 2 - 7 = 18
        // characters are replaced.
        const int placeholderLength = end + PlaceholderEnd.size() - start;
        QString value;
        const auto it = m_Colors.constFind(name);
        if (it != m_Colors.constEnd()) {
            value = valueText(*it);
        } else {
            value = MissingColor;
            ZU_LOG_DEBUG << "!!!color " << css.mid(start, placeholderLength) << " not found, using default";
        }
        css.replace(start, placeholderLength, value);
        // Continues behind the inserted value, whose length may differ from the placeholder's. In
        // the example "#FF0000" moves from to 14, so inserted text is not scanned again.
        from = start + value.size();
    }
    css.replace(FontPlaceholder, m_FontFamily.toString());
    return true;
}

void Style::exportCsv(const QString& filename, bool exportFont)
{
    QMap<QString, QString> lines;
    for (auto it = m_Colors.constBegin(); it != m_Colors.constEnd(); ++it)
        lines.insert(it.key(), valueText(*it));
    if (exportFont)
        lines.insert(Constants::DefaultFontFamilyKey, m_FontFamily.toString());

    QString text;
    for (auto it = lines.constBegin(); it != lines.constEnd(); ++it)
        text += it.key() + QLatin1Char(',') + *it + QLatin1String("\r\n");

    QFile file(filename);
    // Without the Text flag Qt writes the line endings unchanged on every platform.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        ZU_LOG_WARNING << "cannot write colour file " << filename << ": " << file.errorString();
        return;
    }
    const QByteArray data = text.toUtf8();
    // write() may only fill the buffer, so flush() is needed to bring out errors such as a full
    // disk.
    if (file.write(data) != data.size() || !file.flush())
        ZU_LOG_WARNING << "cannot write colour file " << filename << ": " << file.errorString();
}

void Style::importCsv(const QString& filename)
{
    QFile file(filename);
    if (!file.open(QIODevice::ReadOnly)) {
        ZU_LOG_WARNING << "cannot read colour file " << filename << ": " << file.errorString();
        return;
    }
    const QString text = QString::fromUtf8(file.readAll());

    // Collected first, so that of repeated names only the last row is applied. The rows then take
    // effect in name order, not file order.
    QMap<QString, QString> entries;
    // Splitting at either character copes with CR, LF and CRLF endings; the empty part inside a
    // CRLF pair is skipped.
    static const QRegularExpression lineBreak(QStringLiteral("[\r\n]"));
    for (const QString& line : text.split(lineBreak, Qt::SkipEmptyParts)) {
        const QStringList parts = line.split(QLatin1Char(','));
        // A row needs exactly one comma; others are skipped without a message.
        if (parts.size() == 2)
            entries.insert(parts.at(0), parts.at(1));
    }

    for (auto it = entries.constBegin(); it != entries.constEnd(); ++it) {
        if (it.key() == Constants::DefaultFontFamilyKey) {
            // Signalled even when unchanged, so that the editor reveals its font row.
            m_FontFamily = *it;
            emit fontFamilyChanged();
        } else {
            setColor(it.key(), *it);
        }
    }
}

} // namespace QML
