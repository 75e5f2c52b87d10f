#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

// Variable-order files: one variable id per line, "%d\n", in display order.

// The ids of the bytes in file order, repeats kept. Lines count up to 255 characters (the rest
// of a longer line is ignored); lines of white space are skipped; the first line that does not
// begin with an integer that fits an int ends the reading.
QList<int> parseVarOrder(const QByteArray& bytes);
// False when the file cannot be read.
bool readVarOrderFile(const QString& path, QList<int>* ids);
// The listed ids that the order holds, first time only, in file order, then the rest of the order
// as it was.
QList<int> mergedVarOrder(const QList<int>& order, const QList<int>& listed);
// Exactly "%d\n" per id; the file is replaced only once everything was written.
bool writeVarOrderFile(const QString& path, const QList<int>& ids);
QByteArray varOrderBytes(const QList<int>& ids);
