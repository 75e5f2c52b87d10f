#pragma once

#include <QByteArray>
#include <QString>

// Collection password digests. Neither passwords nor digests are ever logged or shown.

// SHA-1 of the UTF-8 text "%1-%2" filled by two successive substitutions of the password.
QByteArray passwordHashFor(const QString& password);
// The no-password digest: SHA-1 of "n-(n+1)", both as signed 32-bit numbers.
QByteArray passwordHashFor(uint nextAccessionNumber);
// Equal length and bytes, taking the same time whichever byte differs.
bool digestsEqual(const QByteArray& a, const QByteArray& b);
