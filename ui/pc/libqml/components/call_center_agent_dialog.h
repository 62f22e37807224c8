#pragma once

#include "Widgets/window.h"

#include <QMap>
#include <QPointer>

#include <memory>

namespace Ui {
class CallCenterAgentDialog;
}

namespace Vorn {
namespace Models {
class CallCenterAgentModel;
}
namespace Services {
class CallCenterAgentHandler;
}
namespace Sessions {
class SessionManagerBase;
}
} // namespace Vorn

namespace Dialogs {

// "Queues": the call-centre agent chooses the ACD state (with an unavailable code where the service
// has them) and joins or leaves each queue. The data and the saving are the session's call-centre
// agent handler's; the dialog shows them and hands the choices back. It shows itself once the
// handler has answered the fetch that initWidget() starts.
class CallCenterAgentDialog : public Widgets::Window
{
    Q_OBJECT
public:
    enum StatusMessage {
        NoMessage = 0,
        SavingMessage = 1,
        LoadingFailedMessage = 2,
        SavingFailedMessage = 3,
    };

    CallCenterAgentDialog(Vorn::Sessions::SessionManagerBase* session, bool alwaysOnTop, QWidget* parent);
    ~CallCenterAgentDialog() override;

    // Connects to the handler and asks it for the agent's data; once, right after construction.
    void initWidget();
    // The rows of the queues of the model, or "No queues assigned".
    void createQueueList();

    int statusMessage() const { return m_StatusMessage; }
    Vorn::Models::CallCenterAgentModel* queueModel() const { return m_Model; }

public slots:
    // Shows the description of the state of that combo item.
    void setCurrentACDStatusText(int currentAcdIndex);
    void onErrorReceivingCallCenterAgentData();
    // Success closes the dialog; a failure says so and keeps the user's choices.
    void onCallCenterAgentDataPublished(bool success);
    // A queue's In/Out combo: the choice goes to the queue, and to the service with Save.
    void onQueueComboboxCurrentIndexChanged(int idx);
    void publishCallCenterAgentDetails();
    void onAllQueueNamesReceived();

protected:
    void changeEvent(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void retranslateTexts();
    void fillACDStatusCombo();
    void selectCurrentACDStatus();
    void setStatusMessage(int message);
    void showStatusMessageText();

    std::unique_ptr<Ui::CallCenterAgentDialog> m_Form;
    QPointer<Vorn::Services::CallCenterAgentHandler> m_Handler;
    Vorn::Models::CallCenterAgentModel* m_Model = nullptr; // a child
    QMap<QString, QString> m_StateDescriptions; // by the state's name
    int m_StatusMessage = NoMessage;
};

} // namespace Dialogs
