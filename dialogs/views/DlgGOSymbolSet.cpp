/*
 * Builds the property form of one symbol set and writes it back on OK. The constructor looks the
 * set up, copies its values into members and fills the widgets from those copies, so a failed
 * lookup leaves a form of default values that exec refuses to show. On OK each widget is compared
 * with its copy and the differences are counted; the copies go into the set only when something
 * differs. The three display flags have no copy and are compared with the set itself.
 */
#include "dialogs/views/DlgGOSymbolSet.h"

#include "drawing/RWindow.h"
#include "gobjects/RSymbolSet.h"
#include "ui/ComboBoxSetup.h"
#include "util/host/RMainWindowServices.h"
#include "views/RView.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QSpinBox>
#include <QVBoxLayout>

namespace {

// The line colours offered whatever the palette holds.
constexpr int lastLineColor = 31;
// An older form of the symbol set.
constexpr int olderSymbolSet = 6;

} // namespace

DlgGOSymbolSet::DlgGOSymbolSet(RMainWindowServices* mainWindow, RView* view, const GOIdentifier& id, bool isNew)
    : RDialog(mainWindow ? mainWindow->mainWidget() : nullptr), newObject(isNew)
{
    // The window the dialog belongs to answers it.
    if (mainWindow)
        parentWindow = mainWindow;
    setObjectName(QStringLiteral("DlgGOSymbolSet"));
    setWindowTitle(QStringLiteral("Symbol Set - Properties"));

    auto* layout = new QVBoxLayout(this);
    auto* legendRow = new QHBoxLayout;
    legendEdit = namedWidget<QLineEdit>(this, "LegendText");
    legendRow->addWidget(buddyLabel(this, QStringLiteral("&Legend:"), "TextLabel1", legendEdit));
    legendRow->addWidget(legendEdit, 1);
    layout->addLayout(legendRow);

    style = symbolStyleGroup(this,
                             {"GroupBox3", "SymbolTypeCB", "FillColor", "symbolSize", "BorderColor", "BorderWidth"});
    layout->addWidget(style.group);

    auto* lineGroup = new QGroupBox(QStringLiteral("Line"), this);
    lineGroup->setObjectName(QStringLiteral("GroupBox3_2"));
    lineWidthCB = namedWidget<QComboBox>(lineGroup, "LineWidthCB");
    lineTypeCB = namedWidget<QComboBox>(lineGroup, "LineTypeCB");
    auto* lineColorCB = namedWidget<QComboBox>(lineGroup, "LineColor");
    auto* lineRow = new QHBoxLayout(lineGroup);
    for (QComboBox* box : {lineWidthCB, lineTypeCB, lineColorCB})
        lineRow->addWidget(box, 1);
    layout->addWidget(lineGroup);

    auto* checks = new QGridLayout;
    flags = displayFlagBoxes(this, "clipVwp");
    legendsCheck = namedCheckBox(this, QStringLiteral("Add to legends"), "CheckBox4", false);
    checks->addWidget(flags.preData, 0, 0);
    checks->addWidget(flags.clip, 0, 1);
    checks->addWidget(flags.dragging, 1, 0);
    checks->addWidget(legendsCheck, 1, 1);
    layout->addLayout(checks);
    closingButtons(this, layout, "PBOK", "PBCancel");

    RWindow* window = view ? view->window(id.windowNumber, true) : nullptr;
    // The older kind is looked up first and the current one only when that fails; both are handled
    // as an RSymbolSet. If neither is found, set stays null and the defaults of the members fill
    // the widgets below.
    set = static_cast<RSymbolSet*>(listedGObject(view, id, olderSymbolSet, olderSymbolSet));
    if (!set)
        set = static_cast<RSymbolSet*>(listedGObject(view, id, otSymbolSet, otSymbolSet));
    if (set) {
        addToLegends = set->addToLegends;
        legendText = set->legendText;
        set->lineProperties(lineColor, lineWidth, lineStyle);
        set->symbolProperties(symbolType, size, fillColor, borderColor, borderWidth, borderStyle);
        flags.show(set);
    }
    legendEdit->setText(legendText);
    legendEdit->selectAll();
    legendsCheck->setChecked(addToLegends);

    setupSymbolCB(style.type, 0, symbolType);
    style.size->setValue(tenthsOf(size));
    // Entry 0 stands for no line, so the width code is shifted by one: -1 selects entry 0 and a
    // code of 2 selects entry 3. accept subtracts the one again.
    setupLineWidthCB(style.borderWidth, 1, borderWidth + 1);
    setupLineWidthCB(lineWidthCB, 1, lineWidth + 1);
    setupLineStyleCB(lineTypeCB, 0, lineStyle);

    const RColorScale* scale = window ? &window->colorScale : nullptr;
    // A palette of 16 colours offers positions 0 to 15; without a window the last position is -1.
    const int last = scale ? scale->colorCount - 1 : -1;
    fillChoice = std::make_unique<GOColorChoice>(style.fill, 0, last, true);
    fillChoice->fill(scale, fillColor);
    borderChoice = std::make_unique<GOColorChoice>(style.border, 0, last, false);
    borderChoice->fill(scale, borderColor);
    lineChoice = std::make_unique<GOColorChoice>(lineColorCB, 0, lastLineColor, false);
    lineChoice->fill(scale, lineColor);
}

DlgGOSymbolSet::~DlgGOSymbolSet() = default;

int DlgGOSymbolSet::exec()
{
    if (!set)
        return QDialog::Rejected;
    return RDialog::exec();
}

void DlgGOSymbolSet::accept()
{
    if (!set) {
        reject();
        return;
    }
    int changes = 0;
    takeChange(addToLegends, legendsCheck->isChecked(), changes);
    takeChange(legendText, legendEdit->text(), changes);
    takeChange(symbolType, SymbolType(style.type->currentIndex()), changes);
    // Compared in tenths, the unit of the spin box, so a size with finer digits is not rounded by
    // an OK that left the box alone. A box value of 35 is stored as 3.5 mm.
    if (tenthsOf(size) != style.size->value()) {
        size = style.size->value() / 10.0;
        ++changes;
    }
    takeChange(borderColor, borderChoice->colorOr(borderColor), changes);
    takeChange(fillColor, fillChoice->color(), changes);
    // A set without a line (colour -1) keeps it unless a line width is chosen.
    int line = lineChoice->colorOr(lineColor);
    // With a held colour of -1 and width entry 3 the line takes the colour shown in the combo;
    // with width entry 0 it stays -1.
    if (line < 0 && lineWidthCB->currentIndex() != 0)
        line = lineChoice->color();
    takeChange(lineColor, line, changes);
    takeChange(lineStyle, LineStyle(lineTypeCB->currentIndex()), changes);
    takeChange(borderWidth, LineWidth(style.borderWidth->currentIndex() - 1), changes);
    takeChange(lineWidth, LineWidth(lineWidthCB->currentIndex() - 1), changes);
    // Each setter takes its whole group of values, so the unchanged ones go back from the copies;
    // borderStyle has no widget and returns as read. The test comes before the flags are compared,
    // so a changed flag alone does not rewrite these properties.
    if (changes > 0) {
        set->addToLegends = addToLegends;
        set->legendText = legendText;
        set->setLineProperties(lineColor, lineWidth, lineStyle);
        set->setSymbolProperties(symbolType, size, fillColor, borderColor, borderWidth, borderStyle);
    }
    takeChange(set->dragging, flags.dragging->isChecked(), changes);
    takeChange(set->clipping, flags.clip->isChecked(), changes);
    // The check box holds the opposite of postData, so equal values mean that the user switched
    // it. That counts as a change by itself and accepts at once, whatever the counter says.
    if (set->postData == flags.preData->isChecked()) {
        set->postData = !set->postData;
        RDialog::accept();
        return;
    }
    if (changes == 0 && !newObject)
        reject();
    else
        RDialog::accept();
}
