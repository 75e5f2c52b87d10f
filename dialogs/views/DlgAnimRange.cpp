/*
 * Lets the user pick a data variable and the start, step, width and frame count of an animation
 * over its values. Choosing a variable runs processLBClick, which writes a fresh proposal into the
 * caller's variables and calls processAvailCoords to show it; the button shows that proposal
 * again. The caller's variables are thus the dialog's working state: they must outlive it, and
 * they change even when the run ends with Cancel. accept() replaces the proposal with the contents
 * of the fields, while the variable itself was already stored when its row was processed.
 */
#include "dialogs/views/DlgAnimRange.h"

#include "collection/QELVariable.h"
#include "collops/RCollection.h"
#include "dialogs/views/AnimationForm.h"
#include "ui/ButtonRow.h"
#include "ui/ListFont.h"
#include "util/Formatting.h"
#include "util/QEL.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// The frame count put in the box at the start, which the first proposal then divides the value
// range by.
constexpr int proposedFrames = 100;

QLabel* rowLabel(QWidget* parent, const QString& text, const char* name, QWidget* buddy)
{
    auto* label = new QLabel(text, parent);
    label->setObjectName(QLatin1String(name));
    label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    label->setBuddy(buddy);
    return label;
}

} // namespace

DlgAnimRange::DlgAnimRange(QWidget* parent, RDrawingSurface* canvas, int windowNumber, RCollection* collection,
                           int* variable, int* count, double* start, double* step, double* width,
                           RAnimation::AnimSubType* subType, bool* adjustRange, bool* adjustColors)
    : RDialog(parent), canvas(canvas), windowNumber(windowNumber), collection(collection), variable(variable),
      count(count), start(start), step(step), width(width), subType(subType), adjustRange(adjustRange),
      adjustColors(adjustColors)
{
    setObjectName(QStringLiteral("DlgAnimRange"));
    buildForm();

    if (collection) {
        const QList<int> ids = collection->dataVarIdList(true, true);
        // The list is cut at the collection's own variable count, so ids beyond that number get no
        // row.
        const int n = std::min(int(ids.size()), collection->totalDataVarCount());
        for (int i = 0; i < n; ++i) {
            const QELVariable* var = collection->dataVar(ids[i]);
            // Skipped ids enter neither the list widget nor varIds. Adding to both or to none
            // keeps row r of the list matched with varIds[r], which processLBClick relies on.
            if (!var)
                continue;
            varIds << ids[i];
            form.lbVariables->addItem(toQString(var->fullLabel(false, false)));
        }
    }
    // A variable that is not listed gives row -1, hence no current row, and processLBClick below
    // then returns without a proposal.
    form.lbVariables->setCurrentRow(varIds.indexOf(*variable));
    *count = proposedFrames;
    // Must come before processLBClick, which reads the frame count back from this box.
    form.sbFrames->setValue(proposedFrames);
    // Setting the current row does not emit itemClicked, so the first proposal has to be asked for
    // here.
    processLBClick();
    form.cbIntervalType->setCurrentIndex(0);
    // Called by hand because the box already stands on its first item, so setting index 0 emits no
    // change signal.
    processTypeChange(0);
}

void DlgAnimRange::buildForm()
{
    setWindowTitle(QStringLiteral("Animation - Range"));
    resize(580, 371);
    auto* layout = new QVBoxLayout(this);
    layout->setSpacing(6);
    layout->setContentsMargins(11, 11, 11, 11);
    auto* columns = new QHBoxLayout;
    columns->setSpacing(6);

    form.gbVariable = new QGroupBox(QStringLiteral("Range Variable"), this);
    form.gbVariable->setObjectName(QStringLiteral("gbVariable"));
    auto* variableLayout = new QVBoxLayout(form.gbVariable);
    form.lbVariables = new QListWidget(form.gbVariable);
    form.lbVariables->setObjectName(QStringLiteral("lbVariables"));
    form.lbVariables->setSelectionMode(QAbstractItemView::SingleSelection);
    form.lbVariables->setFont(listFont());
    variableLayout->addWidget(form.lbVariables);
    columns->addWidget(form.gbVariable, 1);

    form.gbValues = new QGroupBox(QStringLiteral("Range Variable Values"), this);
    form.gbValues->setObjectName(QStringLiteral("gbValues"));
    QWidget* g = form.gbValues;
    auto* grid = new QGridLayout(g);
    grid->setSpacing(6);
    form.leStart = animform::lineEdit(g, "leStart");
    form.leStep = animform::lineEdit(g, "leStep");
    form.sbFrames = animform::frameCountBox(g, "sbFrames");
    form.cbIntervalType = new QComboBox(g);
    form.cbIntervalType->setObjectName(QStringLiteral("cbIntervalType"));
    // The order matters: accept() turns the row into the enum value by adding 1, so row 0 gives 1
    // and row 2 gives 3. A new type has to be inserted where its row number plus 1 equals its enum
    // value.
    for (RAnimation::AnimSubType t : {RAnimation::FixedWidth, RAnimation::FixedStart, RAnimation::FixedEnd})
        form.cbIntervalType->addItem(RAnimation::subTypeName(t));
    form.leWidth = animform::lineEdit(g, "leWidth");
    form.tlStart = rowLabel(g, QStringLiteral("&Start:"), "tlStart", form.leStart);
    form.tlStep = rowLabel(g, QStringLiteral("Step:"), "tlStep", form.leStep);
    form.tlFrames = rowLabel(g, QStringLiteral("&Number of  frames:"), "tlFrames", form.sbFrames);
    form.tlType = rowLabel(g, QStringLiteral("&Interval type:"), "tlType", form.cbIntervalType);
    form.tlWidth = rowLabel(g, QStringLiteral("Interval Width:"), "tlWidth", form.leWidth);
    form.pbAvailCoords = new QPushButton(QStringLiteral("Use Available Coordinate Values"), g);
    form.pbAvailCoords->setObjectName(QStringLiteral("pbAvailCoords"));
    // Keeps the Enter key from pressing this button and replacing typed values with the proposal.
    form.pbAvailCoords->setAutoDefault(false);
    const QList<QPair<QLabel*, QWidget*>> rows = {{form.tlStart, form.leStart},
                                                  {form.tlStep, form.leStep},
                                                  {form.tlFrames, form.sbFrames},
                                                  {form.tlType, form.cbIntervalType},
                                                  {form.tlWidth, form.leWidth}};
    for (int r = 0; r < rows.size(); ++r) {
        grid->addWidget(rows[r].first, r, 0);
        grid->addWidget(rows[r].second, r, 1);
    }
    grid->addWidget(form.pbAvailCoords, rows.size(), 0, 1, 2);
    // The five rows take 0 to 4 and the button row 5; the empty row 6 takes up the spare height
    // and keeps the fields together at the top.
    grid->setRowStretch(rows.size() + 1, 1);
    grid->setColumnStretch(1, 1);
    columns->addWidget(form.gbValues, 1);
    layout->addLayout(columns, 1);

    const animform::StyleGroup style = animform::styleGroup(this, true);
    form.gbStyle = style.group;
    form.cbAdjustRange = style.adjustRange;
    form.cbAdjustColors = style.adjustColors;
    layout->addWidget(form.gbStyle);
    const ButtonRow row = okCancelRow(this);
    form.okButton = row.ok;
    form.cancelButton = row.cancel;
    layout->addLayout(row.layout);

    const QList<QWidget*> order
        = {form.lbVariables,   form.leStart,       form.leStep,         form.sbFrames, form.cbIntervalType,
           form.pbAvailCoords, form.cbAdjustRange, form.cbAdjustColors, form.okButton, form.cancelButton};
    for (int i = 1; i < order.size(); ++i)
        setTabOrder(order[i - 1], order[i]);
    connect(form.lbVariables, &QListWidget::itemClicked, this, &DlgAnimRange::processLBClick);
    connect(form.pbAvailCoords, &QPushButton::clicked, this, &DlgAnimRange::processAvailCoords);
    connect(form.cbIntervalType, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            &DlgAnimRange::processTypeChange);
    connect(form.okButton, &QPushButton::clicked, this, &DlgAnimRange::accept);
    connect(form.cancelButton, &QPushButton::clicked, this, &DlgAnimRange::reject);
}

// Builds the proposal in two stages: an even split of the value range, then coordinate values over
// it if there are any. The split uses the frame count now in the box, so with a range of 0 to 50
// and 20 frames, step and width both become 2.5. A variable without a range gets start 0, step and
// width 1 and a single frame.
void DlgAnimRange::processLBClick()
{
    const int row = form.lbVariables->currentRow();
    if (row < 0 || row >= varIds.size())
        return;
    *variable = varIds[row];
    *count = form.sbFrames->value();
    // Cleared for each variable; otherwise the button would stay enabled after a move from a
    // coordinate variable to an ordinary one.
    haveCoordinates = false;
    const QELVariable* var = collection->dataVar(*variable);
    if (var && animform::hasRange(var->minVal(), var->maxVal())) {
        *start = var->minVal();
        *step = *width = (var->maxVal() - var->minVal()) / *count;
    } else {
        *start = 0;
        *step = *width = 1;
        *count = 1;
    }
    animform::CoordinateProposal coordinates;
    if (animform::coordinateProposal(collection, *variable, -1, coordinates)) {
        // One frame per coordinate value of the subset, each as wide as the spacing.
        *start = coordinates.start;
        *step = *width = coordinates.step;
        *count = coordinates.frameCount;
        haveCoordinates = true;
    }
    form.pbAvailCoords->setEnabled(haveCoordinates);
    // Runs last, as it shows the caller's variables and the count may have just been replaced.
    processAvailCoords();
}

// Overwrites all edits, including the frame count. A start of missDOUBLE leaves the three text
// fields blank.
void DlgAnimRange::processAvailCoords()
{
    for (QLineEdit* field : {form.leStart, form.leStep, form.leWidth})
        field->clear();
    if (*start != QEL::missDOUBLE) {
        form.leStart->setText(animform::numberText(*start));
        form.leStep->setText(animform::numberText(*step));
        form.leWidth->setText(animform::numberText(*width));
    }
    form.sbFrames->setValue(*count);
}

// Hides the label and the field together so that the grid row closes up. The hidden field keeps
// its text, which accept() still reads.
void DlgAnimRange::processTypeChange(int index)
{
    form.tlWidth->setVisible(index == 0);
    form.leWidth->setVisible(index == 0);
}

// Values are stored as they are read, so a run rejected halfway has already changed some of the
// caller's variables; these are valid only after an accepted run.
void DlgAnimRange::accept()
{
    // Double precision throughout: times in seconds since 1970 need all of it.
    if (!animform::readNumber(form.leStart, *start) || !animform::readNumber(form.leStep, *step)) {
        reject();
        return;
    }
    *count = form.sbFrames->value();
    *subType = RAnimation::AnimSubType(std::max(form.cbIntervalType->currentIndex(), 0) + 1);
    // Read for every interval type, also while the row is hidden, so the field has to hold a
    // number even for a fixed start or end. By now start, step, count and type are already stored.
    if (!animform::readNumber(form.leWidth, *width)) {
        reject();
        return;
    }
    *adjustRange = form.cbAdjustRange->isChecked();
    *adjustColors = form.cbAdjustColors->isChecked();
    RDialog::accept();
}
