#pragma once

#include <QByteArray>
#include <QMap>
#include <QObject>

#include <mutex>
#include <unordered_set>

// Qt's hooks for tools (QtCore's private qhooks_p.h, not installed): a callback for every QObject
// made and destroyed, in any thread.
namespace QHooks {
enum HookIndex { HookDataVersion = 0, HookDataSize = 1, QtVersion = 2, AddQObject = 3, RemoveQObject = 4 };
using AddQObjectCallback = void (*)(QObject*);
using RemoveQObjectCallback = void (*)(QObject*);
} // namespace QHooks
extern quintptr Q_CORE_EXPORT qtHookData[];

// Counts the live QObjects of the process from the moment it is installed, through Qt's hooks: a
// soak reads their number cheaply at any time, and how many there are of each class.
class LiveObjects
{
public:
    // Counting starts here; objects made before are not seen.
    static void install()
    {
        std::lock_guard<std::mutex> lock(mutex());
        if (qtHookData[QHooks::AddQObject] == reinterpret_cast<quintptr>(&onAdded))
            return;
        previousAdd() = reinterpret_cast<QHooks::AddQObjectCallback>(qtHookData[QHooks::AddQObject]);
        previousRemove() = reinterpret_cast<QHooks::RemoveQObjectCallback>(qtHookData[QHooks::RemoveQObject]);
        qtHookData[QHooks::AddQObject] = reinterpret_cast<quintptr>(&onAdded);
        qtHookData[QHooks::RemoveQObject] = reinterpret_cast<quintptr>(&onRemoved);
    }

    static int count()
    {
        std::lock_guard<std::mutex> lock(mutex());
        return int(objects().size());
    }

    // Live objects by class name. Call it on the GUI thread with the other threads quiet: an object
    // another thread is destroying may name one of its base classes.
    static QMap<QByteArray, int> byClass()
    {
        std::lock_guard<std::mutex> lock(mutex());
        QMap<QByteArray, int> counts;
        for (QObject* object : objects())
            ++counts[QByteArray(object->metaObject()->className())];
        return counts;
    }

    // How many live objects inherit the class (by name, as QObject::inherits takes it).
    static int inheriting(const char* className)
    {
        std::lock_guard<std::mutex> lock(mutex());
        int found = 0;
        for (QObject* object : objects())
            found += object->inherits(className) ? 1 : 0;
        return found;
    }

private:
    static void onAdded(QObject* object)
    {
        {
            std::lock_guard<std::mutex> lock(mutex());
            objects().insert(object);
        }
        if (previousAdd())
            previousAdd()(object);
    }
    static void onRemoved(QObject* object)
    {
        {
            std::lock_guard<std::mutex> lock(mutex());
            objects().erase(object);
        }
        if (previousRemove())
            previousRemove()(object);
    }
    // Function-local statics: alive before the first hook call and never destroyed while objects
    // still end at exit.
    static std::mutex& mutex()
    {
        static auto* value = new std::mutex;
        return *value;
    }
    static std::unordered_set<QObject*>& objects()
    {
        static auto* value = new std::unordered_set<QObject*>;
        return *value;
    }
    static QHooks::AddQObjectCallback& previousAdd()
    {
        static QHooks::AddQObjectCallback value = nullptr;
        return value;
    }
    static QHooks::RemoveQObjectCallback& previousRemove()
    {
        static QHooks::RemoveQObjectCallback value = nullptr;
        return value;
    }
};
