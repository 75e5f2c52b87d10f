/*
 * Edits the arrow plot settings of one data window. The constructor lays out the form, reads the
 * window's settings into members and fills the boxes from parallel lists of ids and labels.
 * accept() compares the fields with those members and hands the window one complete set of values,
 * provided something differs. The members stay as they were at construction, so they are the
 * yardstick for what counts as a change. The window must outlive the dialog.
 */
#include "dialogs/views/DlgArrowProperties.h"

#include "collops/RCollection.h"
#include "datawindows/RDataWindow.h"
#include "derived/RIsoVariable.h"
#include "dialogs/views/AxisDialogForms.h"
#include "ui/ComboBoxSetup.h"
#include "ui/ListFont.h"
#include "util/Formatting.h"
#include "util/NumericRanges.h"

#include <QComboBox>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <cmath>

namespace {

QLabel* rowLabel(QWidget* parent, const QString& text, const char* name, QWidget* buddy)
{
    auto* label = new QLabel(text, parent);
    label->setObjectName(QLatin1String(name));
    label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    label->setBuddy(buddy);
    return label;
}

QComboBox* comboBox(QWidget* parent, const char* name)
{
    auto* box = new QComboBox(parent);
    box->setObjectName(QLatin1String(name));
    // Lets the box fill its stretched grid column instead of keeping the width of its longest
    // item.
    box->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    return box;
}

} // namespace

DlgArrowProperties::DlgArrowProperties(QWidget* parent, RCollection* collection, RDataWindow* window, int windowIndex,
                                       const RIsoVarSet* isoVarSet)
    : RDialog(parent), window(window)
{
    setObjectName(QStringLiteral("DlgArrowProperties"));
    setWindowTitle(QStringLiteral("DlgArrowProperties"));
    resize(336, 274);
    auto* layout = new QVBoxLayout(this);
    layout->setSpacing(6);
    layout->setContentsMargins(11, 11, 11, 11);

    auto* group = new QGroupBox(QStringLiteral("X/Y Components"), this);
    group->setObjectName(QStringLiteral("gbComponents"));
    auto* groupGrid = new QGridLayout(group);
    groupGrid->setSpacing(6);
    form.cbX = comboBox(group, "cbX");
    form.cbY = comboBox(group, "cbY");
    groupGrid->addWidget(rowLabel(group, QStringLiteral("&X:"), "tlX", form.cbX), 0, 0);
    groupGrid->addWidget(form.cbX, 0, 1);
    groupGrid->addWidget(rowLabel(group, QStringLiteral("&Y:"), "tlY", form.cbY), 1, 0);
    groupGrid->addWidget(form.cbY, 1, 1);
    groupGrid->setColumnStretch(1, 1);
    layout->addWidget(group);

    auto* grid = new QGridLayout;
    grid->setSpacing(6);
    form.leScale = new QLineEdit(this);
    form.leScale->setObjectName(QStringLiteral("leScale"));
    form.tlPerCm = new QLabel(QStringLiteral("per cm"), this);
    form.tlPerCm->setObjectName(QStringLiteral("tlPerCm"));
    form.cbLineWidth = comboBox(this, "cbLineWidth");
    form.cbColor = comboBox(this, "cbColor");
    grid->addWidget(rowLabel(this, QStringLiteral("&Scale:"), "tlScale", form.leScale), 0, 0);
    grid->addWidget(form.leScale, 0, 1);
    grid->addWidget(form.tlPerCm, 0, 2);
    grid->addWidget(rowLabel(this, QStringLiteral("&Line width:"), "tlLineWidth", form.cbLineWidth), 1, 0);
    grid->addWidget(form.cbLineWidth, 1, 1, 1, 2);
    grid->addWidget(rowLabel(this, QStringLiteral("&Color:"), "tlColor", form.cbColor), 2, 0);
    grid->addWidget(form.cbColor, 2, 1, 1, 2);
    grid->setColumnStretch(1, 1);
    layout->addLayout(grid);
    layout->addStretch();

    auto* line = new QFrame(this);
    line->setObjectName(QStringLiteral("line"));
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);
    layout->addWidget(line);
    const ButtonRow buttonRow = okCancelRow(this, QStringLiteral("OK"), QStringLiteral("Cancel"));
    form.okButton = buttonRow.ok;
    form.cancelButton = buttonRow.cancel;
    layout->addLayout(buttonRow.layout);
    setTabOrder(form.cbX, form.cbY);
    setTabOrder(form.cbY, form.leScale);
    setTabOrder(form.leScale, form.cbLineWidth);
    setTabOrder(form.cbLineWidth, form.cbColor);
    setTabOrder(form.cbColor, form.okButton);
    setTabOrder(form.okButton, form.cancelButton);
    connect(form.okButton, &QPushButton::clicked, this, &DlgArrowProperties::accept);
    connect(form.cancelButton, &QPushButton::clicked, this, &DlgArrowProperties::reject);

    setWindowTitle(QStringLiteral("Arrow Properties Window %1").arg(windowIndex + 1));
    form.cbX->clear();
    form.cbY->clear();
    // Without a window the form is shown with empty boxes, and accept() rejects.
    if (!window)
        return;
    // Ids and labels have to come from the same source with matching filters, because row i of a
    // box is taken to be varIds[i]. With no collection, or no isosurface set in a SURFACE window,
    // both stay empty and OK can only reject.
    QStringList labels;
    if (window->scope != RDataWindow::SURFACE) {
        if (collection) {
            varIds = collection->dataVarIdList(true, true);
            labels = collection->dataVarLabels(true, true, false, false);
        }
    } else if (isoVarSet) {
        varIds = isoVarSet->varIDList(true, true);
        labels = isoVarSet->varLabels(false);
    }
    for (QComboBox* box : {form.cbX, form.cbY}) {
        box->setFont(listFont());
        box->addItems(labels);
    }

    window->arrowProperties(xVarId, yVarId, scale, color, lineWidth, lineStyle);
    // A stored id that is not in the list gives index -1, so the box shows no choice and OK
    // rejects until the user makes one.
    form.cbX->setCurrentIndex(varIds.indexOf(xVarId));
    form.cbY->setCurrentIndex(varIds.indexOf(yVarId));
    // Six digits may lose precision: a scale of 2.34567891 shows as 2.34568. shownScale is read
    // back from the text, so it is exactly what an untouched field yields later.
    form.leScale->setText(QString::number(scale, 'g', 6));
    shownScale = toDouble(form.leScale->text(), scale);
    setupLineWidthCB(form.cbLineWidth, false, lineWidth);
    colors = setupColorCB(form.cbColor, &window->colorScale, 0, 31, true, true, true, color);
    // Needs the colour list that the line above returns; accept() looks up the chosen item in it
    // by row.
    keepStoredColor(form.cbColor, colors, &window->colorScale, color);
}

// Counts the changed components, scale and line width, checks the colour separately and writes
// only if one of them differs. The line style has no field and goes back as it was read.
void DlgArrowProperties::accept()
{
    const int xRow = form.cbX->currentIndex();
    const int yRow = form.cbY->currentIndex();
    // Also covers boxes without a choice, whose index is -1, so the lookups in varIds below stay
    // within the list.
    if (!window || xRow < 0 || yRow < 0 || xRow >= varIds.size() || yRow >= varIds.size()) {
        QDialog::reject();
        return;
    }
    int count = 0;
    int newX = xVarId;
    int newY = yVarId;
    if (varIds.at(xRow) != xVarId) {
        newX = varIds.at(xRow);
        ++count;
    }
    if (varIds.at(yRow) != yVarId) {
        newY = varIds.at(yRow);
        ++count;
    }
    // Only a new component variable calls for loading data; the scale, width and colour apply to
    // data the window already has.
    if (count > 0)
        window->setToDo(RDataWindow::LoadData);

    // Stays at the stored value for empty text or text that is no number. Qt also parses "inf" and
    // "nan" as numbers, hence the extra test for a finite value. Zero and negative entries become
    // 1, so -5 is treated as if 1 had been typed.
    double newScale = scale;
    bool isNumber = false;
    double entered = form.leScale->text().toDouble(&isNumber);
    if (isNumber && std::isfinite(entered)) {
        if (entered <= 0)
            entered = 1;
        // The field as shown stands for the stored scale behind its shorter text.
        if (isDifferent(entered, shownScale, 1e-9) && isDifferent(entered, scale, 1e-9)) {
            newScale = entered;
            ++count;
        }
    }

    LineWidth newWidth = lineWidth;
    // Compares the row with the enum's number, so the box must list the widths in the order of
    // LineWidth.
    if (form.cbLineWidth->currentIndex() != int(lineWidth)) {
        newWidth = LineWidth(form.cbLineWidth->currentIndex());
        ++count;
    }

    // Falls back to the stored colour when no item is chosen. The colour is not added to count,
    // which is why the next test looks at both.
    const int newColor = colors.value(form.cbColor->currentIndex(), color);
    if (newColor == color && count == 0) {
        QDialog::accept();
        return;
    }
    window->setArrowProperties(newX, newY, newScale, newColor, newWidth, lineStyle);
    QDialog::accept();
}
