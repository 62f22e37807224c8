#pragma once

#include <QList>
#include <QString>
#include <QVariantList>

namespace QML {

// The third-party components this build uses and their licences, as the About window lists them.
// linked() is generated at configure time from the program's link set (cmake/zarn_credits.cmake).
//
// A library linked without an entry in the generator's table stops the configuration; tst_about
// checks the libraries the running program has mapped against the list.
class Credits
{
public:
    struct Component
    {
        QString name;
        // Debian's short name of the licence, e.g. "LGPL-3 or GPL-2".
        QString licence;
    };

    static QList<Component> linked();

    // The full name of a licence and where its text is published; empty for one not known here.
    static QString licenceTitle(const QString& licence);
    static QString licenceAddress(const QString& licence);

    // One map per licence, in the order of linked(): "licence", "title", "address" and
    // "components" (the names, a QStringList).
    static QVariantList byLicence();
};

} // namespace QML
