#pragma once

#include <QtGlobal>

namespace Vorn {
namespace Xmpp {

// Finds where the units of an incoming XMPP stream end, in its bytes as they arrive: the stream's
// opening tag, each element at the top of the stream (a stanza, features, an error), blanks between
// them, the closing tag. Each byte is looked at once and nothing is built, so that an element is
// parsed only when it is complete, and one that grows too large, too deep or of too many elements
// is refused before anything parses it. An opening tag of the stream ("stream:stream") at the top
// begins a new stream (after the sign-in restarts it). A document type declaration is refused: a
// stream may not carry one.
class StanzaScanner
{
public:
    enum Verdict {
        Fine,
        TooLarge, // a unit longer than its limit
        TooDeep, // elements nested deeper than the limit
        TooMany, // a unit of more elements or nodes, or an element of more attributes, than their limits
        TooHeavy, // a unit weighing more than its limit (unitWeight)
        Malformed, // a document type declaration
        NotWellFormed, // not found here: a whole unit the parser could not read (StanzaGate)
    };

    // What a unit may hold. Attributes count with elements as nodes: the parser builds one for each.
    struct Limits
    {
        qint64 unitBytes;
        int depth;
        int unitElements;
        qint64 unitWeight;
        int elementAttributes;
        int unitNodes; // elements and attributes
    };

    explicit StanzaScanner(const Limits& limits);

    // Forgets what was scanned: a new stream.
    void reset();
    // Scans bytes that follow those scanned before. boundary is set to the number of these bytes
    // after which every unit is complete, or -1 when none ends in them. Once the verdict is not
    // Fine, it stays so until reset().
    Verdict scan(const char* data, qint64 size, qint64* boundary);

    Verdict verdict() const { return m_Verdict; }
    // The units other than blanks that ended in the last scan.
    int unitsEnded() const { return m_UnitsEnded; }
    // The bytes of the unit under way (0 between units).
    qint64 unitBytes() const { return m_UnitBytes; }
    // What the unit under way weighs: each of its bytes once for each of the unit's elements it
    // sits in (the sum of the sizes of all its elements), and each element ElementWeight more for
    // each element it sits in and itself. QXmpp writes out the subtree of every element of an
    // extension it does not know, so parsing a unit takes time in proportion to its weight rather
    // than its size; copying an element costs about as much as ElementWeight bytes of text.
    qint64 unitWeight() const { return m_UnitWeight; }
    static constexpr int ElementWeight = 32;
    int depth() const { return m_Depth; }

private:
    enum State {
        Text,
        TagOpen, // after '<'
        StartName,
        InTag,
        AttributeValue,
        Slash, // '/' inside a start tag
        EndName,
        Instruction, // <? ... ?>
        InstructionQuestion,
        Bang, // after "<!"
        Comment,
        CharacterData,
    };

    // A unit ends after the byte being scanned.
    void endUnit();
    void onStartTag();
    void onEndTag();
    void onEmptyTag();
    // Counts an element that sits depth deep in its unit (the unit's own element 1).
    void countElement(int depth);
    // What a byte read now weighs: the number of the unit's elements it sits in, at least 1.
    int byteWeight() const { return m_Depth > 2 ? m_Depth - 1 : 1; }
    // The unit's size and weight within their limits.
    bool withinLimits();
    void fail(Verdict verdict);

    // A start tag's attribute begins (its value's opening quote).
    void countAttribute();

    const Limits m_Limits;
    State m_State = Text;
    int m_Depth = 0;
    qint64 m_UnitBytes = 0;
    qint64 m_UnitWeight = 0;
    int m_UnitElements = 0;
    int m_UnitNodes = 0;
    int m_UnitsEnded = 0;
    int m_TagAttributes = 0;
    bool m_UnitStarted = false; // a unit under way has more than blanks
    bool m_UnitEnded = false;
    // The start tag's name, as far as it can still be the stream's ("stream:stream").
    int m_NameMatched = 0;
    bool m_NameIsStream = false;
    char m_Quote = 0;
    // How much of "--" or "[CDATA[" after "<!", of "--" ending a comment, of "]]" ending character data.
    int m_Matched = 0;
    Verdict m_Verdict = Fine;
};

} // namespace Xmpp
} // namespace Vorn
