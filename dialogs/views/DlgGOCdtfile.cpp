#include "dialogs/views/DlgGOCdtfile.h"

#include "drawing/RWindow.h"
#include "gobjects/RGraphicsFile.h"
#include "views/RView.h"

#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QFileInfo>
#include <QFormLayout>
#include <QSpinBox>

namespace {

QSpinBox* intBox(QWidget* parent, int min, int max, int value)
{
    auto* box = new QSpinBox(parent);
    box->setRange(min, max);
    box->setValue(value);
    return box;
}

QDoubleSpinBox* realBox(QWidget* parent, double min, double max, double value)
{
    auto* box = new QDoubleSpinBox(parent);
    box->setDecimals(2);
    box->setRange(min, max);
    box->setValue(value);
    return box;
}

} // namespace

DlgGOCdtfile::DlgGOCdtfile(RMainWindowServices* mainWindow, RView* view, const GOIdentifier& identifier, bool created)
    : RDialog(nullptr), id(identifier), justCreated(created)
{
    // The window the dialog belongs to answers it.
    if (mainWindow)
        parentWindow = mainWindow;
    RWindow* owner = view ? view->window(id.windowNumber, true) : nullptr;
    RGObject* object = owner ? owner->gObjList.value(id.objectIndex) : nullptr;
    if (object && object->objType == otGraphicsFile)
        file = static_cast<RGraphicsFile*>(object);
    if (file)
        file->properties(symbolType, symbolSize, fillColor, borderColor, borderWidth, borderStyle, lineColor, lineWidth,
                         lineStyle);
    setWindowTitle(file ? QStringLiteral("Graphics File: %1").arg(QFileInfo(file->fileName).fileName())
                        : QStringLiteral("Graphics File"));

    auto* form = new QFormLayout(this);
    symbolTypeBox = intBox(this, -1, stPlus, symbolType);
    symbolSizeBox = realBox(this, 0, 100, symbolSize);
    fillColorBox = realBox(this, -1, 255, fillColor);
    borderColorBox = intBox(this, -1, 255, borderColor);
    borderWidthBox = intBox(this, lwNone, lwExtraThick, borderWidth);
    borderStyleBox = intBox(this, lsSolid, lsDashDotDot, borderStyle);
    lineColorBox = realBox(this, -1, 255, lineColor);
    lineWidthBox = intBox(this, lwNone, lwExtraThick, lineWidth);
    lineStyleBox = intBox(this, lsSolid, lsDashDotDot, lineStyle);
    form->addRow(QStringLiteral("Symbol (-1 none)"), symbolTypeBox);
    form->addRow(QStringLiteral("Symbol size"), symbolSizeBox);
    form->addRow(QStringLiteral("Fill colour (-1 none)"), fillColorBox);
    form->addRow(QStringLiteral("Border colour"), borderColorBox);
    form->addRow(QStringLiteral("Border width"), borderWidthBox);
    form->addRow(QStringLiteral("Border style"), borderStyleBox);
    form->addRow(QStringLiteral("Line colour (-1 none)"), lineColorBox);
    form->addRow(QStringLiteral("Line width"), lineWidthBox);
    form->addRow(QStringLiteral("Line style"), lineStyleBox);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    form->addRow(buttons);
}

void DlgGOCdtfile::accept()
{
    symbolType = static_cast<SymbolType>(symbolTypeBox->value());
    symbolSize = symbolSizeBox->value();
    fillColor = fillColorBox->value();
    borderColor = borderColorBox->value();
    borderWidth = static_cast<LineWidth>(borderWidthBox->value());
    borderStyle = static_cast<LineStyle>(borderStyleBox->value());
    lineColor = lineColorBox->value();
    lineWidth = static_cast<LineWidth>(lineWidthBox->value());
    lineStyle = static_cast<LineStyle>(lineStyleBox->value());
    QDialog::accept();
}

int DlgGOCdtfile::exec()
{
    const int result = RDialog::exec();
    if (result == QDialog::Accepted && file) {
        file->setProperties(symbolType, symbolSize, fillColor, borderColor, borderWidth, borderStyle, lineColor,
                            lineWidth, lineStyle);
        file->erase();
    }
    return result;
}
