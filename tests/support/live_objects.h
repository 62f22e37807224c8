#pragma once

#include "support/heap_figures.h"

#include <QByteArray>
#include <QMap>
#include <QObject>

#ifdef ZARN_HEAP_FIGURES
#include <sanitizer/asan_interface.h>
#endif

#include <dlfcn.h>

#include <cstring>

#include <mutex>
#include <thread>
#include <unordered_map>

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
        int live = 0;
        for (const auto& entry : objects())
            live += isLive(entry.first) ? 1 : 0;
        return live;
    }

    // Live objects by class name. Only objects made in the calling thread are asked their class:
    // another thread may be constructing or destroying one of its own just then. The others, and
    // objects whose class cannot be read, are counted as Unknown.
    static QMap<QByteArray, int> byClass()
    {
        std::lock_guard<std::mutex> lock(mutex());
        QMap<QByteArray, int> counts;
        const std::thread::id here = std::this_thread::get_id();
        for (const auto& [object, thread] : objects()) {
            if (isLive(object))
                ++counts[thread == here && hasClass(object) ? QByteArray(metaObjectOf(object)->className())
                                                            : QByteArray(Unknown)];
        }
        return counts;
    }

    // How many live objects made in the calling thread inherit the class (by name, as
    // QObject::inherits takes it).
    static int inheriting(const char* className)
    {
        std::lock_guard<std::mutex> lock(mutex());
        int found = 0;
        const std::thread::id here = std::this_thread::get_id();
        for (const auto& [object, thread] : objects())
            found += thread == here && isLive(object) && hasClass(object) && inherits(object, className) ? 1 : 0;
        return found;
    }

    static constexpr const char* Unknown = "(other threads, or not readable)";

private:
    // Some objects end without Qt's hook hearing it (moved in memory by a container that treats
    // them as relocatable, say): their address may hold anything since. A live object's private
    // data, an allocation of its own, points back at it.
    static bool isLive(QObject* object)
    {
#ifdef ZARN_HEAP_FIGURES
        if (__asan_region_is_poisoned(object, 2 * sizeof(void*)))
            return false;
        // QObject's layout: the table of virtual functions, then d_ptr.
        QObjectData* data = nullptr;
        std::memcpy(&data, reinterpret_cast<const char*>(object) + sizeof(void*), sizeof(data));
        if (!__sanitizer_get_ownership(data) || __asan_region_is_poisoned(data, sizeof(QObjectData)))
            return false;
        return data->q_ptr == object;
#else
        Q_UNUSED(object)
        return true;
#endif
    }

    // Whether the object's table of virtual functions lies in a loaded program or library: one
    // not yet or no longer set up does not.
    static bool hasClass(QObject* object)
    {
        const void* table = nullptr;
        std::memcpy(&table, reinterpret_cast<const void*>(object), sizeof(table));
        Dl_info info;
        return table && dladdr(table, &info) != 0;
    }

    // Objects of libraries built without run-time type information fail UBSan's check of the
    // dynamic type, though they are sound: the call into them is left out of that check.
    __attribute__((no_sanitize("vptr"))) static const QMetaObject* metaObjectOf(QObject* object)
    {
        return object->metaObject();
    }
    static bool inherits(QObject* object, const char* className)
    {
        for (const QMetaObject* meta = metaObjectOf(object); meta; meta = meta->superClass())
            if (std::strcmp(meta->className(), className) == 0)
                return true;
        return false;
    }

    static void onAdded(QObject* object)
    {
        {
            std::lock_guard<std::mutex> lock(mutex());
            objects().insert_or_assign(object, std::this_thread::get_id());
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
    static std::unordered_map<QObject*, std::thread::id>& objects()
    {
        static auto* value = new std::unordered_map<QObject*, std::thread::id>;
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
