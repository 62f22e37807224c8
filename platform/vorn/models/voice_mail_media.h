#pragma once

#include "vorn/requests/request_channel.h"

#include <QObject>
#include <QPointer>
#include <QString>

#include <memory>

class QTemporaryFile;

namespace Vorn {
namespace Models {

// A voice mail's recording, fetched from the service into a temporary file of the program's that
// is removed when this object goes (with its history entry, at the latest at the session's end).
class VoiceMailMedia : public QObject
{
    Q_OBJECT
public:
    enum Failure {
        Refused, // the service did not hand it over
        NotWritten, // the local copy could not be written
    };
    Q_ENUM(Failure)

    VoiceMailMedia(Vorn::Requests::RequestChannel* requests, const QString& entryId, QObject* parent);
    ~VoiceMailMedia() override;

    // Asks the service once; fetched() or failed() follows. Nothing while a fetch runs.
    void fetch();
    bool isFetching() const { return m_Fetching; }
    bool isFetched() const;
    // The local copy; empty until fetched.
    QString path() const;
    qint64 size() const;
    // Copies the local copy to path, replacing a file there; false when that fails.
    bool saveCopy(const QString& path) const;

signals:
    void fetched();
    void failed(Vorn::Models::VoiceMailMedia::Failure failure);

private:
    void onFetched(const QVariant& result);
    void onRefused();

    QPointer<Vorn::Requests::RequestChannel> m_Requests;
    QString m_EntryId;
    std::unique_ptr<QTemporaryFile> m_File;
    bool m_Fetching = false;
};

} // namespace Models
} // namespace Vorn
