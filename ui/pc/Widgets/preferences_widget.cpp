#include "Widgets/preferences_widget.h"

#include "Preferences/audio_handler.h"
#include "Preferences/device_loader.h"
#include "vorn/media_engine/call_controller_base.h"
#include "vorn/sessions/session_manager_base.h"

namespace Widgets {

PreferencesWidget::PreferencesWidget(Vorn::Sessions::SessionManagerBase* session, const Translators& translators,
    int tab, QAbstractItemModel* addinsModel, QWidget* parent)
    : Utils::HelpInterface(parent)
    , m_AddinsModel(addinsModel)
{
    Q_UNUSED(session)
    Q_UNUSED(translators)
    Q_UNUSED(tab)
    setObjectName(QStringLiteral("preferencesWidget"));
    m_Form.setupUi(this);

    // The Audio page; its lists fill once the engine has read the devices, on the page's first show.
    Vorn::MediaEngine::CallControllerBase* engine = session ? session->getCallController() : nullptr;
    if (engine && engine->GetMediaHandlerAudio()) {
        new Preferences::AudioHandler(&m_Form, engine->GetMediaHandlerAudio(), this);
        new Preferences::DeviceLoader(m_Form.audioTab, engine);
    }
}

PreferencesWidget::~PreferencesWidget() = default;

} // namespace Widgets
