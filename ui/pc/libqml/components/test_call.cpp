/*
 * Places a call to a number chosen from the configuration by language. The constructor wraps the
 * number in a temporary contact and makes that the source of an actions provider; without a number
 * or a factory both stay null, and start and followLanguage then do nothing. A language change
 * rewrites the number in the same contact, so the provider keeps its source.
 */
#include "libqml/components/test_call.h"

#include "Providers/factory.h"
#include "libqml/components/panes/temporary_contact.h"
#include "vorn/actions/action.h"
#include "vorn/actions/provider.h"
#include "vorn/configuration/config.h"
#include "vorn/contacts/icontact.h"
#include "vorn/settings/settings_catalogue.h"

#include <QStringList>

namespace QML {

TestCall::TestCall(Providers::Factory* factory, Vorn::Contacts::Contacts* contacts,
    const Vorn::Configuration::Config* config, QObject* parent)
    : QObject(parent)
    , m_Config(config)
{
    const QString number = configuredNumber();
    if (number.isEmpty() || !factory)
        return;
    m_Contact = Panes::createTemporaryContact(contacts, number);
    m_Provider = factory->createActionsProvider(parent, true);
    // Our providers hold only the ids they accept: the two kinds a test call can be.
    m_Provider->setAcceptedActions({Vorn::Actions::Action::Call, Vorn::Actions::Action::VideoCall}, true);
    m_Provider->setActionSource(m_Contact);
}

TestCall::~TestCall()
{
    delete m_Contact;
}

// For "en=100; de=200", de gives 200 and fr gives 100, the first number; the blank after the
// semicolon is trimmed.
QString TestCall::number(const QVariant& pairs, const QString& activeLanguage)
{
    // "language=number" pairs joined by ";".
    const QStringList entries = pairs.toString().split(QLatin1Char(';'), Qt::SkipEmptyParts);
    QString first;
    for (const QString& entry : entries) {
        // An entry without "=" is taken whole as a number with an empty language, so it normally
        // serves only as the fallback.
        const int split = entry.indexOf(QLatin1Char('='));
        const QString language = split < 0 ? QString() : entry.left(split).trimmed();
        const QString number = split < 0 ? entry.trimmed() : entry.mid(split + 1).trimmed();
        // An entry such as "de=" is passed over, so de then falls back to the first number given.
        if (number.isEmpty())
            continue;
        if (language == activeLanguage)
            return number;
        if (first.isEmpty())
            first = number;
    }
    return first;
}

QString TestCall::configuredNumber() const
{
    if (!m_Config)
        return QString();
    return number(m_Config->value(Vorn::Configuration::Id::TestCallNumbers),
        Vorn::readSetting(Vorn::SettingsCatalogue::ActiveLanguage, QStringLiteral("en")));
}

void TestCall::start()
{
    if (!m_Provider)
        return;
    // Looked up at each start, so the choice follows the action's present state; a missing video
    // action counts like a disabled one.
    const Vorn::Actions::Action* video = m_Provider->getActionById(Vorn::Actions::Action::VideoCall);
    m_Provider->trigger(video && video->isEnabled() ? Vorn::Actions::Action::VideoCall : Vorn::Actions::Action::Call);
}

void TestCall::followLanguage()
{
    if (m_Contact)
        m_Contact->setPropertyValue(Panes::kDialledAddressProperty, configuredNumber());
}

} // namespace QML
