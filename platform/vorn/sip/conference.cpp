#include "vorn/sip/conference.h"

#include "vorn/sip/core.h"
#include "zu/core/logging/logging.h"

#include <utility>

#include <linphone/core.h>

namespace Vorn::Sip {

Conference::Conference(Core& core, QObject* parent)
    : QObject(parent)
    , m_Core(core)
{
}

Conference::~Conference()
{
    for (LinphoneCall* call : m_Legs.keys() + m_Invited.keys())
        linphone_call_unref(call);
    if (m_Conference)
        linphone_conference_unref(m_Conference);
}

QVariantMap Conference::share(int session, bool running)
{
    // The states as the client's web collaboration numbers them: in it with nobody presenting, ended.
    constexpr int Ended = 0;
    constexpr int Joined = 11;
    return {{QStringLiteral("session"), session}, {QStringLiteral("library"), QStringLiteral("new")},
        {QStringLiteral("state"), running ? Joined : Ended}, {QStringLiteral("sessionOwner"), false},
        {QStringLiteral("owner"), false}, {QStringLiteral("floorHolder"), false},
        {QStringLiteral("participantShareAvailable"), false}, {QStringLiteral("participantShareEnabled"), false}};
}

bool Conference::holds(LinphoneCall* call) const
{
    return m_Legs.contains(call) || m_Invited.contains(call);
}

bool Conference::start(
    LinphoneCall* first, const QString& firstAddress, LinphoneCall* second, const QString& secondAddress)
{
    if (m_Conference)
        return false;
    LinphoneCore* core = m_Core.core();
    LinphoneConferenceParams* params = linphone_core_create_conference_params(core);
    linphone_conference_params_enable_audio(params, TRUE);
    linphone_conference_params_enable_video(params, FALSE);
    linphone_conference_params_enable_local_participant(params, TRUE);
    // The conference stays one when a party leaves the user with a single other: it is the window
    // the user has and ends only with its last party.
    linphone_conference_params_enable_one_participant_conference(params, TRUE);
    LinphoneConference* conference = linphone_core_create_conference_with_params(core, params);
    linphone_conference_params_unref(params);
    if (!conference) {
        ZU_LOG_WARNING << "SIP: the library made no conference";
        return false;
    }
    m_Conference = conference; // the reference the library made for us
    m_Held = false;
    if ((first && !add(first, firstAddress)) || (second && !add(second, secondAddress))) {
        // What joined goes back to being the call it was.
        for (LinphoneCall* call : m_Legs.keys()) {
            linphone_core_remove_from_conference(m_Core.core(), call);
            linphone_call_unref(call);
        }
        m_Legs.clear();
        m_Order.clear();
        linphone_conference_terminate(m_Conference);
        linphone_conference_unref(std::exchange(m_Conference, nullptr));
        return false;
    }
    if (first)
        linphone_conference_enter(m_Conference);
    ZU_LOG_INFO << "SIP: conference of " << m_Legs.size() << " parties";
    return true;
}

bool Conference::join(LinphoneCall* call, const QString& address)
{
    if (!m_Conference || holds(call) || !add(call, address))
        return false;
    if (!m_Held)
        linphone_conference_enter(m_Conference);
    emit partiesChanged();
    return true;
}

bool Conference::invite(const QString& address)
{
    if (!m_Conference)
        return false;
    LinphoneAddress* target = linphone_core_interpret_url(m_Core.core(), address.trimmed().toUtf8().constData());
    if (!target)
        return false;
    linphone_address_unref(target);
    // The library places one call at a time: the next party is called once the last answered or not.
    if (!m_Invited.isEmpty()) {
        m_Queued.append(address.trimmed());
        return true;
    }
    return call(address.trimmed());
}

bool Conference::call(const QString& address)
{
    LinphoneCore* core = m_Core.core();
    LinphoneAddress* target = linphone_core_interpret_url(core, address.toUtf8().constData());
    if (!target)
        return false;
    LinphoneCallParams* params = linphone_core_create_call_params(core, nullptr);
    linphone_call_params_enable_video(params, FALSE);
    LinphoneCall* call = m_Core.invite(target, params);
    linphone_call_params_unref(params);
    linphone_address_unref(target);
    if (!call)
        return false;
    m_Invited.insert(linphone_call_ref(call), address);
    ZU_LOG_INFO << "SIP: a party is called to join the conference";
    return true;
}

void Conference::callNext()
{
    while (m_Invited.isEmpty() && !m_Queued.isEmpty()) {
        const QString address = m_Queued.takeFirst();
        if (!call(address))
            emit partyFailed(address, 0);
    }
}

bool Conference::hold(bool held)
{
    if (!m_Conference)
        return false;
    const int status = held ? linphone_conference_leave(m_Conference) : linphone_conference_enter(m_Conference);
    if (status != 0)
        return false;
    m_Held = held;
    return true;
}

void Conference::end()
{
    if (!m_Conference)
        return;
    m_Ending = true;
    m_Queued.clear();
    Core::terminate(m_Invited.keys() + m_Legs.keys());
    // One that nobody was in yet ends at once.
    if (m_Legs.isEmpty() && m_Invited.isEmpty())
        finish();
}

void Conference::onCallState(LinphoneCall* call, int state)
{
    const bool ending = state == LinphoneCallStateEnd || state == LinphoneCallStateError;
    if (m_Invited.contains(call)) {
        if (state == LinphoneCallStateStreamsRunning) {
            const QString address = m_Invited.take(call);
            const bool joined = add(call, address);
            if (!joined)
                linphone_call_terminate(call);
            linphone_call_unref(call);
            if (!joined) {
                emit partyFailed(address, 0);
            } else {
                if (!m_Held)
                    linphone_conference_enter(m_Conference);
                emit partiesChanged();
            }
            callNext();
        } else if (ending) {
            const QString address = m_Invited.take(call);
            const int code = linphone_error_info_get_protocol_code(linphone_call_get_error_info(call));
            linphone_call_unref(call);
            ZU_LOG_INFO << "SIP: a party called to the conference did not join, status " << code;
            // Those the user hung up on while they were called did not fail to join.
            if (!m_Ending)
                emit partyFailed(address, code);
            callNext();
            if (m_Legs.isEmpty() && m_Invited.isEmpty())
                finish();
        }
        return;
    }
    if (m_Legs.contains(call) && ending) {
        remove(call);
        emit partiesChanged();
        if (m_Legs.isEmpty())
            finish();
    }
}

bool Conference::add(LinphoneCall* call, const QString& address)
{
    // What the library answers differs between its versions; the call's conference tells.
    linphone_conference_add_participant(m_Conference, call);
    if (linphone_call_get_conference(call) != m_Conference) {
        ZU_LOG_WARNING << "SIP: the library did not add a call to the conference";
        return false;
    }
    m_Legs.insert(linphone_call_ref(call), address);
    m_Order.append(address);
    return true;
}

void Conference::remove(LinphoneCall* call)
{
    m_Order.removeOne(m_Legs.take(call));
    linphone_call_unref(call);
}

void Conference::finish()
{
    // Hanging up may have ended it already: the library tells some ends at once.
    if (!m_Conference)
        return;
    // Nobody left to talk to: those still being called are not wanted any more.
    const QList<LinphoneCall*> called = m_Invited.keys();
    m_Invited.clear();
    m_Queued.clear();
    for (LinphoneCall* call : called) {
        linphone_call_terminate(call);
        linphone_call_unref(call);
    }
    linphone_conference_terminate(m_Conference);
    linphone_conference_unref(std::exchange(m_Conference, nullptr));
    m_Held = false;
    m_Ending = false;
    ZU_LOG_INFO << "SIP: the conference ended";
    emit ended();
}

} // namespace Vorn::Sip
