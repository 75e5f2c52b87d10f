/*
 * Lets the user choose how imported data enter the target collection and which source variable
 * feeds which target data variable. The constructor clones the offered import variables into the
 * caller's list and connects automatically what it can; after that, each button handler changes
 * the caller's connection map directly and calls updateControls, which rebuilds the row indexes
 * from the map and redraws both lists. A list row, its position in the variable list and the key
 * in the map are the same number throughout, so neither list may be sorted or filtered. The two
 * selection handlers keep the lists in step with each other and set the flags from which
 * enableButtons works. Only the import mode and the station check wait for OK.
 */
#include "dialogs/import/DlgImportOptions.h"

#include "collection/QELCollectionInfo.h"
#include "collection/RCollectionInventory.h"
#include "collops/RCollection.h"
#include "collops/RKeyVarInfo.h"
#include "dialogs/import/AssociationLists.h"
#include "dialogs/import/DlgLinearConversion.h"
#include "dialogs/import/DlgMatchingCriteria.h"
#include "dialogs/variables/DlgIdentifyVar.h"
#include "import/RImportVariable.h"
#include "import/RImporter.h"
#include "import/RVarConnector.h"
#include "import/RVarConnectorQuantities.h"
#include "ui/ValueEntry.h"
#include "util/CNVINFO.h"
#include "util/Formatting.h"
#include "util/host/RMainWindowServices.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QSet>
#include <QVBoxLayout>

#include <algorithm>

using namespace AssociationLists;

namespace {

// The leading blanks keep the first column free for the marker that updateControls sets later. The
// source number is padded to four places, so row 0 reads as two blanks, "   1", a colon and the
// label, and the labels line up up to 9999 variables.
const QString sourceRowFormat = QStringLiteral("  %1: %2");
const QString targetRowFormat = QStringLiteral("  %1");

} // namespace

// The caller keeps the lists, the map and the flag, which must outlive the dialog; each pointer
// may be null, and the steps that need it are then left out. The list of clones has to come in
// empty: its size is taken as the row number of the next clone, which matches the list widget only
// when both start at 0.
DlgImportOptions::DlgImportOptions(RMainWindowServices* parent, RImporter* importer,
                                   QList<RImportVariable*>* importVars, QELCollectionInfo* target,
                                   RFileReader::ChosenConnections* templateMetaConnections,
                                   QList<RImportVariable*>* templateDataVars,
                                   RFileReader::ChosenConnections* templateDataConnections, bool* stationMatching,
                                   bool sdn)
    : RDialog(parent ? parent->mainWidget() : nullptr), importer(importer), target(target),
      connections(templateDataConnections), sourceClones(templateDataVars), stationMatching(stationMatching),
      sdn(sdn)
{
    buildForm();
    if (target)
        targetVars = target->dataVars();

    // Signals first, so that the combo's first item already runs the mode handler.
    enableHelp(form.helpButton, QStringLiteral("IDH_ImportOptions"));
    connect(form.associateButton, &QPushButton::clicked, this, &DlgImportOptions::processAssociate);
    connect(form.convertButton, &QPushButton::clicked, this, &DlgImportOptions::processConvert);
    connect(form.undoButton, &QPushButton::clicked, this, &DlgImportOptions::processUndo);
    connect(form.undoAllButton, &QPushButton::clicked, this, &DlgImportOptions::processUndoAll);
    connect(form.setDefaultButton, &QPushButton::clicked, this, &DlgImportOptions::processSetDefault);
    connect(form.sourceList, &QListWidget::currentRowChanged, this, &DlgImportOptions::newSrcVarSelected);
    connect(form.targetList, &QListWidget::currentRowChanged, this, &DlgImportOptions::newTrgVarSelected);
    connect(form.modeCombo, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            &DlgImportOptions::processImportMode);
    connect(form.checkStationsBox, &QCheckBox::stateChanged, this,
            &DlgImportOptions::enableUpdateMatchingCriteriaButton);
    connect(form.matchingCriteriaButton, &QPushButton::clicked, this, &DlgImportOptions::processEditMatchingCriteria);
    connect(form.okButton, &QPushButton::clicked, this, &DlgImportOptions::accept);
    connect(form.cancelButton, &QPushButton::clicked, this, &DlgImportOptions::reject);

    RCollection* collection = importer ? importer->currentTargetCollection() : nullptr;
    form.modeCombo->addItem(QStringLiteral("Add / Replace Station Data"));
    // The position of an entry in the combo is also the numeric import mode, as accept casts one
    // to the other, so the order of these entries must follow the enum. Merging and updating need
    // stations to work on and are therefore not offered for an empty collection.
    if (collection && collection->stationCount() > 0 && !sdn) {
        form.modeCombo->addItem(QStringLiteral("Merge Data (selected variables)"));
        form.modeCombo->addItem(QStringLiteral("Update Data (selected variables)"));
    }
    // The caller's flag before the mode: merging and updating check the box whatever it says.
    const bool check = stationMatching && *stationMatching;
    form.checkStationsBox->setChecked(check);
    // Set explicitly because stateChanged is emitted only on a real change: a box that was
    // unchecked and stays so never runs the handler, and the button would remain enabled.
    form.matchingCriteriaButton->setEnabled(check);
    const int mode = importer ? int(importer->importMode()) : 0;
    // A stored mode that is not on offer, such as 2 with only the first entry present, leaves the
    // combo at 0. Otherwise the index change runs processImportMode, which checks and locks the
    // box.
    if (mode > 0 && mode < form.modeCombo->count())
        form.modeCombo->setCurrentIndex(mode);

    // Meta variables the meta association used are not offered again.
    QSet<QString> excluded;
    // Labels are compared rather than pointers, as a connector's variable need not be the same
    // object as the one in importVars.
    if (templateMetaConnections)
        for (const RVarConnector* connector : qAsConst(*templateMetaConnections))
            if (connector && connector->importVariable())
                excluded.insert(connector->importVariable()->fullLabel());
    if (importVars && sourceClones) {
        for (const RImportVariable* v : qAsConst(*importVars)) {
            // A data column the meta association also reads stays on offer, as the batch run
            // feeds both from it.
            if (!v || (v->isMetaVar() && excluded.contains(v->fullLabel())))
                continue;
            RImportVariable* clone = v->createClone();
            // The row is taken before the append, the displayed number after it: the first clone
            // gets row 0 and is shown as 1. Connectors must refer to these clones, since reindex
            // looks up their rows by pointer and ignores variables it does not find here.
            cloneRows.insert(clone, sourceClones->size());
            sourceClones->append(clone);
            form.sourceList->addItem(sourceRowFormat.arg(QString::number(sourceClones->size()).rightJustified(4),
                                                         toQString(v->fullLabel())));
        }
    }
    for (const QELVariable* v : qAsConst(targetVars))
        form.targetList->addItem(targetRowFormat.arg(toQString(v->fullLabel())));

    if (connections && sourceClones) {
        // Runs after both lists are complete, because the keys it enters are positions in
        // targetVars and the variables it connects are the clones. The ISO time step below then
        // adjusts a connector made here, replacing its conversion by the identity and keeping its
        // reference date.
        RFileReader::autoConnectTargetDataVars(targetVars, *sourceClones, *connections);
        // Values of another collection are ISO 8601 already.
        const int iso = targetVars.indexOfName(QStringLiteral("time_ISO8601"), Qt::CaseSensitive);
        if (importer && importer->hasCapability(RImporter::TakesIsoTimes) && iso >= 0)
            if (RVarConnector* connector = connections->value(iso))
                connector->setConversion(CnvIdentity, 1.0, 0.0, connector->referenceDateTime());
    }
    // Must come before the first selection, as the selection handlers read the indexes that
    // reindex builds.
    updateControls();
    if (form.sourceList->count() > 0 && form.targetList->count() > 0) {
        // Selecting source row 0 runs newSrcVarSelected, which also selects its target if it has
        // one. Without one, target row 0 is selected instead, and if another source feeds that
        // target, newTrgVarSelected moves the source selection there.
        form.sourceList->setCurrentRow(0);
        if (!associationShown)
            form.targetList->setCurrentRow(0);
    }
}

// Creates the widgets only; the combo stays empty until the constructor has connected the signals.
// The object names are set for each widget that other code may need to find, and the two lists
// take the spare width while the button column between them keeps its own.
void DlgImportOptions::buildForm()
{
    setObjectName(QStringLiteral("DlgImportOptions"));
    setWindowTitle(QStringLiteral("Import Options"));
    resize(700, 620);
    auto* layout = new QVBoxLayout(this);

    auto* modeGroup = new QGroupBox(QStringLiteral("Import Mode"), this);
    modeGroup->setObjectName(QStringLiteral("modeGroup"));
    auto* modeRow = new QHBoxLayout(modeGroup);
    form.modeCombo = new QComboBox(modeGroup);
    form.modeCombo->setObjectName(QStringLiteral("modeCombo"));
    // The mode texts are shown whole; with large fonts the dialog grows rather than cut them.
    form.modeCombo->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    modeRow->addWidget(form.modeCombo);
    form.checkStationsBox = new QCheckBox(QStringLiteral("Check for existing stations"), modeGroup);
    form.checkStationsBox->setObjectName(QStringLiteral("checkStationsBox"));
    modeRow->addWidget(form.checkStationsBox);
    modeRow->addStretch();
    form.matchingCriteriaButton = makeButton(QStringLiteral("Edit Matching Criteria..."), modeGroup,
                                             "matchingCriteriaButton");
    modeRow->addWidget(form.matchingCriteriaButton);
    layout->addWidget(modeGroup);

    auto* dataGroup = new QGroupBox(QStringLiteral("Data Variable Association"), this);
    dataGroup->setObjectName(QStringLiteral("dataGroup"));
    auto* grid = new QGridLayout(dataGroup);
    form.sourceList = makeList(dataGroup, "sourceList");
    form.targetList = makeList(dataGroup, "targetList");
    form.sourceLabel = new QLabel(QStringLiteral("&Source Variables"), dataGroup);
    form.sourceLabel->setObjectName(QStringLiteral("sourceLabel"));
    form.sourceLabel->setBuddy(form.sourceList);
    form.targetLabel = new QLabel(QStringLiteral("&Target Data Variables"), dataGroup);
    form.targetLabel->setObjectName(QStringLiteral("targetLabel"));
    form.targetLabel->setBuddy(form.targetList);
    grid->addWidget(form.sourceLabel, 0, 0);
    grid->addWidget(form.targetLabel, 0, 2);
    grid->addWidget(form.sourceList, 1, 0);
    auto* buttons = new QVBoxLayout;
    buttons->addStretch();
    form.associateButton = makeButton(QStringLiteral("Associate"), dataGroup, "associateButton");
    form.convertButton = makeButton(QStringLiteral("Convert"), dataGroup, "convertButton");
    form.setDefaultButton = makeButton(QStringLiteral("Set Default"), dataGroup, "setDefaultButton");
    form.undoButton = makeButton(QStringLiteral("Undo"), dataGroup, "undoButton");
    form.undoAllButton = makeButton(QStringLiteral("Undo All"), dataGroup, "undoAllButton");
    for (QPushButton* button :
         {form.associateButton, form.convertButton, form.setDefaultButton, form.undoButton, form.undoAllButton})
        buttons->addWidget(button);
    buttons->addStretch();
    grid->addLayout(buttons, 1, 1);
    grid->addWidget(form.targetList, 1, 2);
    form.sourceCountLabel = new QLabel(dataGroup);
    form.sourceCountLabel->setObjectName(QStringLiteral("sourceCountLabel"));
    form.targetCountLabel = new QLabel(dataGroup);
    form.targetCountLabel->setObjectName(QStringLiteral("targetCountLabel"));
    grid->addWidget(form.sourceCountLabel, 2, 0);
    grid->addWidget(form.targetCountLabel, 2, 2);
    grid->setColumnStretch(0, 1);
    grid->setColumnStretch(2, 1);
    layout->addWidget(dataGroup, 1);

    auto* bottom = new QHBoxLayout;
    form.helpButton = makeButton(QStringLiteral("Help"), this, "helpButton");
    bottom->addWidget(form.helpButton);
    bottom->addStretch();
    // Created directly rather than through makeButton, since this is the one button that Return is
    // meant to press.
    form.okButton = new QPushButton(QStringLiteral("OK"), this);
    form.okButton->setObjectName(QStringLiteral("okButton"));
    form.okButton->setDefault(true);
    bottom->addWidget(form.okButton);
    form.cancelButton = makeButton(QStringLiteral("Cancel"), this, "cancelButton");
    bottom->addWidget(form.cancelButton);
    layout->addLayout(bottom);

    const QList<QWidget*> order = {form.modeCombo,       form.checkStationsBox, form.matchingCriteriaButton,
                                   form.sourceList,      form.targetList,       form.associateButton,
                                   form.convertButton,   form.setDefaultButton, form.undoButton,
                                   form.undoAllButton,   form.okButton,         form.cancelButton,
                                   form.helpButton};
    // Chains neighbours pairwise, so each widget must already exist in this window. The chain goes
    // from one list straight to the other, although the buttons stand between them on screen.
    for (int i = 1; i < order.size(); ++i)
        setTabOrder(order.at(i - 1), order.at(i));
}

// Blocks or releases both lists together. This is a plain switch without a count, so a handler
// that may be called while the lists are blocked has to remember the earlier state and restore
// that, instead of simply switching on.
void DlgImportOptions::connectLists(bool on)
{
    form.sourceList->blockSignals(!on);
    form.targetList->blockSignals(!on);
}

// Derives three tables from the map so that the lists can be redrawn without searching it per row.
// With source 4 connected to targets 2 and 6, firstTargetOfSource[4] is 2, because the lower key
// is met first and later ones do not overwrite it. A default counts as the connector of its target
// but not among its source connectors. Has to run after each change of the map, before the tables
// are read: they hold raw pointers to connectors that may have been deleted.
void DlgImportOptions::reindex()
{
    const int sources = form.sourceList->count();
    const int targets = form.targetList->count();
    firstTargetOfSource.fill(-1, sources);
    firstConnectorOfTarget.fill(nullptr, targets);
    sourceConnectorsOfTarget.fill(0, targets);
    if (!connections)
        return;
    // One pass: keys ascend, and under one key the last inserted comes first.
    int lastKey = -1;
    // The first connector met under a key is the newest, and only that one decides the target's
    // marker. Starting lastKey at -1 is enough to recognise the first key, as negative keys are
    // skipped.
    for (auto it = connections->cbegin(); it != connections->cend(); ++it) {
        const int key = it.key();
        if (key < 0 || key >= targets)
            continue;
        RVarConnector* connector = it.value();
        if (key != lastKey) {
            firstConnectorOfTarget[key] = connector;
            lastKey = key;
        }
        if (!connector || !connector->importVariable())
            continue;
        const int row = cloneRows.value(connector->importVariable(), -1);
        if (row < 0)
            continue;
        ++sourceConnectorsOfTarget[key];
        if (firstTargetOfSource.at(row) < 0)
            firstTargetOfSource[row] = key;
    }
}

int DlgImportOptions::trgRowIndexOf(int srcRow) const
{
    return srcRow >= 0 && srcRow < firstTargetOfSource.size() ? firstTargetOfSource.at(srcRow) : -1;
}

// Returns the rows in map order, newest association first. A target that has only a default gives
// an empty list, which is how the handlers tell a fed target from one that merely has a value.
QList<int> DlgImportOptions::srcRowIndexesOf(int trgRow) const
{
    QList<int> rows;
    if (!connections || trgRow < 0 || trgRow >= sourceConnectorsOfTarget.size()
        || sourceConnectorsOfTarget.at(trgRow) == 0)
        return rows;
    for (auto it = connections->constFind(trgRow); it != connections->cend() && it.key() == trgRow; ++it) {
        const RVarConnector* connector = it.value();
        const int row = connector && connector->importVariable() ? cloneRows.value(connector->importVariable(), -1)
                                                                 : -1;
        if (row >= 0)
            rows.append(row);
    }
    return rows;
}

int DlgImportOptions::srcRowIndexOf(int trgRow) const
{
    const QList<int> rows = srcRowIndexesOf(trgRow);
    return rows.isEmpty() ? -1 : rows.first();
}

// Redraws everything from the map and restores the selection from currSrcRow and currTrgRow. The
// lists stay blocked meanwhile, as restoring the rows would otherwise run the selection handlers
// halfway through. Unlike the handlers it leaves the signals on at the end, whatever they were
// before.
void DlgImportOptions::updateControls()
{
    connectLists(false);
    reindex();
    const int sources = form.sourceList->count();
    int used = 0;
    for (int row = 0; row < sources; ++row) {
        const bool fed = firstTargetOfSource.at(row) >= 0;
        used += fed ? 1 : 0;
        setMarker(form.sourceList->item(row), fed ? QLatin1Char('*') : QLatin1Char(' '));
    }
    form.sourceCountLabel->setText(countInfoString(used, sources, QStringLiteral("variables used")));
    if (currSrcRow >= 0 && currSrcRow < sources) {
        form.sourceList->setCurrentRow(currSrcRow);
        form.sourceList->scrollToItem(form.sourceList->item(currSrcRow));
    }

    const int targets = form.targetList->count();
    int associated = 0;
    for (int row = 0; row < targets; ++row) {
        const RVarConnector* first = firstConnectorOfTarget.at(row);
        QChar marker = QLatin1Char(' ');
        // A connector with a default text shows '+', one without shows '*'.
        if (first)
            marker = first->defaultText().isEmpty() ? QLatin1Char('*') : QLatin1Char('+');
        associated += first ? 1 : 0;
        setMarker(form.targetList->item(row), marker);
    }
    const int primary = target ? target->primaryVarID() : -1;
    // OK needs a connector for the primary variable, and a default is enough for that. A target
    // without data variables has nothing to associate and is accepted as it is.
    form.okButton->setEnabled(targets == 0
                              || (primary >= 0 && primary < targets && firstConnectorOfTarget.at(primary)));
    form.targetCountLabel->setText(countInfoString(associated, targets, QStringLiteral("variables associated")));
    if (currTrgRow >= 0 && currTrgRow < targets) {
        form.targetList->setCurrentRow(currTrgRow);
        form.targetList->scrollToItem(form.targetList->item(currTrgRow));
    }
    // Called by hand because the signals are blocked. The target leads here: if it is fed, the
    // source selection moves to its newest source, which right after an association is the
    // variable just connected.
    newTrgVarSelected();
    connectLists(true);
}

// Follows a new source selection to its target. The lists are blocked while the target row is set,
// or newTrgVarSelected would answer by selecting that target's newest source: with sources 3 and 7
// both feeding target 5, a click on the older 3 would jump to 7. An unconnected source leaves the
// target selection alone, so that the user can build a new pair.
void DlgImportOptions::newSrcVarSelected()
{
    const bool wasOn = !form.sourceList->signalsBlocked();
    connectLists(false);
    currSrcRow = form.sourceList->currentRow();
    if (currSrcRow < 0) {
        associationShown = sourceUsed = false;
    } else {
        const int row = trgRowIndexOf(currSrcRow);
        associationShown = sourceUsed = row >= 0;
        if (row >= 0) {
            currTrgRow = row;
            form.targetList->setCurrentRow(row);
        }
    }
    pairSelected = currSrcRow >= 0 && currTrgRow >= 0;
    targetFed = currTrgRow >= 0 && !srcRowIndexesOf(currTrgRow).isEmpty();
    enableButtons();
    connectLists(wasOn);
}

// The counterpart for the target list, also run by updateControls with the signals already
// blocked; wasOn keeps them blocked in that case. For a target without sources the source
// selection stays, and whether that source is already used elsewhere is looked up separately.
void DlgImportOptions::newTrgVarSelected()
{
    const bool wasOn = !form.targetList->signalsBlocked();
    connectLists(false);
    currTrgRow = form.targetList->currentRow();
    if (currTrgRow < 0) {
        associationShown = targetFed = false;
    } else {
        const int row = srcRowIndexOf(currTrgRow);
        associationShown = targetFed = row >= 0;
        if (row >= 0) {
            currSrcRow = row;
            form.sourceList->setCurrentRow(row);
        }
    }
    if (currSrcRow < 0) {
        sourceUsed = pairSelected = false;
    } else {
        sourceUsed = trgRowIndexOf(currSrcRow) >= 0;
        pairSelected = currTrgRow >= 0;
    }
    enableButtons();
    connectLists(wasOn);
}

void DlgImportOptions::enableButtons()
{
    // A source feeds at most one target; a target may take several sources.
    const bool associate = pairSelected && !sourceUsed;
    form.associateButton->setEnabled(associate);
    form.convertButton->setEnabled(associate);
    form.setDefaultButton->setEnabled(currTrgRow >= 0 && !associationShown && !targetFed);
    form.undoButton->setEnabled(associationShown);
    form.undoAllButton->setEnabled(true);
}

// Runs for the first item added to the combo as well as for later choices. Going back to the first
// mode only unlocks the box; it stays checked, since the earlier choice is not remembered.
void DlgImportOptions::processImportMode(int index)
{
    // Merging and updating always look for the existing stations.
    if (index == 0) {
        form.checkStationsBox->setEnabled(true);
    } else {
        form.checkStationsBox->setChecked(true);
        form.checkStationsBox->setEnabled(false);
    }
}

void DlgImportOptions::enableUpdateMatchingCriteriaButton(int state)
{
    form.matchingCriteriaButton->setEnabled(state == Qt::Checked && !sdn);
}

// Adds to what the target already has instead of replacing it, which is how several sources come
// to feed one target. Callers check the map for null first, and a caller that wants to replace a
// connector removes the old one itself.
void DlgImportOptions::insertConnector(int trgRow, RVarConnector* connector)
{
    connections->insert(trgRow, connector);
}

QString DlgImportOptions::targetDataLabel(int trgRow, bool plain) const
{
    const QELVariable* v = trgRow >= 0 && trgRow < targetVars.size() ? targetVars.at(trgRow) : nullptr;
    if (!v)
        return QString();
    return plain ? toQString(v->fullLabel()) : v->fullLabel();
}

// Connects the selected pair with the identity conversion, so values are taken over unchanged. The
// connector refers to the clone in the caller's list, which must therefore live as long as the map
// is used.
void DlgImportOptions::processAssociate()
{
    if (!connections || !sourceClones || currSrcRow < 0 || currSrcRow >= sourceClones->size() || currTrgRow < 0)
        return;
    insertConnector(currTrgRow, new RVarConnector(sourceClones->at(currSrcRow), CnvIdentity, 1.0, 0.0, RDateTime(),
                                                  QString()));
    updateControls();
    enableButtons();
}

// Like processAssociate, but with a conversion picked from the catalogue. The connector is created
// only after the last question is answered, so cancelling at any point leaves the map as it was.
void DlgImportOptions::processConvert()
{
    if (!connections || !sourceClones || currSrcRow < 0 || currSrcRow >= sourceClones->size() || currTrgRow < 0)
        return;
    RImportVariable* clone = sourceClones->at(currSrcRow);
    const QString source = toQString(clone->fullLabel());
    const QString targetText = targetDataLabel(currTrgRow, true);
    const QList<CNVINFO>& list = dataVarConversionInfos;
    // The conversion between the two units, where the catalogue has one, is offered first.
    const QELVariable* targetVar = currTrgRow < targetVars.size() ? targetVars.at(currTrgRow) : nullptr;
    const int offered = targetVar ? VarQuantities::conversionIndex(*clone, *targetVar, list) : -1;
    const int k = selectConversion(this, source, targetText, &list, offered);
    if (k < 0 || k >= list.size())
        return;
    const CNVINFO& entry = list.at(k);
    if (entry.code == CnvPotentialToInSituTemperature) {
        // The conversion needs the target's depth, potential temperature and salinity.
        RCollection* collection = importer ? importer->currentTargetCollection() : nullptr;
        RKeyVarInfo* keys = collection ? collection->keyVarInfo() : nullptr;
        if (!keys)
            return;
        const RKeyVarInfo::IdentifyCallback identify(this, &DlgImportOptions::identifyVariable);
        // The user is asked through identifyVariable for a key variable that is not yet known. One
        // that remains unidentified ends the whole command.
        for (KeyVarID id : {KVDepth, KVPotTemperature, KVSalinity})
            if (keys->varID(id, identify) == QEL::missINT32)
                return;
    }
    double factor = entry.factor;
    double offset = entry.offset;
    // The last catalogue entry is the general linear conversion, whose factor and offset the user
    // enters, starting from the entry's own values. This rests on the position alone, so new
    // entries must go before it.
    if (k == list.size() - 1) {
        DlgLinearConversion linear(this, source + QStringLiteral(" >> ") + targetText, &factor, &offset);
        if (linear.exec() != QDialog::Accepted)
            return;
    }
    insertConnector(currTrgRow, new RVarConnector(clone, ConversionType(entry.code), factor, offset, RDateTime(),
                                                  QString()));
    updateControls();
    enableButtons();
}

bool DlgImportOptions::identifyVariable(QString label, int* id)
{
    RCollection* collection = importer ? importer->currentTargetCollection() : nullptr;
    if (!collection)
        return false;
    DlgIdentifyVar dialog(appWin(), collection, QStringLiteral("Setting up Conversion"), label, id);
    return dialog.exec() == QDialog::Accepted;
}

// Replaces an existing default rather than adding a second one, and offers its text for editing.
// The old connector is removed only after the text was confirmed, so Cancel keeps it.
void DlgImportOptions::processSetDefault()
{
    if (!connections || currTrgRow < 0 || currTrgRow >= targetVars.size())
        return;
    // The button is offered only for a target without sources, so what is there is a default.
    const auto current = connections->constFind(currTrgRow);
    RVarConnector* old = current != connections->cend() && !current.value()->importVariable() ? current.value()
                                                                                              : nullptr;
    QString text = old ? old->defaultText() : QString();
    if (!getTextDlg(appWin(), QStringLiteral("Import Settings..."),
                    QStringLiteral("Default Value ") + targetDataLabel(currTrgRow, true), &text))
        return;
    if (old) {
        // Taken out by key and value before it is deleted, so that the map never holds a dangling
        // pointer.
        connections->remove(currTrgRow, old);
        delete old;
    }
    insertConnector(currTrgRow, new RVarConnector(text));
    updateControls();
    enableButtons();
}

// Removes the selected source from the target together with any default there; other sources stay.
// With sources 3 and 7 on target 5 and 3 selected, only the connector of 3 goes, and
// updateControls then selects 7.
void DlgImportOptions::processUndo()
{
    if (!connections || currTrgRow < 0)
        return;
    const RImportVariable* source
        = sourceClones && currSrcRow >= 0 && currSrcRow < sourceClones->size() ? sourceClones->at(currSrcRow) : nullptr;
    // Deletion waits until the loop is done, and the set makes sure that a connector entered twice
    // under this key is deleted once.
    QSet<RVarConnector*> removed;
    for (auto it = connections->find(currTrgRow); it != connections->end() && it.key() == currTrgRow;) {
        RVarConnector* connector = it.value();
        if (!connector || !connector->importVariable() || (source && connector->importVariable() == source)) {
            removed.insert(connector);
            it = connections->erase(it);
        } else {
            ++it;
        }
    }
    qDeleteAll(removed);
    updateControls();
    enableButtons();
}

// Also drops the associations the constructor made automatically, and does not make them again.
// Once the primary variable has no connector, updateControls disables OK.
void DlgImportOptions::processUndoAll()
{
    if (connections)
        RFileReader::disconnectTargetVars(*connections);
    updateControls();
    enableButtons();
}

void DlgImportOptions::processEditMatchingCriteria()
{
    RCollection* collection = importer ? importer->currentTargetCollection() : nullptr;
    if (!collection)
        return;
    QStringList cruises;
    if (RCollectionInventory* inventory = collection->collectionInventory())
        cruises = inventory->cruiseNames();
    const QELVariable* primary = collection->primaryVar();
    // The sample matcher is passed only for merging and updating, the modes other than 0. The
    // importer needs no check here, since the collection was obtained from it.
    DlgMatchingCriteria dialog(this, collection, form.modeCombo->currentIndex() != 0 ? importer->sampleMatcher() : nullptr,
                               cruises, primary ? primary->fullLabel(true) : QString());
    // What the dialog changes it has stored itself.
    dialog.exec();
}

// Stores the mode and the station flag, the two results that are not written earlier; the
// associations are in the caller's map already. The lower bound covers the -1 that a combo without
// a selection returns.
void DlgImportOptions::accept()
{
    if (importer)
        importer->setImportMode(RImporter::ImportMode(std::max(0, form.modeCombo->currentIndex())));
    if (stationMatching)
        *stationMatching = form.checkStationsBox->isChecked();
    QDialog::accept();
}
