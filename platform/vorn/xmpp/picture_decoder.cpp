/*
 * Turns the bytes of a vCard picture into a small PNG, or into an empty array when they are
 * refused or unreadable. toPng checks the format, then the size the header gives, and only then
 * decodes, so that a refused picture costs little. decode runs toPng on the single worker and
 * brings the result back through a future watched on context's thread.
 */
#include "vorn/xmpp/picture_decoder.h"

#include "vorn/presence/presence_data.h"
#include "zu/core/logging/logging.h"

#include <QBuffer>
#include <QFutureInterface>
#include <QFutureWatcher>
#include <QImageReader>
#include <QImageWriter>
#include <QThreadPool>

namespace Vorn {
namespace Xmpp {

namespace {

// One worker keeps the pictures in order and the cost of a flood to one core; it ends when idle.
QThreadPool& worker()
{
    static QThreadPool pool;
    // A static's initialiser runs once, even when two threads arrive together, so the pool has its
    // limit before it takes a job.
    static const bool configured = [] {
        pool.setMaxThreadCount(1);
        pool.setExpiryTimeout(5000);
        return true;
    }();
    Q_UNUSED(configured)
    return pool;
}

bool isAllowedFormat(const QByteArray& format)
{
    return format == "png" || format == "jpeg" || format == "gif";
}

} // namespace

QByteArray PictureDecoder::toPng(const QByteArray& photo)
{
    using Presence::PresenceData;
    if (photo.isEmpty())
        return QByteArray();
    QByteArray data(photo);
    QBuffer buffer(&data);
    buffer.open(QIODevice::ReadOnly);
    // By its content only, whatever type the vCard names.
    const QByteArray format = QImageReader::imageFormat(&buffer);
    if (!isAllowedFormat(format)) {
        ZU_LOG_INFO << "A vCard picture of format '" << QString::fromLatin1(format.left(16)) << "' is not shown";
        return QByteArray();
    }
    QImageReader reader(&buffer, format);
    const QSize size = reader.size();
    if (!size.isValid() || size.width() > MaxSide || size.height() > MaxSide) {
        ZU_LOG_INFO << "A vCard picture is not shown: it says its size is " << size.width() << "x" << size.height();
        return QByteArray();
    }
    // Larger pictures shrink with their proportions kept: 4096x2048 becomes AvatarSize wide and
    // half as high. Smaller ones are not enlarged.
    if (size.width() > PresenceData::AvatarSize || size.height() > PresenceData::AvatarSize)
        reader.setScaledSize(size.scaled(PresenceData::AvatarSize, PresenceData::AvatarSize, Qt::KeepAspectRatio));
    const QImage image = reader.read();
    if (image.isNull())
        return QByteArray();
    QByteArray png;
    QBuffer out(&png);
    out.open(QIODevice::WriteOnly);
    QImageWriter(&out, "PNG").write(image);
    return png;
}

// The watcher is made as a child of context, which Qt allows only on context's own thread, so call
// this there.
void PictureDecoder::decode(const QByteArray& photo, QObject* context, std::function<void(const QByteArray&)> done)
{
    QFutureInterface<QByteArray> promise;
    promise.reportStarted();
    // The watcher lives with context: a result that comes after context has gone reaches nobody.
    auto* watcher = new QFutureWatcher<QByteArray>(context);
    QObject::connect(watcher, &QFutureWatcherBase::finished, context, [watcher, done = std::move(done)] {
        const QByteArray png = watcher->future().resultCount() > 0 ? watcher->result() : QByteArray();
        // Deleted later, since this runs inside the watcher's own signal.
        watcher->deleteLater();
        done(png);
    });
    // Set after the connection, so that a finish cannot slip by unheard.
    watcher->setFuture(promise.future());
    // Copies of a QFutureInterface share one state, so what the worker reports on its copy reaches
    // the watcher. The result goes in before the finish, which is what makes the handler look for
    // it.
    worker().start([promise, photo]() mutable {
        promise.reportResult(toPng(photo));
        promise.reportFinished();
    });
}

} // namespace Xmpp
} // namespace Vorn
