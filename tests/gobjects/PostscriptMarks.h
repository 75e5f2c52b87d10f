#pragma once

#include <QByteArray>
#include <QPoint>
#include <QRegularExpression>
#include <QString>

#include <algorithm>
#include <vector>

// PostScript positions of the dots written, each once: filled symbols are written twice, fill and
// outline.
inline std::vector<QPoint> psDots(const QByteArray& body)
{
    std::vector<QPoint> dots;
    const QRegularExpression dot("(-?\\d+) (-?\\d+) [\\d.]+ dotr");
    auto it = dot.globalMatch(QString::fromLatin1(body));
    while (it.hasNext()) {
        const auto m = it.next();
        const QPoint p(m.captured(1).toInt(), m.captured(2).toInt());
        if (std::find(dots.begin(), dots.end(), p) == dots.end())
            dots.push_back(p);
    }
    return dots;
}
