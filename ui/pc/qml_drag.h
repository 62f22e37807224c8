#pragma once

#include <qnamespace.h>

#include <functional>

class QByteArray;
class QDrag;
class QObject;
class QPixmap;
class QString;

// The drags QML asks for (queued, after the mouse event), run in a nested event loop of their own.
// One runs at a time; the end of its session cancels it.
class QmlDrag
{
public:
    // Runs a prepared drag with the actions it may end in.
    using Runner = std::function<Qt::DropAction(QDrag* drag, Qt::DropActions actions)>;

    // A move of data under mimeType, also as UTF-8 text, showing pixmap when it is not null, from
    // the main window. Nothing happens without type or data.
    static void start(const QString& mimeType, const QByteArray& data, const QPixmap& pixmap);
    // A drag under way is cancelled, and kept by keeper from going with its source window while
    // its own event loop still runs.
    static void cancel(QObject* keeper);

private:
    // Tests replace the native drag loop (tests/support/ui_test_tuning.h); empty: QDrag::exec.
    friend struct TestTuning;
    static Runner& runner();
};
