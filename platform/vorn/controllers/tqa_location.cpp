/*
 * Mirrors one anywhere location of the server and holds local edits of its three detail flags. The
 * base values (description, number, active) change only through update() once the object is built,
 * so the active switch merely sends a request. The flags exist twice: m_Details is what is shown
 * and edited, m_ServerDetails is the last set the server gave. applyDetails() sets both, and
 * restoreDetails() copies the second over the first.
 */
#include "vorn/controllers/tqa_location.h"

#include "vorn/controllers/call_settings_request.h"
#include "zu/core/logging/logging.h"

namespace Vorn {
namespace Controllers {

namespace {

const QString UseDiversionInhibitorKey = QStringLiteral("useDiversionInhibitor");
const QString AnswerConfirmationRequiredKey = QStringLiteral("answerConfirmationRequired");
const QString HalcyraCallControlKey = QStringLiteral("halcyraCallControl");

} // namespace

TqaLocation::TqaLocation(const QVariantMap& record, Requests::RequestChannel* requests, QObject* parent)
    : QObject(parent)
    , m_Id(record.value(QStringLiteral("id")).toInt())
    , m_Requests(requests)
    , m_Description(record.value(QStringLiteral("description")).toString())
    , m_PhoneNumber(record.value(QStringLiteral("phoneNumber")).toString())
    , m_Active(record.value(QStringLiteral("active")).toBool())
{
}

// Delegates with an empty map and no channel, which gives id 0, empty texts and an inactive state.
TqaLocation::TqaLocation(QObject* parent)
    : TqaLocation(QVariantMap(), nullptr, parent)
{
}

void TqaLocation::setActive(bool active)
{
    // No success handler is passed: m_Active is left alone here and follows when update() gets the
    // server's record.
    sendCallSettingsRequest(m_Requests, Backend::Request::SetAnywhereLocationActive,
        {{QStringLiteral("id"), m_Id}, {QStringLiteral("active"), active}}, this, nullptr,
        [this](const Backend::RequestError& error) {
            ZU_LOG_WARNING << "Anywhere location " << m_Id << " not changed: " << int(error.code);
            emit changeFailed(error);
            // A two-way bound check box shows the server's state again.
            emit locationChanged();
        });
}

void TqaLocation::setUseDiversionInhibitor(bool use)
{
    editDetail(&Details::useDiversionInhibitor, use);
}

void TqaLocation::setAnswerConfirmationRequired(bool required)
{
    editDetail(&Details::answerConfirmationRequired, required);
}

void TqaLocation::setHalcyraCallControl(bool control)
{
    editDetail(&Details::halcyraCallControl, control);
}

void TqaLocation::update(const QVariantMap& record)
{
    const QString description = record.value(QStringLiteral("description")).toString();
    const QString phoneNumber = record.value(QStringLiteral("phoneNumber")).toString();
    const bool active = record.value(QStringLiteral("active")).toBool();
    // The three values share one signal, so a record that changes several of them announces them
    // once, after all are stored.
    if (description == m_Description && phoneNumber == m_PhoneNumber && active == m_Active)
        return;
    m_Description = description;
    m_PhoneNumber = phoneNumber;
    m_Active = active;
    emit locationChanged();
}

void TqaLocation::applyDetails(const QVariantMap& details)
{
    // The details map must carry the base values too, because a key it lacks reads as an empty
    // text or false and would overwrite the present value.
    update(details);
    m_ServerDetails.useDiversionInhibitor = details.value(UseDiversionInhibitorKey).toBool();
    m_ServerDetails.answerConfirmationRequired = details.value(AnswerConfirmationRequiredKey).toBool();
    m_ServerDetails.halcyraCallControl = details.value(HalcyraCallControlKey).toBool();
    // Replaces unsaved edits. detailsChanged() follows only if the shown flags differ from the
    // server's.
    setDetails(m_ServerDetails);
}

QVariantMap TqaLocation::details() const
{
    return {{UseDiversionInhibitorKey, m_Details.useDiversionInhibitor},
        {AnswerConfirmationRequiredKey, m_Details.answerConfirmationRequired},
        {HalcyraCallControlKey, m_Details.halcyraCallControl}};
}

void TqaLocation::restoreDetails()
{
    setDetails(m_ServerDetails);
}

void TqaLocation::setDetails(const Details& details)
{
    if (details == m_Details)
        return;
    m_Details = details;
    emit detailsChanged();
}

void TqaLocation::editDetail(bool Details::*member, bool value)
{
    // Works on a copy, so that setDetails() can still compare old with new and stay silent when
    // the flag already had that value.
    Details edited = m_Details;
    edited.*member = value;
    setDetails(edited);
}

} // namespace Controllers
} // namespace Vorn
