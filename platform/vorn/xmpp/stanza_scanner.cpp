/*
 * Splits a stream of XML bytes into units with a state machine that reads just enough markup to
 * follow the depth. scan() keeps its state in members, so a tag, a name or a comment may be cut
 * anywhere between two chunks. The tag handlers move the depth and count elements, and endUnit()
 * closes a unit once the depth is back at 1 or 0. Depth 0 is outside the stream, 1 directly inside
 * it, 2 inside a stanza. A crossed limit sets the verdict, and scan() then reads nothing more
 * until reset().
 */
#include "vorn/xmpp/stanza_scanner.h"

#include <cstring>

namespace Vorn {
namespace Xmpp {

namespace {

const char StreamTag[] = "stream:stream";
const int StreamTagLength = int(sizeof(StreamTag)) - 1;
const char CharacterDataOpening[] = "[CDATA[";
const int CharacterDataOpeningLength = int(sizeof(CharacterDataOpening)) - 1;

bool isBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

} // namespace

StanzaScanner::StanzaScanner(const Limits& limits)
    : m_Limits(limits)
{
}

void StanzaScanner::reset()
{
    m_State = Text;
    m_Depth = 0;
    m_UnitBytes = 0;
    m_UnitWeight = 0;
    m_UnitElements = 0;
    m_UnitNodes = 0;
    m_UnitsEnded = 0;
    m_TagAttributes = 0;
    m_UnitStarted = false;
    m_UnitEnded = false;
    m_NameMatched = 0;
    m_NameIsStream = false;
    m_Quote = 0;
    m_Matched = 0;
    m_Verdict = Fine;
}

// With the stream open, two empty elements of 4 bytes each and 2 bytes of a third tag give a
// boundary of 8, unitsEnded() 2 and unitBytes() 2; the next call goes on inside that third tag.
StanzaScanner::Verdict StanzaScanner::scan(const char* data, qint64 size, qint64* boundary)
{
    *boundary = -1;
    m_UnitsEnded = 0;
    const char* p = data;
    const char* const end = data + size;
    while (p < end && m_Verdict == Fine) {
        // The long stretches (a picture's text, a long attribute) go at memchr's pace.
        if (m_State == AttributeValue || (m_State == Text && (m_Depth > 1 || m_UnitStarted))) {
            const char wanted = m_State == AttributeValue ? m_Quote : '<';
            const char* const stop = static_cast<const char*>(std::memchr(p, wanted, size_t(end - p)));
            const char* const to = stop ? stop : end;
            m_UnitBytes += to - p;
            // The depth cannot change within such a stretch, so one weight holds for all its
            // bytes: 5000 bytes of text at depth 3 add 10000.
            m_UnitWeight += (to - p) * byteWeight();
            p = to;
            if (!stop)
                break;
        }
        const char c = *p++;
        ++m_UnitBytes;
        // The depth moves only at a tag's '>', so a start tag's bytes weigh as content of its
        // parent and an end tag's as content of its own element.
        m_UnitWeight += byteWeight();
        m_UnitEnded = false;
        switch (m_State) {
        case Text:
            if (c == '<') {
                m_State = TagOpen;
                // Set for any markup, so a comment or an instruction at the top belongs to the
                // unit of the tag that follows it.
                m_UnitStarted = true;
            } else if (m_Depth <= 1) {
                // A blank between units is a unit by itself: it moves the boundary on and adds
                // nothing to the size of the next stanza.
                if (!m_UnitStarted && isBlank(c))
                    endUnit();
                else
                    m_UnitStarted = true;
            }
            break;
        case TagOpen:
            if (c == '/') {
                m_State = EndName;
            } else if (c == '?') {
                m_State = Instruction;
            } else if (c == '!') {
                m_State = Bang;
                m_Matched = 0;
            } else {
                m_State = StartName;
                // c is already the name's first letter. -1 means that the name can no longer be
                // the stream's.
                m_NameMatched = c == StreamTag[0] ? 1 : -1;
                m_TagAttributes = 0;
            }
            break;
        case StartName:
            if (isBlank(c) || c == '/' || c == '>') {
                // Only the whole name counts: "stream:streams" gets to 13 matched letters, and its
                // extra one then sets -1.
                m_NameIsStream = m_NameMatched == StreamTagLength;
                if (c == '>')
                    onStartTag();
                else
                    m_State = c == '/' ? Slash : InTag;
            } else if (m_NameMatched >= 0 && m_NameMatched < StreamTagLength && c == StreamTag[m_NameMatched]) {
                ++m_NameMatched;
            } else {
                m_NameMatched = -1;
            }
            break;
        case InTag:
            if (c == '"' || c == '\'') {
                m_State = AttributeValue;
                m_Quote = c;
                countAttribute();
            } else if (c == '/') {
                m_State = Slash;
            } else if (c == '>') {
                onStartTag();
            }
            break;
        case AttributeValue: // c is the closing quote
            m_State = InTag;
            break;
        case Slash:
            if (c == '>') {
                onEmptyTag();
            } else if (c == '"' || c == '\'') {
                m_State = AttributeValue;
                m_Quote = c;
                countAttribute();
            } else {
                m_State = InTag;
            }
            break;
        case EndName:
            if (c == '>')
                onEndTag();
            break;
        case Instruction:
            if (c == '?')
                m_State = InstructionQuestion;
            break;
        case InstructionQuestion:
            if (c == '>')
                m_State = Text;
            else if (c != '?')
                m_State = Instruction;
            break;
        case Bang:
            // "<!--" opens a comment, "<![CDATA[" character data; anything else declares a document type.
            if (m_Matched == 0 && c == '-') {
                // -1 stands for one '-' seen. The character data branch asks for 0 or more, so it
                // is never used as an index.
                m_Matched = -1;
            } else if (m_Matched == -1 && c == '-') {
                m_State = Comment;
                m_Matched = 0;
            } else if (m_Matched >= 0 && c == CharacterDataOpening[m_Matched]) {
                if (++m_Matched == CharacterDataOpeningLength) {
                    m_State = CharacterData;
                    m_Matched = 0;
                }
            } else {
                fail(Malformed);
            }
            break;
        case Comment:
        case CharacterData:
            // Both end at '>' after two of their closing character ("-->", "]]>").
            if (c == (m_State == Comment ? '-' : ']'))
                ++m_Matched;
            else if (c == '>' && m_Matched >= 2)
                m_State = Text;
            else
                m_Matched = 0;
            break;
        }
        // A later unit in the same chunk overwrites the boundary. A unit that broke a limit does
        // not set m_UnitEnded, so the boundary stays after the last good one.
        if (m_UnitEnded && m_Verdict == Fine)
            *boundary = p - data;
    }
    // Measures the unit still under way too, so that one that never ends is refused at the end of
    // the chunk that takes it over a limit.
    if (m_Verdict == Fine)
        withinLimits();
    return m_Verdict;
}

bool StanzaScanner::withinLimits()
{
    if (m_UnitBytes > m_Limits.unitBytes)
        fail(TooLarge);
    else if (m_UnitWeight > m_Limits.unitWeight)
        fail(TooHeavy);
    return m_Verdict == Fine;
}

void StanzaScanner::endUnit()
{
    // Has to come before the counters are cleared: a unit that starts and ends within one chunk is
    // measured nowhere else.
    if (!withinLimits())
        return;
    m_UnitBytes = 0;
    m_UnitWeight = 0;
    m_UnitElements = 0;
    m_UnitNodes = 0;
    m_UnitsEnded += m_UnitStarted ? 1 : 0;
    m_UnitStarted = false;
    m_UnitEnded = true;
}

void StanzaScanner::onStartTag()
{
    m_State = Text;
    if (m_NameIsStream && m_Depth <= 1) {
        // Set rather than raised, because a restarted stream opens while the depth is still 1.
        // Deeper down, the same name is an ordinary element.
        m_Depth = 1;
        endUnit();
        return;
    }
    // The stream's own element does not count.
    if (++m_Depth > m_Limits.depth + 1)
        fail(TooDeep);
    countElement(m_Depth - 1);
}

// The tag's name is not compared with the start tag's. A stanza's end takes the depth from 2 to 1
// and the stream's from 1 to 0; both end a unit.
void StanzaScanner::onEndTag()
{
    m_State = Text;
    if (m_Depth > 0)
        --m_Depth;
    if (m_Depth <= 1)
        endUnit();
}

void StanzaScanner::onEmptyTag()
{
    m_State = Text;
    // The depth is not raised for an empty element, so m_Depth is already its place in the unit,
    // where onStartTag() has to take 1 off.
    countElement(m_Depth);
    if (m_Depth <= 1 && m_Verdict == Fine)
        endUnit();
}

void StanzaScanner::countElement(int depth)
{
    // A stanza's own element adds 32, a child of it 64, so deep nesting grows heavy even without
    // text.
    m_UnitWeight += qint64(ElementWeight) * depth;
    ++m_UnitNodes;
    // Fails only while the verdict is Fine, so that a TooDeep from onStartTag() is not replaced.
    if (m_Verdict == Fine && (++m_UnitElements > m_Limits.unitElements || m_UnitNodes > m_Limits.unitNodes))
        fail(TooMany);
}

void StanzaScanner::countAttribute()
{
    ++m_UnitNodes;
    if (++m_TagAttributes > m_Limits.elementAttributes || m_UnitNodes > m_Limits.unitNodes)
        fail(TooMany);
}

void StanzaScanner::fail(Verdict verdict)
{
    m_Verdict = verdict;
}

} // namespace Xmpp
} // namespace Vorn
