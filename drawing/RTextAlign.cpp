#include "drawing/RTextAlign.h"

#include "drawing/DrawingGeometry.h"
#include "drawing/RTextRenderer.h"

#include <QComboBox>

#include <algorithm>

const RTextAlign::TA RTextAlign::xyTA[3][3] = {
    {LeftTop, LeftCenter, LeftBottom}, {CenterTop, CenterCenter, CenterBottom}, {RightTop, RightCenter, RightBottom}};
const RTextAlign::TA RTextAlign::sectorTA[8]
    = {LeftCenter, LeftBottom, CenterBottom, RightBottom, RightCenter, RightTop, CenterTop, LeftTop};
const int RTextAlign::vIndex[9] = {1, 0, 2, 0, 2, 0, 2, 1, 1};

RTextAlign::RTextAlign(const QPoint& p, const QPoint& q)
{
    if (p.isNull()) {
        code = sectorTA[7];
        return;
    }
    // Pixel y grows downwards; the direction is taken with y up.
    double a = angle(p.x(), -p.y(), q.x(), -q.y(), 1, 1) + 22.5;
    if (a > 360)
        a -= 360;
    const int sector = std::min(7, static_cast<int>(a / 45));
    code = sectorTA[sector];
}

bool RTextAlign::setAlign(int h, int v)
{
    if (h < 0 || h > 2 || v < 0 || v > 2 || xyTA[h][v] == code)
        return false;
    code = xyTA[h][v];
    return true;
}

double RTextAlign::adjustedLabelXPos(double x, double d) const
{
    switch (code) {
    case RightTop:
    case RightBottom:
    case RightCenter:
        return x - d;
    case LeftTop:
    case LeftBottom:
    case LeftCenter:
        return x + d;
    default:
        return x;
    }
}

double RTextAlign::adjustedLabelYPos(double y, double d) const
{
    if (code == CenterBottom)
        return y + d;
    if (code == CenterTop)
        return y - d;
    return y;
}

void RTextAlign::setLabelOffset(DRAWLABELINFO* info) const
{
    static const double offsets[9][2]
        = {{-0.5, 0.5}, {-0.5, 1}, {-0.5, 0}, {-1, 1}, {-1, 0}, {0, 1}, {0, 0}, {-1, 0.5}, {0, 0.5}};
    if (!info)
        return;
    const int i = code >= 0 && code <= 8 ? code : 0;
    info->offsetX = offsets[i][0];
    info->offsetY = offsets[i][1];
}

void RTextAlign::setupHAlignCB(QComboBox* combo) const
{
    if (!combo)
        return;
    combo->clear();
    combo->addItems({QStringLiteral("left"), QStringLiteral("center"), QStringLiteral("right")});
    int index = 1;
    if (code == RightTop || code == RightBottom || code == RightCenter)
        index = 2;
    else if (code == LeftTop || code == LeftBottom || code == LeftCenter)
        index = 0;
    combo->setCurrentIndex(index);
}

void RTextAlign::setupVAlignCB(QComboBox* combo) const
{
    if (!combo)
        return;
    combo->clear();
    combo->addItems({QStringLiteral("top"), QStringLiteral("center"), QStringLiteral("bottom")});
    combo->setCurrentIndex(code >= 0 && code <= 8 ? vIndex[code] : 1);
}
