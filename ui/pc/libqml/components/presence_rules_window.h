#pragma once

#include "libqml/window/qml_window.h"

#include <QPointer>

class QLabel;
class QPushButton;
class QWheelEvent;

namespace Providers {
class Factory;
}
namespace Utils {
class PresenceRulesUiHelper;
}
namespace Vorn {
namespace Services {
class PresenceRulesHandler;
}
} // namespace Vorn

namespace QML {

class View;

// "Configure Presence": for each presence state what incoming calls do. A form of a rules view
// (QML), a status line, OK and Cancel; OK saves through the handler and the window closes once the
// rules are saved. Cancel or closing drops the edits (the window deletes itself).
class PresenceRulesWindow : public Window
{
    Q_OBJECT
    Q_PROPERTY(QObject* presenceRulesHandler READ presenceRulesHandler CONSTANT)
    Q_PROPERTY(QObject* presenceRulesUiHelper READ presenceRulesUiHelper CONSTANT)

public:
    static const char* const RulesSceneUrl;

    PresenceRulesWindow(
        Vorn::Services::PresenceRulesHandler* handler, Providers::Factory* factory, QWidget* parent = nullptr);
    ~PresenceRulesWindow() override;

    QObject* presenceRulesHandler() const;
    QObject* presenceRulesUiHelper() const;
    View* rulesView() const { return m_RulesView; }

    Q_INVOKABLE QString getPresenceStateAsString(int state) const;
    Q_INVOKABLE void setSaveEnabled(bool enabled);

public slots:
    void cbTransactionStateChanged();

signals:
    void wheel(int delta, int orientation);

protected:
    void changeEvent(QEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;

private:
    void buildForm();
    void retranslate();

    QPointer<Vorn::Services::PresenceRulesHandler> m_Handler;
    QPointer<Providers::Factory> m_Factory;
    Utils::PresenceRulesUiHelper* m_UiHelper;
    View* m_RulesView;
    QLabel* m_StatusText = nullptr;
    QPushButton* m_CancelButton = nullptr;
    QPushButton* m_SaveButton = nullptr;
};

} // namespace QML
