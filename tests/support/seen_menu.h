#pragma once

#include <QAction>
#include <QMenu>
#include <QStringList>

// A menu as the user sees it: the shown entries in order, "-" for a shown separator, "[x] " or
// "[ ] " before a check item, " (disabled)" after a disabled entry, a submenu as its title with
// " >" and its own entries indented below it. Hidden entries and the separators a menu collapses
// take no room in the menu and are left out. The menu need not be shown.
inline QStringList seenEntries(QMenu* menu, const QString& indent = QString())
{
    QStringList entries;
    for (QAction* entry : menu->actions()) {
        if (menu->actionGeometry(entry).isEmpty())
            continue;
        if (entry->isSeparator()) {
            entries << indent + QStringLiteral("-");
            continue;
        }
        QString text = entry->menu() ? entry->menu()->title() + QStringLiteral(" >") : entry->text();
        if (entry->isCheckable())
            text.prepend(entry->isChecked() ? QStringLiteral("[x] ") : QStringLiteral("[ ] "));
        if (!entry->isEnabled())
            text += QStringLiteral(" (disabled)");
        entries << indent + text;
        if (entry->menu())
            entries << seenEntries(entry->menu(), indent + QStringLiteral("  "));
    }
    return entries;
}
