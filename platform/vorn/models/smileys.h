#pragma once

#include "zu/core/ref_countable.h"
#include "zu/core/refcounting/smart_ptr.h"

#include <QAbstractListModel>
#include <QStringList>

namespace Vorn {
namespace Models {

// The emoticons a chat offers: each with its texts (":)" and ":-)") and its image among the
// program's own resources. Turning texts into images goes in two steps so that whatever is done to
// the text in between (escaping, finding links) cannot touch the images: texts become one-character
// identifiers from the private-use area, and identifiers become <img> elements. Shared by the
// session's chat windows through SmileysPtr.
class Smileys : public QAbstractListModel, public Zu::Core::RefCountable
{
    Q_OBJECT

public:
    enum Roles {
        TextRole = Qt::UserRole + 1, // every text of the emoticon, separated by blanks
        UidRole,
    };

    explicit Smileys(QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    // DisplayRole and ToolTipRole: the texts; DecorationRole: a map whose "fileName" is the image's URL.
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QHash<int, QByteArray> roleNames() const override;

    // Every emoticon text (the longest one first where two begin at the same place) becomes its
    // identifier; one pass from left to right.
    Q_INVOKABLE QString replaceSmileysWithUid(const QString& text) const;
    // Every identifier becomes an <img> of the emoticon's image at that size; nothing else changes.
    Q_INVOKABLE QString replaceUidsWithImgs(const QString& text, int width, int height) const;
    // The image URL of an emoticon ("qrc:/smileys/<name>.svg").
    QString imageUrl(int row) const;

private:
    struct Smiley
    {
        QString name;
        QStringList texts;
    };
    QList<Smiley> m_Smileys;
};

using SmileysPtr = Zu::Core::Refcounting::SmartPtr<Smileys>;

} // namespace Models
} // namespace Vorn
