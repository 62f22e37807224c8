#include "vorn/controllers/simultaneous_ring_detail.h"

namespace Vorn {
namespace Controllers {

SimultaneousRingDetail::SimultaneousRingDetail(const QVariantMap& record, QObject* parent)
    : QObject(parent)
    , m_Id(record.value(QStringLiteral("id")).toInt())
    , m_PhoneNumber(record.value(QStringLiteral("phoneNumber")).toString())
{
}

void SimultaneousRingDetail::update(const QVariantMap& record)
{
    const QString phoneNumber = record.value(QStringLiteral("phoneNumber")).toString();
    if (phoneNumber == m_PhoneNumber)
        return;
    m_PhoneNumber = phoneNumber;
    emit detailChanged();
}

} // namespace Controllers
} // namespace Vorn
