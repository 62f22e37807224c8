#pragma once

#include "Widgets/window.h"
#include "vorn/backend/utils/location_info.h"

#include <QStringList>
#include <QTimer>

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace Dialogs {

// "My Location": the user publishes the location the platform found, a description and time zone
// of their own (optionally one hour later for daylight saving), or no location. The presence
// helper owns it, feeds it the locations and hears the choice (locationChanged). Closing only
// hides it; the window registry may still delete it at the end of a session.
class LocationPublish : public Widgets::Window
{
    Q_OBJECT
public:
    static constexpr int ClockInterval = 60000;

    explicit LocationPublish(QWidget* parent = nullptr);
    ~LocationPublish() override;

    // Before each showing: the ask box, the last manual location, the time zones and the
    // buttons from the stored answers; starts the clock.
    void restoreState();
    // The location the manual inputs describe.
    Vorn::Utils::Location::Info getManualLocationInfo() const;

    bool canClose() override;
    QString helpContext() const override;

signals:
    // The chosen location, whether not to ask again, and whether a location is published (false
    // for "No Location").
    void locationChanged(Vorn::Utils::Location::Info info, bool dontAskAgain, bool accepted);

public slots:
    void locationsReceived(Vorn::Utils::Location::Info automatic, Vorn::Utils::Location::Info manual);
    void locationTextChanged();
    void timezoneIndexChanged();
    void updateTimeRelatedText();
    void setLocation();
    void clearLocation();
    void updateUi();

protected:
    void changeEvent(QEvent* event) override;
    // Each opening puts the keys on the default button, as the first did.
    void showEvent(QShowEvent* event) override;
    // Return and Enter press the button that has the keys, else the default button.
    void keyPressEvent(QKeyEvent* event) override;

private:
    void buildForm();
    void retranslate();
    void fillTimeZones();
    void resetAndHide();
    QString simplifiedText() const;
    // The combo's chosen offset before any daylight-saving shift; empty at "No Time".
    QString chosenOffset() const;
    // The place and the time there, as the dialog shows them.
    static QString describe(const QString& format, const Vorn::Utils::Location::Info& info);

    Vorn::Utils::Location::Info m_Automatic;
    QTimer m_Clock;
    QStringList m_TimeZones;

    QLabel* m_Label = nullptr;
    QButtonGroup* m_ButtonGroup = nullptr;
    QRadioButton* m_AutoLocation = nullptr;
    QRadioButton* m_ManualLocation = nullptr;
    QLineEdit* m_RegionEdit = nullptr;
    QComboBox* m_TimeComboBox = nullptr;
    QCheckBox* m_DstCheckBox = nullptr;
    QCheckBox* m_AlwaysAskCheckbox = nullptr;
    QLabel* m_LocationToPublish = nullptr;
    QPushButton* m_SetLocationButton = nullptr;
    QPushButton* m_ClearLocationButton = nullptr;
};

} // namespace Dialogs
