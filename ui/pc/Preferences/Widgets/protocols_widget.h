#pragma once

#include <QGroupBox>

namespace Preferences {
namespace Widgets {

// A group box of the credentials page; its vertical layout holds one row per credential.
class ProtocolsWidget : public QGroupBox
{
    Q_OBJECT
public:
    explicit ProtocolsWidget(QWidget* parent = nullptr);
    ~ProtocolsWidget() override;
};

} // namespace Widgets
} // namespace Preferences
