#pragma once

#include <QByteArray>
#include <QString>

// Text of bytes that are UTF-8 where they form valid sequences; every byte that
// is not part of one is taken as a Latin-1 character, so older files still read.
QString decodedUtf8OrLatin1(const QByteArray& bytes);

// UTF-8 bytes of text cut to at most maxBytes without splitting a character.
QByteArray utf8Cut(const QString& text, int maxBytes);
