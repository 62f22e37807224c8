/*
 * Reads addresses, names, video and state out of the library's call objects and hands them on as
 * Qt values.
 */
#include "vorn/sip/call_facts.h"

#include "vorn/backend/utils/text_direction.h"

#include <bctoolbox/port.h>
#include <linphone/core.h>

namespace Vorn::Sip::CallFacts {

QString shownAddress(const LinphoneAddress* address)
{
    // The library allocates this text for the caller, so it is copied into uri and then freed with
    // the library's own function.
    char* text = linphone_address_as_string_uri_only(address);
    QString uri = QString::fromUtf8(text);
    bctbx_free(text);
    if (uri.startsWith(QLatin1String("sip:"), Qt::CaseInsensitive))
        uri = uri.mid(4);
    return uri.section(QLatin1Char('?'), 0, 0);
}

QString shownName(const LinphoneAddress* address)
{
    return Utils::withoutReordering(QString::fromUtf8(linphone_address_get_display_name(address))).trimmed();
}

bool carriesVideo(const LinphoneCallParams* params)
{
    return params && linphone_call_params_video_enabled(params);
}

QByteArray callIdOf(LinphoneCall* call)
{
    const LinphoneCallLog* log = linphone_call_get_call_log(call);
    return log ? QByteArray(linphone_call_log_get_call_id(log)) : QByteArray();
}

bool stillUnderWay(LinphoneCall* call)
{
    switch (linphone_call_get_state(call)) {
    case LinphoneCallStateEnd:
    case LinphoneCallStateError:
    case LinphoneCallStateReleased:
        return false;
    default:
        return true;
    }
}

} // namespace Vorn::Sip::CallFacts
