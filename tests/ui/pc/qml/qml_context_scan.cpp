/*
 * Scans QML text in a single pass without parsing it, and judges by path which files may use the
 * names it finds. The scan carries a state from character to character, so that comments and
 * strings are passed over while lines are still counted. Identifiers are matched whole, and a look
 * backwards rules out members of other objects.
 */
#include "qml_context_scan.h"

namespace QmlContextScan {

namespace {

bool isIdentifierStart(QChar c)
{
    return c.isLetter() || c == QLatin1Char('_') || c == QLatin1Char('$');
}

bool isIdentifierPart(QChar c)
{
    return isIdentifierStart(c) || c.isDigit();
}

// Whether the code before position, blanks and line breaks aside, ends with a dot.
bool followsDot(const QString& text, int position)
{
    // Looks back across line breaks too, so a name is still a member when its dot starts the next
    // line.
    for (int i = position - 1; i >= 0; --i) {
        if (!text.at(i).isSpace())
            return text.at(i) == QLatin1Char('.');
    }
    return false;
}

} // namespace

QList<Use> namedUses(const QString& qml, const QStringList& names)
{
    enum class State { Code, LineComment, BlockComment, Quoted, Template };
    QList<Use> uses;
    State state = State::Code;
    QChar quote;
    int line = 1;
    const int size = qml.size();
    for (int i = 0; i < size; ++i) {
        const QChar c = qml.at(i);
        const QChar next = i + 1 < size ? qml.at(i + 1) : QChar();
        // Handled before the states, so lines are counted inside comments and strings as well.
        // Block comments and template literals carry on past the break.
        if (c == QLatin1Char('\n')) {
            ++line;
            if (state == State::LineComment || state == State::Quoted)
                state = State::Code;
            continue;
        }
        switch (state) {
        case State::LineComment:
            break;
        case State::BlockComment:
            if (c == QLatin1Char('*') && next == QLatin1Char('/')) {
                state = State::Code;
                // Steps over the slash; otherwise it could open a new comment together with the
                // character after it.
                ++i;
            }
            break;
        case State::Quoted:
        case State::Template:
            // An escaped line break is still counted as one.
            if (c == QLatin1Char('\\') && next != QLatin1Char('\n'))
                ++i;
            else if (c == quote)
                state = State::Code;
            break;
        case State::Code:
            if (c == QLatin1Char('/') && next == QLatin1Char('/')) {
                state = State::LineComment;
            } else if (c == QLatin1Char('/') && next == QLatin1Char('*')) {
                state = State::BlockComment;
                ++i;
            } else if (c == QLatin1Char('"') || c == QLatin1Char('\'') || c == QLatin1Char('`')) {
                state = c == QLatin1Char('`') ? State::Template : State::Quoted;
                quote = c;
            } else if (isIdentifierStart(c)) {
                int end = i + 1;
                while (end < size && isIdentifierPart(qml.at(end)))
                    ++end;
                const QString identifier = qml.mid(i, end - i);
                if (names.contains(identifier) && !followsDot(qml, i))
                    uses.append({line, identifier});
                // The loop's own increment then lands on the first character after the identifier.
                i = end - 1;
            }
            break;
        }
    }
    return uses;
}

bool mayReadContext(const QString& relativePath, const QStringList& viewRoots)
{
    if (viewRoots.contains(relativePath))
        return true;
    const QStringList parts = relativePath.split(QLatin1Char('/'));
    // The size is tested first, which keeps the indexing within range.
    return parts.size() == 3 && parts.at(0) == QLatin1String("windows")
        && parts.at(2) == parts.at(1) + QLatin1String(".qml");
}

} // namespace QmlContextScan
