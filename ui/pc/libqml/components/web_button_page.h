#pragma once

#include <QObject>

namespace Utils {
class WebButtonUiHelper;
}
namespace Vorn {
namespace Configuration {
class Config;
}
namespace Contacts {
class Contacts;
}
namespace Services {
class WebButtonHandler;
}
namespace Sessions {
class SessionManagerBase;
}
} // namespace Vorn

namespace QML {

// The main window's web-button page ("webButtonView"): the platform handler that knows the
// configured pages in the active language, and the helper the page's web view uses. Both exist
// only when the web button is configured; else they read as null.
class WebButtonPage : public QObject
{
    Q_OBJECT

public:
    WebButtonPage(Vorn::Sessions::SessionManagerBase* session, const Vorn::Configuration::Config* config,
        Vorn::Contacts::Contacts* contacts, QObject* parent);

    Vorn::Services::WebButtonHandler* handler() const { return m_Handler; }
    Utils::WebButtonUiHelper* uiHelper() const { return m_UiHelper; }
    // The pages follow the active language of the preferences.
    void followLanguage();

signals:
    // A link of ours was clicked on the page.
    void zarnLinkClicked(const QString& link);

private:
    Vorn::Services::WebButtonHandler* m_Handler = nullptr;
    Utils::WebButtonUiHelper* m_UiHelper = nullptr;
};

} // namespace QML
