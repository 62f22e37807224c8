/*
 * Finds web and e-mail addresses in a text without backtracking. The constructor measures the runs
 * of scheme, host and local characters once; next keeps the latest web and e-mail results and
 * returns the earlier one. A web search tries the word boundaries in turn: webPrefixEnd accepts
 * the opening, webEnd follows the body and bracketEnd the pairs inside it. An e-mail search goes
 * from one "@" to the next, with emailDomainEnd judging what follows. Asking with growing
 * positions lets the kept results serve again.
 */
#include "Models/Chat/chat_link_scanner.h"

namespace Models {
namespace Chat {

namespace {

bool isLower(QChar c)
{
    return c >= QLatin1Char('a') && c <= QLatin1Char('z');
}

bool isAsciiLetter(QChar c)
{
    return isLower(c) || (c >= QLatin1Char('A') && c <= QLatin1Char('Z'));
}

bool isAsciiDigit(QChar c)
{
    return c >= QLatin1Char('0') && c <= QLatin1Char('9');
}

bool isWordChar(QChar c)
{
    return c.isLetterOrNumber() || c.isMark() || c == QLatin1Char('_');
}

bool isSchemeChar(QChar c)
{
    return isWordChar(c) || c == QLatin1Char('-');
}

bool isHostChar(QChar c)
{
    return isLower(c) || isAsciiDigit(c) || c == QLatin1Char('.') || c == QLatin1Char('-');
}

bool isEmailLocalChar(QChar c)
{
    return isAsciiLetter(c) || isAsciiDigit(c) || c == QLatin1Char('.') || c == QLatin1Char('-')
        || c == QLatin1Char('+') || c == QLatin1Char('_');
}

bool isEmailDomainChar(QChar c)
{
    return isAsciiLetter(c) || isAsciiDigit(c) || c == QLatin1Char('.') || c == QLatin1Char('-');
}

// Blanks and angle brackets end a web address; round brackets only count in pairs.
bool endsWebAddress(QChar c)
{
    return c.isSpace() || c == QLatin1Char('<') || c == QLatin1Char('>') || c == QLatin1Char('(')
        || c == QLatin1Char(')');
}

// What no address ends on.
bool isClosingPunctuation(QChar c)
{
    static const QString marks = QStringLiteral("`!()[]{};:'\".,<>?");
    return c.isSpace() || marks.contains(c);
}

// Nor a web address on quotation marks: guillemets and curly quotes.
bool isClosingQuote(QChar c)
{
    const ushort u = c.unicode();
    return u == 0x00AB || u == 0x00BB || u == 0x201C || u == 0x201D || u == 0x2018 || u == 0x2019;
}

// Works backwards, so that a character inside a run takes over the end its right neighbour already
// has; one outside gets its own index, an empty run. For letters, "ab c" gives 2, 2, 2, 4 and a
// final 4. That extra last entry spares the step at the last character a range check.
template <typename Predicate> std::vector<int> runEnds(const QString& text, Predicate inRun)
{
    const int size = text.size();
    std::vector<int> ends(size_t(size) + 1, size);
    for (int i = size - 1; i >= 0; --i)
        ends[size_t(i)] = inRun(text.at(i)) ? ends[size_t(i) + 1] : i;
    return ends;
}

} // namespace

// The text is kept by reference, not copied: it must outlive the scanner and stay unchanged, or
// the measured runs no longer fit it.
ChatLinkScanner::ChatLinkScanner(const QString& text)
    : m_Text(text)
    , m_Size(text.size())
    , m_SchemeRunEnd(runEnds(text, isSchemeChar))
    , m_HostRunEnd(runEnds(text, isHostChar))
    , m_LocalRunEnd(runEnds(text, isEmailLocalChar))
{
}

// Both kinds are searched ahead and kept. If the web address found starts at 40 and an e-mail
// address at 10, the next call from behind the e-mail address searches only for e-mail again. A
// search that found nothing also holds for all later positions; going back before its start
// repeats it.
ChatLinkScanner::Found ChatLinkScanner::next(int from)
{
    // A search stays good while the text from where it began up to what it found is not passed.
    if (m_WebFrom < 0 || from < m_WebFrom || (m_Web.start >= 0 && from > m_Web.start)) {
        m_WebFrom = from;
        m_Web = findWeb(from);
    }
    if (m_EmailFrom < 0 || from < m_EmailFrom || (m_Email.start >= 0 && from > m_Email.start)) {
        m_EmailFrom = from;
        m_Email = findEmail(from);
    }
    if (m_Email.start >= 0 && (m_Web.start < 0 || m_Email.start < m_Web.start))
        return m_Email;
    return m_Web;
}

bool ChatLinkScanner::wordAt(int at) const
{
    return at >= 0 && at < m_Size && isWordChar(m_Text.at(at));
}

// Outside the text counts as no word character, so a word at the very start or end of the text has
// a boundary there too.
bool ChatLinkScanner::boundaryAt(int at) const
{
    return wordAt(at - 1) != wordAt(at);
}

int ChatLinkScanner::webPrefixEnd(int at) const
{
    const QChar first = m_Text.at(at);
    // A scheme: a lower-case letter, at least one more scheme character, ":/".
    if (isLower(first)) {
        const int colon = m_SchemeRunEnd[size_t(at)];
        if (colon - at >= 2 && colon + 1 < m_Size && m_Text.at(colon) == QLatin1Char(':')
            && m_Text.at(colon + 1) == QLatin1Char('/'))
            return colon + 2;
    }
    // "www", up to three digits, a dot.
    if (m_Text.midRef(at, 3) == QLatin1String("www")) {
        // The loop may count a fourth digit, and that is what makes the test after it fail:
        // "www123." passes, "www1234." does not.
        int dot = at + 3;
        while (dot < m_Size && dot - at - 3 <= 3 && m_Text.at(dot).isDigit())
            ++dot;
        if (dot - at - 3 <= 3 && dot < m_Size && m_Text.at(dot) == QLatin1Char('.'))
            return dot + 1;
    }
    // A host with a 2-4 letter domain, then "/".
    const int slash = m_HostRunEnd[size_t(at)];
    if (slash < m_Size && m_Text.at(slash) == QLatin1Char('/')) {
        // Counts the letters back from the slash and stops at five, enough to refuse a longer
        // ending. For "ab.com/" the slash is at 6, three letters are counted, the dot is at 2 and
        // the prefix ends at 7. The dot must lie behind the start, so the host has something
        // before it.
        int letters = 0;
        while (letters < 5 && slash - letters - 1 > at && isLower(m_Text.at(slash - letters - 1)))
            ++letters;
        const int dot = slash - letters - 1;
        if (letters >= 2 && letters <= 4 && dot > at && m_Text.at(dot) == QLatin1Char('.'))
            return slash + 1;
    }
    return -1;
}

int ChatLinkScanner::bracketEnd(int at) const
{
    int i = at + 1;
    while (i < m_Size) {
        const QChar c = m_Text.at(i);
        if (c == QLatin1Char(')'))
            return i + 1;
        if (c == QLatin1Char('(')) {
            // One pair inside another, with something in it.
            int inner = i + 1;
            while (inner < m_Size && !endsWebAddress(m_Text.at(inner)))
                ++inner;
            // The inner pair must hold something and no third level: "(a(b)c)" passes, "(a()c)"
            // and "(a(b(c)))" do not. The outer pair itself may be empty.
            if (inner == i + 1 || inner >= m_Size || m_Text.at(inner) != QLatin1Char(')'))
                return -1;
            i = inner + 1;
            continue;
        }
        if (c.isSpace() || c == QLatin1Char('<') || c == QLatin1Char('>'))
            return -1;
        ++i;
    }
    return -1;
}

int ChatLinkScanner::webEnd(int bodyStart)
{
    // The end moves only when a character may close the address, while the loop reads on;
    // punctuation is thus kept inside and dropped at the end. In "ab.com/xy." the body starts at
    // 7, "y" sets the end to 9 and the dot leaves it there. The first body character sets no end,
    // so "ab.com/x" alone is no address.
    int end = -1;
    int i = bodyStart;
    while (i < m_Size) {
        const QChar c = m_Text.at(i);
        if (c == QLatin1Char('(')) {
            const int pairEnd = bracketEnd(i);
            if (pairEnd < 0)
                break;
            if (i > bodyStart)
                end = pairEnd;
            i = pairEnd;
            continue;
        }
        if (endsWebAddress(c))
            break;
        if (i > bodyStart) {
            if (!isClosingPunctuation(c) && !isClosingQuote(c))
                end = i + 1;
            else if (c == QLatin1Char(']') && m_Text.at(i - 1) == QLatin1Char('}') && i - 1 > bodyStart)
                end = i + 1;
        }
        ++i;
    }
    return end;
}

ChatLinkScanner::Found ChatLinkScanner::findWeb(int from)
{
    for (int at = qMax(0, from); at < m_Size; ++at) {
        if (!boundaryAt(at))
            continue;
        const int bodyStart = webPrefixEnd(at);
        // Several starts can share one body: in "a-b-cd:/" those at "a", "b" and "c" all lead
        // behind the slash. Remembering the failed body avoids walking it again for each of them.
        if (bodyStart < 0 || bodyStart == m_FailedBody)
            continue;
        const int end = webEnd(bodyStart);
        if (end < 0) {
            // Every start whose prefix ends here comes to the same nothing.
            m_FailedBody = bodyStart;
            continue;
        }
        Found found;
        found.start = at;
        found.length = end - at;
        return found;
    }
    return Found();
}

int ChatLinkScanner::emailDomainEnd(int at) const
{
    const int domainStart = at + 1;
    int runEnd = domainStart;
    while (runEnd < m_Size && isEmailDomainChar(m_Text.at(runEnd)))
        ++runEnd;
    int end = -1;
    // The domain's last dot with letters after it wins; each dot is looked at once.
    for (int dot = domainStart + 1; dot < runEnd; ++dot) {
        if (m_Text.at(dot) != QLatin1Char('.'))
            continue;
        int letters = 0;
        while (dot + 1 + letters < runEnd && isAsciiLetter(m_Text.at(dot + 1 + letters)))
            ++letters;
        int candidate = -1;
        if (letters > 5) {
            candidate = dot + 7;
        } else if (letters >= 1) {
            const int after = dot + 1 + letters;
            if (after < m_Size && !isClosingPunctuation(m_Text.at(after)) && m_Text.at(after) != QLatin1Char('/'))
                candidate = after + 1;
            else if (letters >= 2)
                candidate = after;
        }
        end = qMax(end, candidate);
        // The loop's own step then lands on the character behind the letters, which may be the
        // next dot.
        dot += letters;
    }
    return end;
}

ChatLinkScanner::Found ChatLinkScanner::findEmail(int from)
{
    // runStart is where the current run of local characters began, or from if the search starts
    // inside one. An "@" ends the run and belongs to neither side, so the domains of two "@" do
    // not overlap.
    int runStart = qMax(0, from);
    for (int at = runStart; at < m_Size; ++at) {
        const QChar c = m_Text.at(at);
        if (c != QLatin1Char('@')) {
            if (!isEmailLocalChar(c))
                runStart = at + 1;
            continue;
        }
        const int localStart = runStart;
        runStart = at + 1;
        if (localStart == at || m_LocalRunEnd[size_t(localStart)] != at)
            continue;
        const int end = emailDomainEnd(at);
        if (end < 0)
            continue;
        for (int start = localStart; start < at; ++start) {
            if (boundaryAt(start)) {
                Found found;
                found.start = start;
                found.length = end - start;
                found.email = true;
                return found;
            }
        }
    }
    return Found();
}

} // namespace Chat
} // namespace Models
