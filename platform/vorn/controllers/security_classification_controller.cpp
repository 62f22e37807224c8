/*
 * Puts the offered classifications into one string list model at construction and hands that same
 * model out; the controller is its parent and deletes it.
 */
#include "vorn/controllers/security_classification_controller.h"

#include <QStringListModel>

namespace Vorn {
namespace Controllers {

SecurityClassificationController::SecurityClassificationController(
    const QStringList& callClassifications, QObject* parent)
    : QObject(parent)
    , m_CallClassifications(new QStringListModel(callClassifications, this))
{
}

QAbstractItemModel* SecurityClassificationController::callClassificationsModel() const
{
    return m_CallClassifications;
}

} // namespace Controllers
} // namespace Vorn
