#pragma once

#include <QAction>
#include <QMenu>
#include <QString>
#include <QStringList>

// Menus as the user reads them, for tests of menus built apart from being shown.
namespace MenuText {

// An entry as the user reads it: "&&" is a shown "&", a single "&" marks the shortcut.
inline QString shownText(const QAction* action)
{
    QString text = action->text();
    text.replace(QLatin1String("&&"), QStringLiteral("\x01"));
    text.remove(QLatin1Char('&'));
    return text.replace(QLatin1Char('\x01'), QLatin1Char('&'));
}

namespace detail {

inline void describeInto(const QMenu* menu, const QString& indent, QStringList& lines)
{
    for (QAction* action : menu->actions()) {
        // QMenu lays out no room for hidden entries nor for the separators it collapses; it works
        // that out without the menu being shown.
        if (menu->actionGeometry(action).isEmpty())
            continue;
        if (action->isSeparator()) {
            lines << indent + QStringLiteral("-");
            continue;
        }
        QString line = shownText(action);
        if (action->menu())
            line += QStringLiteral(" >");
        if (action->isCheckable())
            line.prepend(action->isChecked() ? QStringLiteral("[x] ") : QStringLiteral("[ ] "));
        if (!action->isEnabled())
            line += QStringLiteral(" (disabled)");
        lines << indent + line;
        if (action->menu())
            describeInto(action->menu(), indent + QStringLiteral("  "), lines);
    }
}

} // namespace detail

// The entries of a menu as the user sees them, in order: "-" a shown separator, "[x] " or "[ ] "
// before a check item, " (disabled)" after a disabled entry, and a submenu as its entry with " >"
// followed by its own entries indented by two spaces. The menu need not be shown.
inline QStringList describe(const QMenu* menu)
{
    QStringList lines;
    detail::describeInto(menu, QString(), lines);
    return lines;
}

inline QAction* entry(const QMenu* menu, const QString& text)
{
    for (QAction* action : menu->actions()) {
        if (shownText(action) == text)
            return action;
        if (action->menu()) {
            if (QAction* inner = entry(action->menu(), text))
                return inner;
        }
    }
    return nullptr;
}

} // namespace MenuText
