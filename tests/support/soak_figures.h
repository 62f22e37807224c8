#pragma once

#include "support/heap_figures.h"
#include "support/live_objects.h"

#include <QApplication>
#include <QQmlEngine>
#include <QQuickWidget>
#include <QString>
#include <QWindow>

#include <algorithm>
#include <cstdio>

// One reading of what a long-running process holds: the heap and its live objects by kind.
struct SoakFigures
{
    qint64 heapBytes = 0;
    int objects = 0;
    int windows = 0; // top-level windows, shown or not
    int models = 0;
    int timers = 0; // QTimer objects and the single-shot timers Qt makes for a delayed call

    // Lets every view's script engine collect what nothing refers to any more: between
    // collections its heap holds objects of closed windows, which the readings would count.
    static void collectScriptGarbage()
    {
        for (QWidget* widget : QApplication::allWidgets())
            if (auto* view = qobject_cast<QQuickWidget*>(widget); view && view->engine())
                view->engine()->collectGarbage();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    static SoakFigures take()
    {
        collectScriptGarbage();
        SoakFigures figures;
        figures.heapBytes = HeapFigures::allocatedBytes();
        figures.objects = LiveObjects::count();
        figures.windows = QGuiApplication::topLevelWindows().size();
        figures.models = LiveObjects::inheriting("QAbstractItemModel");
        figures.timers = LiveObjects::inheriting("QTimer") + LiveObjects::byClass().value("QSingleShotTimer");
        return figures;
    }

    QString text() const
    {
        return QStringLiteral("heap %1 bytes, %2 QObjects, %3 windows, %4 models, %5 timers")
            .arg(heapBytes)
            .arg(objects)
            .arg(windows)
            .arg(models)
            .arg(timers);
    }

    // A line of figures for whoever runs the soak (scripts/soak.sh collects them): on standard
    // output, since the program's own message handler writes Qt's messages to its log file.
    static void report(const QString& line)
    {
        std::fprintf(stdout, "SOAK|%s\n", qPrintable(line));
        std::fflush(stdout);
    }

    // The classes with more live objects in after than in before, most grown first.
    static QString growth(const QMap<QByteArray, int>& before, const QMap<QByteArray, int>& after, int rows)
    {
        QList<QPair<int, QByteArray>> grown;
        for (auto it = after.cbegin(); it != after.cend(); ++it)
            if (it.value() > before.value(it.key()))
                grown.append({it.value() - before.value(it.key()), it.key()});
        std::sort(grown.begin(), grown.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
        QStringList lines;
        for (int i = 0; i < qMin(rows, grown.size()); ++i)
            lines << QStringLiteral("%1 +%2 (%3 live)")
                         .arg(QString::fromLatin1(grown.at(i).second))
                         .arg(grown.at(i).first)
                         .arg(after.value(grown.at(i).second));
        return lines.isEmpty() ? QStringLiteral("no class grew") : lines.join(QStringLiteral("; "));
    }
};
