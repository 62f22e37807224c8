/*
 * Lets the user publish the automatic location, a typed one with a time zone, or none.
 * restoreState() fills the form from the settings and starts the clock, and locationsReceived()
 * brings in the automatic and manual locations from outside. Edits run through small slots that
 * pick the matching radio button and end in updateUi(), which sets the publish button and the
 * preview. setLocation() and clearLocation() emit locationChanged() and then call resetAndHide(),
 * which empties the form and stops the clock; the same window can then be filled and shown again.
 */
#include "Dialogs/location_publish.h"

#include "Dialogs/time_zone_list.h"
#include "Utils/text/constants.h"
#include "Utils/text/string_helper.h"
#include "Widgets/key_focus_style.h"
#include "vorn/settings/settings_catalogue.h"
#include "zu/core/logging/logging.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QEvent>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QShowEvent>
#include <QSpacerItem>
#include <QStandardItemModel>
#include <QVBoxLayout>

namespace Dialogs {

namespace {

using Vorn::SettingsCatalogue;
using Vorn::Utils::Location::Info;

const QString TimeZoneFile = QStringLiteral(":/location_data/timezone.csv");
constexpr int MaxRegionLength = 100;

// The form's texts have the form's own translation context.
QString formText(const char* text)
{
    return QCoreApplication::translate("LocationPublishDialog", text);
}

} // namespace

// The signals are connected last, so the slots do not run while the form is being built and given
// its first values. The clock gets its interval here but does not start until restoreState().
LocationPublish::LocationPublish(QWidget* parent)
    : Widgets::Window(parent, false, true)
{
    buildForm();
    // Its default button looks focused whether it has the keys or not.
    Widgets::KeyFocusStyle::applyToButtons(this);
    setCanMaximize(false);
    setResizable(false);
    m_TimeZones = TimeZoneList::read(TimeZoneFile);
    m_Clock.setInterval(ClockInterval);
    m_AlwaysAskCheckbox->setChecked(!Vorn::readSetting(SettingsCatalogue::LocationDontAskAgain));
    m_SetLocationButton->setFocus();
    if (layout())
        resize(layout()->sizeHint().expandedTo(QSize(564, 255)));
    else
        ZU_LOG_WARNING << "Layout is NULL";

    ZU_CONNECT(m_RegionEdit, &QLineEdit::textChanged, this, &LocationPublish::locationTextChanged);
    ZU_CONNECT(m_TimeComboBox, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
        &LocationPublish::timezoneIndexChanged);
    ZU_CONNECT(&m_Clock, &QTimer::timeout, this, &LocationPublish::updateTimeRelatedText);
    ZU_CONNECT(m_SetLocationButton, &QPushButton::clicked, this, &LocationPublish::setLocation);
    ZU_CONNECT(m_ClearLocationButton, &QPushButton::clicked, this, &LocationPublish::clearLocation);
    // clicked() comes from the user or from click(), not from setChecked(). Code that checks one
    // of these buttons must therefore call updateUi() itself, as the slots below do.
    for (QAbstractButton* button : {static_cast<QAbstractButton*>(m_AutoLocation),
             static_cast<QAbstractButton*>(m_ManualLocation), static_cast<QAbstractButton*>(m_DstCheckBox)})
        ZU_CONNECT(button, &QAbstractButton::clicked, this, &LocationPublish::updateUi);
    // Shown or hidden by the presence helper only; closing hides.
    setAttribute(Qt::WA_DeleteOnClose, false);
}

LocationPublish::~LocationPublish() = default;

void LocationPublish::buildForm()
{
    setObjectName(QStringLiteral("LocationPublishDialog"));
    setMaximumSize(800, 600);
    auto* vertical = new QVBoxLayout(this);
    vertical->setObjectName(QStringLiteral("verticalLayout"));

    m_Label = new QLabel(this);
    m_Label->setObjectName(QStringLiteral("label"));
    m_Label->setWordWrap(true);
    vertical->addWidget(m_Label);

    // The group is exclusive: checking one radio button unchecks the other, so the code below only
    // ever calls setChecked(true) on them.
    m_ButtonGroup = new QButtonGroup(this);
    m_AutoLocation = new QRadioButton(this);
    m_AutoLocation->setObjectName(QStringLiteral("autoLocation"));
    m_AutoLocation->setChecked(true);
    m_ManualLocation = new QRadioButton(this);
    m_ManualLocation->setObjectName(QStringLiteral("manualLocation"));
    m_ButtonGroup->addButton(m_AutoLocation);
    m_ButtonGroup->addButton(m_ManualLocation);
    // The automatic location's text is other people's (the service's) words.
    vertical->addWidget(m_AutoLocation);
    vertical->addWidget(m_ManualLocation);

    auto* grid = new QGridLayout();
    grid->setObjectName(QStringLiteral("gridLayout"));
    grid->setContentsMargins(16, 0, 0, 0);
    m_RegionEdit = new QLineEdit(this);
    m_RegionEdit->setObjectName(QStringLiteral("regionEdit"));
    m_RegionEdit->setMinimumWidth(240);
    m_RegionEdit->setMaxLength(MaxRegionLength);
    m_TimeComboBox = new QComboBox(this);
    m_TimeComboBox->setObjectName(QStringLiteral("timeComboBox"));
    m_TimeComboBox->setMinimumWidth(100);
    m_TimeComboBox->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    m_TimeComboBox->setMinimumContentsLength(40);
    m_DstCheckBox = new QCheckBox(this);
    m_DstCheckBox->setObjectName(QStringLiteral("dstCheckBox"));
    // Stays disabled until a time zone is chosen, as there is no offset to shift before that.
    m_DstCheckBox->setEnabled(false);
    grid->addWidget(m_RegionEdit, 0, 0);
    grid->addWidget(m_TimeComboBox, 0, 1);
    grid->addItem(new QSpacerItem(30, 20, QSizePolicy::Fixed, QSizePolicy::Minimum), 0, 2, 2, 1);
    grid->addWidget(m_DstCheckBox, 1, 0, 1, 2);
    vertical->addLayout(grid);

    m_AlwaysAskCheckbox = new QCheckBox(this);
    m_AlwaysAskCheckbox->setObjectName(QStringLiteral("alwaysAskCheckbox"));
    m_AlwaysAskCheckbox->setChecked(true);
    vertical->addWidget(m_AlwaysAskCheckbox);

    auto* line = new QFrame(this);
    line->setObjectName(QStringLiteral("line"));
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);
    vertical->addWidget(line);

    m_LocationToPublish = new QLabel(this);
    m_LocationToPublish->setObjectName(QStringLiteral("locationToPublish"));
    // The preview holds text typed by the user or received from outside, so any markup in it is
    // shown as it is and not interpreted.
    m_LocationToPublish->setTextFormat(Qt::PlainText);
    m_LocationToPublish->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    m_LocationToPublish->setWordWrap(true);
    vertical->addWidget(m_LocationToPublish);

    auto* buttons = new QHBoxLayout();
    buttons->setObjectName(QStringLiteral("horizontalLayout_2"));
    buttons->addItem(new QSpacerItem(128, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    m_SetLocationButton = new QPushButton(this);
    m_SetLocationButton->setObjectName(QStringLiteral("setLocationButton"));
    m_SetLocationButton->setDefault(true);
    m_ClearLocationButton = new QPushButton(this);
    m_ClearLocationButton->setObjectName(QStringLiteral("clearLocationButton"));
    buttons->addWidget(m_SetLocationButton);
    buttons->addWidget(m_ClearLocationButton);
    vertical->addLayout(buttons);

    // Must come after all the widgets exist, since it sets texts on most of them through their
    // member pointers.
    retranslate();
}

void LocationPublish::retranslate()
{
    setTitle(formText("My Location"));
    m_Label->setText(formText("Your location is automatically determined when a location change is detected. You can "
                              "choose to publish the automatically determined location or manually set the location "
                              "description and time zone."));
    m_AutoLocation->setText(formText("Use auto location"));
    m_ManualLocation->setText(formText("Use manual location"));
    m_RegionEdit->setPlaceholderText(formText("Set Location"));
    m_DstCheckBox->setText(formText("Adjust for Daylight Savings Time (DST)"));
    m_AlwaysAskCheckbox->setText(formText("Always ask before publishing new location information"));
    m_SetLocationButton->setText(formText("Publish Location"));
    m_ClearLocationButton->setText(formText("No Location"));
}

QString LocationPublish::helpContext() const
{
    return Constants::HelpLocationPublish;
}

// Hides the window itself and then refuses the close, so the object and its widgets stay for the
// next showing.
bool LocationPublish::canClose()
{
    resetAndHide();
    return false;
}

// Needs the form in the state resetAndHide() leaves: when the last location published was not a
// manual one, neither the radio buttons nor the text are touched here. fillTimeZones() works with
// the combo box's signals blocked, so updateUi() must follow it to bring the button and preview up
// to date.
void LocationPublish::restoreState()
{
    m_AlwaysAskCheckbox->setChecked(!Vorn::readSetting(SettingsCatalogue::LocationDontAskAgain));
    if (Vorn::readSetting(SettingsCatalogue::LocationManuallyPublished)) {
        m_ManualLocation->setChecked(true);
        m_RegionEdit->setText(Vorn::readSetting(SettingsCatalogue::LocationLastManualLocation));
    }
    fillTimeZones();
    updateUi();
    m_Clock.start();
}

// Rebuilds the list: "No Time", a separator, the suggestions under their heading, a separator,
// then the zones from the file. With both an automatic and a last used zone, suggested has 4
// entries; "No Time" is row 0, the separators are rows 1 and 6, the heading is row 2, the last
// used zone is row 5 and the file's zones start at row 7.
void LocationPublish::fillTimeZones()
{
    // Changing the model and the index would otherwise call timezoneIndexChanged() on a half-built
    // list, and that slot can switch the form to the manual location.
    const QSignalBlocker blocker(m_TimeComboBox);
    QStringList suggested = {formText("Suggested times"),
        QStringLiteral("(UTC%1)").arg(TimeZoneList::computerOffset()) + formText(" (Computer time)")};
    if (!m_Automatic.getTimeZone().isEmpty())
        suggested << QStringLiteral("(UTC%1)").arg(m_Automatic.getTimeZone()) + formText(" (Automatic time)");
    const QString lastUsed = Vorn::readSetting(SettingsCatalogue::LocationLastTimeZone);
    if (!lastUsed.isEmpty())
        suggested << QStringLiteral("(UTC%1)").arg(lastUsed) + formText(" (Last used)");

    // The combo box owns the model, and setModel() deletes the previous one when the combo box is
    // its parent, so repeated calls do not pile models up.
    auto* model = new QStandardItemModel(m_TimeComboBox);
    model->appendRow(new QStandardItem(formText("No Time")));
    for (const QString& entry : suggested + m_TimeZones)
        model->appendRow(new QStandardItem(entry));
    // The heading is still row 1 here; the separators inserted below move it. Clearing both flags
    // makes it a label that cannot be picked.
    QStandardItem* heading = model->item(1);
    QFont italic = heading->font();
    italic.setItalic(true);
    heading->setFont(italic);
    heading->setFlags(heading->flags() & ~(Qt::ItemIsEnabled | Qt::ItemIsSelectable));
    m_TimeComboBox->setModel(model);
    m_TimeComboBox->insertSeparator(1);
    // One place further than the row in the model, because the first separator has already moved
    // the suggestions down.
    m_TimeComboBox->insertSeparator(2 + suggested.size());

    int selected = 0;
    if (Vorn::readSetting(SettingsCatalogue::LocationManuallyPublished) && !lastUsed.isEmpty())
        selected = 1 + suggested.size(); // "(Last used)" is the last suggestion
    m_TimeComboBox->setCurrentIndex(selected);
    // The blocked signal would have done this through timezoneIndexChanged().
    m_DstCheckBox->setEnabled(selected > 0);
}

// A manual description selects the manual location and replaces the typed text; without one the
// automatic location is selected and the text stays. The automatic location is kept for the
// preview and for publishing, and gives the "(Automatic time)" suggestion when the list is next
// filled.
void LocationPublish::locationsReceived(Info automatic, Info manual)
{
    m_Automatic = automatic;
    if (!manual.getManualLocation().isEmpty()) {
        m_ManualLocation->setChecked(true);
        m_RegionEdit->setText(manual.getManualLocation());
    } else {
        m_AutoLocation->setChecked(true);
    }
    updateUi();
}

// Typing a location implies the manual choice. Blank text does not, which lets resetAndHide()
// clear the field without leaving the automatic choice.
void LocationPublish::locationTextChanged()
{
    if (!m_ManualLocation->isChecked() && !simplifiedText().isEmpty())
        m_ManualLocation->setChecked(true);
    updateUi();
}

// Picking a zone implies the manual choice, as typing does; going back to "No Time" leaves the
// radio buttons alone and only disables the daylight saving box.
void LocationPublish::timezoneIndexChanged()
{
    const int index = m_TimeComboBox->currentIndex();
    m_DstCheckBox->setEnabled(index > 0);
    if (!m_ManualLocation->isChecked() && index > 0)
        m_ManualLocation->setChecked(true);
    updateUi();
}

// Publishing is blocked in one case: the manual location is selected with neither text nor time
// zone. Either of the two is enough, and the automatic location can be published whatever the
// fields hold. An index of -1, no selection, counts as "No Time".
void LocationPublish::updateUi()
{
    m_SetLocationButton->setEnabled(
        !(m_ManualLocation->isChecked() && simplifiedText().isEmpty() && m_TimeComboBox->currentIndex() <= 0));
    updateTimeRelatedText();
}

QString LocationPublish::simplifiedText() const
{
    return m_RegionEdit->text().simplified();
}

// The offset is taken from the text of the entry, so suggestions and zones from the file are
// handled alike. It is empty for "No Time" and does not include the daylight saving hour;
// setLocation() relies on that.
QString LocationPublish::chosenOffset() const
{
    if (m_TimeComboBox->currentIndex() <= 0 || m_TimeComboBox->currentText().isEmpty())
        return QString();
    return TimeZoneList::offsetOf(m_TimeComboBox->currentText());
}

// Builds the location from the fields as they stand, for both the preview and publishing, so what
// is published matches what was shown. The daylight saving hour is added here and nowhere else. An
// empty offset means a location without a time.
Info LocationPublish::getManualLocationInfo() const
{
    Info info;
    info.setManualLocation(simplifiedText());
    QString offset = chosenOffset();
    if (!offset.isEmpty() && m_DstCheckBox->isEnabled() && m_DstCheckBox->isChecked())
        offset = TimeZoneList::shiftedByOneHour(offset);
    info.setTimeZone(offset);
    return info;
}

// Fills %1 with the description and %2 with the current time in the location's zone, or with
// nothing when it has no zone. Both go in through one arg() call, so a "%2" inside a description
// stays as text; two chained calls would replace it with the time.
QString LocationPublish::describe(const QString& format, const Info& info)
{
    const QString time = info.getTimeZone().isEmpty()
        ? QString()
        : Utils::StringHelper::formatTimeWithoutSeconds(
            Utils::StringHelper::currentTimeAtUtcOffset(info.getTimeZone()).time());
    return format.arg(info.description(), time);
}

// Called by the clock as well as by updateUi(), because both texts show a time of day that grows
// stale while the form is open. The automatic location appears on its radio button even while the
// manual one is selected.
void LocationPublish::updateTimeRelatedText()
{
    const Info chosen = m_AutoLocation->isChecked() ? m_Automatic : getManualLocationInfo();
    m_LocationToPublish->setText(describe(formText("Location to be published: %1  %2"), chosen));
    m_AutoLocation->setText(describe(formText("Use automatic location: %1  %2"), m_Automatic));
}

// Reads everything it needs before resetAndHide() empties the fields. The settings are written
// before the signal, so a directly connected receiver already finds the new values.
void LocationPublish::setLocation()
{
    const bool manual = m_ManualLocation->isChecked();
    const Info location = manual ? getManualLocationInfo() : m_Automatic;
    // Left alone when the automatic location is published, so the last manual entry survives. The
    // offset is saved without the daylight saving hour: saved with it, ticking the box again next
    // time would add a second hour.
    if (manual) {
        Vorn::writeSetting(SettingsCatalogue::LocationLastManualLocation, simplifiedText());
        Vorn::writeSetting(SettingsCatalogue::LocationLastTimeZone, chosenOffset());
    }
    Vorn::writeSetting(SettingsCatalogue::LocationLastIpAddress, m_Automatic.getIpAddress());
    // Decides whether restoreState() brings back the manual text and whether fillTimeZones()
    // selects the last used zone.
    Vorn::writeSetting(SettingsCatalogue::LocationManuallyPublished, manual);
    // The checkbox asks "always ask" while the setting it is read from means "don't ask again",
    // hence the negation. The choice is passed on with the signal and not written here.
    emit locationChanged(location, !m_AlwaysAskCheckbox->isChecked(), true);
    resetAndHide();
}

// Sends an empty location with false as the last argument, where setLocation() sends true. It
// writes no setting itself, so the last manual entry stays stored.
void LocationPublish::clearLocation()
{
    emit locationChanged(Info(), !m_AlwaysAskCheckbox->isChecked(), false);
    resetAndHide();
}

// The automatic choice can be set before the fields are emptied because an empty text and index 0
// do not make the slots switch back to manual. The "always ask" box is not reset; restoreState()
// reads it again. Stopping the clock spares a hidden window the updates.
void LocationPublish::resetAndHide()
{
    m_DstCheckBox->setChecked(false);
    m_AutoLocation->setChecked(true);
    m_RegionEdit->clear();
    m_TimeComboBox->setCurrentIndex(0);
    hide();
    m_Clock.stop();
}

void LocationPublish::showEvent(QShowEvent* event)
{
    Widgets::Window::showEvent(event);
    // A spontaneous show comes from the window system, for example when the window is restored
    // from minimized; the focus then stays where the user left it.
    if (!event->spontaneous())
        m_SetLocationButton->setFocus(Qt::OtherFocusReason);
}

void LocationPublish::keyPressEvent(QKeyEvent* event)
{
    if (event->key() != Qt::Key_Return && event->key() != Qt::Key_Enter) {
        Widgets::Window::keyPressEvent(event);
        return;
    }
    // The window is no dialog, so Qt gives its default button no Return of its own.
    auto* button = qobject_cast<QPushButton*>(focusWidget());
    // Return in the text field, the list or a checkbox publishes, while Return on the "No
    // Location" button clicks that one.
    if (!button)
        button = m_SetLocationButton;
    if (button->isEnabled())
        button->click();
    // Accepted even when the button is disabled, so the key does not travel on to a parent widget.
    event->accept();
}

// The list is rebuilt because its suggestions are translated texts. That selects an entry from the
// settings, so the index is noted first and set again if the new list is long enough. updateUi()
// then restores the automatic location's text, which retranslate() has overwritten.
void LocationPublish::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::LanguageChange) {
        retranslate();
        const int index = m_TimeComboBox->currentIndex();
        fillTimeZones();
        if (index < m_TimeComboBox->count())
            m_TimeComboBox->setCurrentIndex(index);
        updateUi();
    }
    Widgets::Window::changeEvent(event);
}

} // namespace Dialogs
