#pragma once

// A Sea-Bird CNV file read apart from the program's reader, for tests that compare what an import
// stored with the file: the "# name" columns and the data rows with a value for every column, bad
// values missing.

#include "util/QEL.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <vector>

struct IndependentCnv
{
    explicit IndependentCnv(const QByteArray& bytes)
    {
        const int end = bytes.indexOf("*END*");
        QByteArray badFlag;
        for (const QByteArray& raw : bytes.left(end).split('\n')) {
            const QByteArray line = raw.trimmed();
            if (line.startsWith("# name ")) {
                const int equals = line.indexOf('=');
                const int colon = line.indexOf(':', equals);
                shortNames << QString::fromLatin1(line.mid(equals + 1, colon - equals - 1).trimmed());
                descriptions << QString::fromLatin1(line.mid(colon + 1).trimmed());
            } else if (line.startsWith("# bad_flag =")) {
                badFlag = line.mid(12).trimmed();
            }
        }
        const int n = shortNames.size();
        for (const QByteArray& raw : bytes.mid(end).split('\n').mid(1)) {
            QList<QByteArray> fields = raw.simplified().split(' ');
            if (raw.trimmed().isEmpty())
                continue;
            if (fields.size() != n) {
                // Values that fill their column touch the next one: cut the line into n equal columns.
                QByteArray line = raw;
                while (line.endsWith('\r') || line.endsWith(' '))
                    line.chop(1);
                if (n == 0 || line.size() % n != 0)
                    continue;
                fields.clear();
                for (int k = 0; k < n; ++k)
                    fields << line.mid(k * (line.size() / n), line.size() / n).trimmed();
                ++cutRows;
            }
            std::vector<double> row;
            for (int k = 0; k < n; ++k)
                row.push_back(fields[k] == badFlag ? QEL::missDOUBLE : fields[k].toDouble());
            rows.push_back(row);
        }
    }
    QStringList shortNames;
    QStringList descriptions;
    std::vector<std::vector<double>> rows;
    // The rows read by cutting their line into columns.
    int cutRows = 0;
};
