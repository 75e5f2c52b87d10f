#include "dialogs/views/DlgGOSymbolSet.h"

#include "gobjects/RSymbolSet.h"

DlgGOSymbolSet::DlgGOSymbolSet(RMainWindowServices*, RView* view, const GOIdentifier& id, bool justCreated)
    : DlgGObject(view, id, justCreated, QStringLiteral("Symbol Set - Properties"))
{
    // Kind 6 is an older symbol set.
    if (takeObject(6) || takeObject(otSymbolSet)) {
        auto* set = static_cast<RSymbolSet*>(object);
        SymbolType type = stDot;
        LineWidth width = lwNone;
        LineStyle style = lsSolid;
        set->symbolProperties(type, size, fillColor, borderColor, width, style);
        symbolType = type;
        borderWidth = width;
        borderStyle = style;
        set->lineProperties(lineColor, width, style);
        lineWidth = width;
        lineStyle = style;
        legendText = set->legendText;
        addToLegends = set->addToLegends;
    }
    addText(QStringLiteral("Legend text"), &legendText);
    addFlag(QStringLiteral("Add to legends"), &addToLegends);
    addInt(QStringLiteral("Symbol"), &symbolType, 0, 7);
    addDouble(QStringLiteral("Size"), &size, 0, 99);
    addInt(QStringLiteral("Fill colour"), &fillColor, -1, 255);
    addInt(QStringLiteral("Border colour"), &borderColor, -1, 255);
    addInt(QStringLiteral("Border width"), &borderWidth, -1, 7);
    addInt(QStringLiteral("Line colour"), &lineColor, -1, 255);
    addInt(QStringLiteral("Line width"), &lineWidth, -1, 7);
    addInt(QStringLiteral("Line style"), &lineStyle, 0, 4);
    finishForm();
}

void DlgGOSymbolSet::apply()
{
    auto* set = static_cast<RSymbolSet*>(object);
    set->setSymbolProperties(SymbolType(symbolType), size, fillColor, borderColor, LineWidth(borderWidth),
                             LineStyle(borderStyle));
    set->setLineProperties(lineColor, LineWidth(lineWidth), LineStyle(lineStyle));
    set->legendText = legendText;
    set->addToLegends = addToLegends;
    applyFlags(set);
}
