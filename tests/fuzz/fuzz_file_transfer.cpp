// A file another party offers, accepted into a folder the user chose: the offered name (as a
// service gives it, or as the last part of the address an XMPP party sends), the offered size and
// the data that comes, with the folder holding a file, a folder or a link of the name already.
// Properties: the name shown and used is one plain name (not empty, not hidden, no separator also
// after URL decoding, no launcher, no control or reordering character, within the byte bound); the
// path written stays in the chosen folder; a completed file holds exactly what came (any amount
// when the offer told no size); nothing outside the folder changes, and a transfer that does not
// complete leaves the folder as it was.
#include "fuzz_support.h"
#include "vorn/backend/chat_record.h"
#include "vorn/data/ft_adapter.h"
#include "vorn/requests/request_channel.h"
#include "vorn/xmpp/file_domain.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QTemporaryDir>
#include <QUrl>

using Vorn::Data::FTAdapter;

namespace {

const QByteArray Before("what was there before\n");

struct Place
{
    QTemporaryDir root;
    QString folder; // the one chosen
    QString outside; // beside it, where nothing may change
};

Place& place()
{
    static Place* made = [] {
        auto* made = new Place;
        made->folder = QDir(made->root.path()).filePath(QStringLiteral("chosen"));
        made->outside = QDir(made->root.path()).filePath(QStringLiteral("outside"));
        return made;
    }();
    return *made;
}

// Every entry below dir with the contents of its files, links not followed.
QMap<QString, QByteArray> contentsBelow(const QString& dir)
{
    QMap<QString, QByteArray> found;
    QDirIterator it(
        dir, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        QFile file(path);
        const bool plainFile = !QFileInfo(path).isSymLink() && QFileInfo(path).isFile();
        found.insert(QDir(dir).relativeFilePath(path),
            plainFile && file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<entry>"));
    }
    return found;
}

void recreate(const QString& dir)
{
    QDir(dir).removeRecursively();
    QDir().mkpath(dir);
}

bool isPlainName(const QString& name)
{
    if (name.isEmpty() || name.startsWith(QLatin1Char('.')) || name.toUtf8().size() > FTAdapter::MaxFileNameBytes)
        return false;
    // Nor does any decoding of it make a path, nor is it a launcher.
    QString decoded = name;
    for (int round = 0; round < name.size() && decoded.contains(QLatin1Char('%')); ++round)
        decoded = QUrl::fromPercentEncoding(decoded.toUtf8());
    if (decoded.contains(QLatin1Char('/')) || decoded.contains(QLatin1Char('\\'))
        || name.endsWith(QLatin1String(".desktop"), Qt::CaseInsensitive))
        return false;
    for (const QChar c : name) {
        const ushort u = c.unicode();
        if (c == QLatin1Char('/') || c == QLatin1Char('\\') || c.category() == QChar::Other_Control || u == 0x061C
            || u == 0x200E || u == 0x200F || (u >= 0x2028 && u <= 0x202E) || (u >= 0x2066 && u <= 0x2069))
            return false;
    }
    return true;
}

// What the folder may hold of the name before the file comes.
enum class Already { Nothing, File, Folder, Link };

void check(const QString& offered, qint64 size, const QByteArray& data, Already already)
{
    Place& at = place();
    recreate(at.folder);
    recreate(at.outside);
    const QString outsideFile = QDir(at.outside).filePath(QStringLiteral("target"));
    QFile marker(outsideFile);
    marker.open(QIODevice::WriteOnly);
    marker.write(Before);
    marker.close();

    const QString name = FTAdapter::safeFileName(offered);
    FUZZ_CHECK(isPlainName(name), name);
    // Not QDir::filePath, which takes ":name" for a whole path.
    const QString there = at.folder + QLatin1Char('/') + name;
    if (already == Already::File) {
        QFile file(there);
        file.open(QIODevice::WriteOnly);
        file.write(Before);
    } else if (already == Already::Folder) {
        QDir().mkpath(there);
    } else if (already == Already::Link) {
        QFile::link(outsideFile, there);
    }
    // Nor may the file land where the program runs.
    const QString inWorkingDirectory = QDir::currentPath() + QLatin1Char('/') + name;
    const bool wasInWorkingDirectory = QFileInfo::exists(inWorkingDirectory);
    const QMap<QString, QByteArray> folderBefore = contentsBelow(at.folder);
    const QMap<QString, QByteArray> outsideBefore = contentsBelow(at.outside);

    Vorn::Requests::RequestChannel requests;
    Vorn::Backend::FileTransferRecord record;
    record.id = QStringLiteral("f1");
    record.address = QStringLiteral("ada@example.net");
    record.fileName = offered;
    record.size = size;
    record.incoming = true;
    record.state = FTAdapter::WaitingForUser;
    bool received = false;
    {
        FTAdapter ft(record, QStringLiteral("x@example.net"));
        ft.attach(&requests);
        FUZZ_CHECK(ft.getFileName() == name, offered);
        ft.accept(at.folder);
        const QString path = ft.getLocalPath();
        FUZZ_CHECK(QDir::cleanPath(path) == path, path);
        FUZZ_CHECK(QFileInfo(path).fileName() == name, path);
        FUZZ_CHECK(QFileInfo(path).absolutePath() == QFileInfo(at.folder).absoluteFilePath(), path);

        // The service then runs the transfer to its end.
        record.state = FTAdapter::Transferring;
        ft.apply(record);
        ft.receiveData(data);
        record.state = FTAdapter::Received;
        record.transferred = data.size();
        ft.apply(record);
        received = ft.getState() == FTAdapter::Received;
        if (received) {
            const QFileInfo file(path);
            FUZZ_CHECK(file.isFile() && !file.isSymLink(), path);
            FUZZ_CHECK(file.canonicalPath() == QFileInfo(at.folder).canonicalFilePath(), path);
        }
    }

    FUZZ_CHECK(contentsBelow(at.outside) == outsideBefore, offered);
    FUZZ_CHECK(wasInWorkingDirectory || !QFileInfo::exists(inWorkingDirectory), offered);
    QMap<QString, QByteArray> expected = folderBefore;
    // As the file system spells it: an unpaired surrogate becomes a replacement character.
    if (received)
        expected.insert(QFile::decodeName(QFile::encodeName(name)), data);
    FUZZ_CHECK(contentsBelow(at.folder) == expected, offered);
    // Only a complete transfer of what was offered, into a name that was free or a file's.
    FUZZ_CHECK(
        !received || ((size < 0 || data.size() == size) && (already == Already::Nothing || already == Already::File)),
        offered);
    // A name the file system can spell, free, and what was offered: the file is there. (An unpaired
    // surrogate has no spelling; such a transfer fails, and leaves nothing, as checked above.)
    if (already == Already::Nothing && (size < 0 || size == data.size()) && QStringView(name).isValidUtf16())
        FUZZ_CHECK(received, offered);
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    FuzzSupport::quietQt();
    place();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 3)
        return 0;
    // The first byte: how the name comes (a service's text, UTF-8 or raw UTF-16, or an XMPP
    // address's last part), what the folder holds of it, and whether the data is what was offered.
    // The second: the data's length; the rest: the name.
    const uint8_t mode = data[0];
    const QByteArray contents(int(data[1]), 'd');
    const QByteArray rest = FuzzSupport::bytes(data + 2, size - 2);
    QString offered;
    switch (mode & 3) {
    case 0:
        offered = QString::fromUtf8(rest);
        break;
    case 1:
        offered = QString(reinterpret_cast<const QChar*>(rest.constData()), rest.size() / 2);
        break;
    default: {
        const QUrl url(QStringLiteral("https://files.example/") + QString::fromUtf8(rest), QUrl::StrictMode);
        if (!url.isValid())
            return 0;
        offered = Vorn::Xmpp::offeredFileName(url);
        break;
    }
    }
    const Already already = Already((mode >> 2) & 3);
    const qint64 sizes[] = {contents.size(), contents.size() + 1, contents.size() - 1, -1, 0, (qint64(1) << 62)};
    check(offered, sizes[(mode >> 4) % 6], contents, already);
    return 0;
}
