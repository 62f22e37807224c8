// Chat text as another party sends it, turned into page HTML with links on and off (a long text
// as the input chooses), with and without the emoticon list. The page must show the text and
// nothing else: only the formatter's own elements (line breaks, links, emoticon images) appear,
// everything else is escaped and reads back as the text sent, links lead to the web or to mail
// only, the HTML stays within a fixed multiple of the text, and no text takes more than linear time.
#include "Models/Chat/chat_text_formatter.h"
#include "Models/Chat/message_entries.h"
#include "fuzz_support.h"
#include "vorn/models/smileys.h"

#include <QHash>
#include <QStringList>

#include <algorithm>
#include <ctime>
#include <limits>

using Models::Chat::ChatTextFormatter;

namespace {

// CPU time of this thread: a loaded machine does not count against the text.
qint64 threadNs()
{
    timespec now {};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return qint64(now.tv_sec) * 1000000000 + now.tv_nsec;
}

// Linear time with room for the sanitizers: calibrated on this build, where a text of 64 Ki
// characters takes up to about 0.8 s (12 us a character) and a quadratic search over it far longer.
constexpr qint64 BaseNs = 50 * 1000 * 1000;
constexpr qint64 NsPerCharacter = 50 * 1000;

struct Emoticons
{
    ChatTextFormatter::Emoticons passes;
    // Every image the list makes, by the identifier it stands for.
    QHash<QString, QChar> images;
    // The texts each identifier stands for.
    QHash<QChar, QStringList> texts;
    int longestImage = 0;
};

const Emoticons& emoticons()
{
    static const Emoticons made = [] {
        Emoticons list;
        const Vorn::Models::SmileysPtr smileys(new Vorn::Models::Smileys);
        list.passes = Models::Chat::MessageEntries::emoticonsOf(smileys);
        for (int row = 0; row < smileys->rowCount(); ++row) {
            const QString uid = smileys->data(smileys->index(row), Vorn::Models::Smileys::UidRole).toString();
            const QString image = list.passes.toImages(uid);
            list.images.insert(image, uid.at(0));
            list.texts.insert(uid.at(0),
                smileys->data(smileys->index(row), Vorn::Models::Smileys::TextRole)
                    .toString()
                    .split(QLatin1Char(' '), Qt::SkipEmptyParts));
            list.longestImage = qMax(list.longestImage, image.size());
        }
        return list;
    }();
    return made;
}

// The page HTML read back: the text between links, the links' targets and texts.
struct ReadBack
{
    QStringList plain {QString()}; // one more than links
    QStringList targets;
    QStringList linkTexts;
};

const QList<QPair<QString, QChar>> Entities = {{QStringLiteral("&amp;"), QLatin1Char('&')},
    {QStringLiteral("&lt;"), QLatin1Char('<')}, {QStringLiteral("&gt;"), QLatin1Char('>')},
    {QStringLiteral("&quot;"), QLatin1Char('"')}, {QStringLiteral("&#39;"), QLatin1Char('\'')}};

// Escaped text up to the next "<" or stop (the end of an attribute value), unescaped into out.
int readEscaped(const QString& html, int at, QChar stop, QString* out, const QString& input)
{
    while (at < html.size() && html.at(at) != QLatin1Char('<') && html.at(at) != stop) {
        const QChar c = html.at(at);
        FUZZ_CHECK(c != QLatin1Char('>') && c != QLatin1Char('"') && c != QLatin1Char('\''), input);
        if (c != QLatin1Char('&')) {
            out->append(c);
            ++at;
            continue;
        }
        bool known = false;
        for (const auto& entity : Entities) {
            if (html.midRef(at, entity.first.size()) == entity.first) {
                out->append(entity.second);
                at += entity.first.size();
                known = true;
                break;
            }
        }
        FUZZ_CHECK(known, input);
    }
    return at;
}

ReadBack readBack(const QString& html, const QString& input)
{
    static const QString LinkStart = QStringLiteral("<a href=\"");
    static const QString LinkEnd = QStringLiteral("</a>");
    static const QString Break = QStringLiteral("<br/>");
    ReadBack read;
    int at = 0;
    while (at < html.size()) {
        at = readEscaped(html, at, QLatin1Char('<'), &read.plain.last(), input);
        if (at >= html.size())
            break;
        if (html.midRef(at, Break.size()) == Break) {
            read.plain.last().append(QLatin1Char('\n'));
            at += Break.size();
            continue;
        }
        if (html.midRef(at, LinkStart.size()) == LinkStart) {
            QString target;
            QString text;
            at = readEscaped(html, at + LinkStart.size(), QLatin1Char('"'), &target, input);
            FUZZ_CHECK(html.midRef(at, 2) == QLatin1String("\">"), input);
            at = readEscaped(html, at + 2, QLatin1Char('<'), &text, input);
            FUZZ_CHECK(html.midRef(at, LinkEnd.size()) == LinkEnd, input);
            at += LinkEnd.size();
            read.targets.append(target);
            read.linkTexts.append(text);
            read.plain.append(QString());
            continue;
        }
        const int end = html.indexOf(QStringLiteral("/>"), at);
        FUZZ_CHECK(end > at, input);
        const QString element = html.mid(at, end + 2 - at);
        FUZZ_CHECK(emoticons().images.contains(element), element);
        read.plain.last().append(emoticons().images.value(element));
        at = end + 2;
    }
    return read;
}

void checkLinks(const ReadBack& read, const QString& input)
{
    for (int i = 0; i < read.targets.size(); ++i) {
        const QString& target = read.targets.at(i);
        const QString& text = read.linkTexts.at(i);
        FUZZ_CHECK(!text.isEmpty() && !text.contains(QLatin1Char('\n')), input);
        const bool web = target.startsWith(QLatin1String("http://")) || target.startsWith(QLatin1String("https://"));
        FUZZ_CHECK(web || target.startsWith(QLatin1String("mailto:")), target);
        FUZZ_CHECK(
            target == text || target == QLatin1String("mailto:") + text || target == QLatin1String("http://") + text,
            target);
    }
}

// Whether the text with images (read back as identifiers) is the plain text with some emoticon
// texts replaced by their identifiers, and nothing else changed. Between links the formatter may
// cut the text into pieces (an address that is no link), so not every emoticon need be replaced.
bool standsFor(const QString& withImages, const QString& plain)
{
    int p = 0;
    for (const QChar c : withImages) {
        if (p < plain.size() && plain.at(p) == c) {
            ++p;
            continue;
        }
        const QStringList texts = emoticons().texts.value(c);
        const auto found = std::find_if(texts.cbegin(), texts.cend(),
            [&](const QString& emoticon) { return plain.midRef(p).startsWith(emoticon); });
        if (found == texts.cend())
            return false;
        p += found->size();
    }
    return p == plain.size();
}

QString formatTimed(const QString& text, bool links, const ChatTextFormatter::Emoticons& passes)
{
    const int length = ChatTextFormatter::bounded(text).size();
    const qint64 bound = BaseNs + NsPerCharacter * length;
    QString html;
    // A text that takes too long takes too long every time; one slow pass alone may have paid for
    // the allocator's housekeeping after a long text before.
    qint64 fastest = std::numeric_limits<qint64>::max();
    for (int pass = 0; pass < 2 && fastest > bound; ++pass) {
        const qint64 start = threadNs();
        html = ChatTextFormatter::toHtml(text, links, passes);
        fastest = qMin(fastest, threadNs() - start);
    }
    if (fastest > bound) {
        FuzzSupport::fail("linear time",
            QStringLiteral("%1 characters took %2 ms").arg(length).arg(double(fastest) / 1e6, 0, 'f', 1));
    }
    const int perCharacter = qMax(16, emoticons().longestImage);
    FUZZ_CHECK(html.size() <= perCharacter * length + 16, text);
    return html;
}

// Short texts are shown with links on and off; a long one, which takes the sanitizers a good part
// of a second a pass, only as chosen.
constexpr int ShortText = 4096;

void check(const QString& text, bool longTextLinks)
{
    const QString shown = ChatTextFormatter::bounded(text);
    const ChatTextFormatter::Emoticons& passes = emoticons().passes;
    QList<bool> linkChoices = {longTextLinks};
    if (shown.size() <= ShortText)
        linkChoices = {true, false};
    for (const bool links : linkChoices) {
        const ReadBack plain = readBack(formatTimed(text, links, {}), text);
        checkLinks(plain, text);
        FUZZ_CHECK(links || plain.targets.isEmpty(), text);
        QString again;
        for (int i = 0; i < plain.plain.size(); ++i)
            again += plain.plain.at(i) + plain.linkTexts.value(i);
        FUZZ_CHECK(again == shown, text);

        // Emoticons change the text between links, and only that.
        const ReadBack withImages = readBack(formatTimed(text, links, passes), text);
        FUZZ_CHECK(withImages.targets == plain.targets && withImages.linkTexts == plain.linkTexts, text);
        FUZZ_CHECK(withImages.plain.size() == plain.plain.size(), text);
        for (int i = 0; i < plain.plain.size(); ++i)
            FUZZ_CHECK(standsFor(withImages.plain.at(i), plain.plain.at(i)), text);
        // Without links the whole text is one piece, and every emoticon in it is shown as one.
        FUZZ_CHECK(links || withImages.plain.first() == passes.toIds(shown), text);
    }
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    FuzzSupport::quietQt();
    emoticons();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    // The first byte: the rest as UTF-8 or as raw UTF-16 (unpaired surrogates included), whether it
    // is repeated past the longest text shown, so that the cut is reached too, and whether a long
    // text is shown without links.
    const uint8_t mode = data[0];
    const QByteArray rest = FuzzSupport::bytes(data + 1, size - 1);
    QString text = (mode & 1) ? QString(reinterpret_cast<const QChar*>(rest.constData()), rest.size() / 2)
                              : QString::fromUtf8(rest);
    if ((mode & 2) && !text.isEmpty())
        text = text.repeated(ChatTextFormatter::MaxTextLength / text.size() + 1);
    check(text, !(mode & 4));
    return 0;
}
