#pragma once

#include <QString>

namespace Vorn {
namespace Contacts {
class Contacts;
class IContact;
} // namespace Contacts
} // namespace Vorn

namespace QML {
namespace Panes {

// The contact property that holds the number an action on a temporary contact dials.
constexpr int kDialledAddressProperty = 20;

// A contact that is no member of the user's list, only an action source for the number; the
// caller owns it. Null without a contacts manager.
Vorn::Contacts::IContact* createTemporaryContact(Vorn::Contacts::Contacts* manager, const QString& number);

} // namespace Panes
} // namespace QML
