#include "dialogs/views/DlgGOPath.h"

#include "gobjects/RPath.h"

DlgGOPath::DlgGOPath(RMainWindowServices*, RView* view, const GOIdentifier& id, bool justCreated, int fileMode)
    : DlgGObject(view, id, justCreated, QStringLiteral("Path Object - Properties")), mode(fileMode)
{
    if (takeObject(otLine, 14)) {
        auto* path = static_cast<RPath*>(object);
        LineWidth width = lwNone;
        LineStyle style = lsSolid;
        path->properties(smoothing, lineColor, fillColor, width, style);
        lineWidth = width;
        lineStyle = style;
        RPathTerminalType start = tmNone;
        RPathTerminalType end = tmNone;
        path->terminalProperties(start, startSize, end, endSize);
        startType = start;
        endType = end;
    }
    addDouble(QStringLiteral("Line colour"), &lineColor, -1, 255);
    addInt(QStringLiteral("Line width"), &lineWidth, -1, 7);
    addInt(QStringLiteral("Line style"), &lineStyle, 0, 4);
    if (mode != 2)
        addDouble(QStringLiteral("Fill colour"), &fillColor, -1, 255);
    if (mode == 0) {
        addFlag(QStringLiteral("Bezier smoothing"), &smoothing);
        addInt(QStringLiteral("Symbol at start"), &startType, -1, 3);
        addDouble(QStringLiteral("Size at start"), &startSize, 0, 99);
        addInt(QStringLiteral("Symbol at end"), &endType, -1, 3);
        addDouble(QStringLiteral("Size at end"), &endSize, 0, 99);
    }
    finishForm();
}

void DlgGOPath::apply()
{
    auto* path = static_cast<RPath*>(object);
    path->setProperties(smoothing, lineColor, fillColor, LineWidth(lineWidth), LineStyle(lineStyle));
    path->setTerminalProperties(RPathTerminalType(startType), startSize, RPathTerminalType(endType), endSize);
    path->implementPoly();
    applyFlags(path);
}
