#pragma once

#include <QByteArray>
#include <QString>

// Digests of collection passwords; the passwords themselves are never stored.

// SHA-1 of the UTF-8 bytes of "%1-%2" filled with the password twice, one place
// marker at a time; the empty password gives the digest of "-".
QByteArray passwordHashFor(const QString& password);
