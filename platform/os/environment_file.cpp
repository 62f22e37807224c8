/*
 * Re-parses the environment.d text for each query or edit: assignments() runs a character state
 * machine that records each assignment's name, unquoted value and offsets, and contains(), value()
 * and setValue() work from that list. m_Text is the only state, so recorded offsets hold only
 * until the text changes. setValue() uses them to splice one rewritten line into place. quote()
 * writes a value in the form that the parser and collapseDollars() together turn back into the
 * original.
 */
#include "os/environment_file.h"

namespace Os {

namespace {

bool isNewline(QChar c)
{
    return c == QLatin1Char('\n') || c == QLatin1Char('\r');
}

bool isBlank(QChar c)
{
    return c == QLatin1Char(' ') || c == QLatin1Char('\t') || isNewline(c);
}

// The session expands "$NAME" and "${NAME}" after unquoting; "$$" stands for one dollar.
QString collapseDollars(const QString& value)
{
    QString result = value;
    // The search resumes after the dollar that was kept, so "$$$$" becomes "$$" and does not
    // shrink further to "$".
    for (int i = result.indexOf(QLatin1String("$$")); i >= 0; i = result.indexOf(QLatin1String("$$"), i + 1))
        result.remove(i, 1);
    return result;
}

} // namespace

EnvironmentFile::EnvironmentFile(const QString& text)
    : m_Text(text)
{
}

bool EnvironmentFile::contains(const QString& name) const
{
    const QVector<Assignment> list = assignments();
    for (const Assignment& assignment : list) {
        if (assignment.name == name)
            return true;
    }
    return false;
}

// A missing name and an empty assignment both read as empty here; contains() tells them apart.
QString EnvironmentFile::value(const QString& name) const
{
    const QVector<Assignment> list = assignments();
    // Later assignments override earlier ones.
    for (int i = list.size() - 1; i >= 0; --i) {
        if (list.at(i).name == name)
            return collapseDollars(list.at(i).value);
    }
    return QString();
}

bool EnvironmentFile::setValue(const QString& name, const QString& value)
{
    // Checked before m_Text is touched, so a refusal leaves the text unchanged.
    if (!isValidName(name) || value.contains(QLatin1Char('\n')) || value.contains(QLatin1Char('\r'))
        || value.contains(QChar(0)))
        return false;
    const QString line = name + QLatin1Char('=') + quote(value);
    // The list holds copies whose offsets refer to m_Text as it is now; the order of the edits
    // below depends on that.
    const QVector<Assignment> list = assignments();
    QVector<int> own;
    for (int i = 0; i < list.size(); ++i) {
        if (list.at(i).name == name)
            own.append(i);
    }
    if (own.isEmpty()) {
        // Ends an unterminated last line first. Otherwise appending B="2" to the text A=1 would
        // give A=1B="2", a single assignment.
        if (!m_Text.isEmpty() && !m_Text.endsWith(QLatin1Char('\n')))
            m_Text += QLatin1Char('\n');
        m_Text += line + QLatin1Char('\n');
        return true;
    }
    // Back to front, so that the offsets of the earlier assignments stay valid.
    for (int k = own.size() - 1; k > 0; --k) {
        const Assignment& repeated = list.at(own.at(k));
        // Takes the newline along so that no empty line stays behind; an assignment that runs to
        // the end of the text has none to take.
        const int end = repeated.end < m_Text.size() ? repeated.end + 1 : repeated.end;
        m_Text.remove(repeated.lineStart, end - repeated.lineStart);
    }
    // The first assignment lies before everything removed above, so its offsets still hold. The
    // newline at end is outside the replaced range and stays, and an assignment spread over
    // several lines shrinks to one.
    const Assignment& first = list.at(own.first());
    m_Text.replace(first.lineStart, first.end - first.lineStart, line);
    return true;
}

bool EnvironmentFile::isValidName(const QString& name)
{
    if (name.isEmpty() || name.at(0).isDigit())
        return false;
    for (const QChar c : name) {
        // isLetterOrNumber() also accepts letters such as 'é', hence the separate ASCII test: A_1
        // passes, 1A and É do not.
        const bool ascii = c.unicode() < 128;
        if (!ascii || !(c.isLetterOrNumber() || c == QLatin1Char('_')))
            return false;
    }
    return true;
}

// The surrounding quotes keep blanks at either end, which the parser drops from an unquoted value.
// For example a$b" becomes "a$$b\"".
QString EnvironmentFile::quote(const QString& value)
{
    QString result;
    result.reserve(value.size() + 2);
    result += QLatin1Char('"');
    for (const QChar c : value) {
        if (c == QLatin1Char('"') || c == QLatin1Char('\\') || c == QLatin1Char('`'))
            result += QLatin1Char('\\');
        else if (c == QLatin1Char('$'))
            result += QLatin1Char('$'); // "\$" would still be expanded
        result += c;
    }
    result += QLatin1Char('"');
    return result;
}

// One pass over the text with one state per character. PreValue serves both before a value and
// after a closing quote, so 'a' "b" reads as ab: the pieces join and the blanks between them are
// dropped. Quoted values and backslash continuations may span lines, so end can be several lines
// after lineStart.
QVector<EnvironmentFile::Assignment> EnvironmentFile::assignments() const
{
    enum State { PreKey, Key, PreValue, Value, ValueEscape, SingleQuoted, DoubleQuoted, DoubleQuotedEscape, Comment };
    QVector<Assignment> result;
    State state = PreKey;
    Assignment current;
    int trailingBlanks = -1; // start of the unquoted value's trailing blanks

    const auto finish = [&](int end) {
        // Only an unquoted value loses its trailing blanks. For "A=x y  " the run after y starts
        // at size 3, so the value is cut to "x y"; the earlier blank was followed by y, which
        // reset the marker.
        if (state == Value && trailingBlanks >= 0)
            current.value.truncate(trailingBlanks);
        // The name was collected up to '=', so "A = 1" still carries a blank here.
        current.name = current.name.trimmed();
        current.end = end;
        result.append(current);
        current = Assignment();
    };

    for (int i = 0; i < m_Text.size(); ++i) {
        const QChar c = m_Text.at(i);
        switch (state) {
        case PreKey:
            if (c == QLatin1Char('#') || c == QLatin1Char(';')) {
                state = Comment;
            } else if (!isBlank(c)) {
                state = Key;
                // Clears the name left over from an earlier line that had no '='.
                current = Assignment();
                current.lineStart = i;
                // Steps back over the indentation, so that a rewrite or removal covers the whole
                // line and not just the part from the name on.
                while (current.lineStart > 0 && !isNewline(m_Text.at(current.lineStart - 1)))
                    --current.lineStart;
                current.name += c;
            }
            break;
        case Key:
            if (isNewline(c))
                state = PreKey; // a line without '=' assigns nothing
            else if (c == QLatin1Char('='))
                state = PreValue;
            else
                current.name += c;
            break;
        case PreValue:
            if (isNewline(c)) {
                finish(i);
                state = PreKey;
            } else if (c == QLatin1Char('\'')) {
                state = SingleQuoted;
            } else if (c == QLatin1Char('"')) {
                state = DoubleQuoted;
            } else if (c == QLatin1Char('\\')) {
                state = ValueEscape;
            } else if (!isBlank(c)) {
                state = Value;
                trailingBlanks = -1;
                current.value += c;
            }
            break;
        case Value:
            // Quotes have no special meaning once an unquoted value has begun: a"b" keeps both
            // quote characters.
            if (isNewline(c)) {
                finish(i);
                state = PreKey;
            } else if (c == QLatin1Char('\\')) {
                state = ValueEscape;
                trailingBlanks = -1;
            } else {
                if (!isBlank(c))
                    trailingBlanks = -1;
                else if (trailingBlanks < 0)
                    trailingBlanks = current.value.size();
                current.value += c;
            }
            break;
        case ValueEscape:
            state = Value;
            trailingBlanks = -1;
            if (!isNewline(c)) // backslash-newline continues the line
                current.value += c;
            break;
        case SingleQuoted:
            // Backslashes are ordinary characters here, and a newline becomes part of the value.
            if (c == QLatin1Char('\''))
                state = PreValue;
            else
                current.value += c;
            break;
        case DoubleQuoted:
            if (c == QLatin1Char('"'))
                state = PreValue;
            else if (c == QLatin1Char('\\'))
                state = DoubleQuotedEscape;
            else
                current.value += c;
            break;
        case DoubleQuotedEscape:
            state = DoubleQuoted;
            // The backslash disappears only before these four characters or a newline, where it
            // joins the lines; "\d" keeps it and reads as \d.
            if (c == QLatin1Char('"') || c == QLatin1Char('\\') || c == QLatin1Char('`') || c == QLatin1Char('$')) {
                current.value += c;
            } else if (c != QLatin1Char('\n')) {
                current.value += QLatin1Char('\\');
                current.value += c;
            }
            break;
        case Comment:
            if (isNewline(c))
                state = PreKey;
            break;
        }
    }
    // The text may end without a newline. An assignment still open then counts, even inside an
    // unclosed quote, and ends at the text's size; a name without '=' does not.
    if (state != PreKey && state != Key && state != Comment)
        finish(m_Text.size());
    return result;
}

} // namespace Os
