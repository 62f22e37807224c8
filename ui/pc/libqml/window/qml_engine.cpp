#include "libqml/window/qml_engine.h"

#include "libqml/window/idle_incubator.h"

#include <QCoreApplication>
#include <QQmlComponent>
#include <QQmlEngine>

#include <memory>

namespace QML {

namespace {

std::unique_ptr<QQmlEngine>& storage()
{
    static std::unique_ptr<QQmlEngine> engine;
    return engine;
}

} // namespace

QQmlEngine* Engine::instance()
{
    std::unique_ptr<QQmlEngine>& engine = storage();
    if (!engine) {
        engine = std::make_unique<QQmlEngine>();
        // Scenes and their modules are compiled into the program as resources; the application
        // registers them, with the program's types, before the first scene.
        engine->addImportPath(QStringLiteral("qrc:/"));
        // The engine does not own its controller; as its child it goes with it.
        engine->setIncubationController(new IdleIncubator(engine.get()));
        qAddPostRoutine(&Engine::destroy);
    }
    return engine.get();
}

void Engine::destroy()
{
    if (!storage())
        return;
    qRemovePostRoutine(&Engine::destroy);
    storage().reset();
}

void Engine::collectGarbage()
{
    if (storage())
        storage()->collectGarbage();
}

void Engine::preload(const QUrl& url)
{
    QQmlEngine* engine = instance();
    auto* component = new QQmlComponent(engine, url, QQmlComponent::Asynchronous, engine);
    // The engine keeps what it compiled; the component only has to hold the request until then.
    if (!component->isLoading()) {
        delete component;
        return;
    }
    QObject::connect(component, &QQmlComponent::statusChanged, component, [component](QQmlComponent::Status status) {
        if (status != QQmlComponent::Loading)
            component->deleteLater();
    });
}

} // namespace QML
