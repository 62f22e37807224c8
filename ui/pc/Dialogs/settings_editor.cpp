/*
 * Puts OK and Cancel under a settings widget and turns the way the window closes into a request to
 * that widget. OK marks the edit as saved, emits saveSettings and closes; a close without that
 * mark makes closeEvent emit cancelSettings. Both requests reach the content through the
 * connections made in setContent.
 */
#include "Dialogs/settings_editor.h"

#include "Utils/windowing/escape_closer.h"
#include "zu/core/logging/logging.h"

#include <QCloseEvent>
#include <QEvent>
#include <QHBoxLayout>
#include <QPushButton>
#include <QSpacerItem>
#include <QVBoxLayout>

namespace Dialogs {

SettingsEditor::SettingsEditor(bool alwaysOnTop, QWidget* parent)
    : PopupWindow(alwaysOnTop, parent)
    , m_Buttons(new QWidget(this))
    , m_OkButton(new QPushButton(m_Buttons))
    , m_CancelButton(new QPushButton(m_Buttons))
{
    setObjectName(QStringLiteral("settingsEditorWindow"));
    m_Buttons->setObjectName(QStringLiteral("settingsEditorButtons"));
    m_CancelButton->setObjectName(QStringLiteral("cancelButton"));
    auto* row = new QHBoxLayout(m_Buttons);
    row->addItem(new QSpacerItem(10, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    row->addWidget(m_OkButton);
    row->addWidget(m_CancelButton);
    contentsLayout()->setContentsMargins(10, 0, 10, 20);
    retranslate();
    ZU_CONNECT(m_OkButton, &QPushButton::clicked, this, &SettingsEditor::okPressed);
    ZU_CONNECT(m_CancelButton, &QPushButton::clicked, this, &QWidget::close);
    // Escape is Cancel, as in any dialog.
    Utils::closeOnEscape(this);
}

SettingsEditor::~SettingsEditor() = default;

void SettingsEditor::setContent(QWidget* content, int bottomSpacing)
{
    Q_UNUSED(bottomSpacing)
    if (content) {
        // The content is any widget with these members: connected by name.
        ZU_CONNECT(content, SIGNAL(enableSave(bool)), this, SLOT(enableSave(bool)));
        // One signal drives another here, so the content reacts by listening to its own
        // saveSettings(). Connections by name are checked at run time: a renamed member still
        // compiles but is no longer connected.
        ZU_CONNECT(this, SIGNAL(saveSettings()), content, SIGNAL(saveSettings()));
        ZU_CONNECT(this, SIGNAL(cancelSettings()), content, SIGNAL(cancelSettings()));
        ZU_CONNECT(content, SIGNAL(qualityDetectionEnabled()), this, SLOT(cbQualityDetectionEnabled()));
    }
    PopupWindow::setContent(content, 0);
    // Added after the content, which puts the row below it.
    contentsLayout()->addWidget(m_Buttons);
}

void SettingsEditor::cbQualityDetectionEnabled()
{
    emit qualityDetectionEnabled();
}

void SettingsEditor::enableSave(bool /*enable*/) { }

void SettingsEditor::okPressed()
{
    // Must be set before close(), which runs closeEvent at once: without the mark, the save would
    // be followed by cancelSettings.
    m_Saved = true;
    emit saveSettings();
    close();
}

void SettingsEditor::closeEvent(QCloseEvent* event)
{
    // A window closed twice before it goes undoes once.
    if (!m_Saved && !m_Cancelled) {
        // Set before the signal, so a receiver that closes the window again does not cause a
        // second undo.
        m_Cancelled = true;
        emit cancelSettings();
    }
    event->accept();
}

void SettingsEditor::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::LanguageChange)
        retranslate();
    PopupWindow::changeEvent(event);
}

void SettingsEditor::retranslate()
{
    m_OkButton->setText(tr("OK"));
    m_CancelButton->setText(tr("Cancel"));
}

} // namespace Dialogs
