#pragma once

#include "vorn/utils/credentials/credentials_data.h"
#include "vorn/utils/credentials/type.h"

#include <QGroupBox>

namespace Preferences {
namespace Widgets {

class CredentialWidget;

// A group of credential rows on the Credentials page, one under the other; it relays a row's Save
// with the row's type.
class ProtocolsWidget : public QGroupBox
{
    Q_OBJECT
public:
    explicit ProtocolsWidget(QWidget* parent = nullptr);
    ~ProtocolsWidget() override;

    // Appends the row; the group takes it.
    void addRow(CredentialWidget* row);
    // The first row of the type, or null.
    CredentialWidget* findRow(Vorn::Utils::Credentials::Type type) const;
    QList<CredentialWidget*> rows() const;
    // No row, or none that is not hidden.
    bool isEmpty() const;

signals:
    void saveCredentials(
        Vorn::Utils::Credentials::Type type, const Vorn::Utils::Credentials::CredentialsData& credentials);

public slots:
    void saveCredentials(const Vorn::Utils::Credentials::CredentialsData& credentials);
};

} // namespace Widgets
} // namespace Preferences
