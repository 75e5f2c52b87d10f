/*
 * Edits the definition of an aggregated variable: its label, units, digits and mode, and an
 * ordered list of contributing variables, each with a linear conversion. The list lives in four
 * parallel lists (ids, codes, factors, offsets) in which one index means one variable, and the
 * table is only a picture of them, with row equal to index. Each edit therefore changes all the
 * lists concerned, then calls updateTable() and updateEnable(). The caller's values are unpacked
 * in the constructor and written back only in accept(), so cancelling leaves them as they were.
 */
#include "dialogs/variables/DlgAggregatedVar.h"

#include "collops/RCollection.h"
#include "ui/DlgSelectItem.h"
#include "ui/ListFont.h"
#include "ui/ValueEntry.h"
#include "util/CNVINFO.h"
#include "util/Formatting.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {

// Qt makes push buttons in a dialog auto-default; turning that off keeps Enter from pressing one
// of the side buttons. The OK button switches it on again.
QPushButton* button(QWidget* parent, const char* name, const QString& text)
{
    auto* b = new QPushButton(text, parent);
    b->setObjectName(QLatin1String(name));
    b->setAutoDefault(false);
    return b;
}

QLabel* label(QWidget* parent, const char* name, const QString& text)
{
    auto* l = new QLabel(text, parent);
    l->setObjectName(QLatin1String(name));
    return l;
}

// Translates a stored conversion code to its position in the conversion table, or -1 if the table
// has no such code. Codes are what is stored and positions are what the selection dialog works
// with, so the two must not be mixed.
int conversionIndex(int code)
{
    for (int i = 0; i < aggregatedVarConversionInfos.size(); ++i)
        if (aggregatedVarConversionInfos.at(i).code == code)
            return i;
    return -1;
}

} // namespace

// Builds the widgets, then unpacks the caller's values into the working lists. The pointers are
// kept until accept(), so what they point to must outlive the dialog. Each of them may be null,
// which gives empty or default presets.
DlgAggregatedVar::DlgAggregatedVar(QWidget* parent, const QString& title, RCollection* collection, QString* name,
                                   QString* units, int* decimals, QVector<int>* varIds, QVector<int>* intParams,
                                   QVector<double>* floatParams, int sourceLimit)
    : RDialog(parent), collection(collection), name(name), units(units), decimals(decimals), varIds(varIds),
      intParams(intParams), floatParams(floatParams)
{
    setObjectName(QStringLiteral("DlgAggregatedVar"));
    setWindowTitle(QStringLiteral("Aggregated Variable"));
    resize(550, 520);
    auto* layout = new QVBoxLayout(this);
    layout->setSpacing(6);
    layout->setContentsMargins(11, 11, 11, 11);

    auto* grid = new QGridLayout;
    form.tlLabel = label(this, "tlLabel", QStringLiteral("Label"));
    form.tlDigits = label(this, "tlDigits", QStringLiteral("Digits"));
    form.leLabel = new QLineEdit(this);
    form.leLabel->setObjectName(QStringLiteral("leLabel"));
    form.sbDigits = new QSpinBox(this);
    form.sbDigits->setObjectName(QStringLiteral("sbDigits"));
    form.tlUnits = label(this, "tlUnits", QStringLiteral("Units"));
    form.tlMode = label(this, "tlMode", QStringLiteral("Mode"));
    form.leUnits = new QLineEdit(this);
    form.leUnits->setObjectName(QStringLiteral("leUnits"));
    form.cbMode = new QComboBox(this);
    form.cbMode->setObjectName(QStringLiteral("cbMode"));
    grid->addWidget(form.tlLabel, 0, 0);
    grid->addWidget(form.tlDigits, 0, 1);
    grid->addWidget(form.leLabel, 1, 0);
    grid->addWidget(form.sbDigits, 1, 1);
    grid->addWidget(form.tlUnits, 2, 0);
    grid->addWidget(form.tlMode, 2, 1);
    grid->addWidget(form.leUnits, 3, 0);
    grid->addWidget(form.cbMode, 3, 1);
    grid->setColumnStretch(0, 1);
    layout->addLayout(grid);

    form.tlVars = label(this, "tlVars", QStringLiteral("Contributing variables"));
    layout->addWidget(form.tlVars);
    auto* tableRow = new QHBoxLayout;
    form.tblInpVars = new QTableWidget(this);
    form.tblInpVars->setObjectName(QStringLiteral("tblInpVars"));
    form.tblInpVars->setFont(listFont());
    form.tblInpVars->setEditTriggers(QAbstractItemView::NoEditTriggers);
    form.tblInpVars->setSelectionMode(QAbstractItemView::SingleSelection);
    form.tblInpVars->setSelectionBehavior(QAbstractItemView::SelectRows);
    form.tblInpVars->setAlternatingRowColors(true);
    form.tblInpVars->setShowGrid(false);
    form.tblInpVars->setWordWrap(false);
    form.tblInpVars->horizontalHeader()->setStretchLastSection(true);
    form.tblInpVars->horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    form.tblInpVars->verticalHeader()->hide();
    tableRow->addWidget(form.tblInpVars, 1);
    auto* side = new QVBoxLayout;
    form.pbAdd = button(this, "pbAdd", QStringLiteral("Add"));
    form.pbDelete = button(this, "pbDelete", QStringLiteral("Delete"));
    form.pbConversion = button(this, "pbConversion", QStringLiteral("Conversion"));
    form.topButton = button(this, "topButton", QStringLiteral("Top"));
    form.topButton->setMinimumWidth(100);
    form.upButton = button(this, "upButton", QStringLiteral("Up"));
    form.downButton = button(this, "downButton", QStringLiteral("Down"));
    form.bottomButton = button(this, "bottomButton", QStringLiteral("Bottom"));
    side->addWidget(form.pbAdd);
    side->addWidget(form.pbDelete);
    side->addWidget(form.pbConversion);
    side->addStretch();
    for (QPushButton* b : {form.topButton, form.upButton, form.downButton, form.bottomButton})
        side->addWidget(b);
    tableRow->addLayout(side);
    layout->addLayout(tableRow, 1);

    auto* buttonRow = new QHBoxLayout;
    form.helpButton = button(this, "helpButton", QStringLiteral("Help"));
    buttonRow->addWidget(form.helpButton);
    buttonRow->addStretch();
    form.okButton = button(this, "okButton", QStringLiteral("OK"));
    form.okButton->setAutoDefault(true);
    form.okButton->setDefault(true);
    form.cancelButton = button(this, "cancelButton", QStringLiteral("Cancel"));
    buttonRow->addWidget(form.okButton);
    buttonRow->addWidget(form.cancelButton);
    layout->addLayout(buttonRow);

    // The keyboard order differs from the order of creation: both text fields come before the
    // digits and the mode, and Cancel before OK.
    QWidget* const tabOrder[]
        = {form.leLabel,    form.leUnits,      form.sbDigits,     form.cbMode,       form.tblInpVars,
           form.pbAdd,      form.pbDelete,     form.pbConversion, form.topButton,    form.upButton,
           form.downButton, form.bottomButton, form.helpButton,   form.cancelButton, form.okButton};
    for (size_t i = 1; i < sizeof(tabOrder) / sizeof(tabOrder[0]); ++i)
        setTabOrder(tabOrder[i - 1], tabOrder[i]);

    connect(form.pbAdd, &QPushButton::clicked, this, &DlgAggregatedVar::processAdd);
    connect(form.pbDelete, &QPushButton::clicked, this, &DlgAggregatedVar::processDelete);
    connect(form.pbConversion, &QPushButton::clicked, this, &DlgAggregatedVar::processConversion);
    connect(form.topButton, &QPushButton::clicked, this, &DlgAggregatedVar::processTop);
    connect(form.upButton, &QPushButton::clicked, this, &DlgAggregatedVar::processUp);
    connect(form.downButton, &QPushButton::clicked, this, &DlgAggregatedVar::processDown);
    connect(form.bottomButton, &QPushButton::clicked, this, &DlgAggregatedVar::processBottom);
    connect(form.tblInpVars, &QTableWidget::itemSelectionChanged, this, &DlgAggregatedVar::updateEnable);
    connect(form.okButton, &QPushButton::clicked, this, &DlgAggregatedVar::accept);
    connect(form.cancelButton, &QPushButton::clicked, this, &DlgAggregatedVar::reject);

    setWindowTitle(title);
    enableHelp(form.helpButton, QStringLiteral("IDH_AggregatedVariable"));

    // The parameters are packed: intParams holds n codes and then the mode, floatParams n factors
    // and then n offsets. With two variables, the factors are at 0 and 1 and the offsets at 2 and
    // 3. Values missing from short vectors become code 0, factor 1 and offset 0, which keeps the
    // four lists equally long.
    const int n = varIds ? varIds->size() : 0;
    for (int i = 0; i < n; ++i) {
        ids << varIds->at(i);
        codes << (intParams ? intParams->value(i, 0) : 0);
        factors << (floatParams ? floatParams->value(i, 1.0) : 1.0);
        offsets << (floatParams ? floatParams->value(n + i, 0.0) : 0.0);
    }
    form.cbMode->addItems({QStringLiteral("Exclusive"), QStringLiteral("Average"), QStringLiteral("Median")});
    // The mode is the last element, after the codes. A value outside the box's entries leaves the
    // first one, "Exclusive", selected.
    if (n > 0 && intParams && !intParams->isEmpty()) {
        const int mode = intParams->last();
        if (mode >= 0 && mode < form.cbMode->count())
            form.cbMode->setCurrentIndex(mode);
    }
    form.leLabel->setText(name ? *name : QString());
    form.leUnits->setText(units ? *units : QString());
    // The spin box keeps Qt's default range, so a value outside 0 to 99 is clamped here.
    if (decimals)
        form.sbDigits->setValue(*decimals);
    // With a limit of exactly one source the list is fixed: adding, deleting, moving and the mode
    // disappear, and only the conversion can still be changed. Other limits have no effect here.
    if (sourceLimit == 1)
        for (QWidget* w : {static_cast<QWidget*>(form.tlMode), static_cast<QWidget*>(form.cbMode),
                           static_cast<QWidget*>(form.pbAdd), static_cast<QWidget*>(form.pbDelete),
                           static_cast<QWidget*>(form.topButton), static_cast<QWidget*>(form.upButton),
                           static_cast<QWidget*>(form.downButton), static_cast<QWidget*>(form.bottomButton)})
            w->hide();
    updateTable();
    updateEnable();
}

QString DlgAggregatedVar::conversionLabel(int code)
{
    const int i = conversionIndex(code);
    return i < 0 ? QString() : aggregatedVarConversionInfos.at(i).name;
}

// Rebuilds the whole table from the lists. This drops the selection, so callers must follow with
// updateEnable(), and moveCurrent() selects its row again.
void DlgAggregatedVar::updateTable()
{
    QTableWidget* table = form.tblInpVars;
    // This removes the header texts as well, which is why they are set again below.
    table->clear();
    currentRow = -1;
    table->setColumnCount(2);
    table->setHorizontalHeaderLabels({QStringLiteral("Variable"), QStringLiteral("Conversion")});
    table->setRowCount(ids.size());
    for (int row = 0; row < ids.size(); ++row) {
        // A variable the collection does not know still gets its row, with an empty name, so that
        // row numbers keep matching list positions.
        const QELVariable* var = collection ? collection->dataVar(ids.at(row)) : nullptr;
        const QString text = var ? var->fullLabel(false, false) + QStringLiteral("   ") : QString();
        table->setItem(row, 0, new QTableWidgetItem(toQString(text)));
        table->setItem(row, 1, new QTableWidgetItem(conversionLabel(codes.at(row))));
    }
    table->resizeColumnsToContents();
    table->resizeRowsToContents();
}

// Gives the selected row as a position in the lists, or -1 without a selection. The check against
// the list's size lets callers index the four lists without testing again.
int DlgAggregatedVar::currentTableRow() const
{
    const QList<QTableWidgetItem*> selected = form.tblInpVars->selectedItems();
    const int row = selected.isEmpty() ? -1 : selected.first()->row();
    return row >= 0 && row < ids.size() ? row : -1;
}

// Allows only the moves that are possible: of three rows, the first enables Down and Bottom, the
// last Top and Up, the middle one all four. A single row enables none of them.
void DlgAggregatedVar::updateEnable()
{
    currentRow = currentTableRow();
    const bool any = currentRow >= 0;
    form.pbDelete->setEnabled(any);
    form.pbConversion->setEnabled(any);
    form.topButton->setEnabled(any && currentRow > 0);
    form.upButton->setEnabled(any && currentRow > 0);
    form.downButton->setEnabled(any && currentRow < ids.size() - 1);
    form.bottomButton->setEnabled(any && currentRow < ids.size() - 1);
    form.pbAdd->setEnabled(true);
}

// Asks for a variable and then for its conversion, and changes the lists only after both answers,
// so cancelling either question leaves no partial row.
void DlgAggregatedVar::processAdd()
{
    if (!collection)
        return;
    // The chosen index refers to the labels requested below but is looked up in this list, so both
    // calls must describe the same variables in the same order.
    const QList<int> offered = collection->dataVarIdList(true, true);
    int index = -1;
    if (!selectItemDlg(this, QStringLiteral("Aggregated Variable: Add Variable"), QStringLiteral("Select a variable"),
                       collection->dataVarLabels(true, true, true, true), &index, 440, 520)
        || index < 0 || index >= offered.size())
        return;
    const int id = offered.at(index);
    const QELVariable* var = collection->dataVar(id);
    if (!var)
        return;
    double factor = 1.0, offset = 0.0;
    // The result is a position in the conversion table, and factor and offset are filled in by the
    // call. The conversion runs from the variable's units to the units now in the field, which may
    // still be empty for the first variable.
    const int chosen = selectLinearConversion(this, toQString(var->unitLabel(false)), toQString(form.leUnits->text()),
                                              &aggregatedVarConversionInfos, 0, factor, offset);
    if (chosen < 0 || chosen >= aggregatedVarConversionInfos.size())
        return;
    ids << id;
    codes << aggregatedVarConversionInfos.at(chosen).code;
    factors << factor;
    offsets << offset;
    // The first variable presets the aggregate. Label and units are filled only where the user has
    // entered nothing, but the digits are always replaced. This also happens when all rows were
    // deleted and one is added again.
    if (ids.size() == 1) {
        if (form.leLabel->text().isEmpty())
            form.leLabel->setText(QStringLiteral("Aggregated %1").arg(var->nameLabel(false)));
        if (form.leUnits->text().isEmpty())
            form.leUnits->setText(var->unitLabel(false));
        form.sbDigits->setValue(var->decimalCount());
    }
    updateTable();
    updateEnable();
}

void DlgAggregatedVar::processConversion()
{
    const int row = currentTableRow();
    const QELVariable* var = row >= 0 && collection ? collection->dataVar(ids.at(row)) : nullptr;
    if (!var)
        return;
    // Working copies, so that cancelling leaves the row's conversion as it was.
    double factor = factors.at(row), offset = offsets.at(row);
    // A code unknown to the table presets its first entry instead of passing -1 on.
    const int preset = qMax(0, conversionIndex(codes.at(row)));
    const int chosen = selectLinearConversion(this, toQString(var->unitLabel(false)), toQString(form.leUnits->text()),
                                              &aggregatedVarConversionInfos, preset, factor, offset);
    if (chosen < 0 || chosen >= aggregatedVarConversionInfos.size())
        return;
    codes[row] = aggregatedVarConversionInfos.at(chosen).code;
    factors[row] = factor;
    offsets[row] = offset;
    updateTable();
    updateEnable();
}

void DlgAggregatedVar::processDelete()
{
    const int row = currentTableRow();
    if (row < 0)
        return;
    // All four lists lose the same position; leaving one out would pair the later variables with
    // their neighbours' conversions.
    ids.removeAt(row);
    codes.removeAt(row);
    factors.removeAt(row);
    offsets.removeAt(row);
    updateTable();
    updateEnable();
}

// Moves the selected variable to the given position and shifts those between: with A, B, C, moving
// C to 0 gives C, A, B. A missing selection or a target outside the list does nothing, so the four
// button handlers can pass their target unchecked.
void DlgAggregatedVar::moveCurrent(int to)
{
    const int from = currentTableRow();
    if (from < 0 || to < 0 || to >= ids.size())
        return;
    ids.move(from, to);
    codes.move(from, to);
    factors.move(from, to);
    offsets.move(from, to);
    updateTable();
    // The rebuild lost the selection. Selecting the row at its new place lets the user press the
    // same button repeatedly.
    form.tblInpVars->selectRow(to);
    form.tblInpVars->scrollToItem(form.tblInpVars->item(to, 0));
    updateEnable();
}

void DlgAggregatedVar::processTop()
{
    moveCurrent(0);
}

void DlgAggregatedVar::processUp()
{
    // In the first row this gives -1, and without a selection -2; moveCurrent() refuses both.
    moveCurrent(currentTableRow() - 1);
}

void DlgAggregatedVar::processDown()
{
    // Without a selection, adding 1 to -1 would name row 0, a valid target, so -1 is passed on
    // instead.
    const int row = currentTableRow();
    moveCurrent(row < 0 ? -1 : row + 1);
}

void DlgAggregatedVar::processBottom()
{
    moveCurrent(ids.size() - 1);
}

// Packs the lists in the layout the constructor reads. Two variables give the codes c0, c1 and the
// mode in intParams, and f0, f1, o0, o1 in floatParams.
void DlgAggregatedVar::accept()
{
    // Nothing to deliver: the caller's values stay as they came.
    if (ids.isEmpty() || !varIds || !intParams || !floatParams) {
        // An empty list or a missing vector ends the dialog like Cancel, before any of the
        // caller's values is touched.
        reject();
        return;
    }
    if (name)
        *name = form.leLabel->text();
    if (units)
        *units = form.leUnits->text();
    if (decimals)
        *decimals = form.sbDigits->value();
    // The caller's vectors can be emptied first because the working lists are copies of their
    // contents.
    varIds->clear();
    intParams->clear();
    floatParams->clear();
    for (int i = 0; i < ids.size(); ++i) {
        varIds->append(ids.at(i));
        intParams->append(codes.at(i));
        floatParams->append(factors.at(i));
    }
    // The offsets need a loop of their own, since they follow after all the factors; the
    // constructor looks for offset i at n + i.
    for (double offset : offsets)
        floatParams->append(offset);
    // The mode has to be appended last, as the constructor takes it from the end.
    intParams->append(form.cbMode->currentIndex());
    RDialog::accept();
}
