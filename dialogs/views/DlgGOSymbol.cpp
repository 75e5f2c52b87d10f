/*
 * Runs the properties dialog of a symbol. The position is kept twice: x and y stay as read from
 * the symbol, while heldX and heldY carry the edited position in the user coordinates of the
 * window coordId. A choice of owner or coordinates first takes in typed texts, then converts the
 * held position and shows it again. accept() compares the widgets with the working copies, counts
 * the differences, writes properties and flags into the symbol and last moves it to another
 * window's list if the owner changed.
 */
#include "dialogs/views/DlgGOSymbol.h"

#include "dialogs/views/GObjectPlacement.h"
#include "drawing/RWindow.h"
#include "gobjects/RSymbol.h"
#include "ui/ComboBoxSetup.h"
#include "util/NumericRanges.h"
#include "util/QEL.h"
#include "util/host/RMainWindowServices.h"
#include "views/RView.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QSpinBox>
#include <QVBoxLayout>

namespace {

constexpr double positionTolerance = 1e-9;

} // namespace

DlgGOSymbol::DlgGOSymbol(RMainWindowServices* mainWindow, RView* owner, const GOIdentifier& identifier, bool isNew,
                         bool position, bool dragging)
    : RDialog(mainWindow ? mainWindow->mainWidget() : nullptr), view(owner), id(identifier),
      ownerId(identifier.windowNumber), initialCoordId(identifier.windowNumber), coordId(identifier.windowNumber),
      newObject(isNew), fixedPosition(position)
{
    // The window the dialog belongs to answers it.
    if (mainWindow)
        parentWindow = mainWindow;
    setObjectName(QStringLiteral("DlgGOSymbol"));
    setWindowTitle(QStringLiteral("Symbol - Properties"));

    auto* layout = new QVBoxLayout(this);
    xEdit = namedWidget<QLineEdit>(this, "LEXPos");
    yEdit = namedWidget<QLineEdit>(this, "LEYPos");
    layout->addWidget(pairGroup(this, QStringLiteral("Position"), "GroupBox1",
                                buddyLabel(this, QStringLiteral("&X:"), "TextLabel2", xEdit), xEdit,
                                buddyLabel(this, QStringLiteral("&Y:"), "TextLabel2_2", yEdit), yEdit));

    style
        = symbolStyleGroup(this, {"GroupBox3", "CBType", "BackgroundColor", "symbolSize", "FrameColor", "FrameWidth"});
    layout->addWidget(style.group);

    ownerCB = namedWidget<QComboBox>(this, "ownerCB");
    coordsCB = namedWidget<QComboBox>(this, "coordsCB");
    layout->addWidget(pairGroup(this, QStringLiteral("Ownership"), "groupBox9",
                                buddyLabel(this, QStringLiteral("&Owner:"), "TextLabel3_3_2", ownerCB), ownerCB,
                                buddyLabel(this, QStringLiteral("&Coordinates:"), "TextLabel3_5_2_2", coordsCB),
                                coordsCB));

    flags = displayFlagBoxes(this, "clipVwp");
    layout->addLayout(flags.row());
    closingButtons(this, layout, "PushButton5", "PushButton6");

    connect(ownerCB, QOverload<int>::of(&QComboBox::activated), this, &DlgGOSymbol::processOwnerChange);
    connect(coordsCB, QOverload<int>::of(&QComboBox::activated), this, &DlgGOSymbol::processCoordSysChange);

    ownerWindow = view ? view->window(ownerId, true) : nullptr;
    symbol = static_cast<RSymbol*>(listedGObject(view, id, otSymbol, otSymbol));
    if (symbol)
        symbol->properties(symbolType, size, fillColor, borderColor, borderWidth, borderStyle, x, y);
    heldX = x;
    heldY = y;

    flags.dragging->setEnabled(!dragging);
    // A fixed position leaves both fields empty and disabled, and accept() skips them, so the
    // empty texts are not read as numbers. The owner and coordinate combos are disabled below for
    // the same case, so the user cannot start a conversion.
    if (fixedPosition) {
        xEdit->setEnabled(false);
        yEdit->setEnabled(false);
    } else {
        showPosition();
        xEdit->selectAll();
    }

    setupSymbolCB(style.type, 0, symbolType);
    style.size->setValue(tenthsOf(size));
    setupColorCBs(ownerWindow ? &ownerWindow->colorScale : nullptr, fillColor, borderColor);
    setupLineWidthCB(style.borderWidth, 1, borderWidth + 1);

    if (symbol)
        flags.show(symbol);

    setupGOOwnerCB(ownerCB, ownerId, view ? view->dataWinCount(RDataWindow::AnyScope) : 0);
    if (symbol && view) {
        const int found = view->windowID(symbol->window);
        if (found != QEL::missINT32)
            coordId = found;
    }
    initialCoordId = coordId;
    setupGOCoordCB(coordsCB, ownerId, coordId);
    if (fixedPosition) {
        ownerCB->setEnabled(false);
        coordsCB->setEnabled(false);
    }
}

int DlgGOSymbol::exec()
{
    if (!symbol)
        return QDialog::Rejected;
    return RDialog::exec();
}

void DlgGOSymbol::setupColorCBs(const RColorScale* scale, int fill, int border)
{
    const int count = scale ? scale->colorCount : 0;
    // Colours given are the symbol's own, which an untouched combo keeps; kept ones follow the palette.
    const bool keepFill = fill != QEL::missINT32;
    const bool keepBorder = border != QEL::missINT32;
    // The value missINT32 asks for the colour on show. It has to be looked up before
    // setupColorCB() replaces the id list that the current index refers to.
    if (!keepFill)
        fill = fillColorIds.value(style.fill->currentIndex(), -1);
    if (!keepBorder)
        border = borderColorIds.value(style.border->currentIndex(), 0);
    fillColorIds = setupColorCB(style.fill, scale, 0, count - 1, 1, 0, 1, fill);
    if (keepFill)
        keepStoredColor(style.fill, fillColorIds, scale, fill);
    borderColorIds = setupColorCB(style.border, scale, 0, count - 1, 0, 0, 1, border);
    if (keepBorder)
        keepStoredColor(style.border, borderColorIds, scale, border);
    // A negative border colour, which no entry stands for, stays while its entry does.
    keptBorderIndex = keepBorder && border < 0 ? style.border->currentIndex() : -1;
}

void DlgGOSymbol::takeTypedPosition()
{
    // Only a text that differs from the one last shown was typed. Reading an untouched text back
    // would replace the held number by its displayed form and lose any digits not shown.
    if (xEdit->text() != shownX)
        readNumber(xEdit, heldX);
    if (yEdit->text() != shownY)
        readNumber(yEdit, heldY);
}

void DlgGOSymbol::showPosition()
{
    shownX = coordinateText(heldX);
    shownY = coordinateText(heldY);
    xEdit->setText(shownX);
    yEdit->setText(shownY);
}

void DlgGOSymbol::processCoordSysChange(int index)
{
    // Typed texts are in the old coordinates, so they are taken in before the conversion, which
    // needs the old id as its source. Entry 0 is -1 and any other entry is the owner's window.
    const int previous = coordId;
    coordId = index != 0 ? ownerId : -1;
    takeTypedPosition();
    convertGOPoints(view, previous, coordId, &heldX, &heldY, 1);
    showPosition();
}

void DlgGOSymbol::processOwnerChange(int index)
{
    const int newOwner = index - 1;
    if (newOwner == ownerId || !view)
        return;
    ownerId = newOwner;
    ownerWindow = view->window(ownerId, false);
    // Passing missINT32 for both keeps the colours on show across the rebuild against the new
    // owner's scale.
    setupColorCBs(ownerWindow ? &ownerWindow->colorScale : nullptr, QEL::missINT32, QEL::missINT32);
    // Selects the new owner's own coordinates, or -1 when the owner is -1. ownerId must already be
    // set, as the handler reads it.
    processCoordSysChange(ownerId >= 0 ? 1 : 0);
    setupGOCoordCB(coordsCB, ownerId, coordId);
}

void DlgGOSymbol::accept()
{
    if (!symbol || !view) {
        reject();
        return;
    }
    int changes = 0;
    // Starts from the position as read, so a coordinate that moved less than the tolerance goes
    // back exactly as it was when some other setting changed.
    double newX = x;
    double newY = y;
    if (!fixedPosition) {
        takeTypedPosition();
        if (isDifferent(x, heldX, positionTolerance)) {
            newX = heldX;
            ++changes;
        }
        if (isDifferent(y, heldY, positionTolerance)) {
            newY = heldY;
            ++changes;
        }
    }
    takeChange(symbolType, SymbolType(style.type->currentIndex()), changes);
    // Compared in tenths of a millimetre, so a finer stored size survives until the spin box is
    // changed; a spin value of 18 is then stored as 1.8.
    if (tenthsOf(size) != style.size->value()) {
        size = style.size->value() / 10.0;
        ++changes;
    }
    const int borderIndex = style.border->currentIndex();
    // While the entry selected for a negative border colour is still current, its listed id is not
    // taken, so the stored colour stays.
    if (borderIndex != keptBorderIndex)
        takeChange(borderColor, borderColorIds.value(borderIndex, borderColor), changes);
    takeChange(fillColor, fillColorIds.value(style.fill->currentIndex(), fillColor), changes);
    takeChange(borderWidth, LineWidth(style.borderWidth->currentIndex() - 1), changes);
    if (changes > 0)
        symbol->setProperties(symbolType, size, fillColor, borderColor, borderWidth, borderStyle, newX, newY);

    takeChange(symbol->dragging, flags.dragging->isChecked(), changes);
    takeChange(symbol->clipping, flags.clip->isChecked(), changes);
    takeChange(symbol->postData, !flags.preData->isChecked(), changes);

    // Entry 0 is -1 and entry 3 is window 2. The symbol's window field is the one its coordinates
    // refer to, while the owner is the window whose gObjList holds it; the two can differ.
    const int owner = ownerCB->currentIndex() - 1;
    const int coordinates = coordsCB->currentIndex() != 0 ? owner : -1;
    if (coordinates != initialCoordId && view->window(coordinates, false)) {
        symbol->window = view->window(coordinates, false);
        ++changes;
    }
    RWindow* to = view->window(owner, false);
    // The same object moves between the lists without being copied or deleted. The move counts as
    // a change in itself, so the dialog ends accepted without looking at the count.
    if (owner != id.windowNumber && to) {
        if (RWindow* from = view->window(id.windowNumber, true))
            from->gObjList.removeAll(symbol);
        to->gObjList.append(symbol);
        RDialog::accept();
        return;
    }
    if (changes == 0 && !newObject)
        reject();
    else
        RDialog::accept();
}
