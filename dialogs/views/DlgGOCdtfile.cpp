/*
 * Shows the line and fill looks of a graphics-file object and writes back what the user changed.
 * The constructor copies the object's looks into members and builds the form from these copies.
 * exec() refuses to open without an object. accept() compares each control with its copy or with
 * the object itself, then hands the looks back in a single call.
 */
#include "dialogs/views/DlgGOCdtfile.h"

#include "dialogs/views/GObjectPlacement.h"
#include "drawing/RWindow.h"
#include "gobjects/RGraphicsFile.h"
#include "ui/ButtonRow.h"
#include "ui/ComboBoxSetup.h"
#include "util/host/RMainWindowServices.h"
#include "views/RView.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// Returns the widget with its own type, so it can be created, named and assigned in one
// expression.
template<typename W> W* named(W* widget, const char* name)
{
    widget->setObjectName(QLatin1String(name));
    return widget;
}

} // namespace

// The whole form is built even if no object is found, using the members' default values, so exec()
// can turn the dialog down afterwards. Both mainWindow and the owner window may be null here.
DlgGOCdtfile::DlgGOCdtfile(RMainWindowServices* mainWindow, RView* view, const GOIdentifier& id, bool created)
    : RDialog(mainWindow ? mainWindow->mainWidget() : nullptr), isNew(created)
{
    // The window the dialog belongs to answers it.
    if (mainWindow)
        parentWindow = mainWindow;
    setObjectName(QStringLiteral("DlgGOCdtfile"));
    resize(488, 290);
    RWindow* owner = view ? view->window(id.windowNumber, true) : nullptr;
    // The cast relies on the type codes passed to the lookup; the object stays with its window.
    file = static_cast<RGraphicsFile*>(listedGObject(view, id, otGraphicsFile, otGraphicsFile));
    bool clipping = false;
    bool postData = false;
    if (file) {
        filePath = file->fileName;
        file->properties(symbolType, symbolSize, fillColor, borderColor, borderWidth, borderStyle, lineColor, lineWidth,
                         lineStyle);
        clipping = file->clipping;
        postData = file->postData;
    }
    colorCount = owner ? owner->colorScale.colorCount : 0;
    // Without an object the title falls back to the CDT wording.
    setWindowTitle(file && !file->isCdt ? QStringLiteral("Shapefile Object - Properties")
                                        : QStringLiteral("CDT File Object - Properties"));

    auto* layout = new QVBoxLayout(this);
    auto* fileGroup = named(new QGroupBox(QStringLiteral("File"), this), "fileGroup");
    auto* fileLayout = new QVBoxLayout(fileGroup);
    form.fileLabel = named(new QLabel(filePath, fileGroup), "fileLabel");
    form.fileLabel->setWordWrap(true);
    form.fileLabel->setMaximumWidth(500);
    fileLayout->addWidget(form.fileLabel);
    layout->addWidget(fileGroup);

    auto* lineGroup = named(new QGroupBox(QStringLiteral("Line Properties"), this), "lineGroup");
    auto* lineLayout = new QHBoxLayout(lineGroup);
    form.lineWidthCB = named(new QComboBox(lineGroup), "lineWidthCB");
    form.lineStyleCB = named(new QComboBox(lineGroup), "lineStyleCB");
    form.lineColorCB = named(new QComboBox(lineGroup), "lineColorCB");
    for (QComboBox* box : {form.lineWidthCB, form.lineStyleCB, form.lineColorCB})
        lineLayout->addWidget(box, 1);
    layout->addWidget(lineGroup);

    auto* fillGroup = named(new QGroupBox(QStringLiteral("Fill Color"), this), "fillGroup");
    auto* fillLayout = new QHBoxLayout(fillGroup);
    form.fillColorCB = named(new QComboBox(fillGroup), "fillColorCB");
    fillLayout->addWidget(form.fillColorCB);
    fillLayout->addStretch(2);
    layout->addWidget(fillGroup);

    auto* checks = new QHBoxLayout;
    form.clipCheck = named(new QCheckBox(QStringLiteral("Clip to window"), this), "clipCheck");
    form.preDataPlotCheck = named(new QCheckBox(QStringLiteral("Pre-data plot"), this), "preDataPlotCheck");
    checks->addWidget(form.clipCheck);
    checks->addWidget(form.preDataPlotCheck);
    checks->addStretch();
    layout->addLayout(checks);
    layout->addStretch();

    const ButtonRow buttons = separatedOkCancelRow(this, layout);
    form.okButton = buttons.ok;
    form.cancelButton = buttons.cancel;

    setTabOrder(form.lineWidthCB, form.lineStyleCB);
    setTabOrder(form.lineStyleCB, form.lineColorCB);
    setTabOrder(form.lineColorCB, form.fillColorCB);
    setTabOrder(form.fillColorCB, form.clipCheck);
    setTabOrder(form.clipCheck, form.preDataPlotCheck);
    setTabOrder(form.preDataPlotCheck, form.okButton);
    setTabOrder(form.okButton, form.cancelButton);

    // Item 0 stands for width -1, hence the added 1; the line styles below start at 0 and need no
    // shift.
    setupLineWidthCB(form.lineWidthCB, 1, lineWidth + 1);
    setupLineStyleCB(form.lineStyleCB, 0, lineStyle);
    const RColorScale* scale = owner ? &owner->colorScale : nullptr;
    // The returned list gives the palette position of each item, and accept() looks it up by the
    // box's index, so box and list must match entry for entry. The last position is colorCount -
    // 1: 16 colours give 0 to 15, and no owner window gives the empty range 0 to -1.
    lineColorIds = setupColorCB(form.lineColorCB, scale, 0, colorCount - 1, 1, 0, 1, int(lineColor));
    keepStoredColor(form.lineColorCB, lineColorIds, scale, int(lineColor));
    fillColorIds = setupColorCB(form.fillColorCB, scale, 0, colorCount - 1, 1, 0, 1, int(fillColor));
    keepStoredColor(form.fillColorCB, fillColorIds, scale, int(fillColor));
    form.clipCheck->setChecked(clipping);
    // Clipping is shown but cannot be changed by the user.
    form.clipCheck->setEnabled(false);
    // The box says the opposite of the flag: ticked means postData is false.
    form.preDataPlotCheck->setChecked(!postData);
}

int DlgGOCdtfile::exec()
{
    if (!file)
        return QDialog::Rejected;
    return RDialog::exec();
}

// Line and fill changes are first collected in the members, while the two flags go straight to the
// object. With nothing changed, setProperties is not called at all.
void DlgGOCdtfile::accept()
{
    if (!file) {
        reject();
        return;
    }
    int changes = 0;
    // Undoes the shift by one made when the box was filled: item 3 is width 2.
    const LineWidth width = LineWidth(form.lineWidthCB->currentIndex() - 1);
    if (width != lineWidth) {
        lineWidth = width;
        ++changes;
    }
    const LineStyle style = LineStyle(form.lineStyleCB->currentIndex());
    if (style != lineStyle) {
        lineStyle = style;
        ++changes;
    }
    // An untouched colour keeps its stored value whole.
    const int line = lineColorIds.value(form.lineColorCB->currentIndex(), int(lineColor));
    // Compared as whole positions: a stored 5.3 selects position 5, which equals int(5.3), so 5.3
    // is kept. Only another position replaces it.
    if (line != int(lineColor)) {
        lineColor = line;
        ++changes;
    }
    // An index outside the list, such as the -1 of a box without a selection, falls back to the
    // stored colour and counts as no change.
    const int fill = fillColorIds.value(form.fillColorCB->currentIndex(), int(fillColor));
    if (fill != int(fillColor)) {
        fillColor = fill;
        ++changes;
    }
    if (form.clipCheck->isChecked() != file->clipping) {
        file->clipping = form.clipCheck->isChecked();
        ++changes;
    }
    // The box began as the opposite of postData, so being equal to it now means the user switched
    // it. With postData false the box starts ticked; unticking it gives false == false, and the
    // flag turns true.
    const bool preDataChanged = form.preDataPlotCheck->isChecked() == file->postData;
    if (preDataChanged)
        file->postData = !file->postData;
    // preDataChanged is not part of the count, so both have to be tested.
    if (!preDataChanged && changes == 0) {
        if (isNew)
            RDialog::accept();
        else
            reject();
        return;
    }
    // The symbol looks go back as they came, so that a point file keeps its symbols.
    file->setProperties(symbolType, symbolSize, fillColor, borderColor, borderWidth, borderStyle, lineColor, lineWidth,
                        lineStyle);
    RDialog::accept();
}
