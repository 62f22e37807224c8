#pragma once

#include <QObject>
#include <QString>

// The application's clipboard for QML, with the filters that turn a pasted text into something to
// dial. The clipboard holds whatever anyone copied: the filters keep only the characters a number
// or an address can hold.
class QmlClipboardAdapter : public QObject
{
    Q_OBJECT

public:
    explicit QmlClipboardAdapter(QObject* parent = nullptr);
    ~QmlClipboardAdapter() override;

    // Into the clipboard and, where there is one, the selection.
    Q_INVOKABLE void setText(const QString& text);
    Q_INVOKABLE QString getText() const;
    // Digits and "+" (with allowDtmf also "#", "*" and ","); "+" only as the first character.
    Q_INVOKABLE QString getDialpadText(bool allowDtmf = true) const;
    // A "sip:", "sips:" or "tel:" address keeps the characters an address can hold; anything else
    // is a number and keeps digits, "+", "#", "*" and "-", with "+" only as the first character.
    Q_INVOKABLE QString getPhoneNumberOrTelUri() const;

    static QString dialpadText(const QString& text, bool allowDtmf);
    static QString phoneNumberOrTelUri(const QString& text);
};
