/*
 * Holds the file as a list of lines and parses them on demand: groupRange() finds a group's lines,
 * parseAssignment() splits one of them, and lookups and edits combine the two. Edits change only
 * m_Lines until save() writes the joined text. Values are escaped when stored and unescaped when
 * read, so callers deal in plain strings. Line indexes go stale when a line is inserted or
 * removed, so each operation looks its range up anew.
 */
#include "os/key_file.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

namespace Os {

namespace {

bool isGroupHeader(const QString& trimmed)
{
    return trimmed.startsWith(QLatin1Char('[')) && trimmed.endsWith(QLatin1Char(']'));
}

// Splits at the first '=', so "Exec=a=b" gives key "Exec" and raw "a=b". Blanks after the '=' are
// dropped, those at the end of the line stay in raw. The outputs are set only when it returns
// true.
bool parseAssignment(const QString& line, QString* key, QString* raw)
{
    const QString trimmed = line.trimmed();
    if (trimmed.isEmpty() || trimmed.startsWith(QLatin1Char('#')) || isGroupHeader(trimmed))
        return false;
    const int equals = line.indexOf(QLatin1Char('='));
    if (equals < 0)
        return false;
    *key = line.left(equals).trimmed();
    int start = equals + 1;
    while (start < line.size() && (line.at(start) == QLatin1Char(' ') || line.at(start) == QLatin1Char('\t')))
        ++start;
    *raw = line.mid(start);
    return true;
}

} // namespace

bool KeyFile::load(const QString& path)
{
    QFile file(path);
    if (!file.exists()) {
        // Drops what an earlier load() left, so that a reused object starts empty. When an
        // existing file cannot be opened, the old lines stay.
        m_Lines.clear();
        return true;
    }
    if (!file.open(QIODevice::ReadOnly))
        return false;
    setText(QString::fromUtf8(file.readAll()));
    return true;
}

bool KeyFile::save(const QString& path) const
{
    if (!QDir().mkpath(QFileInfo(path).absolutePath()))
        return false;
    // Written to a temporary file first; until commit() succeeds the old file keeps its content.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    const QByteArray data = text().toUtf8();
    if (file.write(data) != data.size())
        return false;
    return file.commit();
}

// Puts a newline after each line, so a text that came without a final one gets it here.
QString KeyFile::text() const
{
    QString result;
    for (const QString& line : m_Lines) {
        result += line;
        result += QLatin1Char('\n');
    }
    return result;
}

void KeyFile::setText(const QString& text)
{
    // Empty text splits into a single empty line, which the check below removes, so it ends up as
    // no lines at all.
    m_Lines = text.split(QLatin1Char('\n'));
    // The terminating newline of the last line does not start another one.
    if (!m_Lines.isEmpty() && m_Lines.constLast().isEmpty())
        m_Lines.removeLast();
}

bool KeyFile::contains(const QString& group, const QString& key) const
{
    const Range range = groupRange(group);
    for (int i = range.header + 1; range.header >= 0 && i < range.end; ++i) {
        QString lineKey, raw;
        if (parseAssignment(m_Lines.at(i), &lineKey, &raw) && lineKey == key)
            return true;
    }
    return false;
}

QString KeyFile::value(const QString& group, const QString& key) const
{
    const Range range = groupRange(group);
    for (int i = range.header + 1; range.header >= 0 && i < range.end; ++i) {
        QString lineKey, raw;
        if (parseAssignment(m_Lines.at(i), &lineKey, &raw) && lineKey == key)
            return unescape(raw);
    }
    return QString();
}

void KeyFile::setValue(const QString& group, const QString& key, const QString& value)
{
    const QString line = key + QLatin1Char('=') + escape(value);
    Range range = groupRange(group);
    if (range.header < 0) {
        // Separates the new group from what precedes it, unless the file is empty or already ends
        // in a blank line. removeGroupIfEmpty() takes this line away again.
        if (!m_Lines.isEmpty() && !m_Lines.constLast().trimmed().isEmpty())
            m_Lines.append(QString());
        m_Lines.append(QLatin1Char('[') + group + QLatin1Char(']'));
        m_Lines.append(line);
        return;
    }
    bool replaced = false;
    int insertAt = range.header + 1;
    for (int i = range.header + 1; i < range.end;) {
        QString lineKey, raw;
        if (parseAssignment(m_Lines.at(i), &lineKey, &raw) && lineKey == key) {
            // The line after a removed one moves into index i, so i stays put and range.end
            // shrinks with the list.
            if (replaced) {
                m_Lines.removeAt(i);
                --range.end;
                continue;
            }
            m_Lines[i] = line;
            replaced = true;
        }
        if (!m_Lines.at(i).trimmed().isEmpty())
            insertAt = i + 1;
        ++i;
    }
    // A new key goes after the group's last content line, before the blank lines that separate it
    // from the next group.
    if (!replaced)
        m_Lines.insert(insertAt, line);
}

// Leaves the header in place even when the last entry goes; dropping it is a separate call to
// removeGroupIfEmpty().
void KeyFile::remove(const QString& group, const QString& key)
{
    Range range = groupRange(group);
    for (int i = range.header + 1; range.header >= 0 && i < range.end;) {
        QString lineKey, raw;
        if (parseAssignment(m_Lines.at(i), &lineKey, &raw) && lineKey == key) {
            m_Lines.removeAt(i);
            --range.end;
        } else {
            ++i;
        }
    }
}

void KeyFile::removeGroupIfEmpty(const QString& group)
{
    const Range range = groupRange(group);
    if (range.header < 0)
        return;
    // A comment also keeps the group alive, since only blank lines are passed over.
    for (int i = range.header + 1; i < range.end; ++i) {
        if (!m_Lines.at(i).trimmed().isEmpty())
            return;
    }
    int first = range.header;
    // The last group also takes the blank line that separated it from the one before.
    if (range.end == m_Lines.size() && first > 0 && m_Lines.at(first - 1).trimmed().isEmpty())
        --first;
    m_Lines.erase(m_Lines.begin() + first, m_Lines.begin() + range.end);
}

// Only a blank in first position needs escaping: " a b" becomes "\sa b". Tabs and line breaks are
// escaped wherever they occur, which keeps the value on one line.
QString KeyFile::escape(const QString& value)
{
    QString result;
    result.reserve(value.size());
    for (int i = 0; i < value.size(); ++i) {
        const QChar c = value.at(i);
        if (c == QLatin1Char('\\'))
            result += QLatin1String("\\\\");
        else if (c == QLatin1Char('\n'))
            result += QLatin1String("\\n");
        else if (c == QLatin1Char('\t'))
            result += QLatin1String("\\t");
        else if (c == QLatin1Char('\r'))
            result += QLatin1String("\\r");
        else if (c == QLatin1Char(' ') && i == 0)
            result += QLatin1String("\\s"); // readers strip blanks after '='
        else
            result += c;
    }
    return result;
}

QString KeyFile::unescape(const QString& raw)
{
    QString result;
    result.reserve(raw.size());
    for (int i = 0; i < raw.size(); ++i) {
        const QChar c = raw.at(i);
        // A backslash at the very end has nothing to escape and is kept as it is.
        if (c != QLatin1Char('\\') || i + 1 == raw.size()) {
            result += c;
            continue;
        }
        // Consumes the escaped character together with its backslash, so two backslashes followed
        // by n read as one backslash and an n, not as a newline.
        const QChar next = raw.at(++i);
        switch (next.unicode()) {
        case 's':
            result += QLatin1Char(' ');
            break;
        case 'n':
            result += QLatin1Char('\n');
            break;
        case 't':
            result += QLatin1Char('\t');
            break;
        case 'r':
            result += QLatin1Char('\r');
            break;
        case '\\':
            result += QLatin1Char('\\');
            break;
        default:
            // Not a string escape (for example "\;" in a list): left for the caller.
            result += c;
            result += next;
        }
    }
    return result;
}

// Finds the first header that matches exactly after trimming; the range runs to the next header of
// whatever name, so a second group with the same name is not looked at. For a missing group header
// stays -1 and end is the line count.
KeyFile::Range KeyFile::groupRange(const QString& group) const
{
    Range range;
    const QString header = QLatin1Char('[') + group + QLatin1Char(']');
    for (int i = 0; i < m_Lines.size(); ++i) {
        const QString trimmed = m_Lines.at(i).trimmed();
        if (range.header < 0) {
            if (trimmed == header)
                range.header = i;
        } else if (isGroupHeader(trimmed)) {
            range.end = i;
            return range;
        }
    }
    range.end = m_Lines.size();
    return range;
}

} // namespace Os
