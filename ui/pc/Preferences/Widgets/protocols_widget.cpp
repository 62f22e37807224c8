#include "Preferences/Widgets/protocols_widget.h"

#include "Preferences/Widgets/credential_widget.h"
#include "zu/core/logging/logging.h"

#include <QVBoxLayout>

namespace Preferences {
namespace Widgets {

ProtocolsWidget::ProtocolsWidget(QWidget* parent)
    : QGroupBox(parent)
{
    new QVBoxLayout(this);
}

ProtocolsWidget::~ProtocolsWidget() = default;

void ProtocolsWidget::addRow(CredentialWidget* row)
{
    ZU_ASSERT_RETURN(row);
    layout()->addWidget(row);
    // The slot is overloaded with the signal of the same name.
    ZU_CONNECT(row, &CredentialWidget::saveCredentials, this,
        qOverload<const Vorn::Utils::Credentials::CredentialsData&>(&ProtocolsWidget::saveCredentials));
}

QList<CredentialWidget*> ProtocolsWidget::rows() const
{
    QList<CredentialWidget*> found;
    for (int i = 0; i < layout()->count(); ++i) {
        if (auto* row = qobject_cast<CredentialWidget*>(layout()->itemAt(i)->widget()))
            found.append(row);
    }
    return found;
}

CredentialWidget* ProtocolsWidget::findRow(Vorn::Utils::Credentials::Type type) const
{
    for (CredentialWidget* row : rows()) {
        if (row->credentialType() == type)
            return row;
    }
    return nullptr;
}

bool ProtocolsWidget::isEmpty() const
{
    for (int i = 0; i < layout()->count(); ++i) {
        const QWidget* widget = layout()->itemAt(i)->widget();
        if (!widget || widget->isVisibleTo(this))
            return false;
    }
    return true;
}

void ProtocolsWidget::saveCredentials(const Vorn::Utils::Credentials::CredentialsData& credentials)
{
    auto* row = qobject_cast<CredentialWidget*>(sender());
    if (!row)
        return;
    emit saveCredentials(row->credentialType(), credentials);
}

} // namespace Widgets
} // namespace Preferences
