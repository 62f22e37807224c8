#pragma once

#include <QList>
#include <QString>
#include <QStringList>

// Finds where QML reads a view's context properties by name, so that only the root files do.
namespace QmlContextScan {

struct Use
{
    int line = 0;
    QString name;
};

// The identifiers of the text that are one of names, outside comments and string literals, and not
// a member (after a dot). Quotes do not run past the end of a line, so a stray one in a regular
// expression hides no more than the rest of its line; template literals count as strings whole.
QList<Use> namedUses(const QString& qml, const QStringList& names);

// Whether a QML file, as a "/"-separated path below the QML root, may read context properties: a
// window's root file "windows/<Window>/<Window>.qml", or one of viewRoots (files a view loads).
bool mayReadContext(const QString& relativePath, const QStringList& viewRoots);

} // namespace QmlContextScan
