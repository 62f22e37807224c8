/*
 * Turns the list of linked components into groups by licence for display. Each component carries
 * only a short licence id; a static table supplies the full title and the address for it, and
 * byLicence() joins the two. An id the table lacks still gets its group, titled with the id itself
 * and with an empty address.
 */
#include "libqml/components/credits.h"

#include <QHash>
#include <QVariantMap>

namespace QML {

namespace {

struct Licence
{
    const char* id;
    const char* title;
    const char* address;
};

// The ids have to be spelled exactly as linked() gives them, since the lookup compares whole
// strings and minds case.
const Licence Licences[] = {
    {"Apache-2.0", "Apache License, Version 2.0", "https://www.apache.org/licenses/LICENSE-2.0"},
    {"BSD-2-Clause", "BSD 2-Clause License", "https://opensource.org/license/bsd-2-clause"},
    {"GPL-3+", "GNU General Public License, version 3 or later", "https://www.gnu.org/licenses/gpl-3.0.html"},
    {"HPND-sell-variant", "Historical Permission Notice and Disclaimer, sell variant",
        "https://spdx.org/licenses/HPND-sell-variant.html"},
    {"LGPL-2.1+", "GNU Lesser General Public License, version 2.1 or later",
        "https://www.gnu.org/licenses/old-licenses/lgpl-2.1.html"},
    {"LGPL-3 or GPL-2", "GNU Lesser General Public License, version 3, or GNU General Public License, version 2",
        "https://www.gnu.org/licenses/lgpl-3.0.html"},
    {"LGPL-3 or GPL-2+",
        "GNU Lesser General Public License, version 3, or GNU General Public License, version 2 or later",
        "https://www.gnu.org/licenses/lgpl-3.0.html"},
    {"OpenLDAP-2.8", "The OpenLDAP Public License, version 2.8",
        "https://www.openldap.org/software/release/license.html"},
    {"public-domain", "Public domain", "https://www.sqlite.org/copyright.html"},
};

// The pointer leads into the static table, so it stays valid for the whole run and is not the
// caller's to delete; null means an unknown id.
const Licence* findLicence(const QString& id)
{
    for (const Licence& licence : Licences) {
        if (id == QLatin1String(licence.id))
            return &licence;
    }
    return nullptr;
}

} // namespace

QString Credits::licenceTitle(const QString& licence)
{
    const Licence* found = findLicence(licence);
    return found ? QString::fromUtf8(found->title) : QString();
}

QString Credits::licenceAddress(const QString& licence)
{
    const Licence* found = findLicence(licence);
    return found ? QString::fromUtf8(found->address) : QString();
}

QVariantList Credits::byLicence()
{
    // QHash keeps no order, so the ids are also listed as they first appear. Components A, B and C
    // under licences X, Y and X give the groups X with A and C, then Y with B.
    QStringList order;
    QHash<QString, QStringList> components;
    for (const Component& component : linked()) {
        // This test has to precede the append below, because operator[] creates the missing entry
        // and the id would then never reach the order list.
        if (!components.contains(component.licence))
            order.append(component.licence);
        components[component.licence].append(component.name);
    }
    QVariantList groups;
    for (const QString& licence : order) {
        groups.append(QVariantMap {{QStringLiteral("licence"), licence},
            {QStringLiteral("title"), licenceTitle(licence).isEmpty() ? licence : licenceTitle(licence)},
            {QStringLiteral("address"), licenceAddress(licence)},
            {QStringLiteral("components"), components.value(licence)}});
    }
    return groups;
}

} // namespace QML
