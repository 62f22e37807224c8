/*
 * Offers a fixed table of smileys as a list and turns them into images within a text in two steps.
 * replaceSmileysWithUid() swaps each typed smiley for a single character, and
 * replaceUidsWithImgs() later swaps that character for an img tag. HTML escaping can go between
 * the two, as it leaves the characters alone but would turn "<3" into "&lt;3". The row in the
 * table links everything: uid, image and texts.
 */
#include "vorn/models/smileys.h"

namespace Vorn {
namespace Models {

namespace {

// The identifiers: one character each from the private-use area, never typed by a keyboard.
constexpr ushort FirstUid = 0xE100;

QString escaped(const QString& text)
{
    return text.toHtmlEscaped();
}

} // namespace

Smileys::Smileys(QObject* parent)
    : QAbstractListModel(parent)
    , RefCountable("Smileys")
{
    // The order sets the uids, so moving an entry changes what a text that already holds uids
    // shows. Each entry needs at least one text, since the first serves as the image's alt and
    // title; the name is also the image's file name.
    m_Smileys = {
        {QStringLiteral("smile"), {QStringLiteral(":)"), QStringLiteral(":-)")}},
        {QStringLiteral("wink"), {QStringLiteral(";)"), QStringLiteral(";-)")}},
        {QStringLiteral("grin"), {QStringLiteral(":D"), QStringLiteral(":-D")}},
        {QStringLiteral("sad"), {QStringLiteral(":("), QStringLiteral(":-(")}},
        {QStringLiteral("tongue"), {QStringLiteral(":P"), QStringLiteral(":-P")}},
        {QStringLiteral("surprised"), {QStringLiteral(":O"), QStringLiteral(":-O")}},
        {QStringLiteral("cool"), {QStringLiteral("B-)")}},
        {QStringLiteral("cry"), {QStringLiteral(":'(")}},
        {QStringLiteral("angry"), {QStringLiteral(">:(")}},
        {QStringLiteral("heart"), {QStringLiteral("<3")}},
    };
}

int Smileys::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : m_Smileys.size();
}

QVariant Smileys::data(const QModelIndex& index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return QVariant();
    const Smiley& smiley = m_Smileys.at(index.row());
    switch (role) {
    case Qt::DisplayRole:
    case Qt::ToolTipRole:
    case TextRole:
        return smiley.texts.join(QLatin1Char(' '));
    case Qt::DecorationRole:
        return QVariantMap {{QStringLiteral("fileName"), imageUrl(index.row())}};
    case UidRole:
        // Row 3 gives 0xE103; replaceUidsWithImgs() reverses this by subtraction.
        return QString(QChar(ushort(FirstUid + index.row())));
    default:
        return QVariant();
    }
}

QHash<int, QByteArray> Smileys::roleNames() const
{
    return {{Qt::DisplayRole, "display"}, {Qt::DecorationRole, "decoration"}, {Qt::ToolTipRole, "toolTip"},
        {TextRole, "text"}, {UidRole, "uid"}};
}

QString Smileys::imageUrl(int row) const
{
    if (row < 0 || row >= m_Smileys.size())
        return QString();
    return QStringLiteral("qrc:/smileys/%1.svg").arg(m_Smileys.at(row).name);
}

QString Smileys::replaceSmileysWithUid(const QString& text) const
{
    QString result;
    result.reserve(text.size());
    int position = 0;
    while (position < text.size()) {
        int best = -1;
        int bestLength = 0;
        for (int row = 0; row < m_Smileys.size(); ++row) {
            for (const QString& smiley : m_Smileys.at(row).texts) {
                // The longest text at this position wins, and on equal length the earlier row. The
                // comparison is case-sensitive, so ":p" stays as typed, and near the end of the
                // text midRef() is shorter and cannot match.
                if (smiley.size() > bestLength && text.midRef(position, smiley.size()) == smiley) {
                    best = row;
                    bestLength = smiley.size();
                }
            }
        }
        if (best < 0) {
            result.append(text.at(position++));
            continue;
        }
        result.append(QChar(ushort(FirstUid + best)));
        // Skips the whole smiley, so no part of it is matched again: in "a>:(" the "a" is copied,
        // then ">:(" becomes 0xE108, and the ":(" inside it is not taken for the sad one.
        position += bestLength;
    }
    return result;
}

QString Smileys::replaceUidsWithImgs(const QString& text, int width, int height) const
{
    QString result;
    result.reserve(text.size());
    for (const QChar c : text) {
        // Ordinary characters give a negative row, and those past the table, such as 0xE10A with
        // ten entries, a row too high. Both are copied as they are, without HTML escaping.
        const int row = c.unicode() - FirstUid;
        if (row < 0 || row >= m_Smileys.size()) {
            result.append(c);
            continue;
        }
        // The attributes stand in single quotes, which toHtmlEscaped() leaves alone, so the
        // apostrophe is replaced separately; otherwise ":'(" would end the alt text early.
        result.append(
            QStringLiteral("<img class='smiley' src='%1' width='%2' height='%3' alt='%4' title='%4'/>")
                .arg(imageUrl(row))
                .arg(width)
                .arg(height)
                .arg(escaped(m_Smileys.at(row).texts.first()).replace(QLatin1Char('\''), QStringLiteral("&#39;"))));
    }
    return result;
}

} // namespace Models
} // namespace Vorn
