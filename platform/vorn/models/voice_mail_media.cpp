#include "vorn/models/voice_mail_media.h"

#include "zu/core/logging/logging.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryFile>
#include <QTimer>

namespace Vorn {
namespace Models {

VoiceMailMedia::VoiceMailMedia(Requests::RequestChannel* requests, const QString& entryId, QObject* parent)
    : QObject(parent)
    , m_Requests(requests)
    , m_EntryId(entryId)
{
}

VoiceMailMedia::~VoiceMailMedia() = default;

void VoiceMailMedia::fetch()
{
    if (m_Fetching)
        return;
    m_Fetching = true;
    if (!m_Requests) {
        // Answer later, as the service would.
        QTimer::singleShot(0, this, &VoiceMailMedia::onRefused);
        return;
    }
    m_Requests->send(
        Backend::Request::FetchVoiceMailMedia, {{QStringLiteral("id"), m_EntryId}}, this,
        [this](const QVariant& result) { onFetched(result); },
        [this](const Backend::RequestError& error) {
            ZU_LOG_WARNING << "Voice mail " << m_EntryId << " not fetched: " << error.text;
            onRefused();
        });
}

bool VoiceMailMedia::isFetched() const
{
    return m_File != nullptr;
}

QString VoiceMailMedia::path() const
{
    return m_File ? m_File->fileName() : QString();
}

qint64 VoiceMailMedia::size() const
{
    return m_File ? m_File->size() : 0;
}

bool VoiceMailMedia::saveCopy(const QString& path) const
{
    if (!m_File || path.isEmpty())
        return false;
    // Copy beside the target first, so that a failed copy never leaves half a file in its place.
    const QString partial = path + QStringLiteral(".part");
    QFile::remove(partial);
    if (!QFile::copy(m_File->fileName(), partial))
        return false;
    if (QFile::exists(path) && !QFile::remove(path)) {
        QFile::remove(partial);
        return false;
    }
    return QFile::rename(partial, path);
}

void VoiceMailMedia::onFetched(const QVariant& result)
{
    m_Fetching = false;
    const QVariantMap media = result.toMap();
    const QByteArray data = media.value(QStringLiteral("data")).toByteArray();
    // The suffix helps the player's type detection; the service's name is not trusted beyond it.
    QString suffix = QFileInfo(media.value(QStringLiteral("name")).toString()).suffix();
    suffix.remove(QRegularExpression(QStringLiteral("[^A-Za-z0-9]")));
    // Qt answers an empty path when the temporary directory is unusable: never the working directory.
    const QString directory = QDir::tempPath();
    auto file = std::make_unique<QTemporaryFile>(
        QDir(directory).filePath(QStringLiteral("zarn-voicemail-XXXXXX.") + suffix.left(8)));
    if (directory.isEmpty() || !file->open() || file->write(data) != data.size() || !file->flush()) {
        ZU_LOG_WARNING << "Voice mail " << m_EntryId << " not written: " << file->errorString();
        emit failed(NotWritten);
        return;
    }
    file->close();
    m_File = std::move(file);
    emit fetched();
}

void VoiceMailMedia::onRefused()
{
    m_Fetching = false;
    emit failed(Refused);
}

} // namespace Models
} // namespace Vorn
