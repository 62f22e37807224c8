/*
 * Chooses the text for a language and holds the values of one configured link.
 */
#include "vorn/services/web_link.h"

namespace Vorn {
namespace Services {

QString localized(const LocalizedText& text, const QString& activeLanguage, const QString& defaultLanguage)
{
    // A language that is present wins even if its text is empty; the fallbacks are for missing
    // ones.
    if (text.contains(activeLanguage))
        return text.value(activeLanguage);
    if (text.contains(defaultLanguage))
        return text.value(defaultLanguage);
    // The map is sorted by language code: with only "fr" and "de" given, "de" is taken.
    return text.isEmpty() ? QString() : text.first();
}

WebLink::WebLink(const LocalizedText& title, const LocalizedText& description, const QString& url,
    const QString& target, QObject* parent)
    : QObject(parent)
    , m_Title(title)
    , m_Description(description)
    , m_Url(url)
    , m_Target(target)
{
}

QString WebLink::getTitle(const QString& activeLanguage, const QString& defaultLanguage) const
{
    return localized(m_Title, activeLanguage, defaultLanguage);
}

QString WebLink::getDescription(const QString& activeLanguage, const QString& defaultLanguage) const
{
    return localized(m_Description, activeLanguage, defaultLanguage);
}

} // namespace Services
} // namespace Vorn
