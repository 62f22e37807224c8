/*
 * Holds one location's id, number and confirmation flag, and sends each change, whether a local
 * edit or a server record, through set(), so that one signal announces both properties.
 */
#include "vorn/controllers/simultaneous_ring_detail.h"

namespace Vorn {
namespace Controllers {

namespace {

const QString IdKey = QStringLiteral("id");
const QString PhoneNumberKey = QStringLiteral("phoneNumber");
const QString ActiveKey = QStringLiteral("active");

} // namespace

SimultaneousRingDetail::SimultaneousRingDetail(const QVariantMap& record, QObject* parent)
    : QObject(parent)
    , m_Id(record.value(IdKey).toInt())
    , m_PhoneNumber(record.value(PhoneNumberKey).toString())
    , m_Active(record.value(ActiveKey).toBool())
{
}

void SimultaneousRingDetail::setPhoneNumber(const QString& phoneNumber)
{
    set(phoneNumber, m_Active);
}

void SimultaneousRingDetail::setActive(bool active)
{
    set(m_PhoneNumber, active);
}

// The id is not read again: the caller must pass the record of this same location. A missing key
// reads as an empty number or false.
void SimultaneousRingDetail::update(const QVariantMap& record)
{
    set(record.value(PhoneNumberKey).toString(), record.value(ActiveKey).toBool());
}

QVariantMap SimultaneousRingDetail::toMap() const
{
    return {{IdKey, m_Id}, {PhoneNumberKey, m_PhoneNumber}, {ActiveKey, m_Active}};
}

void SimultaneousRingDetail::set(const QString& phoneNumber, bool active)
{
    // Unchanged values stay silent, so a repeated server record causes no needless refresh.
    if (phoneNumber == m_PhoneNumber && active == m_Active)
        return;
    m_PhoneNumber = phoneNumber;
    m_Active = active;
    emit detailChanged();
}

} // namespace Controllers
} // namespace Vorn
