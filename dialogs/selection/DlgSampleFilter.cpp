/*
 * Edits a sample filter in place, with value ranges or wildcards on one page and accepted quality
 * flags on the other. varIds gives both variable combos their rows; currentRVar and currentQVar
 * name the rows whose settings the fields show. Choosing another variable first stores the fields
 * of the one being left, then shows the new one, and accept stores whatever is still open. The
 * copy in saved, taken at construction, is put back unless the dialog is accepted with a change.
 * On request accept also hands the filter to the view's windows.
 */
#include "dialogs/selection/DlgSampleFilter.h"

#include "collops/RCollection.h"
#include "datawindows/RDataWindow.h"
#include "derived/RDrvdVariable.h"
#include "derived/RIsoVariable.h"
#include "ui/ListFont.h"
#include "util/Formatting.h"
#include "util/QEL.h"
#include "util/host/RMainWindowServices.h"
#include "views/RView.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFontMetrics>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QStyle>
#include <QTabWidget>
#include <QVBoxLayout>

#include <cmath>

namespace {

// Both joins and splits the wildcard field, so a list shown by updateRangeFields comes back
// unchanged through splitWildcards, as long as no wildcard contains the separator.
const QString wildcardSeparator = QStringLiteral(" || ");
constexpr int visibleFlagRows = 14;

// One bit for each possible flag code, set where the flag is accepted. All bits set therefore
// means no quality filtering.
QBitArray acceptAllFlags()
{
    return QBitArray(QELSampleFilter::flagBitCount, true);
}

// The bound a field holds: empty or not a number leaves it open.
double boundOf(const QLineEdit* edit, double open)
{
    bool ok = false;
    const double value = edit->text().trimmed().toDouble(&ok);
    return ok && std::isfinite(value) ? value : open;
}

// An open bound shows as an empty field, which boundOf reads back as open. The modified flag is
// cleared because retrieveRFilter takes a field's text only if the user has changed it.
void showBound(QLineEdit* edit, double value, double open, int decimals)
{
    edit->setText(value == open ? QString() : QString::number(value, 'f', decimals));
    edit->setModified(false);
}

QPushButton* pushButton(const QString& name, const QString& text, QWidget* parent, bool bold = false)
{
    auto* button = new QPushButton(text, parent);
    button->setObjectName(name);
    button->setAutoDefault(false);
    if (bold) {
        QFont font = button->font();
        font.setBold(true);
        button->setFont(font);
    }
    return button;
}

QLabel* label(const QString& name, const QString& text, QWidget* parent)
{
    auto* l = new QLabel(text, parent);
    l->setObjectName(name);
    return l;
}

} // namespace

DlgSampleFilter::DlgSampleFilter(RMainWindowServices* parent, QELSampleFilter* filter, RCollection* collection,
                                 RView* view, const QString& title, bool rangePage, bool qualityPage)
    : RDialog(parent ? parent->mainWidget() : nullptr), filter(filter), collection(collection), view(view),
      title(title), rangePage(rangePage), qualityPage(qualityPage), saved(filter ? *filter : QELSampleFilter())
{
    // The window the dialog belongs to answers it.
    if (parent)
        parentWindow = parent;
    buildForm();
    setWindowTitle(title);
    enableHelp(buttonHelp, QStringLiteral("IDH_SmplSelCriteria"));
    connect(buttonOk, &QPushButton::clicked, this, &DlgSampleFilter::accept);
    connect(buttonCancel, &QPushButton::clicked, this, &DlgSampleFilter::reject);
    connect(relaxThisRange, &QPushButton::clicked, this, &DlgSampleFilter::relaxRange);
    connect(relaxAllRange, &QPushButton::clicked, this, &DlgSampleFilter::relaxRanges);
    connect(relaxQf, &QPushButton::clicked, this, &DlgSampleFilter::relaxQuality);
    connect(applyToAllQf, &QPushButton::clicked, this, &DlgSampleFilter::applyQFtoAll);

    // With no filter varIds stays empty, so variableAt returns null for each row and the slots
    // stop before they touch the filter.
    if (filter)
        varIds = filterVarIds(collection);
    // Without variables both pages stay empty and nothing is ever read from a row.
    if (!varIds.isEmpty()) {
        updateRList();
        // updateRList has picked the first variable with a filter, if there is one; otherwise the
        // row is still -1 and becomes 0. It must be set before the combo moves, so that newRVar
        // sees its own row and returns without storing anything.
        currentRVar = qMax(currentRVar, 0);
        cbVariables1->setCurrentIndex(currentRVar);
        updateRangeFields();
        updateQList();
        currentQVar = qMax(currentQVar, 0);
        cbVariables2->setCurrentIndex(currentQVar);
        updateQfList();
    }
    tabWidget->setTabEnabled(0, rangePage);
    tabWidget->setTabEnabled(1, qualityPage);
    // When both pages are enabled the dialog opens on the quality page.
    tabWidget->setCurrentIndex(qualityPage ? 1 : 0);
}

void DlgSampleFilter::buildForm()
{
    setObjectName(QStringLiteral("DlgSampleFilter"));
    setWindowTitle(QStringLiteral("Sample Filter"));
    setSizeGripEnabled(true);

    tabWidget = new QTabWidget(this);
    tabWidget->setObjectName(QStringLiteral("tabWidget"));

    auto* rangeTab = new QWidget(tabWidget);
    rangeTab->setObjectName(QStringLiteral("SelCritSample"));
    auto* rangeBox = new QGroupBox(rangeTab);
    rangeBox->setObjectName(QStringLiteral("GroupBox6"));
    auto* rangeGrid = new QGridLayout(rangeBox);
    QLabel* rangeVarTitle = label(QStringLiteral("label1_2"), QStringLiteral("&Variable"), rangeBox);
    cbVariables1 = new QComboBox(rangeBox);
    cbVariables1->setObjectName(QStringLiteral("cbVariables1"));
    cbVariables1->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    rangeVarTitle->setBuddy(cbVariables1);
    label1 = label(QStringLiteral("label1"), QStringLiteral("&Acceptable Range"), rangeBox);
    rangeLower = new QLineEdit(rangeBox);
    rangeLower->setObjectName(QStringLiteral("rangeLower"));
    label1->setBuddy(rangeLower);
    TextLabel15 = label(QStringLiteral("TextLabel15"), QStringLiteral("-"), rangeBox);
    TextLabel15->setAlignment(Qt::AlignCenter);
    rangeUpper = new QLineEdit(rangeBox);
    rangeUpper->setObjectName(QStringLiteral("rangeUpper"));
    tlWildcards = label(QStringLiteral("tlWildcards"), QStringLiteral("Acceptable Wildcards"), rangeBox);
    leWildcards = new QLineEdit(rangeBox);
    leWildcards->setObjectName(QStringLiteral("leWildcards"));
    relaxThisRange = pushButton(QStringLiteral("relaxThisRange"), QStringLiteral("Relax this range filter"), rangeBox);
    relaxAllRange
        = pushButton(QStringLiteral("relaxAllRange"), QStringLiteral("Relax all range filters"), rangeBox, true);
    rangeGrid->addWidget(rangeVarTitle, 0, 0);
    rangeGrid->addWidget(cbVariables1, 0, 1, 1, 3);
    rangeGrid->addWidget(label1, 1, 0);
    rangeGrid->addWidget(rangeLower, 1, 1);
    rangeGrid->addWidget(TextLabel15, 1, 2);
    rangeGrid->addWidget(rangeUpper, 1, 3);
    rangeGrid->addWidget(tlWildcards, 2, 0);
    rangeGrid->addWidget(leWildcards, 2, 1, 1, 3);
    // The empty row 3 takes the spare height and keeps the buttons at the lower edge of the box.
    rangeGrid->setRowStretch(3, 1);
    auto* rangeButtons = new QHBoxLayout;
    rangeButtons->addWidget(relaxThisRange);
    rangeButtons->addStretch();
    rangeButtons->addWidget(relaxAllRange);
    rangeGrid->addLayout(rangeButtons, 4, 0, 1, 4);
    rangeGrid->setColumnStretch(1, 1);
    rangeGrid->setColumnStretch(3, 1);
    auto* rangeLayout = new QVBoxLayout(rangeTab);
    rangeLayout->addWidget(rangeBox);
    tabWidget->addTab(rangeTab, QStringLiteral("&Range"));

    auto* qualityTab = new QWidget(tabWidget);
    qualityTab->setObjectName(QStringLiteral("SelCritQuality"));
    auto* qualityBox = new QGroupBox(qualityTab);
    qualityBox->setObjectName(QStringLiteral("GroupBox6_2"));
    auto* qualityGrid = new QGridLayout(qualityBox);
    QLabel* qualityVarTitle = label(QStringLiteral("label1_4"), QStringLiteral("&Variable"), qualityBox);
    cbVariables2 = new QComboBox(qualityBox);
    cbVariables2->setObjectName(QStringLiteral("cbVariables2"));
    cbVariables2->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    qualityVarTitle->setBuddy(cbVariables2);
    QLabel* flagsTitle = label(QStringLiteral("label1_3"), QStringLiteral("&Acceptable Quality Flags"), qualityBox);
    flagsTitle->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    qfList = new QListWidget(qualityBox);
    qfList->setObjectName(QStringLiteral("qfList"));
    qfList->setSelectionMode(QAbstractItemView::ExtendedSelection);
    // Set before the minimum height is worked out, since that is measured with this font. A line
    // spacing of 15 and a frame of 1 pixel give 15 * 14 + 2 + 4 = 216 pixels.
    qfList->setFont(listFont());
    // Room for the flags of the larger schemes without scrolling.
    qfList->setMinimumHeight(QFontMetrics(qfList->font()).lineSpacing() * visibleFlagRows + 2 * qfList->frameWidth()
                             + 4);
    flagsTitle->setBuddy(qfList);
    relaxQf = pushButton(QStringLiteral("relaxQf"), QStringLiteral("Relax this quality filter"), qualityBox);
    applyToAllQf
        = pushButton(QStringLiteral("applyToAllQf"), QStringLiteral("Apply to all variables"), qualityBox, true);
    qualityGrid->addWidget(qualityVarTitle, 0, 0);
    qualityGrid->addWidget(cbVariables2, 0, 1);
    qualityGrid->addWidget(flagsTitle, 1, 0);
    qualityGrid->addWidget(qfList, 1, 1);
    auto* qualityButtons = new QHBoxLayout;
    qualityButtons->addWidget(relaxQf);
    qualityButtons->addStretch();
    qualityButtons->addWidget(applyToAllQf);
    qualityGrid->addLayout(qualityButtons, 2, 0, 1, 2);
    qualityGrid->setColumnStretch(1, 1);
    qualityGrid->setRowStretch(1, 1);
    auto* qualityLayout = new QVBoxLayout(qualityTab);
    qualityLayout->addWidget(qualityBox);
    tabWidget->addTab(qualityTab, QStringLiteral("&Quality"));

    // The two count labels and the check box belong to the dialog, not to a tab, and so stay
    // visible on either page.
    rangeVarLabel = label(QStringLiteral("rangeVarLabel"), QString(), this);
    qfVarLabel = label(QStringLiteral("qfVarLabel"), QString(), this);
    cbApplyAll = new QCheckBox(QStringLiteral("Apply these sample selection criteria globally in this view"), this);
    cbApplyAll->setObjectName(QStringLiteral("cbApplyAll"));
    buttonHelp = pushButton(QStringLiteral("buttonHelp"), QStringLiteral("Help"), this);
    // Made without pushButton, which switches auto-default off: OK is the button that Enter
    // presses.
    buttonOk = new QPushButton(QStringLiteral("OK"), this);
    buttonOk->setObjectName(QStringLiteral("buttonOk"));
    buttonOk->setDefault(true);
    buttonCancel = pushButton(QStringLiteral("buttonCancel"), QStringLiteral("Cancel"), this);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(tabWidget, 1);
    layout->addWidget(rangeVarLabel);
    layout->addWidget(qfVarLabel);
    layout->addWidget(cbApplyAll);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(buttonHelp);
    buttons->addStretch();
    buttons->addWidget(buttonOk);
    buttons->addWidget(buttonCancel);
    layout->addLayout(buttons);

    // Each neighbouring pair is linked in turn, so the list reads in the order in which Tab visits
    // the widgets.
    const QList<QWidget*> order {tabWidget,     cbVariables1, rangeLower, rangeUpper, relaxThisRange,
                                 relaxAllRange, cbVariables2, qfList,     relaxQf,    applyToAllQf,
                                 buttonOk,      buttonCancel, buttonHelp};
    for (int i = 1; i < order.size(); ++i)
        setTabOrder(order[i - 1], order[i]);
}

// Returns 1 if the dialog was accepted and something changed, otherwise 0 with the filter set back
// to saved. Without a filter it returns 0 and shows nothing. The comparison with saved covers an
// acceptance that did not pass through this class's accept, where changed may still be false.
int DlgSampleFilter::exec()
{
    if (!filter)
        return 0;
    // An answer that ends the dialog itself is judged by the filter it leaves.
    if (RDialog::exec() == QDialog::Accepted && (changed || *filter != saved))
        return 1;
    *filter = saved;
    return 0;
}

QList<int> DlgSampleFilter::filterVarIds(const RCollection* collection)
{
    QList<int> ids;
    if (!collection)
        return ids;
    // The order of this list becomes the order of the combo rows; a row number is an index into
    // varIds from here on.
    for (int id : collection->dataVarIdList(true, true)) {
        const QELVariable* var = collection->dataVar(id);
        if (!var)
            continue;
        // Samples of profile-wide kinds cannot be judged one by one.
        if (const auto* derived = dynamic_cast<const RDrvdVariable*>(var))
            if (!derived->isSampleBySampleDerived())
                continue;
        ids << id;
    }
    return ids;
}

// "AB* || CD*" gives the two wildcards AB* and CD*. The blanks are part of the separator, so
// "AB*||CD*" stays one wildcard. Empty parts are dropped, and an empty field gives an empty list
// rather than one empty wildcard.
QStringList DlgSampleFilter::splitWildcards(const QString& text)
{
    return text.split(wildcardSeparator, Qt::SkipEmptyParts, Qt::CaseSensitive);
}

// Starts with all codes accepted and changes those of the scheme alone, so codes foreign to it
// stay accepted. With the flags '0', '1' and '4' and only '1' selected, bits 48 and 52 are cleared
// and 49 stays set. Flags beyond the end of selected count as not selected. If all are selected
// the result equals acceptAllFlags, which is no filter.
QBitArray DlgSampleFilter::flagBits(const QELQualityFlagSet& scheme, const QList<bool>& selected)
{
    QBitArray bits = acceptAllFlags();
    for (int i = 0; i < scheme.size(); ++i) {
        // The cast keeps codes above 127 positive where char is signed; a negative one would be no
        // valid bit index.
        const int code = static_cast<unsigned char>(scheme.qfVal(i));
        if (code < bits.size())
            bits.setBit(code, selected.value(i, false));
    }
    return bits;
}

// Returns for how many variables setQualityFilter reported true. The same flag can mean different
// things in different schemes, so the bits go only to variables shown with the given scheme. Bits
// that accept everything fit any scheme and go to all variables.
int DlgSampleFilter::applyQualityToAll(QELSampleFilter& filter, const RCollection* collection, const QList<int>& varIds,
                                       const QELQualityFlagSet& scheme, const QBitArray& bits)
{
    if (!collection)
        return 0;
    const bool acceptAll = bits == acceptAllFlags();
    int count = 0;
    for (int id : varIds) {
        const QELVariable* var = collection->dataVar(id);
        if (var && (acceptAll || collection->shownQfSet(var) == scheme) && filter.setQualityFilter(id, bits))
            ++count;
    }
    return count;
}

// Guards the row lookups: the -1 of an unset row, a row past the end and a missing collection all
// give null, which the callers take as nothing to do.
const QELVariable* DlgSampleFilter::variableAt(int row) const
{
    if (!collection || row < 0 || row >= varIds.size())
        return nullptr;
    return collection->dataVar(varIds[row]);
}

QString DlgSampleFilter::rowText(int row, bool marked) const
{
    const QELVariable* var = variableAt(row);
    const QString label = var ? var->fullLabel(false, true) : QString();
    // The two blanks are as many characters as the star mark, so labels start at about the same
    // place with and without it.
    return toQString((marked ? QStringLiteral("* ") : QStringLiteral("  ")) + label);
}

void DlgSampleFilter::updateRList()
{
    // Clearing and refilling the combo changes its index, first to -1 and then to 0. With newRVar
    // connected, each change would store the half-cleared fields as a filter. Disconnecting first
    // also keeps the connect below from adding a second connection.
    disconnect(cbVariables1, QOverload<int>::of(&QComboBox::currentIndexChanged), this, &DlgSampleFilter::newRVar);
    cbVariables1->clear();
    for (QLineEdit* edit : {rangeLower, rangeUpper, leWildcards}) {
        edit->setText(QString());
        edit->setModified(false);
    }
    relaxThisRange->setEnabled(false);
    relaxAllRange->setEnabled(false);
    int marked = 0;
    for (int row = 0; row < varIds.size(); ++row) {
        const int id = varIds[row];
        const bool filtering = filter->isRangeFiltering(id) || filter->isWildCardFiltering(id);
        cbVariables1->addItem(rowText(row, filtering));
        if (filtering) {
            ++marked;
            // Chooses a row only if none is set yet, so a later rebuild stays on the user's
            // variable.
            if (currentRVar == -1)
                currentRVar = row;
        }
    }
    rangeVarLabel->setText(varIds.isEmpty()
                               ? QString()
                               : countInfoString(marked, varIds.size(), QStringLiteral("variables range filtering")));
    connect(cbVariables1, QOverload<int>::of(&QComboBox::currentIndexChanged), this, &DlgSampleFilter::newRVar);
    // The refilled combo stands on row 0 and is moved back to the current row. newRVar is
    // connected again by now but returns at once, because the row equals currentRVar.
    if (currentRVar != -1) {
        cbVariables1->setCurrentIndex(currentRVar);
        updateRangeFields();
    }
}

// Fields are blanked first, so no text of the previous variable survives in a field that the new
// one does not use. A numeric variable then shows its two bounds, any other its wildcards, and the
// widgets of the other kind are hidden.
void DlgSampleFilter::updateRangeFields()
{
    for (QLineEdit* edit : {rangeLower, rangeUpper, leWildcards}) {
        edit->setText(QString());
        edit->setModified(false);
    }
    const QELVariable* var = variableAt(currentRVar);
    if (!var)
        return;
    const int id = varIds[currentRVar];
    const bool numeric = var->isNumeric();
    if (numeric) {
        const QPair<double, double> range = filter->rangeFilter(id);
        // The text is rounded to the variable's decimals, so 1.23456 shows as 1.23 with two; the
        // filter keeps the full value.
        showBound(rangeLower, range.first, QEL::missDOUBLE, var->decimalCount(0));
        showBound(rangeUpper, range.second, QEL::largeDOUBLE, var->decimalCount(0));
    } else {
        leWildcards->setText(filter->wildCardFilter(id).join(wildcardSeparator));
        leWildcards->setModified(false);
    }
    // The casts give the braced list a single element type; labels and line edits mixed would not
    // compile.
    for (QWidget* w : {static_cast<QWidget*>(label1), static_cast<QWidget*>(TextLabel15),
                       static_cast<QWidget*>(rangeLower), static_cast<QWidget*>(rangeUpper)})
        w->setVisible(numeric);
    tlWildcards->setVisible(!numeric);
    leWildcards->setVisible(!numeric);
    relaxThisRange->setEnabled(true);
    relaxAllRange->setEnabled(true);
}

void DlgSampleFilter::updateQList()
{
    // As in updateRList, the slot is off during the refill. Here it would read qfList, which is
    // emptied below, and store the flags as rejected.
    disconnect(cbVariables2, QOverload<int>::of(&QComboBox::currentIndexChanged), this, &DlgSampleFilter::newQVar);
    cbVariables2->clear();
    qfList->clear();
    relaxQf->setEnabled(false);
    applyToAllQf->setEnabled(false);
    int marked = 0;
    for (int row = 0; row < varIds.size(); ++row) {
        const bool filtering = filter->isQualityFiltering(varIds[row]);
        cbVariables2->addItem(rowText(row, filtering));
        if (filtering) {
            ++marked;
            if (currentQVar == -1)
                currentQVar = row;
        }
    }
    qfVarLabel->setText(varIds.isEmpty()
                            ? QString()
                            : countInfoString(marked, varIds.size(), QStringLiteral("variables quality filtering")));
    connect(cbVariables2, QOverload<int>::of(&QComboBox::currentIndexChanged), this, &DlgSampleFilter::newQVar);
    if (currentQVar != -1) {
        cbVariables2->setCurrentIndex(currentQVar);
        updateQfList();
    }
}

void DlgSampleFilter::updateQfList()
{
    const QELVariable* var = variableAt(currentQVar);
    if (!var)
        return;
    const QBitArray bits = filter->qualityFilter(varIds[currentQVar]);
    const QELQualityFlagSet scheme = collection->shownQfSet(var);
    qfList->clear();
    for (int i = 0; i < scheme.size(); ++i) {
        const char flag = scheme.qfVal(i);
        // The item is created inside qfList because the selection belongs to the list: setSelected
        // has no effect on an item without one.
        auto* item
            = new QListWidgetItem(QStringLiteral("%1: %2").arg(QLatin1Char(flag)).arg(scheme.qfDescription(i)), qfList);
        const int code = static_cast<unsigned char>(flag);
        // Codes beyond the bit array count as accepted, in line with flagBits, which never clears
        // them.
        item->setSelected(code >= bits.size() || bits.testBit(code));
    }
    // The longest flag description is read whole: the list is as wide as it needs.
    const int scrollBar = qfList->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, qfList);
    qfList->setMinimumWidth(qfList->sizeHintForColumn(0) + 2 * qfList->frameWidth() + scrollBar + 4);
    relaxQf->setEnabled(true);
    applyToAllQf->setEnabled(true);
}

void DlgSampleFilter::retrieveRFilter(double& lower, double& upper, QStringList& wildcards) const
{
    lower = QEL::missDOUBLE;
    upper = QEL::largeDOUBLE;
    wildcards.clear();
    // Fields shown with fewer decimals than the filter holds would round the bounds.
    if (currentRVar >= 0 && currentRVar < varIds.size()) {
        const int id = varIds[currentRVar];
        const QPair<double, double> range = filter->rangeFilter(id);
        lower = range.first;
        upper = range.second;
        wildcards = filter->wildCardFilter(id);
    }
    if (rangeLower->isModified())
        lower = boundOf(rangeLower, QEL::missDOUBLE);
    if (rangeUpper->isModified())
        upper = boundOf(rangeUpper, QEL::largeDOUBLE);
    if (leWildcards->isModified())
        wildcards = splitWildcards(leWildcards->text());
}

// Reads the selection from qfList, so row must be the variable whose flags the list shows,
// currentQVar in the calls here. The items stand in scheme order, which lets flagBits match them
// by index. An unfilled list would reject all flags of the scheme, so updateQfList has to run
// first.
QBitArray DlgSampleFilter::retrieveQFilter(int row) const
{
    const QELVariable* var = variableAt(row);
    if (!var)
        return acceptAllFlags();
    QList<bool> selected;
    for (int i = 0; i < qfList->count(); ++i)
        selected << qfList->item(i)->isSelected();
    return flagBits(collection->shownQfSet(var), selected);
}

// Takes either the bounds or the wildcards, depending on the variable, and ignores the rest;
// callers can pass all of them without knowing the kind. changed stays true once set, even if a
// later call reports no change.
bool DlgSampleFilter::setRFilter(int row, double lower, double upper, const QStringList& wildcards)
{
    const QELVariable* var = variableAt(row);
    if (!var)
        return false;
    const int id = varIds[row];
    const bool done
        = var->isNumeric() ? filter->setRangeFilter(id, lower, upper) : filter->setWildCardFilter(id, wildcards);
    changed = changed || done;
    return done;
}

bool DlgSampleFilter::setQFilter(int row, const QBitArray& flags)
{
    if (!variableAt(row))
        return false;
    const bool done = filter->setQualityFilter(varIds[row], flags);
    changed = changed || done;
    return done;
}

bool DlgSampleFilter::storeRange()
{
    if (!variableAt(currentRVar))
        return false;
    double lower = QEL::missDOUBLE;
    double upper = QEL::largeDOUBLE;
    QStringList wildcards;
    retrieveRFilter(lower, upper, wildcards);
    return setRFilter(currentRVar, lower, upper, wildcards);
}

void DlgSampleFilter::newRVar(int row)
{
    if (row == currentRVar)
        return;
    // Must come before currentRVar moves on, because the fields still hold the variable being
    // left. If the store changed its filter, the star marks and the count may be out of date and
    // the whole list is rebuilt; otherwise new fields are enough.
    const bool stored = storeRange();
    currentRVar = row;
    if (stored)
        updateRList();
    else
        updateRangeFields();
}

void DlgSampleFilter::newQVar(int row)
{
    if (row == currentQVar)
        return;
    // Likewise stored under the old row, while qfList still shows that variable's flags.
    const bool stored = setQFilter(currentQVar, retrieveQFilter(currentQVar));
    currentQVar = row;
    if (stored)
        updateQList();
    else
        updateQfList();
}

void DlgSampleFilter::relaxRange()
{
    const int row = cbVariables1->currentIndex();
    if (!variableAt(row))
        return;
    // Unstored edits go as well, so that the fields show what is now in force.
    if (setRFilter(row, QEL::missDOUBLE, QEL::largeDOUBLE, QStringList()))
        updateRList();
    else
        updateRangeFields();
}

// Opens the filters of all rows, also those never shown. Cancel still brings them back from saved.
// If nothing was in force, the fields are refreshed all the same to drop text typed but not
// stored.
void DlgSampleFilter::relaxRanges()
{
    int count = 0;
    for (int row = 0; row < varIds.size(); ++row)
        if (setRFilter(row, QEL::missDOUBLE, QEL::largeDOUBLE, QStringList()))
            ++count;
    if (count > 0)
        updateRList();
    else
        updateRangeFields();
}

void DlgSampleFilter::relaxQuality()
{
    if (!variableAt(currentQVar))
        return;
    // If the filter was already open, the list is filled again, which selects flags the user had
    // deselected without storing.
    if (setQFilter(currentQVar, acceptAllFlags()))
        updateQList();
    else
        updateQfList();
}

void DlgSampleFilter::applyQFtoAll()
{
    const QELVariable* var = variableAt(currentQVar);
    if (!var)
        return;
    // Taken from the list as it stands, so a selection not yet stored counts. The current variable
    // is among varIds and gets the same bits.
    const QBitArray bits = retrieveQFilter(currentQVar);
    if (applyQualityToAll(*filter, collection, varIds, collection->shownQfSet(var), bits) > 0) {
        changed = true;
        updateQList();
    }
}

void DlgSampleFilter::accept()
{
    if (!filter) {
        QDialog::reject();
        return;
    }
    // The pages store themselves only on a change of variable, so the variables now showing are
    // stored here. This comes before the filter is handed to the view, which would otherwise get
    // it without the last edits.
    setQFilter(currentQVar, retrieveQFilter(currentQVar));
    storeRange();
    if (cbApplyAll->isChecked() && view) {
        // A window whose filter changes counts as a change too: the dialog is then accepted, and
        // exec returns 1, even if the edited filter itself is as it came.
        if (view->isoVarSet && view->isoVarSet->setSampleFilter(*filter))
            changed = true;
        for (RDataWindow* window : qAsConst(view->dataWins))
            if (window && window->setSampleFilter(*filter))
                changed = true;
    }
    // Unchanged means the filter is as it came.
    if (changed)
        QDialog::accept();
    else
        QDialog::reject();
}

// Escape and closing the window end up here as well as Cancel. The view needs no undoing, since
// only accept passes the filter on to it.
void DlgSampleFilter::reject()
{
    if (filter)
        *filter = saved;
    QDialog::reject();
}

// The window's default lives beside the dialog, so that code below the dialogs edits a filter
// through the window alone.
int RMainWindowServices::sampleFilterDialog(QELSampleFilter* filter, RCollection* collection, RView* view,
                                            const QString& title, bool rangePage, bool qualityPage)
{
    // Runs modally on the stack; the caller's filter has been changed only if the result is 1.
    DlgSampleFilter dialog(this, filter, collection, view, title, rangePage, qualityPage);
    return dialog.exec();
}
