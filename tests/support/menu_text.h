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

// The visible entries of a menu as the user sees them: "-" a separator (QMenu collapses repeated,
// leading and trailing ones), "!" a disabled entry, "[x] " a checked one, and a submenu as its
// title, " > " and its entries joined by "|".
inline QStringList describe(const QMenu* menu)
{
    QStringList lines;
    for (const QAction* action : menu->actions()) {
        if (!action->isVisible())
            continue;
        if (action->isSeparator()) {
            if (!lines.isEmpty() && lines.last() != QLatin1String("-"))
                lines << QStringLiteral("-");
            continue;
        }
        QString line = action->isEnabled() ? QString() : QStringLiteral("!");
        if (action->isChecked())
            line += QStringLiteral("[x] ");
        line += shownText(action);
        if (action->menu())
            line += QStringLiteral(" > ") + describe(action->menu()).join(QLatin1Char('|'));
        lines << line;
    }
    if (!lines.isEmpty() && lines.last() == QLatin1String("-"))
        lines.removeLast();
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
