#pragma once

#include <QObject>
#include <QPointer>

class QWidget;

namespace Vorn {
namespace MediaEngine {
class CallControllerBase;
} // namespace MediaEngine
} // namespace Vorn

namespace Preferences {

// Has the media engine read the machine's devices when a page that lists them is first shown, not
// when the window is built: reading them loads the media stack. The page's handler refills its
// lists when the engine reports the devices.
class DeviceLoader : public QObject
{
    Q_OBJECT
public:
    DeviceLoader(QWidget* page, Vorn::MediaEngine::CallControllerBase* engine);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QPointer<Vorn::MediaEngine::CallControllerBase> m_Engine;
};

} // namespace Preferences
