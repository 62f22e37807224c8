#pragma once

#include <QMap>
#include <QObject>
#include <QString>

namespace Vorn {
namespace Services {

// Texts by language code, with a fallback: the active language, else the default, else any.
using LocalizedText = QMap<QString, QString>;
QString localized(const LocalizedText& text, const QString& activeLanguage, const QString& defaultLanguage);

// One link of the web-link pane, as the provider configured it.
class WebLink : public QObject
{
    Q_OBJECT
public:
    WebLink(const LocalizedText& title, const LocalizedText& description, const QString& url, const QString& target,
        QObject* parent);

    Q_INVOKABLE QString getTitle(const QString& activeLanguage, const QString& defaultLanguage) const;
    Q_INVOKABLE QString getDescription(const QString& activeLanguage, const QString& defaultLanguage) const;
    Q_INVOKABLE QString getUrl() const { return m_Url; }
    // "main" opens in the program's pane; anything else in the desktop's browser.
    Q_INVOKABLE QString getTarget() const { return m_Target; }

private:
    LocalizedText m_Title;
    LocalizedText m_Description;
    QString m_Url;
    QString m_Target;
};

} // namespace Services
} // namespace Vorn
