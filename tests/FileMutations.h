#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

#include <cstdint>
#include <random>
#include <vector>

// Damaged copies of a file for hostile-input tests of the readers: seeded, so a failing case can
// be made again from its description. Every reader test runs a bounded number of them.
struct FileMutation
{
    QString what;
    QByteArray bytes;
};

namespace filemutation {

inline QList<QByteArray> splitLines(const QByteArray& bytes)
{
    QList<QByteArray> lines = bytes.split('\n');
    return lines;
}

inline QByteArray joinLines(const QList<QByteArray>& lines)
{
    QByteArray out;
    for (int i = 0; i < lines.size(); ++i) {
        if (i)
            out += '\n';
        out += lines[i];
    }
    return out;
}

} // namespace filemutation

// count mutations of original, cycling through: flipped bytes, a truncation, a removed line, a
// repeated line, a run of digits replaced by a huge count, and a 32-bit word of the first 4 KiB
// (where binary headers keep their counts) replaced by a huge one.
inline std::vector<FileMutation> fileMutations(const QByteArray& original, uint32_t seed, int count)
{
    std::vector<FileMutation> result;
    if (original.isEmpty())
        return result;
    std::mt19937 random(seed);
    auto below = [&random](int64_t n) { return n > 0 ? int64_t(random() % uint64_t(n)) : 0; };
    const int64_t size = original.size();
    for (int i = 0; i < count; ++i) {
        FileMutation m;
        m.bytes = original;
        switch (i % 6) {
        case 0: {
            const int flips = 1 + int(below(8));
            QStringList at;
            for (int k = 0; k < flips; ++k) {
                const int64_t pos = below(size);
                m.bytes[int(pos)] = char(m.bytes[int(pos)] ^ char(1 + below(255)));
                at << QString::number(pos);
            }
            m.what = "bytes flipped at " + at.join(',');
            break;
        }
        case 1: {
            const int64_t pos = below(size);
            m.bytes.truncate(int(pos));
            m.what = QStringLiteral("truncated at %1").arg(pos);
            break;
        }
        case 2:
        case 3: {
            QList<QByteArray> lines = filemutation::splitLines(original);
            const int line = int(below(lines.size()));
            if (i % 6 == 2)
                lines.removeAt(line);
            else
                lines.insert(line, lines[line]);
            m.bytes = filemutation::joinLines(lines);
            m.what = QStringLiteral("line %1 %2").arg(line).arg(i % 6 == 2 ? "removed" : "repeated");
            break;
        }
        case 4: {
            // The digit run at or after a random offset; the end of the file when there is none.
            int64_t pos = below(size);
            while (pos < size && !(m.bytes[int(pos)] >= '0' && m.bytes[int(pos)] <= '9'))
                ++pos;
            int64_t end = pos;
            while (end < size && m.bytes[int(end)] >= '0' && m.bytes[int(end)] <= '9')
                ++end;
            m.bytes.replace(int(pos), int(end - pos), "99999999999999999999");
            m.what = QStringLiteral("digits at %1 made huge").arg(pos);
            break;
        }
        default: {
            const int64_t pos = below(std::min<int64_t>(size, 4096) / 4) * 4;
            static const uint32_t huge[] = {0x7FFFFFFFu, 0xFFFFFFFFu, 0x80000000u, 0x00FFFFFFu};
            const uint32_t v = huge[below(4)];
            for (int k = 0; k < 4 && pos + k < size; ++k)
                m.bytes[int(pos + k)] = char((v >> (8 * (3 - k))) & 0xFF);
            m.what = QStringLiteral("word at %1 set to %2").arg(pos).arg(v);
            break;
        }
        }
        result.push_back(m);
    }
    return result;
}
