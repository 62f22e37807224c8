/*
 * Reads and writes the system clipboard and reduces pasted text to characters that can be dialled.
 * The filtering getters fetch the text and pass it to static functions, which work on any string
 * without touching the clipboard. Numbers go through keepOnly and then leadingPlusOnly.
 */
#include "libqml/items/qml_clipboard_adapter.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QRegularExpression>

namespace {

QString keepOnly(const QString& text, const QString& allowed)
{
    QString kept;
    kept.reserve(text.size());
    for (const QChar c : text) {
        if (allowed.contains(c))
            kept.append(c);
    }
    return kept;
}

// A "+" means an international number only in front.
QString leadingPlusOnly(const QString& text)
{
    QString kept;
    kept.reserve(text.size());
    for (int i = 0; i < text.size(); ++i) {
        if (i == 0 || text.at(i) != QLatin1Char('+'))
            kept.append(text.at(i));
    }
    return kept;
}

} // namespace

QmlClipboardAdapter::QmlClipboardAdapter(QObject* parent)
    : QObject(parent)
{
}

QmlClipboardAdapter::~QmlClipboardAdapter() = default;

void QmlClipboardAdapter::setText(const QString& text)
{
    QClipboard* clipboard = QGuiApplication::clipboard();
    clipboard->setText(text, QClipboard::Clipboard);
    if (clipboard->supportsSelection())
        clipboard->setText(text, QClipboard::Selection);
}

QString QmlClipboardAdapter::getText() const
{
    return QGuiApplication::clipboard()->text();
}

QString QmlClipboardAdapter::getDialpadText(bool allowDtmf) const
{
    return dialpadText(getText(), allowDtmf);
}

QString QmlClipboardAdapter::getPhoneNumberOrTelUri() const
{
    return phoneNumberOrTelUri(getText());
}

QString QmlClipboardAdapter::dialpadText(const QString& text, bool allowDtmf)
{
    const QString allowed = allowDtmf ? QStringLiteral("1234567890+#*,") : QStringLiteral("1234567890+");
    // The order matters: "(+12) 3-4" first becomes "+1234" and keeps its plus, whereas checking
    // the plus first would find it at index 1 and drop it.
    return leadingPlusOnly(keepOnly(text, allowed));
}

QString QmlClipboardAdapter::phoneNumberOrTelUri(const QString& text)
{
    static const QRegularExpression uriScheme(QStringLiteral("^(sip|sips|tel):"));
    // The hyphen stands last in the class so that it is taken literally and not as a range.
    static const QRegularExpression notInUri(QStringLiteral("[^a-zA-Z0-9@.+;=:-]"));
    QString trimmed = text.trimmed();
    // The scheme must be at the very start, hence the trimming above: " tel:+1 (23)" becomes
    // "tel:+123".
    if (uriScheme.match(trimmed).hasMatch())
        return trimmed.remove(notInUri);
    return leadingPlusOnly(keepOnly(trimmed, QStringLiteral("1234567890+#*-")));
}
