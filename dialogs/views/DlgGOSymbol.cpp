#include "dialogs/views/DlgGOSymbol.h"

#include "gobjects/RSymbol.h"

DlgGOSymbol::DlgGOSymbol(RMainWindowServices*, RView* view, const GOIdentifier& id, bool justCreated, bool position,
                         bool fixDragging)
    : DlgGObject(view, id, justCreated, QStringLiteral("Symbol - Properties")), fixedPosition(position),
      fixedDragging(fixDragging)
{
    if (takeObject(otSymbol)) {
        SymbolType type = stDot;
        LineWidth width = lwNone;
        LineStyle style = lsSolid;
        static_cast<RSymbol*>(object)->properties(type, size, fillColor, borderColor, width, style, x, y);
        symbolType = type;
        borderWidth = width;
        borderStyle = style;
    }
    addInt(QStringLiteral("Symbol"), &symbolType, 0, 7);
    addDouble(QStringLiteral("Size"), &size, 0, 99);
    addInt(QStringLiteral("Fill colour"), &fillColor, -1, 255);
    addInt(QStringLiteral("Border colour"), &borderColor, -1, 255);
    addInt(QStringLiteral("Border width"), &borderWidth, -1, 7);
    if (!fixedPosition) {
        addDouble(QStringLiteral("X"), &x, -1e12, 1e12);
        addDouble(QStringLiteral("Y"), &y, -1e12, 1e12);
    }
    finishForm(!fixedDragging);
}

void DlgGOSymbol::apply()
{
    auto* symbol = static_cast<RSymbol*>(object);
    symbol->setProperties(SymbolType(symbolType), size, fillColor, borderColor, LineWidth(borderWidth),
                          LineStyle(borderStyle), x, y);
    applyFlags(symbol);
}
