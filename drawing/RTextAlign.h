#pragma once

#include <QPoint>

class QComboBox;
struct DRAWLABELINFO;

// Where a label's box lies relative to its anchor: the code names the box position the anchor
// touches, so code 5 (left/top) puts the anchor at the box's top-left corner and the text extends
// right and down.
class RTextAlign
{
public:
    enum TA : int {
        CenterCenter = 0,
        CenterTop = 1,
        CenterBottom = 2,
        RightTop = 3,
        RightBottom = 4,
        LeftTop = 5,
        LeftBottom = 6,
        RightCenter = 7,
        LeftCenter = 8
    };

    // Codes by horizontal index (0 left, 1 centre, 2 right) and vertical index (0 top, 1 centre, 2 bottom).
    static const TA xyTA[3][3];
    // Codes of a label lying in a direction sector from its anchor: sector 0 east, counter-clockwise
    // in steps of 45 degrees.
    static const TA sectorTA[8];
    // The vertical index of each code.
    static const int vIndex[9];

    RTextAlign() = default;
    RTextAlign(TA code) : code(code) { }
    // The code of a label that lies from p towards q (pixel points, y down).
    RTextAlign(const QPoint& p, const QPoint& q);

    TA alignment() const { return code; }
    void setAlign(TA code) { this->code = code; }
    // Sets xyTA[h][v]; false when an index lies outside 0..2 or the code stays the same.
    bool setAlign(int h, int v);

    // Moves a label away from its anchor by the gap d: x - d for right-aligned codes, x + d for
    // left-aligned ones; y + d for bottom-centred, y - d for top-centred.
    double adjustedLabelXPos(double x, double d) const;
    double adjustedLabelYPos(double y, double d) const;
    // The box offsets of the code as fractions of the label's width and box height.
    void setLabelOffset(DRAWLABELINFO* info) const;

    // Fill the alignment choices of a dialog and select this code's horizontal or vertical part.
    void setupHAlignCB(QComboBox* combo) const;
    void setupVAlignCB(QComboBox* combo) const;

private:
    TA code = CenterCenter;
};
