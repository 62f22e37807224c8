/*
 * Answers a request for a voice mail's recording with the file's bytes and name. handle looks up
 * the entry in the user's history, resolves the file name it holds against the directory set
 * through setDirectory, and reads the file; no recording is kept between requests.
 */
#include "vorn/sim/voice_mail_media_domain.h"

#include "vorn/sim/domain_host.h"
#include "vorn/sim/history_domain.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace Vorn {
namespace Sim {

VoiceMailMediaDomain::VoiceMailMediaDomain(DomainHost& host)
    : Domain(host)
{
}

QList<Request::Kind> VoiceMailMediaDomain::kinds() const
{
    return {Request::FetchVoiceMailMedia};
}

bool VoiceMailMediaDomain::readAccount(const QString&, const QJsonObject&, QString*)
{
    // The recordings are named by the history entries (HistoryDomain reads them).
    return true;
}

Domain::Answer VoiceMailMediaDomain::handle(const QString& user, const Request& request)
{
    if (!kinds().contains(request.kind))
        return Domain::handle(user, request);
    const QString id = request.payload.value(QStringLiteral("id")).toString();
    QString media;
    for (const History::Record& record : host().history().of(user).records) {
        // The type must match as well, so the id of another kind of entry finds no recording.
        if (record.id == id && record.type == History::Record::VoiceMail) {
            media = record.media;
            break;
        }
    }
    if (media.isEmpty())
        return {QVariant(), RequestError(RequestError::NotFound, QStringLiteral("no recording for %1").arg(id))};
    // filePath returns an absolute name unchanged, so the directory counts for relative ones only.
    QFile file(QDir(m_Directory).filePath(media));
    if (!file.open(QIODevice::ReadOnly))
        return {QVariant(), RequestError(RequestError::Unavailable, QStringLiteral("cannot read %1").arg(media))};
    // The name is only the last part of the path: "mails/a.wav" is answered as "a.wav".
    const QVariantMap result {
        {QStringLiteral("data"), file.readAll()}, {QStringLiteral("name"), QFileInfo(media).fileName()}};
    return {result, RequestError()};
}

void VoiceMailMediaDomain::fillSignIn(const QString&, SignInResult&) const { }

} // namespace Sim
} // namespace Vorn
