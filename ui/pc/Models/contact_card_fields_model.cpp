/*
 * Builds the list of contact card fields once, from the configuration, and serves it to a view
 * under named roles. The constructor walks the field types and appends a record for each one that
 * is to show; after that only the names change, with the language. Rows therefore stand in the
 * numeric order of their types, with the collaboration room last.
 */
#include "Models/contact_card_fields_model.h"

#include "Models/field_data.h"
#include "vorn/configuration/config.h"

#include <QCoreApplication>
#include <QEvent>

namespace Models {

using Vorn::Configuration::Id;

ContactCardFieldsModel::ContactCardFieldsModel(const Vorn::Configuration::Config* config, QObject* parent)
    : QAbstractListModel(parent)
{
    if (!config)
        return;
    // Relies on the field types being consecutive numbers between these two; a type outside the
    // range needs its own append, like the room below.
    for (int type = FieldData::DisplayNameField; type <= FieldData::WebUrlField; ++type) {
        if (config->value(FieldData::showId(type)).toBool())
            append(type, config->value(FieldData::editableId(type)).toBool());
    }
    // The room needs its own flag and web collaboration on and multiple desktop shares off; it is
    // never editable.
    if (config->flag(Id::CollaborationRoomField) && config->flag(Id::WebCollaboration)
        && !config->flag(Id::MultipleDesktopShares))
        append(FieldData::CollabRoomField, false);
}

void ContactCardFieldsModel::append(int type, bool editable)
{
    Record record;
    record.type = type;
    record.editable = editable;
    record.group = FieldData::group(type);
    // The stored name is already translated, so event has to look it up again under the same
    // QObject context.
    record.name = QCoreApplication::translate("QObject", FieldData::name(type));
    m_Records.append(record);
}

int ContactCardFieldsModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : m_Records.size();
}

QVariant ContactCardFieldsModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() < 0 || index.row() >= m_Records.size())
        return QVariant();
    const Record& record = m_Records.at(index.row());
    switch (role) {
    case FieldTypeRole:
        return record.type;
    case FieldGroupRole:
        return record.group;
    case FieldNameRole:
        return record.name;
    case FieldEditableRole:
        return record.editable;
    default:
        return QVariant();
    }
}

QHash<int, QByteArray> ContactCardFieldsModel::roleNames() const
{
    QHash<int, QByteArray> names = QAbstractListModel::roleNames();
    // FieldEditableRole has the value of Qt::EditRole, so its name replaces the inherited one for
    // that role.
    names.insert(FieldTypeRole, "fieldType");
    names.insert(FieldGroupRole, "fieldGroup");
    names.insert(FieldNameRole, "fieldName");
    names.insert(FieldEditableRole, "fieldEditable");
    return names;
}

bool ContactCardFieldsModel::event(QEvent* event)
{
    // An empty list has no last row to report, hence the second condition.
    if (event->type() == QEvent::LanguageChange && !m_Records.isEmpty()) {
        for (Record& record : m_Records)
            record.name = QCoreApplication::translate("QObject", FieldData::name(record.type));
        emit dataChanged(index(0), index(m_Records.size() - 1), {FieldNameRole});
    }
    return QAbstractListModel::event(event);
}

QList<int> ContactCardFieldsModel::fieldTypes() const
{
    QList<int> types;
    for (const Record& record : m_Records)
        types.append(record.type);
    return types;
}

} // namespace Models
