/*
 * Turns the configured JSON text into groups of links and answers for the addresses in it. The
 * constructor reads the text once: the groups go to the model, the top-level values stay in
 * members. The direct address is kept with its placeholders and filled in each time url() is
 * called, so a new active language or own contact shows in the next answer without reading the
 * text again.
 */
#include "vorn/services/web_button_handler.h"

#include "vorn/configuration/config.h"
#include "vorn/contacts/contacts.h"
#include "vorn/contacts/icontact.h"
#include "vorn/services/web_group.h"
#include "vorn/services/web_groups_model.h"
#include "vorn/sessions/session_manager_base.h"
#include "zu/core/logging/logging.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QUrl>

namespace Vorn {
namespace Services {

namespace {

const QLatin1String MainTarget("main");

// Reads an object of language codes and texts, such as {"en": "Help"}. A missing value, or one
// that is not an object, gives an empty map; a text that is not a string becomes an empty one.
LocalizedText readText(const QJsonValue& value)
{
    LocalizedText text;
    const QJsonObject languages = value.toObject();
    for (auto it = languages.begin(); it != languages.end(); ++it)
        text.insert(it.key(), it.value().toString());
    return text;
}

} // namespace

WebButtonHandler::WebButtonHandler(Vorn::Sessions::SessionManagerBase* session,
    const Vorn::Configuration::Config* configuration, Vorn::Contacts::Contacts* contacts,
    const QString& defaultLanguage, QObject* parent)
    : QObject(parent)
    , m_Session(session)
    , m_Contacts(contacts)
    , m_Model(new WebGroupsModel(this))
    , m_ActiveLanguage(defaultLanguage)
    , m_DefaultLanguage(defaultLanguage)
{
    // Without a configuration there is nothing to parse, and read() ends with its error.
    read(configuration ? configuration->text(Vorn::Configuration::Id::WebButtonLinks) : QString());
}

QAbstractItemModel* WebButtonHandler::model() const
{
    return m_Model;
}

void WebButtonHandler::setActiveLanguage(const QString& language)
{
    // url and tooltip depend on the language, so the signal is sent for a real change only.
    if (language == m_ActiveLanguage)
        return;
    m_ActiveLanguage = language;
    emit activeLanguageChanged();
}

void WebButtonHandler::read(const QString& json)
{
    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(json.toUtf8(), &parseError);
    // A JSON array at the top is refused too. Leaving here keeps the default language from the
    // constructor and an empty model.
    if (!document.isObject()) {
        ZU_LOG_WARNING << "The web links are not configured, or unreadable";
        m_Error = ConfigurationError;
        return;
    }
    const QJsonObject root = document.object();
    m_Direct = root.value(QStringLiteral("direct")).toBool();
    m_Url = root.value(QStringLiteral("url")).toString();
    m_TargetMain = root.value(QStringLiteral("target")).toString() == MainTarget;
    m_Tooltip = readText(root.value(QStringLiteral("tooltip")));
    const QString defaultLanguage = root.value(QStringLiteral("defaultLang")).toString();
    // The language given to the constructor stays the default when the text names none.
    if (!defaultLanguage.isEmpty())
        m_DefaultLanguage = defaultLanguage;

    QList<WebGroup*> groups;
    for (const QJsonValue& groupValue : root.value(QStringLiteral("groups")).toArray()) {
        const QJsonObject object = groupValue.toObject();
        // A group without "expanded" starts open. It has no parent yet; setGroups() makes it the
        // model's child.
        auto* group = new WebGroup(readText(object.value(QStringLiteral("name"))),
            object.value(QStringLiteral("expanded")).toBool(true), nullptr);
        for (const QJsonValue& linkValue : object.value(QStringLiteral("links")).toArray()) {
            const QJsonObject link = linkValue.toObject();
            group->addLink(new WebLink(readText(link.value(QStringLiteral("title"))),
                readText(link.value(QStringLiteral("description"))), link.value(QStringLiteral("url")).toString(),
                link.value(QStringLiteral("target")).toString(), nullptr));
        }
        groups.append(group);
    }
    m_Model->setGroups(groups);
    // The groups are in the model by now, so this error does not keep them from being listed.
    if (m_Direct && m_Url.isEmpty())
        m_Error = ConfigurationError;
}

QString WebButtonHandler::url() const
{
    QString resolved = m_Url;
    resolveUrl(resolved);
    return resolved;
}

void WebButtonHandler::resolveUrl(QString& url) const
{
    // Without an own contact "{user}" is replaced by nothing.
    const Vorn::Contacts::IContact* own = m_Contacts ? m_Contacts->getOwnContact() : nullptr;
    const QString user = own ? own->getJid() : QString();
    // Values go into addresses: encoded, so that they cannot add parameters of their own.
    url.replace(QLatin1String("{user}"), QString::fromLatin1(QUrl::toPercentEncoding(user)));
    // Encoding turns braces into %7B and %7D, so a user address containing "{lang}" is not filled
    // in by this second step.
    url.replace(QLatin1String("{lang}"), QString::fromLatin1(QUrl::toPercentEncoding(m_ActiveLanguage)));
}

} // namespace Services
} // namespace Vorn
