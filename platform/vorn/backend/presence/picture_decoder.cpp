#include "vorn/backend/presence/picture_decoder.h"

#include "zu/core/logging/logging.h"

#include <QBuffer>
#include <QFutureInterface>
#include <QFutureWatcher>
#include <QImageReader>
#include <QImageWriter>
#include <QThreadPool>

namespace Vorn {
namespace Presence {

namespace {

// One worker keeps the pictures in order and the cost of a flood to one core; it ends when idle.
QThreadPool& worker()
{
    static QThreadPool pool;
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

// Runs work on the worker; done hears its result on context's thread unless context has gone.
template <typename Result>
void onWorker(std::function<Result()> work, QObject* context, std::function<void(const Result&)> done)
{
    QFutureInterface<Result> promise;
    promise.reportStarted();
    // The watcher lives with context: a result that comes after context has gone reaches nobody.
    auto* watcher = new QFutureWatcher<Result>(context);
    QObject::connect(watcher, &QFutureWatcherBase::finished, context, [watcher, done = std::move(done)] {
        const Result result = watcher->future().resultCount() > 0 ? watcher->result() : Result();
        watcher->deleteLater();
        done(result);
    });
    watcher->setFuture(promise.future());
    worker().start([promise, work = std::move(work)]() mutable {
        promise.reportResult(work());
        promise.reportFinished();
    });
}

} // namespace

QImage PictureDecoder::toImage(const QByteArray& photo)
{
    if (photo.isEmpty())
        return QImage();
    QByteArray data(photo);
    QBuffer buffer(&data);
    buffer.open(QIODevice::ReadOnly);
    // By its content only, whatever type its sender names.
    const QByteArray format = QImageReader::imageFormat(&buffer);
    if (!isAllowedFormat(format)) {
        ZU_LOG_INFO << "A picture of format '" << QString::fromLatin1(format.left(16)) << "' is not shown";
        return QImage();
    }
    QImageReader reader(&buffer, format);
    const QSize size = reader.size();
    if (!size.isValid() || size.width() > MaxSide || size.height() > MaxSide) {
        ZU_LOG_INFO << "A picture is not shown: it says its size is " << size.width() << "x" << size.height();
        return QImage();
    }
    if (size.width() > AvatarSize || size.height() > AvatarSize)
        reader.setScaledSize(size.scaled(AvatarSize, AvatarSize, Qt::KeepAspectRatio));
    return reader.read();
}

QByteArray PictureDecoder::toPng(const QByteArray& photo)
{
    const QImage image = toImage(photo);
    if (image.isNull())
        return QByteArray();
    QByteArray png;
    QBuffer out(&png);
    out.open(QIODevice::WriteOnly);
    QImageWriter(&out, "PNG").write(image);
    return png;
}

void PictureDecoder::decode(const QByteArray& photo, QObject* context, std::function<void(const QByteArray&)> done)
{
    onWorker<QByteArray>([photo] { return toPng(photo); }, context, std::move(done));
}

void PictureDecoder::decodeImage(const QByteArray& photo, QObject* context, std::function<void(const QImage&)> done)
{
    onWorker<QImage>([photo] { return toImage(photo); }, context, std::move(done));
}

} // namespace Presence
} // namespace Vorn
