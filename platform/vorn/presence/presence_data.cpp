/*
 * Holds one contact's presence values and keeps reports apart from wishes. update() and
 * updateAvatar() store what they are given and signal a change; the publishing methods only emit
 * request signals, and setLocation() stores without a signal. A picture chosen by path is checked,
 * scaled down and encoded as PNG before it is passed on.
 */
#include "vorn/presence/presence_data.h"

#include "zu/core/logging/logging.h"

#include <QBuffer>
#include <QFileInfo>
#include <QImageReader>
#include <QUrl>

namespace Vorn {
namespace Presence {

namespace {

// Beyond this a picture is not worth decoding for a 96 pixel avatar.
constexpr int MaxAvatarSourceSide = 8192;

// The local file a path or URL names; empty for any other scheme.
QString localPath(const QString& path)
{
    const QUrl url(path);
    // A one-letter scheme is a drive letter, not a scheme.
    if (url.scheme().size() > 1)
        return url.isLocalFile() ? url.toLocalFile() : QString();
    return path;
}

} // namespace

PresenceData::PresenceData(QObject* parent)
    : QObject(parent)
{
}

QPixmap PresenceData::getAvatar() const
{
    return QPixmap::fromImage(m_Avatar);
}

void PresenceData::update(int state, const QString& statusText, const QString& location, const QDateTime& date)
{
    if (state == m_State && statusText == m_StatusText && location == m_Location && date == m_Date)
        return;
    m_State = state;
    m_StatusText = statusText;
    m_Location = location;
    // Compared before m_Date is overwritten. The age restarts only with a different date: a report
    // that changes just the state hands the old date back, and restarting then would make
    // currentDate() jump back. With 10:00 given and five minutes elapsed, it must go on saying
    // 10:05.
    if (date != m_Date)
        m_DateAge.start();
    m_Date = date;
    emit presenceStateChanged();
}

QDateTime PresenceData::currentDate() const
{
    if (!m_Date.isValid() || !m_DateAge.isValid())
        return m_Date;
    return m_Date.addMSecs(m_DateAge.elapsed());
}

void PresenceData::updateAvatar(const QImage& avatar)
{
    if (avatar == m_Avatar)
        return;
    m_Avatar = avatar;
    emit avatarChanged();
}

void PresenceData::publishInternalPresence(int state, bool automatic)
{
    emit publishRequested(state, automatic);
}

void PresenceData::setStatusText(const QString& text)
{
    if (text != m_StatusText)
        emit statusTextRequested(text);
}

QImage PresenceData::loadAvatar(const QString& path)
{
    const QString local = localPath(path);
    if (local.isEmpty() || !QFileInfo(local).isFile())
        return QImage();
    QImageReader reader(local);
    // Asked before read(), so an oversized picture is turned away before its pixels are decoded. A
    // format that cannot tell its size this way gives an invalid one and is turned away as well.
    const QSize size = reader.size();
    if (!size.isValid() || size.width() > MaxAvatarSourceSide || size.height() > MaxAvatarSourceSide)
        return QImage();
    QImage image = reader.read();
    if (image.isNull())
        return image;
    // Smaller pictures are not enlarged. The longer side becomes AvatarSize: at 96, a 400 x 200
    // picture ends as 96 x 48.
    if (image.width() > AvatarSize || image.height() > AvatarSize)
        image = image.scaled(AvatarSize, AvatarSize, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    return image;
}

bool PresenceData::setAvatarPath(const QString& path)
{
    if (path.isEmpty()) {
        emit avatarRequested(QByteArray());
        return true;
    }
    const QImage image = loadAvatar(path);
    if (image.isNull()) {
        ZU_LOG_WARNING << "Not a local image file; the picture stays";
        return false;
    }
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    emit avatarRequested(png);
    return true;
}

void PresenceData::setLocation(const Vorn::Utils::Location::Info& info)
{
    m_LocationInfo = info;
}

} // namespace Presence
} // namespace Vorn
