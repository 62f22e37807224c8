#pragma once

#include <QString>
#include <QTemporaryDir>

// Points HOME and the XDG base directories at a private temporary tree for the test's lifetime.
class TempXdgDirs
{
public:
    TempXdgDirs();
    ~TempXdgDirs();
    TempXdgDirs(const TempXdgDirs&) = delete;
    TempXdgDirs& operator=(const TempXdgDirs&) = delete;

    QString root() const { return m_Dir.path(); }
    QString configHome() const;
    QString dataHome() const;
    QString path(const QString& relative) const;

private:
    QTemporaryDir m_Dir;
    QByteArray m_Saved[4];
};
