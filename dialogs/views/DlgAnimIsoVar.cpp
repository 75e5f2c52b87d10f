/*
 * Proposes the start value, step and frame count of an animation over an isosurface variable's
 * surface values and reads back the user's choice. The constructor builds the form, writes a
 * proposal straight into the caller's variables and has setAvailCoords copy it into the fields.
 * The button runs the same copy again, so those variables must outlive the dialog and keep the
 * proposal until OK. Cancel leaves the proposal in them, so the caller has to check the dialog's
 * result before using the values.
 */
#include "dialogs/views/DlgAnimIsoVar.h"

#include "collection/QELVariable.h"
#include "collops/RCollection.h"
#include "derived/RIsoVariable.h"
#include "dialogs/views/AnimationForm.h"
#include "ui/ButtonRow.h"
#include "util/Formatting.h"
#include "util/QEL.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

namespace {

// The number of steps a value range is cut into when no coordinate values are found. A range of 0
// to 35 gives a step of 0.35, and the hundredth value is 0 + 99 * 0.35 = 34.65, one step short of
// the maximum.
constexpr int proposedFrames = 100;

// The buddy takes the focus when the label's "&" shortcut is pressed, so the field must exist
// before its label is made.
QLabel* rowLabel(QWidget* parent, const QString& text, const char* name, QWidget* buddy)
{
    auto* label = new QLabel(text, parent);
    label->setObjectName(QLatin1String(name));
    label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    label->setBuddy(buddy);
    return label;
}

} // namespace

DlgAnimIsoVar::DlgAnimIsoVar(QWidget* parent, RCollection* collection, RIsoVariable* isoVariable, double* start,
                             double* step, int* count, bool* adjustRange, bool* adjustColors)
    : RDialog(parent), collection(collection), isoVariable(isoVariable), start(start), step(step), count(count),
      adjustRange(adjustRange), adjustColors(adjustColors)
{
    setObjectName(QStringLiteral("DlgAnimIsoVar"));
    buildForm();

    // Stays null without a collection, without an isosurface variable or for a basic one; accept()
    // then rejects whatever the fields hold.
    const QELVariable* surface = nullptr;
    if (collection && isoVariable && !isoVariable->isBasic())
        surface = collection->dataVar(isoVariable->surfaceVarId());
    hasSurface = surface != nullptr;
    // Empty fields unless there is something to propose.
    *start = QEL::missDOUBLE;
    *step = 0;
    *count = proposedFrames;
    if (surface) {
        form.tlCaption->setText(toQString(surface->fullLabel(false, false)) + QStringLiteral("= ..."));
        // Without a usable range the start stays missDOUBLE, which setAvailCoords shows as blank
        // fields.
        if (animform::hasRange(surface->minVal(), surface->maxVal())) {
            *start = surface->minVal();
            *step = (surface->maxVal() - *start) / proposedFrames;
        }
        // Tried last so that coordinate values win over the even split; they replace all three
        // values, the frame count included.
        animform::CoordinateProposal coordinates;
        if (animform::coordinateProposal(collection, isoVariable->surfaceVarId(), isoVariable->varId(), coordinates)) {
            *start = coordinates.start;
            *step = coordinates.step;
            *count = coordinates.frameCount;
            haveCoordinates = true;
        }
    }
    form.pbAvailCoords->setEnabled(haveCoordinates);
    // Must follow the whole proposal, since it copies what the caller's variables hold at this
    // moment.
    setAvailCoords();
}

void DlgAnimIsoVar::buildForm()
{
    setWindowTitle(QStringLiteral("Animation - Isosurface"));
    resize(328, 330);
    auto* layout = new QVBoxLayout(this);
    layout->setSpacing(6);
    layout->setContentsMargins(11, 11, 11, 11);
    form.tlCaption = new QLabel(this);
    form.tlCaption->setObjectName(QStringLiteral("tlCaption"));
    layout->addWidget(form.tlCaption);

    form.gbValues = new QGroupBox(QStringLiteral("Isosurface Values"), this);
    form.gbValues->setObjectName(QStringLiteral("gbValues"));
    QWidget* g = form.gbValues;
    auto* grid = new QGridLayout(g);
    grid->setSpacing(6);
    form.leStart = animform::lineEdit(g, "leStart");
    form.leStep = animform::lineEdit(g, "leStep");
    form.sbFrames = animform::frameCountBox(g, "sbFrames");
    form.tlStart = rowLabel(g, QStringLiteral("&Start:"), "tlStart", form.leStart);
    form.tlStep = rowLabel(g, QStringLiteral("S&tep:"), "tlStep", form.leStep);
    form.tlFrames = rowLabel(g, QStringLiteral("&Number of  frames:"), "tlFrames", form.sbFrames);
    form.pbAvailCoords = new QPushButton(QStringLiteral("Use Available Coordinate Values"), g);
    form.pbAvailCoords->setObjectName(QStringLiteral("pbAvailCoords"));
    // Push buttons in a dialog are auto-default in Qt, so without this the Enter key could press
    // this button and overwrite typed values.
    form.pbAvailCoords->setAutoDefault(false);
    const QList<QPair<QLabel*, QWidget*>> rows
        = {{form.tlStart, form.leStart}, {form.tlStep, form.leStep}, {form.tlFrames, form.sbFrames}};
    for (int r = 0; r < rows.size(); ++r) {
        grid->addWidget(rows[r].first, r, 0);
        grid->addWidget(rows[r].second, r, 1);
    }
    grid->addWidget(form.pbAvailCoords, rows.size(), 0, 1, 2);
    grid->setColumnStretch(1, 1);
    layout->addWidget(form.gbValues);
    layout->addStretch();

    const animform::StyleGroup style = animform::styleGroup(this, false);
    form.gbStyle = style.group;
    form.cbAdjustRange = style.adjustRange;
    form.cbAdjustColors = style.adjustColors;
    layout->addWidget(form.gbStyle);
    const ButtonRow row = okCancelRow(this);
    form.okButton = row.ok;
    form.cancelButton = row.cancel;
    layout->addLayout(row.layout);

    const QList<QWidget*> order = {form.leStart,       form.leStep,         form.sbFrames, form.pbAvailCoords,
                                   form.cbAdjustRange, form.cbAdjustColors, form.okButton, form.cancelButton};
    for (int i = 1; i < order.size(); ++i)
        setTabOrder(order[i - 1], order[i]);
    connect(form.pbAvailCoords, &QPushButton::pressed, this, &DlgAnimIsoVar::setAvailCoords);
    connect(form.okButton, &QPushButton::clicked, this, &DlgAnimIsoVar::accept);
    connect(form.cancelButton, &QPushButton::clicked, this, &DlgAnimIsoVar::reject);
}

// Discards what the user typed, the frame count too. A start of missDOUBLE means there is no
// proposal, and then both text fields stay blank.
void DlgAnimIsoVar::setAvailCoords()
{
    form.leStart->clear();
    form.leStep->clear();
    if (*start != QEL::missDOUBLE) {
        form.leStart->setText(animform::numberText(*start));
        form.leStep->setText(animform::numberText(*step));
    }
    form.sbFrames->setValue(*count);
}

// Reading stops at the first failure. With a good start and a bad step, the start is already
// stored while the frame count and both flags are untouched, so the values of a rejected run are
// not to be used.
void DlgAnimIsoVar::accept()
{
    // Nothing to animate without a surface variable.
    if (!hasSurface || !animform::readNumber(form.leStart, *start) || !animform::readNumber(form.leStep, *step)) {
        reject();
        return;
    }
    *count = form.sbFrames->value();
    *adjustRange = form.cbAdjustRange->isChecked();
    *adjustColors = form.cbAdjustColors->isChecked();
    RDialog::accept();
}
