#include "dialogs/variables/DlgDerivedVar.h"

#include "collops/RCollection.h"
#include "collops/RKeyVarInfo.h"
#include "collops/RStation.h"
#include "datawindows/RDataWindow.h"
#include "derived/RDrvdVarQuestions.h"
#include "derived/RDrvdVarSet.h"
#include "derived/RIsoVariable.h"
#include "derived/RMacro.h"
#include "dialogs/variables/DlgAggregatedVar.h"
#include "dialogs/variables/DlgCarbonProperties.h"
#include "dialogs/variables/DlgIdentifyVar.h"
#include "ui/ListFont.h"
#include "util/FilePaths.h"
#include "util/Formatting.h"
#include "util/RConfig.h"
#include "util/XChoice.h"
#include "util/XmlHelpers.h"
#include "util/host/RMainWindowServices.h"
#include "views/RView.h"
#include "views/RViewDoc.h"

#include <QDomDocument>
#include <QFile>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QListWidget>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

using D = DRVDVART::VarType;
constexpr int missInt = QEL::missINT32;
const QString carbonGroup = QStringLiteral("Carbon Parameter Settings");
const QString recentGroup = QStringLiteral("Recent");
const QString groupKey = QStringLiteral("DerivedVarGroup");

bool hasSettings(D kind)
{
    switch (kind) {
    case D::POTTEMP:
    case D::POTDENSITY:
    case D::DYNHEIGHT:
    case D::RATIO:
    case D::INTEGRAL:
    case D::MACRO:
    case D::EXPRESSION:
    case D::SPECIFICVOLANOM:
    case D::TEOS_POTTEMP:
    case D::TEOS_POTDENSITY:
    case D::TEOS_SPECIFICVOLANOM:
    case D::AGGREGATEDVAR:
    case D::CONVERTEDVAR:
        return true;
    default:
        break;
    }
    return (kind >= D::PH_TCO2TALK && kind <= D::CO3_TCO2TALK)
        || (kind >= D::FCO2_TCO2TALK && kind <= D::REVELLEFAC_TCO2TALK)
        || (kind >= D::CO2_ANYP && kind <= D::PCO2_FCO2);
}

bool isFixedPairCarbonate(D kind)
{
    return (kind >= D::PH_TCO2TALK && kind <= D::CO3_TCO2TALK)
        || (kind >= D::FCO2_TCO2TALK && kind <= D::REVELLEFAC_TCO2TALK);
}

// Stored integers outside an enumeration open the dialog on its first entry.
QEL::CO2EquConstants constantsOf(int value)
{
    return value == QEL::co2DOE1994 || value == QEL::co2Mehrbach1973Refit1987 || value == QEL::co2BestPractices2007
        ? QEL::CO2EquConstants(value)
        : QEL::co2Set2;
}

QEL::pH_Scale scaleOf(int value)
{
    return value >= QEL::pHTotal && value <= QEL::pHFree ? QEL::pH_Scale(value) : QEL::pHNBS;
}

QPushButton* button(QWidget* parent, const char* name, const QString& text)
{
    auto* b = new QPushButton(text, parent);
    b->setObjectName(QLatin1String(name));
    b->setAutoDefault(false);
    return b;
}

// The variable's inputs and parameters replaced by the lists; false when the kind object cannot
// be built from them (the variable is then unchanged).
bool replaceLists(RDrvdVariable& var, const QVector<int>& inputIds, const QVector<int>& iParams,
                  const QVector<double>& fParams, const QVector<QString>& sParams)
{
    QEL::Status status = QEL::NoErr;
    QString message;
    const RDrvdVariable built(status, message, var.collection(), var.nameLabel(false), var.unitLabel(false),
                              var.drvdType(), var.decimalCount(), inputIds, iParams, fParams, sParams, nullptr);
    if (status != QEL::NoErr)
        return false;
    var.setDrvdProperties(built, nullptr);
    return true;
}

} // namespace

DlgDerivedVar::DlgDerivedVar(RDrvdVarQuestions* mainWindow, RCollection* collection, QList<RDataWindow*>* dataWindows)
    : RDialog(mainWindow ? mainWindow->window().mainWidget() : nullptr), questions(mainWindow), collection(collection),
      dataWindows(dataWindows)
{
    setObjectName(QStringLiteral("DlgDerivedVar"));
    setWindowTitle(QStringLiteral("Derived Variables"));
    resize(700, 500);
    auto* layout = new QVBoxLayout(this);
    layout->setSpacing(6);
    layout->setContentsMargins(11, 11, 11, 11);
    auto* panes = new QHBoxLayout;

    form.GroupBox1 = new QGroupBox(QStringLiteral("Already Defined"), this);
    form.GroupBox1->setObjectName(QStringLiteral("GroupBox1"));
    auto* left = new QVBoxLayout(form.GroupBox1);
    form.definedList = new QListWidget(form.GroupBox1);
    form.definedList->setObjectName(QStringLiteral("definedList"));
    form.definedList->setFont(listFont());
    left->addWidget(form.definedList);
    auto* leftButtons = new QHBoxLayout;
    leftButtons->addStretch();
    form.deleteButton = button(form.GroupBox1, "deleteButton", QStringLiteral("Delete"));
    form.editButton = button(form.GroupBox1, "editButton", QStringLiteral("Edit"));
    leftButtons->addWidget(form.deleteButton);
    leftButtons->addWidget(form.editButton);
    left->addLayout(leftButtons);
    panes->addWidget(form.GroupBox1, 1);

    form.GroupBox1_2 = new QGroupBox(QStringLiteral("Choices"), this);
    form.GroupBox1_2->setObjectName(QStringLiteral("GroupBox1_2"));
    auto* right = new QVBoxLayout(form.GroupBox1_2);
    form.choicesTree = new QTreeWidget(form.GroupBox1_2);
    form.choicesTree->setObjectName(QStringLiteral("choicesTree"));
    form.choicesTree->setColumnCount(1);
    form.choicesTree->setHeaderHidden(true);
    form.choicesTree->setIndentation(10);
    form.choicesTree->setFont(listFont());
    right->addWidget(form.choicesTree);
    auto* rightButtons = new QHBoxLayout;
    form.pbLoadFromView = button(form.GroupBox1_2, "pbLoadFromView", QStringLiteral("Load from View File"));
    form.addButton = button(form.GroupBox1_2, "addButton", QStringLiteral("Add"));
    rightButtons->addWidget(form.pbLoadFromView);
    rightButtons->addStretch();
    rightButtons->addWidget(form.addButton);
    right->addLayout(rightButtons);
    panes->addWidget(form.GroupBox1_2, 1);
    layout->addLayout(panes, 1);

    auto* bottom = new QHBoxLayout;
    form.helpButton = button(this, "helpButton", QStringLiteral("Help"));
    bottom->addWidget(form.helpButton);
    bottom->addStretch();
    form.okButton = button(this, "okButton", QStringLiteral("OK"));
    form.okButton->setAutoDefault(true);
    form.okButton->setDefault(true);
    form.cancelButton = button(this, "cancelButton", QStringLiteral("Cancel"));
    bottom->addWidget(form.okButton);
    bottom->addWidget(form.cancelButton);
    layout->addLayout(bottom);

    QWidget* const tabOrder[] = {form.addButton, form.definedList,  form.deleteButton, form.editButton,
                                 form.okButton,  form.cancelButton, form.helpButton,   form.choicesTree};
    for (size_t i = 1; i < sizeof(tabOrder) / sizeof(tabOrder[0]); ++i)
        setTabOrder(tabOrder[i - 1], tabOrder[i]);

    connect(form.deleteButton, &QPushButton::clicked, this, &DlgDerivedVar::processDelete);
    connect(form.addButton, &QPushButton::clicked, this, &DlgDerivedVar::processAddClicked);
    connect(form.editButton, &QPushButton::clicked, this, &DlgDerivedVar::processEdit);
    connect(form.definedList, &QListWidget::itemDoubleClicked, this, &DlgDerivedVar::processEdit);
    connect(form.pbLoadFromView, &QPushButton::clicked, this, &DlgDerivedVar::processLoadFromView);
    connect(form.definedList, &QListWidget::currentRowChanged, this, &DlgDerivedVar::processLBDefined);
    connect(form.choicesTree, &QTreeWidget::itemDoubleClicked, this,
            [this](QTreeWidgetItem* item) { processAdd(item); });
    connect(form.choicesTree, &QTreeWidget::currentItemChanged, this,
            [this](QTreeWidgetItem* item) { processCIChoices(item); });
    connect(form.choicesTree, &QTreeWidget::itemClicked, this,
            [this](QTreeWidgetItem* item) { processCIChoices(item); });
    connect(form.okButton, &QPushButton::clicked, this, &DlgDerivedVar::accept);
    connect(form.cancelButton, &QPushButton::clicked, this, &DlgDerivedVar::reject);
    enableHelp(form.helpButton, QStringLiteral("IDH_DerivedVarOverview"));

    modified = false;
    QString remembered = QStringLiteral("Physical Properties (TEOS-10)");
    if (collection) {
        for (RDrvdVariable* var : collection->derivedVarPtrList()) {
            backup.push_back(std::make_unique<RDrvdVariable>(*var, nullptr));
            backupIds << var->varID();
        }
        const RConfig settings(collection->settingsFilePath(), nullptr, recentGroup);
        remembered = settings.getEntry(groupKey, remembered);
    }
    setupChoices(remembered);
    updateControls();
}

DlgDerivedVar::~DlgDerivedVar()
{
    // Only a kind says which group the user works in; a group item may just have been looked at.
    QTreeWidgetItem* current = form.choicesTree->currentItem();
    if (current && itemKinds.value(current, -1) != -1 && collection) {
        RConfig settings(collection->settingsFilePath(), nullptr, recentGroup);
        settings.setEntry(groupKey, itemGroups.value(current));
    }
}

RView* DlgDerivedVar::currentView() const
{
    return questions ? questions->window().currentView() : nullptr;
}

void DlgDerivedVar::setupChoices(const QString& group)
{
    groups = collection ? collection->derivedVarGroups() : QMap<QString, QList<D>>();
    form.choicesTree->clear();
    itemGroups.clear();
    itemKinds.clear();
    QTreeWidgetItem* matched = nullptr;
    for (auto it = groups.cbegin(); it != groups.cend(); ++it) {
        auto* groupItem = new QTreeWidgetItem(QStringList(it.key()));
        itemGroups.insert(groupItem, it.key());
        itemKinds.insert(groupItem, -1);
        for (D kind : it.value()) {
            auto* kindItem
                = new QTreeWidgetItem(groupItem, QStringList(toQString(RDrvdVariable::drvdVarInfo(kind).name)));
            itemGroups.insert(kindItem, it.key());
            itemKinds.insert(kindItem, int(kind));
        }
        form.choicesTree->addTopLevelItem(groupItem);
        if (it.key() == group) {
            groupItem->setExpanded(true);
            matched = groupItem;
        }
    }
    if (matched)
        form.choicesTree->scrollToItem(matched);
}

void DlgDerivedVar::updateControls()
{
    form.choicesTree->clearSelection();
    form.definedList->clear();
    rowIds.clear();
    if (collection) {
        form.definedList->addItems(collection->dataVarLabels(false, true, false, false));
        rowIds = collection->dataVarIdList(false, true);
    }
    form.deleteButton->setEnabled(false);
    form.addButton->setEnabled(false);
    form.editButton->setEnabled(false);
}

void DlgDerivedVar::processCIChoices(QTreeWidgetItem* item)
{
    form.addButton->setEnabled(item && itemKinds.value(item, -1) != -1);
}

void DlgDerivedVar::processLBDefined(int row)
{
    form.deleteButton->setEnabled(false);
    form.editButton->setEnabled(false);
    if (row < 0 || row >= rowIds.size() || !collection)
        return;
    QELVariable* var = collection->dataVar(rowIds.at(row));
    if (!var)
        return;
    const auto* derived = var->isDerived() ? dynamic_cast<const RDrvdVariable*>(var) : nullptr;
    if (!derived) {
        form.deleteButton->setEnabled(true);
        return;
    }
    form.editButton->setEnabled(hasSettings(derived->drvdType()));
    form.deleteButton->setEnabled(derived->drvdType() != D::SECTION_COORDINATE);
}

void DlgDerivedVar::processAddClicked()
{
    processAdd(form.choicesTree->currentItem());
}

void DlgDerivedVar::processAdd(QTreeWidgetItem* item)
{
    if (!item || !questions || !collection)
        return;
    const int kind = itemKinds.value(item, -1);
    if (kind == -1)
        return;
    const RDrvdVarInfo info = RDrvdVariable::drvdVarInfo(D(kind));
    RDrvdVariable* var = questions->newDerivedVariable(&info);
    if (!var)
        return;
    collection->appendDerivedVar(var, QEL::missINT32);
    modified = true;
    updateControls();
}

void DlgDerivedVar::processDelete()
{
    const int row = form.definedList->currentRow();
    if (row < 0 || row >= rowIds.size() || !collection)
        return;
    const int id = rowIds.at(row);
    const RDrvdVariable* var = collection->derivedVar(id);
    if (!var || var->drvdType() == D::SECTION_COORDINATE)
        return;
    if (collection->deleteDerivedVar(id) > 0) {
        modified = true;
        updateControls();
    }
}

bool DlgDerivedVar::identifyVariable(QString label, int* id)
{
    if (!collection || !id)
        return false;
    DlgIdentifyVar dialog(appWin(), collection, settingsTitle, label, id);
    return dialog.exec() == QDialog::Accepted;
}

bool DlgDerivedVar::identifyInto(RDrvdVariable& var, int keyVarId, int slot)
{
    RKeyVarInfo* keyVars = collection ? collection->keyVarInfo() : nullptr;
    if (!keyVars)
        return false;
    const int id
        = keyVars->varID(KeyVarID(keyVarId), RKeyVarInfo::IdentifyCallback(this, &DlgDerivedVar::identifyVariable));
    if (id < 0)
        return false;
    var.setInputVar(slot, id);
    return true;
}

void DlgDerivedVar::processEdit()
{
    const int row = form.definedList->currentRow();
    if (row < 0 || row >= rowIds.size() || !collection)
        return;
    const int id = rowIds.at(row);
    RDrvdVariable* var = collection->derivedVar(id);
    if (!var)
        return;
    settingsTitle = QStringLiteral("Settings - %1").arg(toQString(var->fullLabel(false, false)));

    RDrvdVariable edited(*var, nullptr);
    const D kind = var->drvdType();
    bool changed = false;
    if (isFixedPairCarbonate(kind))
        changed = editCarbonateFixedPair(edited);
    else if (kind >= D::CO2_ANYP && kind <= D::TALK_ANYP)
        changed = editCarbonateAnyPair(edited);
    else if (kind == D::FCO2_PCO2 || kind == D::PCO2_FCO2)
        changed = editCarbonateConversion(edited);
    else if (kind == D::MACRO || kind == D::EXPRESSION)
        changed = editExpression(edited);
    else if (kind == D::AGGREGATEDVAR || kind == D::CONVERTEDVAR)
        changed = editAggregate(edited);
    else if (kind == D::POTTEMP || kind == D::POTDENSITY || kind == D::DYNHEIGHT || kind == D::TEOS_POTTEMP
             || kind == D::TEOS_POTDENSITY)
        changed = editReferenceValues(edited, {RefPressure});
    else if (kind == D::RATIO)
        changed = editReferenceValues(edited, {RefDenominatorMinimum});
    else if (kind == D::INTEGRAL)
        changed = editReferenceValues(edited, {RefIntegrationStart});
    else if (kind == D::SPECIFICVOLANOM)
        changed = editReferenceValues(edited, {RefSalinity, RefTemperature});
    else if (kind == D::TEOS_SPECIFICVOLANOM)
        changed = editReferenceValues(edited, {RefSalinity});
    if (!changed)
        return;
    var->setProperties(edited);
    applyChange(id);
}

bool DlgDerivedVar::editCarbonateFixedPair(RDrvdVariable& var)
{
    const int constantsIn = var.iParam(0, missInt);
    const int scaleIn = var.iParam(1, missInt);
    const double pressureIn = var.fParam(0, QEL::missDOUBLE);
    const double temperatureIn = var.fParam(1, QEL::missDOUBLE);
    QEL::CO2EquConstants constants = constantsOf(constantsIn);
    OCSInputType pair = OCSAlkDic;
    double inP = XCHOICE0, inT = XCHOICE0, outP = pressureIn, outT = temperatureIn;
    QEL::pH_Scale inScale = QEL::pHTotal, outScale = scaleOf(scaleIn);
    DlgCarbonProperties dialog(this, settingsTitle, collection, var.drvdType(), &constants, &pair, &inP, &inT, &outP,
                               &outT, &inScale, &outScale);
    if (dialog.exec() != QDialog::Accepted)
        return false;
    const bool constantsChanged = int(constants) != constantsIn;
    const bool scaleChanged = int(outScale) != scaleIn;
    const bool pressureChanged = outP != pressureIn;
    const bool temperatureChanged = outT != temperatureIn;
    if (!constantsChanged && !scaleChanged && !pressureChanged && !temperatureChanged)
        return false;
    RConfig settings(collection->settingsFilePath(), nullptr, carbonGroup);
    if (constantsChanged) {
        settings.setEntry(QStringLiteral("EquConstants"), int(constants));
        var.setIParam(0, int(constants));
    }
    if (scaleChanged && var.drvdType() == D::PH_TCO2TALK) {
        settings.setEntry(QStringLiteral("pH_Scale"), int(outScale));
        var.setIParam(1, int(outScale));
    }
    if (pressureChanged) {
        settings.setEntry(QStringLiteral("Pressure [dbar]"), outP);
        var.setFParam(0, outP);
    }
    if (temperatureChanged) {
        settings.setEntry(QStringLiteral("Temperature [deg C]"), outT);
        var.setFParam(1, outT);
    }
    var.updateLabels();
    return true;
}

bool DlgDerivedVar::editCarbonateAnyPair(RDrvdVariable& var)
{
    const int pairIn = var.iParam(1, missInt);
    QEL::CO2EquConstants constants = constantsOf(var.iParam(2, missInt));
    OCSInputType pair = OCSInputType(pairIn);
    QEL::pH_Scale inScale = scaleOf(var.iParam(3, missInt)), outScale = scaleOf(var.iParam(4, missInt));
    double inP = var.fParam(0, QEL::missDOUBLE), inT = var.fParam(1, QEL::missDOUBLE);
    double outP = var.fParam(2, QEL::missDOUBLE), outT = var.fParam(3, QEL::missDOUBLE);
    DlgCarbonProperties dialog(this, settingsTitle, collection, var.drvdType(), &constants, &pair, &inP, &inT, &outP,
                               &outT, &inScale, &outScale);
    if (dialog.exec() != QDialog::Accepted)
        return false;

    if (int(pair) != pairIn) {
        if (pair < 0 || pair >= ocsInputTypeCount)
            return false;
        const OCSInputInfo& roles = RDrvdVariable::ocsInputInfo[pair];
        if (!identifyInto(var, roles.first, 3))
            return false;
        if (roles.second == missInt)
            var.setInputVar(4, missInt);
        else if (!identifyInto(var, roles.second, 4))
            return false;
    }
    for (int slot : {7, 8, 9, 10})
        var.setInputVar(slot, missInt);
    if ((inP == XCHOICE1 && !identifyInto(var, KVInputPressure, 7))
        || (inT == XCHOICE2 && !identifyInto(var, KVInputTemperature, 8))
        || (outP == XCHOICE1 && !identifyInto(var, KVOutputPressure, 9))
        || (outT == XCHOICE2 && !identifyInto(var, KVOutputTemperature, 10)))
        return false;

    {
        RConfig settings(collection->settingsFilePath(), nullptr, carbonGroup);
        const struct
        {
            const char* key;
            int param;
            int value;
        } integers[] = {{"InputType", 1, int(pair)},
                        {"EquConstants", 2, int(constants)},
                        {"Input pH_Scale", 3, int(inScale)},
                        {"pH_Scale", 4, int(outScale)}};
        for (const auto& entry : integers) {
            settings.setEntry(QLatin1String(entry.key), entry.value);
            var.setIParam(entry.param, entry.value);
        }
        const struct
        {
            const char* key;
            int param;
            double value;
        } floats[] = {{"Input Pressure [dbar]", 0, inP},
                      {"Pressure [dbar]", 2, outP},
                      {"Input Temperature [deg C]", 1, inT},
                      {"Temperature [deg C]", 3, outT}};
        for (const auto& entry : floats) {
            settings.setEntry(QLatin1String(entry.key), entry.value);
            var.setFParam(entry.param, entry.value);
        }
        // The key-variable associations go into the same file after these entries.
        settings.write();
        settings.clear();
    }
    if (RKeyVarInfo* keyVars = collection->keyVarInfo())
        keyVars->save();
    var.updateLabels();
    return true;
}

bool DlgDerivedVar::editCarbonateConversion(RDrvdVariable& var)
{
    QEL::CO2EquConstants constants = constantsOf(var.iParam(1, missInt));
    OCSInputType pair = var.drvdType() == D::FCO2_PCO2 ? OCSPco2 : OCSFco2;
    double inP = var.fParam(0, QEL::missDOUBLE), inT = var.fParam(1, QEL::missDOUBLE);
    double outP = XCHOICE0, outT = XCHOICE0;
    QEL::pH_Scale inScale = QEL::pHTotal, outScale = QEL::pHTotal;
    DlgCarbonProperties dialog(this, settingsTitle, collection, var.drvdType(), &constants, &pair, &inP, &inT, &outP,
                               &outT, &inScale, &outScale);
    if (dialog.exec() != QDialog::Accepted)
        return false;
    var.setInputVar(4, missInt);
    var.setInputVar(5, missInt);
    if ((inP == XCHOICE1 && !identifyInto(var, KVInputPressure, 4))
        || (inT == XCHOICE2 && !identifyInto(var, KVInputTemperature, 5)))
        return false;
    {
        RConfig settings(collection->settingsFilePath(), nullptr, carbonGroup);
        settings.setEntry(QStringLiteral("EquConstants"), int(constants));
        var.setIParam(1, int(constants));
        settings.setEntry(QStringLiteral("Input Pressure [dbar]"), inP);
        var.setFParam(0, inP);
        settings.setEntry(QStringLiteral("Input Temperature [deg C]"), inT);
        var.setFParam(1, inT);
        settings.write();
        settings.clear();
    }
    if (RKeyVarInfo* keyVars = collection->keyVarInfo())
        keyVars->save();
    var.updateLabels();
    return true;
}

bool DlgDerivedVar::editExpression(RDrvdVariable& var)
{
    if (!questions)
        return false;
    QEL::Status status = QEL::NoErr;
    QString message;
    RMacro formula(&var, status, message);
    if (status != QEL::NoErr)
        return false;
    QString name = var.nameLabel(false), units = var.unitLabel(false), expression = formula.expression;
    int decimals = var.decimalCount();
    QVector<int> inputIds = var.inputVarIDs();
    bool saveAs = false;
    if (!questions->editExpression(collection, name, units, decimals, expression, &inputIds, &saveAs))
        return false;
    formula.expression = expression;
    if (formula.compile(message) != QEL::NoErr)
        return false;

    QVector<QString> texts = var.sParams();
    if (texts.size() < 2)
        texts.resize(2);
    texts[1] = expression;
    var.setName(name);
    var.setUnits(units);
    var.setDecimalCount(decimals);
    if (!replaceLists(var, inputIds, var.iParams(), var.fParams(), texts))
        return false;
    RMacro* own = var.macro();
    if (!own)
        return false;
    own->name = name;
    own->units = units;
    own->decimalCount = decimals;
    own->expression = expression;
    own->setInputVarLabels(&var);
    own->compile(message);
    own->modified = true;

    if (saveAs) {
        QString path = questions->window().userDirectory() + QStringLiteral("macros/NewMacro.mac");
        if (questions->window().getFileNameDlg(QStringLiteral("Save QEL macro"), 3,
                                               QStringLiteral("QEL Macro Files (*.mac)"), QString(), path, true,
                                               QString())
            && own->write(path) == QEL::NoErr)
            var.setSParam(0, path);
    }
    return true;
}

bool DlgDerivedVar::editAggregate(RDrvdVariable& var)
{
    const bool aggregated = var.drvdType() == D::AGGREGATEDVAR;
    QString name = var.nameLabel(false), units = var.unitLabel(false);
    int decimals = var.decimalCount();
    QVector<int> inputIds = var.inputVarIDs(), iParams = var.iParams();
    QVector<double> fParams = var.fParams();
    DlgAggregatedVar dialog(this,
                            aggregated ? QStringLiteral("Aggregated Variable") : QStringLiteral("Converted Variable"),
                            collection, &name, &units, &decimals, &inputIds, &iParams, &fParams, aggregated ? -1 : 1);
    if (dialog.exec() != QDialog::Accepted)
        return false;
    var.setName(name);
    var.setUnits(units);
    var.setDecimalCount(decimals);
    if (!replaceLists(var, inputIds, iParams, fParams, var.sParams()))
        return false;
    var.updateLabels();
    return true;
}

bool DlgDerivedVar::editReferenceValues(RDrvdVariable& var, const QList<int>& asked)
{
    if (!questions)
        return false;
    const QString title = toQString(var.nameLabel(false));
    for (int i = 0; i < asked.size(); ++i) {
        double value = var.fParam(i, QEL::missDOUBLE);
        if (!questions->getReferenceValue(RefVar(asked.at(i)), title, &value))
            return false;
        var.setFParam(i, value);
    }
    var.updateLabels();
    return true;
}

void DlgDerivedVar::applyChange(int id)
{
    QList<int> ids;
    collection->getChildDerivedVarIDs({id}, ids);
    ids << id;
    if (RView* view = currentView()) {
        for (int changed : ids)
            view->dwRequest(RDataWindow::LoadData, RDataWindow::AnyScope,
                            RVarIdentifier(changed, RVarIdentifier::DataVar));
        if (RIsoVarSet* isoVars = view->isoVarSet) {
            bool cleared = false;
            for (int key : isoVars->varIDList(true, true)) {
                RIsoVariable* iso = isoVars->var(key);
                if (!iso || (!ids.contains(iso->varId()) && !ids.contains(iso->surfaceVarId())))
                    continue;
                iso->clear();
                cleared = true;
                view->dwRequest(RDataWindow::LoadData, RDataWindow::SURFACE,
                                RVarIdentifier(key, RVarIdentifier::IsoVar));
            }
            // The set's work station still holds the old values of the station it computed last.
            if (cleared && isoVars->workStation())
                isoVars->workStation()->clear();
        }
    }
    modified = true;
    updateControls();
}

void DlgDerivedVar::processLoadFromView()
{
    RView* view = currentView();
    if (!view || !collection || !questions)
        return;
    QString dir, name;
    decomposePath(view->filePath, dir, name);
    QString path;
    if (!questions->window().getFileNameDlg(QStringLiteral("Load from View ..."), 0,
                                            QStringLiteral("QEL Views (*.xview)"), dir, path, false, QString()))
        return;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return;
    QDomDocument document;
    if (!setBoundedDomContent(document, file.readAll()))
        return;
    const QDomElement root = document.documentElement();
    if (root.attribute(QStringLiteral("collection")) != collection->name())
        return;
    if (view->drvdVarSet)
        view->drvdVarSet->clear(false);
    collection->deleteDerivedVars({});
    // View files keep their derived variables in one list element below the root.
    const QDomElement list = root.firstChildElement(QStringLiteral("DerivedVariables"));
    RViewDoc::extractDerivedVariables(view, list.isNull() ? root : list, false);
    modified = true;
    updateControls();
}

void DlgDerivedVar::accept()
{
    if (!modified) {
        RDialog::reject();
        return;
    }
    if (dataWindows)
        for (RDataWindow* window : *dataWindows)
            if (window)
                window->checkAxisVars();
    RDialog::accept();
}

void DlgDerivedVar::reject()
{
    if (collection) {
        collection->deleteDerivedVars({});
        for (size_t i = 0; i < backup.size(); ++i)
            collection->appendDerivedVar(new RDrvdVariable(*backup.at(i), nullptr), backupIds.at(int(i)));
    }
    RDialog::reject();
}
