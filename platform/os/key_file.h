#pragma once

#include <QString>
#include <QStringList>

namespace Os {

// A freedesktop key file (desktop entries, mimeapps.list) edited line by line: lines it does not
// touch, comments and unknown groups included, are written back exactly as they were read.
class KeyFile
{
public:
    // A missing file reads as an empty document; false only when an existing file cannot be read.
    bool load(const QString& path);
    // Creates the directory when needed and replaces the file atomically.
    bool save(const QString& path) const;

    QString text() const;
    void setText(const QString& text);

    bool contains(const QString& group, const QString& key) const;
    // The unescaped string value of the first assignment of key in group; empty when absent.
    QString value(const QString& group, const QString& key) const;
    // Replaces the first assignment (dropping repeated ones) or appends one to the group; a
    // missing group is appended at the end of the file.
    void setValue(const QString& group, const QString& key, const QString& value);
    // Removes every assignment of key in group.
    void remove(const QString& group, const QString& key);
    // Drops a group left without entries or comments, so that adding one key to a new group and
    // removing it again gives back the original text.
    void removeGroupIfEmpty(const QString& group);

    // String escapes of the Desktop Entry format: \s (leading blank), \n, \t, \r and \\.
    static QString escape(const QString& value);
    static QString unescape(const QString& raw);

private:
    struct Range
    {
        int header = -1; // line of the group header, -1 when the group is missing
        int end = 0; // one past the group's last line
    };
    Range groupRange(const QString& group) const;

    QStringList m_Lines;
};

} // namespace Os
