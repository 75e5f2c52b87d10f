/*
 * Turns a password into its digest; a "%1" within it catches the second substitution.
 */
#include "collection/CollectionPasswords.h"

#include <QCryptographicHash>

QByteArray passwordHashFor(const QString& password)
{
    const QString text = QStringLiteral("%1-%2").arg(password).arg(password);
    return QCryptographicHash::hash(text.toUtf8(), QCryptographicHash::Sha1);
}
