#pragma once

#include <QString>
#include <QVector>

namespace Os {

// The text of a systemd environment.d file ("KEY=VALUE" assignments, '#' and ';' comments, shell
// quoting, backslash continuations, "$$" for a literal dollar) read and edited in place: setting a
// variable rewrites its own assignment and leaves every other byte alone.
class EnvironmentFile
{
public:
    explicit EnvironmentFile(const QString& text = QString());

    QString text() const { return m_Text; }

    bool contains(const QString& name) const;
    // The value of the last assignment, unquoted, with "$$" read as "$". References to other
    // variables ("$HOME", "${HOME}") are returned as written: their values are the session's.
    QString value(const QString& name) const;
    // Rewrites the first assignment of name and drops repeated ones, or appends one. False, and
    // nothing changed, for an invalid name or a value with a line break or NUL.
    bool setValue(const QString& name, const QString& value);

    // A letter or '_' followed by letters, digits or '_'.
    static bool isValidName(const QString& name);
    // The value in double quotes as the file's right-hand side.
    static QString quote(const QString& value);

private:
    struct Assignment
    {
        QString name;
        QString value;
        int lineStart = 0; // where the assignment's first line starts
        int end = 0; // the newline that ends it, or the end of the text
    };
    QVector<Assignment> assignments() const;

    QString m_Text;
};

} // namespace Os
