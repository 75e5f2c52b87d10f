/*
 * Links netCDF variables to the target's meta variables, each link being an RVarConnector that the
 * reader holds under the target row. The constructor lists the usable variables and the meta
 * variables, lets the reader connect what it can, and marks the result. Selecting a row in one
 * list moves the other to its partner and sets which buttons apply; the buttons then change the
 * reader's connections. After each change updateControls must run, since markers, counts and the
 * Next button are derived from the connections.
 */
#include "dialogs/import/DlgNcePage2.h"

#include "collection/QELCollectionInfo.h"
#include "collection/QELCompositeLabel.h"
#include "dialogs/import/AssociationLists.h"
#include "dialogs/import/DlgLinearConversion.h"
#include "dialogs/import/DlgNcEmulation.h"
#include "dialogs/import/NcePageForm.h"
#include "import/RImportVariable.h"
#include "import/RImporter.h"
#include "import/RVarConnector.h"
#include "import/netcdf/RNetCdfFileReader.h"
#include "ui/ValueEntry.h"
#include "util/CNVINFO.h"
#include "util/Formatting.h"

#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QSignalBlocker>

using namespace AssociationLists;
using namespace NcePageForm;

namespace {

// A connector with factor 1 and offset 0. The variable may be null: processDefault does this to
// make a connector that carries only a fixed text.
RVarConnector* plainConnector(RImportVariable* variable)
{
    return new RVarConnector(variable, ConversionType(0), 1.0, 0.0, RDateTime(0, 1, 1, 0, 0, 0), QString());
}

// Tells processConvert which targets need a conversion looked up from the source label rather than
// the fixed table entry.
bool isTimePart(int type)
{
    switch (type) {
    case QELVariable::METADAY:
    case QELVariable::METAMINUTE:
    case QELVariable::METAMONTH:
    case QELVariable::METAHOUR:
    case QELVariable::METAYEAR:
    case QELVariable::METASECOND:
        return true;
    default:
        return false;
    }
}

} // namespace

DlgNcePage2::DlgNcePage2(DlgNcEmulation* wizard)
    : QWidget(wizard), wizard(wizard), collection(wizard->collection), importer(wizard->importer),
      reader(wizard->reader), description(wizard->importer ? wizard->importer->currentSourceCollectionInfo() : nullptr)
{
    setObjectName(QStringLiteral("DlgNcePage2"));
    buildForm();
    if (reader) {
        for (size_t i = 0; i < reader->variables.size(); ++i) {
            const RNcVariable& v = *reader->variables[i];
            if (!v.usable)
                continue;
            // sourceVars runs parallel to the source list: the row is the position, the value is
            // the variable's index in the reader. The label below shows that index plus 1.
            sourceVars.append(int(i));
            // Label and name go in through one arg call, so a percent sequence inside the label is
            // not taken for the next placeholder. The two leading blanks leave room for the
            // marker.
            form.sourceList->addItem(
                QStringLiteral("  %1: %2; var=%3").arg(int(i) + 1).arg(v.fullLabel(), QString::fromUtf8(v.name)));
        }
    }
    // The order matters: the automatic connections must exist before updateControls reads them.
    // The signals are connected last, so filling the lists runs no handler.
    updateTargetList();
    if (reader)
        reader->autoConnectTargetMetaVars();
    updateControls();
    enableButtons(false, false, false, false, false);

    connect(form.sourceList, &QListWidget::currentRowChanged, this, &DlgNcePage2::lbSource);
    connect(form.targetList, &QListWidget::currentRowChanged, this, &DlgNcePage2::lbTarget);
    connect(form.associateButton, &QPushButton::clicked, this, &DlgNcePage2::processAssociate);
    connect(form.convertButton, &QPushButton::clicked, this, &DlgNcePage2::processConvert);
    connect(form.defaultButton, &QPushButton::clicked, this, &DlgNcePage2::processDefault);
    connect(form.undoButton, &QPushButton::clicked, this, &DlgNcePage2::processUndo);
    connect(form.addButton, &QPushButton::clicked, this, &DlgNcePage2::processAddMV);
}

void DlgNcePage2::buildForm()
{
    form.heading = addFrame(this, QStringLiteral("<b>Associate Meta Variables (Step 2 of 4)</b>"));
    form.sourceCaption = addLabel(this, "sourceCaption", QStringLiteral("NetCDF variables"), 10, 52, 350, 22);
    form.sourceList = makeList(this, "sourceList");
    form.sourceList->setGeometry(10, 80, 351, 335);
    form.sourceCount = addLabel(this, "sourceCount", QString(), 10, 420, 351, 22);
    const auto button = [this](const QString& text, const char* name, int y) {
        QPushButton* b = makeButton(text, this, name);
        b->setGeometry(380, y, 110, 30);
        return b;
    };
    form.associateButton = button(QStringLiteral("Associate"), "associateButton", 110);
    form.convertButton = button(QStringLiteral("Convert"), "convertButton", 150);
    form.defaultButton = button(QStringLiteral("Set Default"), "defaultButton", 190);
    form.undoButton = button(QStringLiteral("Undo"), "undoButton", 230);
    form.addButton = button(QStringLiteral(">>"), "addButton", 360);
    form.targetCaption = addLabel(this, "targetCaption", QStringLiteral("Meta variables"), 510, 52, 270, 22);
    form.targetList = makeList(this, "targetList");
    form.targetList->setGeometry(510, 80, 270, 335);
    form.targetCount = addLabel(this, "targetCount", QString(), 510, 420, 270, 22);
}

// Refills the list from the description. Markers and the current row are lost, so a caller has to
// run updateControls afterwards and select a row again if it needs one.
void DlgNcePage2::updateTargetList()
{
    // Clearing the list can change the current row, which would otherwise run lbTarget in the
    // middle of the refill.
    const QSignalBlocker quiet(form.targetList);
    form.targetList->clear();
    if (!description)
        return;
    for (int i = 0; i < description->metaVarCount(); ++i)
        form.targetList->addItem(QStringLiteral("  %1").arg(description->metaVar(i)->fullLabel()));
}

int DlgNcePage2::varTypeOfRow(int targetRow) const
{
    const QELVariable* v = description && targetRow >= 0 && targetRow < description->metaVarCount()
        ? description->metaVar(targetRow)
        : nullptr;
    // -1 stands for no such row.
    return v ? int(v->type()) : -1;
}

// Finds the target row fed by a source row, or -1. The source row is first turned into the
// reader's variable index, which is then compared with each target's connection. When one variable
// feeds several targets, the topmost is returned.
int DlgNcePage2::trgRowIndexOf(int sourceRow) const
{
    if (!reader || sourceRow < 0 || sourceRow >= sourceVars.size())
        return -1;
    for (int t = 0; t < form.targetList->count(); ++t)
        if (reader->metaVarInfileIDFor(t) == sourceVars.at(sourceRow))
            return t;
    return -1;
}

// The opposite lookup, from target row to source row. It also gives -1 when the feeding variable
// is not in the source list, because indexOf then finds nothing.
int DlgNcePage2::srcIndexOf(int targetRow) const
{
    if (!reader || targetRow < 0)
        return -1;
    const int id = reader->metaVarInfileIDFor(targetRow);
    return id >= 0 ? sourceVars.indexOf(id) : -1;
}

// Returns the import variable behind a source row and marks it as METABASIC. Null covers a missing
// reader too, so callers that get a variable may use reader without a test of their own.
RImportVariable* DlgNcePage2::importMetaVarFor(int sourceRow) const
{
    if (!reader || sourceRow < 0 || sourceRow >= sourceVars.size())
        return nullptr;
    RImportVariable* variable = reader->importVarFor(sourceVars.at(sourceRow));
    if (variable)
        variable->setType(QELVariable::METABASIC);
    return variable;
}

void DlgNcePage2::enableButtons(bool associate, bool convert, bool setDefault, bool undo, bool add)
{
    form.associateButton->setEnabled(associate);
    form.convertButton->setEnabled(convert);
    form.defaultButton->setEnabled(setDefault);
    form.undoButton->setEnabled(undo);
    form.addButton->setEnabled(add);
}

void DlgNcePage2::updateControls()
{
    // A source is starred when at least one target is fed by it, and counts once however many
    // targets it feeds.
    const int sources = form.sourceList->count();
    int used = 0;
    for (int row = 0; row < sources; ++row) {
        const bool fed = trgRowIndexOf(row) >= 0;
        used += fed ? 1 : 0;
        setMarker(form.sourceList->item(row), fed ? QLatin1Char('*') : QLatin1Char(' '));
    }
    form.sourceCount->setText(countInfoString(used, sources, QStringLiteral("variables used")));

    const int targets = form.targetList->count();
    int starred = 0;
    bool lonFed = false;
    bool latFed = false;
    for (int row = 0; row < targets; ++row) {
        const RVarConnector* connector = reader ? reader->metaVarConnector(row) : nullptr;
        QChar marker = QLatin1Char(' ');
        // A star means fed by a netCDF variable, a plus means a fixed default text. Both satisfy
        // the longitude and latitude test below, but only stars enter the count.
        if (connector && connector->infileID() >= 0)
            marker = QLatin1Char('*');
        else if (connector && !connector->defaultText().isEmpty())
            marker = QLatin1Char('+');
        starred += marker == QLatin1Char('*') ? 1 : 0;
        const int type = varTypeOfRow(row);
        if (marker != QLatin1Char(' ') && type == QELVariable::METALONGITUDE)
            lonFed = true;
        if (marker != QLatin1Char(' ') && type == QELVariable::METALATITUDE)
            latFed = true;
        setMarker(form.targetList->item(row), marker);
    }
    form.targetCount->setText(countInfoString(starred, targets, QStringLiteral("variables associated")));
    // Longitude and latitude must both have a variable or a default before the wizard can go on.
    wizard->nextButton->setEnabled(lonFed && latFed);
}

void DlgNcePage2::lbSource()
{
    // Moving the target's current row below would otherwise call lbTarget, which would set the
    // buttons a second time by its own rules.
    const QSignalBlocker quiet(form.targetList);
    const int s = form.sourceList->currentRow();
    const int fed = trgRowIndexOf(s);
    if (fed >= 0) {
        form.targetList->setCurrentRow(fed);
        // An associated pair can only be undone from here. The target row has just been made
        // current because processUndo works on that row.
        enableButtons(false, false, false, true, false);
        return;
    }
    const int t = form.targetList->currentRow();
    // A target that holds only a default text counts as free here, as srcIndexOf gives -1 for it.
    const bool associate = t >= 0 && srcIndexOf(t) < 0;
    // Convert is not offered for the first three target rows. With target row 2 current and free,
    // Associate is on and Convert off; with row 3 both are on.
    enableButtons(associate, associate && t > 2, false, false, s >= 0);
}

void DlgNcePage2::lbTarget()
{
    // Keeps lbSource from answering the row change made below.
    const QSignalBlocker quiet(form.sourceList);
    const int t = form.targetList->currentRow();
    const int feeding = srcIndexOf(t);
    if (feeding >= 0) {
        form.sourceList->setCurrentRow(feeding);
        // Set Default stays available for a fed target, where it replaces the association.
        enableButtons(false, false, true, true, false);
        return;
    }
    const int s = form.sourceList->currentRow();
    if (s < 0) {
        enableButtons(false, false, true, false, false);
        return;
    }
    // A source that already feeds a target is not offered for another one.
    const bool associate = trgRowIndexOf(s) < 0;
    enableButtons(associate, associate && t > 2, true, false, false);
}

void DlgNcePage2::processAssociate()
{
    const int t = form.targetList->currentRow();
    RImportVariable* variable = importMetaVarFor(form.sourceList->currentRow());
    // Both lists need a current row; a missing source row has already given a null variable.
    if (!variable || t < 0)
        return;
    reader->connectTargetMetaVar(t, plainConnector(variable));
    updateControls();
    enableButtons(false, false, false, true, false);
}

void DlgNcePage2::processConvert()
{
    const int t = form.targetList->currentRow();
    RImportVariable* variable = importMetaVarFor(form.sourceList->currentRow());
    if (!variable || t < 0)
        return;
    const QString source = variable->fullLabel();
    // Cuts off the two-character marker prefix, leaving the label for the dialog title.
    const QString target = form.targetList->item(t)->text().mid(2);
    // Targets that are not time parts use entry 1. For time parts the lookup decides: -1 falls
    // back to entry 1, and any other index outside the table ends the call without connecting.
    int entry = 1;
    if (isTimePart(varTypeOfRow(t))) {
        entry = identifyTimeConversion(source, &metaVarConversionInfos);
        if (entry == -1)
            entry = 1;
        if (entry < 0 || entry >= metaVarConversionInfos.size())
            return;
    }
    const CNVINFO& info = metaVarConversionInfos.at(entry);
    // Local copies, so values edited in the dialog go into this connector and leave the shared
    // table as it is.
    double factor = info.factor;
    double offset = info.offset;
    RDateTime reference(0, 1, 1, 0, 0, 0);
    // A time unit, "since" and a date-time give the reference; other units leave it as it is.
    reference.setDateTime(QELCompositeLabel(source).unitLabel().toUtf8().constData());
    if (info.code == CnvGeneralLinear) {
        DlgLinearConversion linear(this, QStringLiteral("Conversion %1 -> %2").arg(source, target), &factor, &offset);
        // Cancel returns before anything is connected, so the existing connections stay.
        if (linear.exec() != QDialog::Accepted)
            return;
    }
    RFileReader::connectConvertToTargetVar(
        t, new RVarConnector(variable, ConversionType(info.code), factor, offset, reference, QString()),
        reader->metaVarConnections());
    updateControls();
    enableButtons(false, false, false, true, false);
}

// Takes away whatever feeds a target row, a variable or a default; a row without a connector is
// left alone.
void DlgNcePage2::removeConnector(int targetRow)
{
    RFileReader::ConnectionMap& map = reader->metaVarConnections();
    RVarConnector* connector = map.value(targetRow);
    if (!connector)
        return;
    // Counts the rows that hold this same connector. If rows 3, 4 and 5 share it, undoing row 3
    // only drops that map entry; once a single row is left, the reader disconnects it.
    int sharing = 0;
    for (RVarConnector* c : map)
        sharing += c == connector ? 1 : 0;
    // A date-time variable feeds several parts through one connector; the others keep it.
    if (sharing > 1)
        map.remove(targetRow);
    else
        reader->disconnectTargetMetaVar(targetRow);
}

void DlgNcePage2::processDefault()
{
    const int t = form.targetList->currentRow();
    if (!reader || t < 0)
        return;
    const int type = varTypeOfRow(t);
    const RVarConnector* connector = reader->metaVarConnector(t);
    // The prompt starts with the present default if there is one, otherwise with the importer's
    // value for this type.
    QString text = connector ? connector->defaultText() : QString();
    if (text.isEmpty() && importer)
        text = importer->defaultMetaVarValue(type);
    if (!queryDefaultValue(this, QELVariable::VarType(type), text))
        return;
    // Runs only after the prompt was confirmed, so a cancelled prompt keeps the old connection. An
    // empty text then leaves the target with no connector, which is how a default is cleared.
    removeConnector(t);
    if (!text.isEmpty()) {
        RVarConnector* fixed = plainConnector(nullptr);
        fixed->setDefault(text);
        reader->connectTargetMetaVar(t, fixed);
    }
    updateControls();
}

void DlgNcePage2::processUndo()
{
    const int t = form.targetList->currentRow();
    if (!reader || t < 0)
        return;
    removeConnector(t);
    updateControls();
    // The target is free again, so Associate and, from row 3 on, Convert are offered for the pair.
    enableButtons(true, t > 2, true, false, false);
}

void DlgNcePage2::processAddMV()
{
    RImportVariable* variable = importMetaVarFor(form.sourceList->currentRow());
    if (!variable || !description)
        return;
    // The count before the append is the new variable's row: with 6 meta variables present, k is 6
    // and the list then has rows 0 to 6.
    const int k = description->metaVarCount();
    description->appendMetaVar(new QELVariable(variable->fullLabel(), variable->decimalCount(), QELVariable::METABASIC,
                                               variable->valueType(), variable->valueByteSize(),
                                               QELQualityFlagSet::QEL));
    updateTargetList();
    {
        // The row is selected quietly because the new variable is not connected yet, and lbTarget
        // would treat it as free.
        const QSignalBlocker quiet(form.targetList);
        form.targetList->setCurrentRow(form.targetList->count() - 1);
    }
    reader->connectTargetMetaVar(k, plainConnector(variable));
    // Also restores the markers of the other rows, which the refill wiped.
    updateControls();
    enableButtons(false, false, false, true, false);
}
