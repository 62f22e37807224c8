/*
 * Keeps one temporary contact's address in step with typed text. The search field and the dial pad
 * write the same property, so the last edit of either decides what is dialled.
 */
#include "libqml/components/panes/dialpad_pane.h"

#include "libqml/components/panes/temporary_contact.h"
#include "vorn/utils/phone_number_parser.h"

namespace QML {
namespace Panes {

DialpadPane::DialpadPane(Vorn::Contacts::Contacts* manager, QObject* parent)
    : QObject(parent)
    , m_DialledNumberContact(createTemporaryContact(manager, QString()))
{
}

DialpadPane::~DialpadPane()
{
    delete m_DialledNumberContact.data();
}

void DialpadPane::setSearchText(const QString& text)
{
    if (m_DialledNumberContact)
        m_DialledNumberContact->setPropertyValue(
            kDialledAddressProperty, Vorn::Utils::PhoneNumberParser::getCallableAddress(text));
}

bool DialpadPane::setDialpadText(const QString& text)
{
    if (text != m_DialpadText) {
        m_DialpadText = text;
        emit dialpadTextChanged();
    }
    if (!m_DialledNumberContact)
        return false;
    // An invalid number is stored as an empty address, so that one typed earlier does not stay
    // behind as the number to dial.
    const QString number = Vorn::Utils::PhoneNumberParser::normalizePhoneNumber(text);
    m_DialledNumberContact->setPropertyValue(
        kDialledAddressProperty, Vorn::Utils::PhoneNumberParser::isValidPhoneNumber(number) ? number : QString());
    return true;
}

} // namespace Panes
} // namespace QML
