/*
 * Fills a string list model with the display names whose stored record fits a login address. Each
 * showFor call has namesFor read the credentials manager again, as no records are kept here, and
 * the model is reset only when the result differs from what it holds.
 */
#include "libqml/components/remembered_usernames.h"

#include "vorn/utils/credentials/credentials_manager.h"

#include <QMap>

namespace QML {

RememberedUsernames::RememberedUsernames(
    Vorn::Utils::Credentials::CredentialsManager* credentialsManager, QObject* parent)
    : QStringListModel(parent)
    , m_CredentialsManager(credentialsManager)
{
}

void RememberedUsernames::showFor(const QString& address)
{
    const QStringList names = namesFor(address);
    if (stringList() != names)
        setStringList(names);
}

QStringList RememberedUsernames::namesFor(const QString& address) const
{
    if (!m_CredentialsManager)
        return QStringList();
    const auto type = m_CredentialsManager->loginType();
    const QList<Vorn::Utils::Credentials::UserCredentials> records = m_CredentialsManager->getCredentials(type);
    QStringList remembered;
    // A name stored more than once counts with the address of its first record.
    QMap<QString, QString> urlsByName;
    for (const auto& record : records) {
        const Vorn::Utils::Credentials::CredentialsData data = record.getCredentials(type);
        const QString name = data.getDisplayname();
        remembered.append(name);
        // With ann stored first for address A and later for B, the map keeps A, so ann is listed
        // at A but not at B.
        if (!urlsByName.contains(name))
            urlsByName.insert(name, data.getDmUrl());
    }
    remembered.removeDuplicates();
    // Capitals come before small letters, so Zoe precedes adam; names differing only in case stay
    // separate entries.
    remembered.sort(Qt::CaseSensitive);
    QStringList names;
    for (const QString& name : qAsConst(remembered)) {
        const QString url = urlsByName.value(name);
        if (url.isEmpty() || url == address)
            names.append(name);
    }
    return names;
}

} // namespace QML
