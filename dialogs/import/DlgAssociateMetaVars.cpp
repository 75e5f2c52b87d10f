/*
 * Lets the user pair source rows with target rows, with the connection map as the one record of
 * the pairs. The process slots change that map, and updateControls then rebuilds the source index,
 * the markers, the counts and the OK state from it. The selection slots lbSource and lbTarget read
 * the result to jump to the partner row in the other list and to choose the enabled buttons.
 * Target rows and map keys are different numberings, tied by targetRowMap and rowOfMetaIndex. A
 * change to the map without updateControls would leave later selections working from stale rows.
 */
#include "dialogs/import/DlgAssociateMetaVars.h"

#include "collection/QELCollectionInfo.h"
#include "collection/QELCompositeLabel.h"
#include "dialogs/import/AssociationLists.h"
#include "dialogs/import/DlgLinearConversion.h"
#include "import/RImportVariable.h"
#include "import/RImporter.h"
#include "import/RVarConnector.h"
#include "ui/ValueEntry.h"
#include "util/CNVINFO.h"
#include "util/Formatting.h"
#include "util/host/RMainWindowServices.h"

#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QSplitter>
#include <QVBoxLayout>

using namespace AssociationLists;

namespace {

// Applied to both lists, so these three types can be neither source nor target here. Skipping them
// is why target rows and meta-variable indexes can differ.
bool isOffered(QELVariable::VarType type)
{
    return type != QELVariable::METAACCESSIONNUMBER && type != QELVariable::METAPRIMVARMIN
        && type != QELVariable::METAPRIMVARMAX;
}


// The label of a row, without its marker and the number before ": ".
QString rowLabel(const QListWidgetItem* item)
{
    // A null item gives an empty label. The first ": " is the one after the number, so a later one
    // inside the label survives: "*    3: Depth [m]" gives "Depth [m]". Without a ": ", just the
    // two marker columns are cut.
    const QString text = item ? item->text() : QString();
    const int colon = text.indexOf(QLatin1String(": "));
    return colon >= 0 ? text.mid(colon + 2) : text.mid(2);
}

} // namespace

DlgAssociateMetaVars::DlgAssociateMetaVars(RMainWindowServices* mainWindow, RImporter* importer, RFileReader* reader,
                                           QList<RImportVariable*>* importVars, QELCollectionInfo* target,
                                           QList<RImportVariable*>* templateMetaVars,
                                           RFileReader::ChosenConnections* templateMetaConnections)
    : RDialog(mainWindow ? mainWindow->mainWidget() : nullptr), importer(importer), reader(reader), target(target),
      sourceClones(templateMetaVars), connections(templateMetaConnections)
{
    // Has to come first: the connects and the filling of the lists below use the widget pointers
    // that it sets.
    buildForm();
    enableHelp(form.helpButton, QStringLiteral("IDH_AssociateMetaVars"));
    connect(form.browseButton, &QPushButton::clicked, this, &DlgAssociateMetaVars::onBrowseFile);
    connect(form.associateButton, &QPushButton::clicked, this, &DlgAssociateMetaVars::processAssociate);
    connect(form.undoButton, &QPushButton::clicked, this, &DlgAssociateMetaVars::processUndo);
    connect(form.convertButton, &QPushButton::clicked, this, &DlgAssociateMetaVars::processConvert);
    connect(form.setDefaultButton, &QPushButton::clicked, this, &DlgAssociateMetaVars::processSetDefault);
    connect(form.sourceList, &QListWidget::currentRowChanged, this, &DlgAssociateMetaVars::lbSource);
    connect(form.targetList, &QListWidget::currentRowChanged, this, &DlgAssociateMetaVars::lbTarget);
    connect(form.okButton, &QPushButton::clicked, this, &DlgAssociateMetaVars::accept);
    connect(form.cancelButton, &QPushButton::clicked, this, &DlgAssociateMetaVars::reject);
    enableButtons(false, false, false, false);

    if (target)
        targetVars = target->metaVars();
    for (int i = 0; i < targetVars.size(); ++i) {
        const QELVariable* v = targetVars.at(i);
        if (!v || !isOffered(v->type()))
            continue;
        // The size before the append is the row about to be added. If index 2 is not offered,
        // index 3 lands in row 2, and the two maps record 3 -> 2 and 2 -> 3.
        rowOfMetaIndex.insert(i, targetRowMap.size());
        targetRowMap.append(i);
        // The two leading blanks are the marker column and a spacer; processConvert cuts them off
        // again with mid(2).
        form.targetList->addItem(QStringLiteral("  %1").arg(toQString(v->fullLabel())));
    }
    if (importVars && sourceClones) {
        // The numbers are file positions, gaps and all.
        for (int p = 0; p < importVars->size(); ++p) {
            const RImportVariable* v = importVars->at(p);
            if (!v || !isOffered(v->type()))
                continue;
            RImportVariable* clone = v->createClone();
            // The size before the append serves as the source row, so the caller's list has to
            // arrive empty. The process slots likewise use a source row directly as an index into
            // that list.
            cloneRows.insert(clone, sourceClones->size());
            sourceClones->append(clone);
            form.sourceList->addItem(QStringLiteral("  %1: %2").arg(QString::number(p + 1).rightJustified(4), toQString(v->fullLabel())));
        }
    }
    // Runs once the clones exist, because the connectors refer to the clones and not to the
    // caller's import variables.
    if (connections && sourceClones)
        RFileReader::autoConnectTargetMetaVars(targetVars, *sourceClones, *connections);
    // Must precede the selection of row 0: that selection fires lbSource, which looks up the row
    // in the index that updateControls builds.
    updateControls();
    if (form.sourceList->count() > 0)
        form.sourceList->setCurrentRow(0);
}

void DlgAssociateMetaVars::buildForm()
{
    setObjectName(QStringLiteral("DlgAssociateMetaVars"));
    setWindowTitle(QStringLiteral("Meta Variable Association"));
    resize(700, 400);
    auto* layout = new QVBoxLayout(this);

    auto* grid = new QGridLayout;
    form.sourceList = makeList(this, "sourceList");
    form.targetList = makeList(this, "targetList");
    form.sourceLabel = new QLabel(QStringLiteral("Source Variables"), this);
    form.sourceLabel->setObjectName(QStringLiteral("sourceLabel"));
    form.sourceLabel->setBuddy(form.sourceList);
    form.targetLabel = new QLabel(QStringLiteral("Target Meta Variables"), this);
    form.targetLabel->setObjectName(QStringLiteral("targetLabel"));
    form.targetLabel->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    form.targetLabel->setBuddy(form.targetList);
    grid->addWidget(form.sourceLabel, 0, 0);
    grid->addWidget(form.targetLabel, 0, 2);
    grid->addWidget(form.sourceList, 1, 0);
    auto* buttons = new QVBoxLayout;
    buttons->addStretch();
    form.associateButton = makeButton(QStringLiteral("Associate"), this, "associateButton");
    form.convertButton = makeButton(QStringLiteral("Convert"), this, "convertButton");
    form.setDefaultButton = makeButton(QStringLiteral("Set Default"), this, "setDefaultButton");
    form.undoButton = makeButton(QStringLiteral("Undo"), this, "undoButton");
    for (QPushButton* button : {form.associateButton, form.convertButton, form.setDefaultButton, form.undoButton})
        buttons->addWidget(button);
    buttons->addStretch();
    grid->addLayout(buttons, 1, 1);
    grid->addWidget(form.targetList, 1, 2);
    // The two list columns share the extra width equally, while the button column between them
    // keeps its natural width.
    grid->setColumnStretch(0, 1);
    grid->setColumnStretch(2, 1);
    layout->addLayout(grid, 1);

    auto* counts = new QSplitter(Qt::Horizontal, this);
    counts->setObjectName(QStringLiteral("countSplitter"));
    form.sourceCountLabel = new QLabel(counts);
    form.sourceCountLabel->setObjectName(QStringLiteral("sourceCountLabel"));
    form.targetCountLabel = new QLabel(counts);
    form.targetCountLabel->setObjectName(QStringLiteral("targetCountLabel"));
    form.targetCountLabel->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    counts->addWidget(form.sourceCountLabel);
    counts->addWidget(form.targetCountLabel);
    layout->addWidget(counts);

    auto* bottom = new QHBoxLayout;
    form.helpButton = makeButton(QStringLiteral("Help"), this, "helpButton");
    bottom->addWidget(form.helpButton);
    form.browseButton = makeButton(QStringLiteral("Browse File"), this, "browseButton");
    bottom->addWidget(form.browseButton);
    bottom->addStretch();
    // Built without makeButton, so that it can be the default button which Return presses.
    form.okButton = new QPushButton(QStringLiteral("OK"), this);
    form.okButton->setObjectName(QStringLiteral("okButton"));
    form.okButton->setDefault(true);
    bottom->addWidget(form.okButton);
    form.cancelButton = makeButton(QStringLiteral("Cancel"), this, "cancelButton");
    bottom->addWidget(form.cancelButton);
    layout->addLayout(bottom);

    const QList<QWidget*> order = {form.sourceList,  form.targetList, form.associateButton, form.convertButton,
                                   form.setDefaultButton, form.undoButton, form.okButton,   form.cancelButton,
                                   form.helpButton};
    for (int i = 1; i < order.size(); ++i)
        setTabOrder(order.at(i - 1), order.at(i));
}

void DlgAssociateMetaVars::enableButtons(bool associate, bool convert, bool setDefault, bool undo)
{
    form.associateButton->setEnabled(associate);
    form.convertButton->setEnabled(convert);
    form.setDefaultButton->setEnabled(setDefault);
    form.undoButton->setEnabled(undo);
}

QELVariable* DlgAssociateMetaVars::metaVarOfRow(int trgRow) const
{
    // Row -1, which a list reports when it has no current row, gives null, so callers can pass
    // currentRow() unchecked.
    return trgRow >= 0 && trgRow < targetRowMap.size() ? targetVars.value(targetRowMap.at(trgRow)) : nullptr;
}

RVarConnector* DlgAssociateMetaVars::connectorOfRow(int trgRow) const
{
    if (!connections || trgRow < 0 || trgRow >= targetRowMap.size())
        return nullptr;
    // A target without a connector gives null. A non-null result may still lack an import
    // variable, namely when it carries just a default text.
    return connections->value(targetRowMap.at(trgRow));
}

bool DlgAssociateMetaVars::convertible(int trgRow) const
{
    const QELVariable* v = metaVarOfRow(trgRow);
    if (!v)
        return false;
    const QELVariable::VarType type = v->type();
    return type != QELVariable::METACRUISE && type != QELVariable::METASTATION && type != QELVariable::METATYPE;
}

void DlgAssociateMetaVars::reindex()
{
    // Sized by the source list and reset to -1 on each run, so sources that lost their connection
    // do not keep an old target row.
    firstTargetOfSource.fill(-1, form.sourceList->count());
    if (!connections)
        return;
    for (auto it = connections->cbegin(); it != connections->cend(); ++it) {
        const RVarConnector* connector = it.value();
        // Connectors that hold just a default text have no source row to record.
        if (!connector || !connector->importVariable())
            continue;
        const int srcRow = cloneRows.value(connector->importVariable(), -1);
        const int trgRow = rowOfMetaIndex.value(it.key(), -1);
        // Keys of meta variables that are not offered have no target row and are passed over.
        if (srcRow < 0 || trgRow < 0)
            continue;
        int& first = firstTargetOfSource[srcRow];
        // One source may feed several targets. Taking the smallest row makes the result
        // independent of the map's order: rows 5 and 3 give 3, whichever comes first.
        if (first < 0 || trgRow < first)
            first = trgRow;
    }
}

int DlgAssociateMetaVars::trgRowIndexOf(int srcRow) const
{
    // Reads the index from the last reindex, unlike srcRowIndexOf, which looks into the connection
    // map itself. After a change to the map this answer is out of date until updateControls has
    // run.
    return srcRow >= 0 && srcRow < firstTargetOfSource.size() ? firstTargetOfSource.at(srcRow) : -1;
}

int DlgAssociateMetaVars::srcRowIndexOf(int trgRow) const
{
    const RVarConnector* connector = connectorOfRow(trgRow);
    return connector && connector->importVariable() ? cloneRows.value(connector->importVariable(), -1) : -1;
}

void DlgAssociateMetaVars::updateControls()
{
    // Comes first, since the source markers and the used count below are read from the rebuilt
    // index.
    reindex();
    const int sources = form.sourceList->count();
    int used = 0;
    for (int row = 0; row < sources; ++row) {
        const bool fed = firstTargetOfSource.at(row) >= 0;
        used += fed ? 1 : 0;
        setMarker(form.sourceList->item(row), fed ? QLatin1Char('*') : QLatin1Char(' '));
    }
    form.sourceCountLabel->setText(countInfoString(used, sources, QStringLiteral("variables used")));

    const int targets = form.targetList->count();
    int associated = 0;
    // Stays true when the target offers neither longitude nor latitude, so OK is then enabled
    // without any association.
    bool positioned = true;
    for (int row = 0; row < targets; ++row) {
        const RVarConnector* connector = connectorOfRow(row);
        QChar marker = QLatin1Char(' ');
        // The source takes precedence: a connector with both an import variable and a default text
        // shows '*', not '+'.
        if (connector && connector->importVariable())
            marker = QLatin1Char('*');
        else if (connector && !connector->defaultText().isEmpty())
            marker = QLatin1Char('+');
        // Defaults satisfy the position but are not counted as associations.
        associated += marker == QLatin1Char('*') ? 1 : 0;
        // No null check is needed, because the constructor adds target rows for non-null variables
        // only.
        const QELVariable::VarType type = metaVarOfRow(row)->type();
        if (marker == QLatin1Char(' ') && (type == QELVariable::METALONGITUDE || type == QELVariable::METALATITUDE))
            positioned = false;
        setMarker(form.targetList->item(row), marker);
    }
    form.targetCountLabel->setText(countInfoString(associated, targets, QStringLiteral("variables associated")));
    form.okButton->setEnabled(positioned);
}

void DlgAssociateMetaVars::lbSource(int row)
{
    // Without the blocker, moving the target row below would fire lbTarget, which would set the
    // buttons a second time by its own rules.
    const QSignalBlocker quiet(form.targetList);
    const int fed = form.targetList->count() > 0 ? trgRowIndexOf(row) : -1;
    // A source in use pulls the target list to its first target and can then only be undone. A
    // source feeding rows 3 and 5 selects row 3.
    if (fed >= 0) {
        form.targetList->setCurrentRow(fed);
        enableButtons(false, false, false, true);
        return;
    }
    const int trgRow = form.targetList->currentRow();
    if (row < 0 || trgRow < 0) {
        enableButtons(false, false, false, false);
        return;
    }
    // The source is known to be free at this point, so the target decides: if another source feeds
    // it, that one has to be undone first. A target with just a default text counts as free.
    const bool associate = srcRowIndexOf(trgRow) < 0;
    enableButtons(associate, associate && convertible(trgRow), false, false);
}

void DlgAssociateMetaVars::lbTarget(int row)
{
    // Keeps the jump to the feeding source from firing lbSource, which would turn Set Default off
    // again.
    const QSignalBlocker quiet(form.sourceList);
    const int feeding = srcRowIndexOf(row);
    // Any target row may take a default, whether or not a source feeds it, so this state is the
    // same in all three outcomes below.
    const bool setDefault = row >= 0;
    if (feeding >= 0) {
        form.sourceList->setCurrentRow(feeding);
        enableButtons(false, false, setDefault, true);
        return;
    }
    const int srcRow = form.sourceList->currentRow();
    if (srcRow < 0 || row < 0) {
        enableButtons(false, false, setDefault, false);
        return;
    }
    // The mirror of lbSource: here the target is known to be free, and the current source must not
    // feed another target yet.
    const bool associate = trgRowIndexOf(srcRow) < 0;
    enableButtons(associate, associate && convertible(row), setDefault, false);
}

void DlgAssociateMetaVars::processAssociate()
{
    const int srcRow = form.sourceList->currentRow();
    const int trgRow = form.targetList->currentRow();
    if (!connections || !sourceClones || srcRow < 0 || srcRow >= sourceClones->size() || trgRow < 0
        || trgRow >= targetRowMap.size())
        return;
    // The identity conversion carries factor 1, offset 0 and no reference time, so values pass
    // unchanged.
    RFileReader::connectTargetVar(
        targetRowMap.at(trgRow),
        new RVarConnector(sourceClones->at(srcRow), CnvIdentity, 1.0, 0.0, RDateTime(), QString()), *connections);
    updateControls();
    // The two current rows now belong together, which leaves Undo. Set Default comes back when a
    // target row is selected.
    enableButtons(false, false, false, true);
}

void DlgAssociateMetaVars::processConvert()
{
    const int srcRow = form.sourceList->currentRow();
    const int trgRow = form.targetList->currentRow();
    const QELVariable* targetVar = metaVarOfRow(trgRow);
    // A null targetVar also covers a missing or out-of-range target row, so trgRow can be used as
    // an index below.
    if (!connections || !sourceClones || srcRow < 0 || srcRow >= sourceClones->size() || !targetVar)
        return;
    RImportVariable* clone = sourceClones->at(srcRow);
    // The label with its markup for recognising the layout; as shown for the questions.
    const QString sourceLabel = clone->fullLabel();
    const QString sourceText = rowLabel(form.sourceList->item(srcRow));
    const QString targetText = form.targetList->item(trgRow)->text().mid(2);

    const QList<CNVINFO>* list = &linearConversionInfos;
    int index = -1;
    const QELVariable::VarType type = targetVar->type();
    // The range test relies on the enumerators from METADAY to METASECOND standing together; a
    // type inserted between them would be treated as a time part too.
    if (type >= QELVariable::METADAY && type <= QELVariable::METASECOND) {
        list = &metaVarConversionInfos;
        index = identifyTimeConversion(sourceLabel, list);
    } else if (type == QELVariable::METALONGITUDE || type == QELVariable::METALATITUDE) {
        index = identifyConversion(sourceLabel, list);
    }
    // The user is asked when the label was not recognised, and straight away for types that are
    // neither time nor position, whose index is still -1.
    if (index < 0 || index >= list->size())
        index = selectConversion(this, sourceText, targetText, list, lastConversionIndex);
    // Still no valid entry after the question: leave with the connections untouched.
    if (index < 0 || index >= list->size())
        return;

    const CNVINFO& entry = list->at(index);
    // Copies, because the linear dialog may change them through the pointers while the conversion
    // table stays as it is.
    double factor = entry.factor;
    double offset = entry.offset;
    RDateTime reference;
    // Relative times count from the date-time after "since"; other units leave it unset.
    reference.setDateTime(QELCompositeLabel(sourceLabel).unitLabel().toUtf8().constData());
    // This entry has no fixed numbers of its own to rely on, so the dialog starts from the table's
    // factor and offset and the user settles them. Cancelling returns before any connector is
    // made.
    if (entry.code == CnvGeneralLinear) {
        DlgLinearConversion linear(this, QStringLiteral("Conversion %1 -> %2").arg(sourceText, targetText), &factor,
                                   &offset);
        if (linear.exec() != QDialog::Accepted) {
            lastConversionIndex = 0;
            return;
        }
    }
    RFileReader::connectConvertToTargetVar(
        targetRowMap.at(trgRow),
        new RVarConnector(clone, ConversionType(entry.code), factor, offset, reference, QString()), *connections);
    updateControls();
    enableButtons(false, false, false, true);
    // Reached only after a connection was made, so a cancelled selection keeps the earlier index.
    lastConversionIndex = index;
}

RVarConnector* DlgAssociateMetaVars::ownConnector(int key)
{
    // The caller must have checked that connections is not null. A key without a connector gives
    // null.
    RVarConnector* connector = connections->value(key);
    if (!connector)
        return nullptr;
    QList<int> sharing;
    for (auto it = connections->cbegin(); it != connections->cend(); ++it)
        if (it.value() == connector)
            sharing.append(it.key());
    // The list includes the key itself, so a size of 1 means that nobody else uses the connector
    // and it can be changed directly.
    if (sharing.size() < 2)
        return connector;
    // One clone per key; the shared one goes once, with all its keys.
    QList<RVarConnector*> clones;
    for (int i = 0; i < sharing.size(); ++i) {
        RVarConnector* clone = connector->createClone();
        // Conversion and default text are set explicitly, so the clones carry them whatever
        // createClone itself takes over.
        clone->setConversion(connector->conversionType(), connector->factor(), connector->offset(),
                             connector->referenceDateTime());
        if (!connector->defaultText().isEmpty())
            clone->setDefault(connector->defaultText());
        clones.append(clone);
    }
    // The clones must exist by now, since the shared connector is gone after this call. With keys
    // 4, 5 and 6 sharing it, three clones stand ready to take their places.
    RFileReader::disconnectTargetVar(key, *connections);
    RVarConnector* own = nullptr;
    for (int i = 0; i < sharing.size(); ++i) {
        // All former keys are connected again, not just the requested one; otherwise the other
        // targets would lose their source.
        RFileReader::connectTargetVar(sharing.at(i), clones.at(i), *connections);
        if (sharing.at(i) == key)
            own = clones.at(i);
    }
    return own;
}

void DlgAssociateMetaVars::processSetDefault()
{
    const int trgRow = form.targetList->currentRow();
    const QELVariable* targetVar = metaVarOfRow(trgRow);
    if (!connections || !targetVar)
        return;
    const int key = targetRowMap.at(trgRow);
    const QELVariable::VarType type = targetVar->type();
    RVarConnector* connector = connections->value(key);
    QString text = connector ? connector->defaultText() : QString();
    // The proposal comes from the connector's own default first, then from the importer's value
    // for this type; without either the question starts empty.
    if (text.isEmpty() && importer)
        text = importer->defaultMetaVarValue(type);
    if (!queryDefaultValue(this, type, text))
        return;
    // An existing connector keeps its source and conversion and gains the default. It has to be
    // unshared first, or a default meant for one target would show up at the others fed by the
    // same connector.
    if (connector)
        ownConnector(key)->setDefault(text);
    else
        RFileReader::connectTargetVar(key, new RVarConnector(text), *connections);
    updateControls();
}

void DlgAssociateMetaVars::processUndo()
{
    const int srcRow = form.sourceList->currentRow();
    if (!connections || !sourceClones || srcRow < 0 || srcRow >= sourceClones->size())
        return;
    const RImportVariable* clone = sourceClones->at(srcRow);
    // Whatever target is current: a date-time column goes from all the parts it fed.
    QList<int> keys;
    // The keys are gathered before anything is disconnected, because removing entries during the
    // walk would invalidate the iterator. Connectors with just a default text have no import
    // variable and so never match.
    for (auto it = connections->cbegin(); it != connections->cend(); ++it)
        if (it.value() && it.value()->importVariable() == clone)
            keys.append(it.key());
    for (int key : qAsConst(keys))
        RFileReader::disconnectTargetVar(key, *connections);
    updateControls();
    // Undo is enabled while the current source feeds the current target, so both rows are free now
    // and can be associated again at once.
    enableButtons(true, convertible(form.targetList->currentRow()), true, false);
}

void DlgAssociateMetaVars::onBrowseFile()
{
    // Does nothing without a reader or a main window. The path is made absolute so that it does
    // not depend on the viewer's working directory.
    if (reader && appWin())
        appWin()->spawnViewer(QFileInfo(reader->importFilePath()).absoluteFilePath(), false);
}
