#pragma once

#include "vorn/sim/domain.h"

#include <QString>

namespace Vorn {
namespace Sim {

// The recordings of the users' voice mails. A voice-mail entry of the history names its recording
// ("media", see Service): a file name, relative to the media directory (the fixture file's, when the
// service was loaded from a file), or an absolute path. FetchVoiceMailMedia hands a copy of the
// file's bytes to the client; the file is read at each request, so a test can change or remove it.
//
// Refusals: NotFound for an unknown entry or one without a recording, Unavailable when the file
// cannot be read.
class VoiceMailMediaDomain : public Domain
{
public:
    explicit VoiceMailMediaDomain(DomainHost& host);

    QList<Request::Kind> kinds() const override;
    bool readAccount(const QString& user, const QJsonObject& account, QString* error) override;
    Answer handle(const QString& user, const Request& request) override;
    void fillSignIn(const QString& user, SignInResult& result) const override;

    QString directory() const { return m_Directory; }
    void setDirectory(const QString& directory) { m_Directory = directory; }

private:
    QString m_Directory;
};

} // namespace Sim
} // namespace Vorn
