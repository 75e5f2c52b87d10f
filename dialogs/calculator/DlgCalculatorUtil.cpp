/*
 * Runs a calculator window in which the user picks a function, fills in its inputs and evaluates
 * it for one set of values or for the combinations of several. Choosing a row leads through
 * functionChanged and showInputs to inputValChanged, which enables Evaluate once the inputs are
 * numbers. evaluate() then steps through the combinations, and onEvaluate shows a single result or
 * copies a table and plots it. Inputs are known by id, an index into inputLabels and inputTexts,
 * while the edit fields are known by table row, so functions with a common input share its text.
 * Changed settings require the lists and the visible rows to be rebuilt, as processSettings does.
 */
#include "dialogs/calculator/DlgCalculatorUtil.h"

#include "app/RWaitMessage.h"
#include "collection/RowText.h"
#include "datawindows/RField.h"
#include "dialogs/calculator/DlgCalculatorSettings.h"
#include "dialogs/calculator/OCIndexer.h"
#include "ui/DlgCustomPage.h"
#include "util/QEL.h"
#include "util/RConfig.h"
#include "util/RProgress.h"
#include "util/host/RMainWindowServices.h"

#include <QApplication>
#include <QClipboard>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRegExpValidator>
#include <QTableWidget>
#include <QTextEdit>
#include <QVBoxLayout>

#include <cmath>
#include <optional>

namespace {

const QString groupName = QStringLiteral("Ocean Calculator");
const QString windowTitleText = QStringLiteral("Ocean Calculator");

QLabel* boldLabel(const QString& text, const char* name, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    label->setObjectName(QLatin1String(name));
    QFont font = label->font();
    font.setBold(true);
    label->setFont(font);
    return label;
}

QFont listFont()
{
    QFont font(QStringLiteral("MS Shell Dlg 2"));
    font.setPointSize(8);
    return font;
}

// The locale-independent conversion, "." as decimal point and white space around ignored.
bool isNumber(const QString& text)
{
    // An empty text is no number. Neither is "1,5", although the input fields accept a comma.
    bool ok = false;
    text.trimmed().toDouble(&ok);
    return ok;
}

} // namespace

// The order matters: loadSettings writes into the texts that setupInputVarList creates, and the
// function lists depend on the loaded salinity and carbon input types. The list's signal is
// connected last, so the first function has to be shown by an explicit call.
DlgCalculatorUtil::DlgCalculatorUtil(RMainWindowServices* mainWindow, const QString& settingsFile)
    : QDialog(mainWindow ? mainWindow->mainWidget() : nullptr), settingsFile(settingsFile), mainWindow(mainWindow)
{
    buildForm();
    textResult->setReadOnly(true);
    setupInputVarList();
    loadSettings();
    setupFunctionLists();
    updateFunctionList();
    functionChanged(rowFromFctID(currentFunctionIndex));

    setTabOrder(fctList, inputEdits.first());
    // Chains the fields of all rows, hidden ones included, since the visible rows change with the
    // function.
    for (int k = 1; k < inputEdits.size(); ++k)
        setTabOrder(inputEdits[k - 1], inputEdits[k]);
    setTabOrder(inputEdits.last(), btnEvaluate);
    setTabOrder(btnEvaluate, btnHelp);
    setTabOrder(btnHelp, pbSettings);
    setTabOrder(pbSettings, btnClose);
    setTabOrder(btnClose, textResult);

    connect(fctList, &QListWidget::currentRowChanged, this, &DlgCalculatorUtil::functionChanged);
    connect(btnEvaluate, &QPushButton::clicked, this, &DlgCalculatorUtil::onEvaluate);
    connect(pbSettings, &QPushButton::clicked, this, &DlgCalculatorUtil::processSettings);
}

// Close merely hides the window, so settings and inputs are saved here. The main window must still
// be usable at this point, because openSettings asks it for its settings object.
DlgCalculatorUtil::~DlgCalculatorUtil()
{
    saveSettings();
}

void DlgCalculatorUtil::buildForm()
{
    setWindowTitle(windowTitleText);
    setLocale(QLocale(QLocale::English, QLocale::UnitedStates));
    setModal(false);

    label = boldLabel(QStringLiteral("Input values"), "label", this);
    tableInputVars = new QTableWidget(this);
    tableInputVars->setObjectName(QStringLiteral("tableInputVars"));
    tableInputVars->setSelectionMode(QAbstractItemView::NoSelection);
    // The cells hold line edits that take the focus themselves; the table around them should not
    // be a stop of its own.
    tableInputVars->setFocusPolicy(Qt::NoFocus);
    tableInputVars->setFont(listFont());
    tableInputVars->horizontalHeader()->setStretchLastSection(true);
    tableInputVars->horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    tableInputVars->verticalHeader()->setVisible(true);

    label_3 = boldLabel(QStringLiteral("Result:"), "label_3", this);
    label_3->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    textResult = new QLineEdit(this);
    textResult->setObjectName(QStringLiteral("textResult"));
    textResult->setMaximumWidth(200);
    label_3->setBuddy(textResult);
    btnEvaluate = new QPushButton(QStringLiteral("Evaluate"), this);
    btnEvaluate->setObjectName(QStringLiteral("btnEvaluate"));

    label_2 = boldLabel(QStringLiteral("Variable"), "label_2", this);
    fctList = new QListWidget(this);
    fctList->setObjectName(QStringLiteral("fctList"));
    fctList->setFont(listFont());
    label_2->setBuddy(fctList);
    tlComment = boldLabel(QStringLiteral("Description"), "tlComment", this);
    textComment = new QTextEdit(this);
    textComment->setObjectName(QStringLiteral("textComment"));
    textComment->setReadOnly(true);
    textComment->setUndoRedoEnabled(false);
    textComment->setTextInteractionFlags(Qt::NoTextInteraction);
    textComment->setFocusPolicy(Qt::NoFocus);
    textComment->setMaximumHeight(120);

    btnHelp = new QPushButton(QStringLiteral("Help"), this);
    btnHelp->setObjectName(QStringLiteral("btnHelp"));
    pbSettings = new QPushButton(QStringLiteral("Settings"), this);
    pbSettings->setObjectName(QStringLiteral("pbSettings"));
    btnClose = new QPushButton(QStringLiteral("Close"), this);
    btnClose->setObjectName(QStringLiteral("btnClose"));
    // Buttons in a dialog are auto-default by nature and would take over the Enter key when
    // focused. With that switched off, Enter in an input field presses Evaluate, the default
    // button.
    for (QPushButton* button : {btnEvaluate, btnHelp, pbSettings, btnClose})
        button->setAutoDefault(false);
    btnEvaluate->setDefault(true);
    connect(btnClose, &QPushButton::clicked, this, &QDialog::reject);

    auto* left = new QVBoxLayout;
    left->addWidget(label);
    left->addWidget(tableInputVars, 1);
    auto* resultRow = new QHBoxLayout;
    resultRow->addWidget(label_3);
    resultRow->addWidget(textResult, 1);
    resultRow->addWidget(btnEvaluate);
    left->addLayout(resultRow);
    auto* right = new QVBoxLayout;
    right->addWidget(label_2);
    right->addWidget(fctList, 1);
    right->addWidget(tlComment);
    right->addWidget(textComment);
    auto* columns = new QHBoxLayout;
    columns->addLayout(left, 1);
    columns->addLayout(right, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(btnHelp);
    buttons->addWidget(pbSettings);
    buttons->addStretch(1);
    buttons->addWidget(btnClose);
    auto* page = new QVBoxLayout(this);
    page->addLayout(columns, 1);
    page->addLayout(buttons);
    resize(860, 640);
}

void DlgCalculatorUtil::setupInputVarList()
{
    // The position in this list is the input id used by OCFunctionInfo::inputIds and in the
    // "Value" keys of the settings. Inserting or reordering entries would attach functions and
    // saved values to the wrong inputs; a new input belongs at the end.
    inputLabels = QStringList{
        QStringLiteral("Depth [m]"),
        QStringLiteral("Pressure [dbar]"),
        QStringLiteral("Time [year]"),
        QStringLiteral("Day of Year"),
        QStringLiteral("Pressure [dbar]"),
        QStringLiteral("Temperature [degC]"),
        QStringLiteral("Potential Temperature [degC]"),
        QStringLiteral("Practical Salinity [psu]"),
        QStringLiteral("Oxygen [umol/kg]"),
        QStringLiteral("Gas Concentration [pmol/kg]"),
        QStringLiteral("Atmospheric Mixing Ratio [pptv]"),
        QStringLiteral("DIC [umol/kg]"),
        QStringLiteral("ALK [umol/kg]"),
        QStringLiteral("Phosphate [umol/kg]"),
        QStringLiteral("Silicate [umol/kg]"),
        QStringLiteral("Longitude [degE]"),
        QStringLiteral("Latitude [degN]"),
        QStringLiteral("Reference Pressure [dbar]"),
        QStringLiteral("Gas Concentration [fmol/kg]"),
        QStringLiteral("fCO2 [uatm]"),
        QStringLiteral("pCO2 [uatm]"),
        QStringLiteral("pH"),
        QStringLiteral("Input Pressure [dbar]"),
        QStringLiteral("Input Temperature [degC]"),
        QStringLiteral("Absolute Salinity [g/kg]"),
        QStringLiteral("Conservative Temperature [degC]"),
        QStringLiteral("Conductivity [mS/cm]"),
    };
    // The entry whose label follows the vertical coordinate setting. Id 1 has the same text but
    // remains a pressure.
    dpLabelID = 4;
    inputTexts.clear();
    for (int id = 0; id < inputRowCount; ++id)
        inputTexts << QString();

    tableInputVars->setColumnCount(1);
    tableInputVars->setHorizontalHeaderItem(0, new QTableWidgetItem(QStringLiteral("Value")));
    tableInputVars->setRowCount(inputRowCount);
    // The colon separates the parts of an input with several values. There is no letter, so
    // exponents such as 1e3 cannot be typed.
    inputValidator = new QRegExpValidator(QRegExp(QStringLiteral("[0-9.,:-]*")), this);
    // The rows form a fixed pool that showInputs reuses for each function. Each needs its header
    // item here, because showInputs sets the text of the existing item.
    for (int row = 0; row < inputRowCount; ++row) {
        tableInputVars->setVerticalHeaderItem(row, new QTableWidgetItem(QString()));
        auto* edit = new QLineEdit;
        edit->setFrame(false);
        edit->setValidator(inputValidator);
        // The table takes ownership of the field; inputEdits holds plain pointers that are valid
        // as long as the table is.
        tableInputVars->setCellWidget(row, 0, edit);
        inputEdits << edit;
        connect(edit, &QLineEdit::textChanged, this, &DlgCalculatorUtil::inputValChanged);
    }
}

// Returns the settings object, set to this window's group. `own` receives the object when one has
// to be created and must live in the caller until it is done with the returned pointer.
RConfig* DlgCalculatorUtil::openSettings(std::unique_ptr<RConfig>& own)
{
    // One writer of the program settings: the main window's object when it has one, since a second
    // object on the same file would lose this group when the main window writes the file later.
    if (mainWindow && mainWindow->programSettings()) {
        RConfig* shared = mainWindow->programSettings();
        // The group remains set after the return, so other users of the shared object have to
        // select theirs before reading or writing.
        shared->setGroup(groupName);
        return shared;
    }
    own = std::make_unique<RConfig>(settingsFile, nullptr, groupName);
    return own.get();
}

void DlgCalculatorUtil::loadSettings()
{
    std::unique_ptr<RConfig> own;
    RConfig* config = openSettings(own);
    // Values outside the offered ranges (an edited file) would index past the lists.
    verticalCoordinate = qBound(0, config->getIntEntry(QStringLiteral("Vertical Coordinate"), 0), 1);
    salinityInputType = SalinityType(config->getIntEntry(QStringLiteral("Salinity InputType"), 0));
    // A choice beyond its range falls back to the default instead of the nearest value: a pair of
    // 12 becomes 0 and constants of 7 become 3, whereas a vertical coordinate of 5 is clamped to
    // 1.
    const int pair = config->getIntEntry(QStringLiteral("Carbon InputType"), 0);
    carbonInputType = OCSInputType(pair >= 0 && pair <= 8 ? pair : 0);
    const int constants = config->getIntEntry(QStringLiteral("Equilibrium Constants"), 3);
    equilibriumConstants = QEL::CO2EquConstants(constants >= 0 && constants <= 3 ? constants : 3);
    const int inputScale = config->getIntEntry(QStringLiteral("Input pH_Scale"), 0);
    inputPHScale = QEL::pH_Scale(inputScale >= 0 && inputScale <= 2 ? inputScale : 0);
    const int outputScale = config->getIntEntry(QStringLiteral("pH Scale"), 0);
    outputPHScale = QEL::pH_Scale(outputScale >= 0 && outputScale <= 2 ? outputScale : 0);
    // The upper end is not checked here. A position that is not in the list is turned into row 0
    // by rowFromFctID, and functionChanged then stores the function of that row.
    currentFunctionIndex = std::max(0, config->getIntEntry(QStringLiteral("FunctionID"), 0));
    for (int id = 0; id < inputRowCount; ++id)
        inputTexts[id] = config->getEntry(QStringLiteral("Value%1").arg(id));
    // Both calls derive data from the values just read and have to follow them.
    settingsToArray();
    setDPLabel();
}

// The group and the keys have to match those of loadSettings, including the numbering of the texts
// by input id.
void DlgCalculatorUtil::saveSettings()
{
    std::unique_ptr<RConfig> own;
    RConfig* config = openSettings(own);
    config->setEntry(QStringLiteral("Vertical Coordinate"), verticalCoordinate);
    config->setEntry(QStringLiteral("Salinity InputType"), int(salinityInputType));
    config->setEntry(QStringLiteral("Carbon InputType"), int(carbonInputType));
    config->setEntry(QStringLiteral("Equilibrium Constants"), int(equilibriumConstants));
    config->setEntry(QStringLiteral("Input pH_Scale"), int(inputPHScale));
    config->setEntry(QStringLiteral("pH Scale"), int(outputPHScale));
    config->setEntry(QStringLiteral("FunctionID"), std::max(0, currentFunctionIndex));
    for (int id = 0; id < inputRowCount; ++id)
        config->setEntry(QStringLiteral("Value%1").arg(id), inputTexts.at(id));
    config->write();
}

// Changes the label in the list alone. A row already on screen shows it after the next showInputs,
// so processSettings calls this before functionChanged.
void DlgCalculatorUtil::setDPLabel()
{
    inputLabels[dpLabelID] = verticalCoordinate != 0 ? QStringLiteral("Depth [m]") : QStringLiteral("Pressure [dbar]");
}

void DlgCalculatorUtil::settingsToArray()
{
    // The calculator functions receive this array and read the settings by position, so the order
    // is fixed: vertical coordinate, carbon pair, constants, input pH scale, output pH scale. The
    // salinity type is absent because it acts through ocFunctionList.
    settingsArray = {verticalCoordinate, int(carbonInputType), int(equilibriumConstants), int(inputPHScale),
                     int(outputPHScale)};
}

void DlgCalculatorUtil::setupFunctionLists()
{
    // The carbon lists come first because ocFunctionList takes them as an argument.
    carbonFunctionLists = ocCarbonFunctionLists();
    functionList = ocFunctionList(salinityInputType, carbonInputType, carbonFunctionLists);
}

// Rebuilds the visible list from functionList, with the carbon entries that suit the chosen input
// pair, and selects the current function again.
void DlgCalculatorUtil::updateFunctionList()
{
    ocInstallCarbonEntries(functionList, carbonFunctionLists, carbonInputType);
    const OCFunctionRows rows = ocFunctionRows(functionList);
    // Emptied before the widget: if clearing it reports a row change, functionChanged finds no
    // function for the row and leaves currentFunctionIndex alone.
    rowFunctionIndex.clear();
    fctList->clear();
    textComment->clear();
    // Filled before the rows are added, so that a row change can be mapped to its function at
    // once.
    rowFunctionIndex = rows.functionIndex;
    fctList->addItems(rows.texts);
    fctList->setCurrentRow(rowFromFctID(currentFunctionIndex));
}

// Finds the list row of a position in functionList. With rows for positions 2, 3 and 5, position 5
// gives row 2, while position 4 has no row and gives 0.
int DlgCalculatorUtil::rowFromFctID(int position) const
{
    const int row = rowFunctionIndex.indexOf(position);
    return row < 0 ? 0 : row;
}

void DlgCalculatorUtil::functionChanged(int row)
{
    // Hides the rows of the previous function first, as the next one may have fewer inputs.
    for (int k = 0; k < inputRowCount; ++k)
        tableInputVars->hideRow(k);
    textResult->clear();
    // A list without a current row reports -1. The table then stays empty and the last valid
    // function is kept.
    if (row < 0 || row >= rowFunctionIndex.size())
        return;
    currentFunctionIndex = rowFunctionIndex.at(row);
    const OCFunctionInfo& entry = functionList.at(currentFunctionIndex);
    showInputs(entry.inputIds);
    textComment->setPlainText(entry.description);
    // Needed although setText reports changes: when the new function has the same texts in the
    // same rows no signal comes, and the Evaluate button would keep the state of the previous
    // function.
    inputValChanged(QString());
}

// Packs the inputs into the first rows: ids 4, 5 and 7 fill rows 0, 1 and 2.
void DlgCalculatorUtil::showInputs(const QList<int>& ids)
{
    for (int k = 0; k < ids.size() && k < inputRowCount; ++k) {
        const int id = ids.at(k);
        tableInputVars->verticalHeaderItem(k)->setText(inputLabels.at(id));
        // Triggers inputValChanged while later rows may still hold old texts; the call at the end
        // of functionChanged gives the final state.
        inputEdits[k]->setText(inputTexts.at(id));
        tableInputVars->showRow(k);
    }
}

void DlgCalculatorUtil::inputValChanged(const QString&)
{
    // A result on display belongs to the old inputs.
    textResult->clear();
    if (currentFunctionIndex < 0 || currentFunctionIndex >= functionList.size())
        return;
    const int n = functionList.at(currentFunctionIndex).inputIds.size();
    bool ready = true;
    for (int k = 0; k < n && ready && k < inputRowCount; ++k) {
        // Each part has to be a number: "0:10:100" passes with its three parts, "0::100" fails on
        // the empty one. What the parts mean is decided by OCIndexer.
        for (const QString& part : inputEdits[k]->text().split(QLatin1Char(':'))) {
            if (!isNumber(part)) {
                ready = false;
                break;
            }
        }
    }
    btnEvaluate->setEnabled(ready);
}

QString DlgCalculatorUtil::resultAsString(double value)
{
    if (value == QEL::missDOUBLE)
        return QStringLiteral("inputs_out_of_range");
    // Nine significant digits, as in the table: 1027.6761234 gives 1027.67612.
    return QString::number(value, 'g', 9);
}

// Evaluates the current function for the combinations of the given texts, one per input in the
// order of inputIds. Without a function, or with an input that yields no value, the Evaluation is
// returned in its initial state, and onEvaluate shows nothing for it.
DlgCalculatorUtil::Evaluation DlgCalculatorUtil::evaluate(const QStringList& rowTexts)
{
    Evaluation evaluation;
    if (currentFunctionIndex < 0 || currentFunctionIndex >= functionList.size())
        return evaluation;
    const OCFunctionInfo& entry = functionList.at(currentFunctionIndex);
    if (!entry.function)
        return evaluation;
    const int n = entry.inputIds.size();
    OCIndexer indexer(n);
    QList<int> varying;
    for (int k = 0; k < n; ++k) {
        const int id = entry.inputIds.at(k);
        // Stored before the count is tested, so an input that yields no value is remembered as
        // well.
        inputTexts[id] = k < rowTexts.size() ? rowTexts.at(k) : QString();
        const int count = indexer.setInputVarProperties(k, inputTexts.at(id));
        if (count < 1)
            return evaluation;
        // The inputs with two or more values become the axes of the plot. Counts of 5, 1 and 3
        // give positions 0 and 2 and 15 combinations.
        if (count >= 2)
            varying << k;
    }

    // The product of the counts in floating point, for a refusal beyond the int range too.
    double product = 1;
    for (int k = 0; k < n; ++k)
        product *= indexer.valueCount(k);
    const int combinations = indexer.size();
    // A negative size is treated as too many as well, which is why the message prints the product
    // and not this number.
    if (combinations < 0 || combinations > maxCombinations) {
        evaluation.outcome = Evaluation::Refused;
        messageBox(mainWindow, windowTitleText,
                   QStringLiteral("Too many input combinations (%1). At most %2 are evaluated at once.")
                       .arg(QString::number(product, 'f', 0))
                       .arg(maxCombinations),
                   QString(), RMainWindowServices::Warning);
        return evaluation;
    }
    evaluation.combinations = combinations;

    // The neutral-density reference data are read once for the whole run.
    std::optional<OCNeutralDensityScope> neutralDensity;
    // The scope lasts until evaluate() returns, by whichever path, so it covers each call of the
    // function below.
    if (entry.function == &ocNeutralDensity)
        neutralDensity.emplace();

    const int* settings = settingsArray.data();
    // A non-finite result (a solver's overflow, a saturation at a zero mixing ratio) is missing.
    auto evaluateAt = [&entry, settings](const double* values) {
        const double result = entry.function(values, settings);
        return std::isfinite(result) ? result : QEL::missDOUBLE;
    };
    // The first combination is computed ahead of the loop, since it may be the only one. The loop
    // therefore writes the result at hand and then computes the next.
    const double* values = indexer.firstInputValues();
    double result = evaluateAt(values);
    evaluation.result = result;
    if (combinations == 1) {
        evaluation.outcome = Evaluation::Single;
        return evaluation;
    }

    RField* field = nullptr;
    // More than two varying inputs cannot be plotted and give a table alone. At least one varies
    // here, because a single combination has already returned, so varying.at(0) exists.
    if (varying.size() <= 2) {
        evaluation.field = std::make_unique<RField>();
        const QString xName = inputLabels.at(entry.inputIds.at(varying.at(0)));
        const QString yName = varying.size() > 1 ? inputLabels.at(entry.inputIds.at(varying.at(1))) : QString();
        if (evaluation.field->setup(combinations, xName, yName, entry.name, false, false, false, false)) {
            field = evaluation.field.get();
            field->pointCount = combinations;
            evaluation.varying = varying.size();
        } else {
            // A failed setup costs only the plot; the table is still produced.
            evaluation.field.reset();
        }
    }
    // -1 marks an axis without an input. A missing y becomes 0.0 in the field; x is read only when
    // there is a field.
    const int xAt = varying.value(0, -1);
    const int yAt = varying.value(1, -1);

    QString& text = evaluation.table;
    text.reserve(10 * std::max(1, n) * combinations);
    text += QStringLiteral("#\t");
    for (int id : entry.inputIds) {
        text += inputLabels.at(id);
        text += QLatin1Char('\t');
    }
    text += entry.name;
    text += QLatin1Char('\n');

    const bool withProgress = combinations > progressCombinations;
    std::optional<RWaitMessage> wait;
    RProgress* progress = nullptr;
    int level = 0;
    int linesPerStep = combinations;
    if (withProgress) {
        wait.emplace(mainWindow ? mainWindow->windowServices() : nullptr,
                     QStringLiteral("Evaluating %1 combinations").arg(combinations), true);
        progress = mainWindow ? mainWindow->progressReporter() : nullptr;
        // A null reporter is allowed: the run then goes on without progress steps and cannot be
        // aborted.
        if (progress)
            level = progress->pushLevel(RProgress::CopyingToClipboard, 100, combinations, linesPerStep, 1);
    }
    bool aborted = false;
    // The lines are written through a character buffer; each reads as currentInputValuesAsString and
    // resultAsString give it.
    RowText line(text);
    for (int j = 0; j < combinations; ++j) {
        line.putInteger(j + 1);
        line.put('\t');
        for (int k = 0; k < n; ++k) {
            line.putNumber(values[k], 9);
            line.put('\t');
        }
        if (result == QEL::missDOUBLE)
            line.putString(QStringLiteral("inputs_out_of_range"));
        else
            line.putNumber(result, 9);
        line.endRow();
        if (field) {
            field->xData[j] = values[xAt];
            field->yData[j] = yAt >= 0 ? values[yAt] : 0.0;
            field->zData[j] = result;
            field->valid[j] = 1;
        }
        // Reports once every linesPerStep rows: with a step of 50, after rows 50, 100 and so on. A
        // true return from increment() asks to stop.
        if (progress && (j + 1) % linesPerStep == 0 && progress->increment(false)) {
            aborted = true;
            break;
        }
        if (!indexer.nextIndex())
            break;
        // Fetched again after each step, so that the row and the evaluation use the values of the
        // new combination.
        values = indexer.currentInputValues();
        if (!values)
            break;
        result = evaluateAt(values);
    }
    // Has to run before the table is used, as rows may still sit in the character buffer.
    line.flush();
    if (progress) {
        // Catches an abort requested after the last reported step. The level is removed on both
        // paths, to match pushLevel.
        aborted = aborted || progress->isAborted();
        progress->deleteLevel(level);
    }
    if (aborted) {
        // Discards the partial table and field, so an aborted run leaves no half result for the
        // clipboard.
        evaluation = Evaluation();
        evaluation.outcome = Evaluation::Aborted;
        return evaluation;
    }
    evaluation.outcome = Evaluation::Table;
    return evaluation;
}

void DlgCalculatorUtil::onEvaluate()
{
    if (currentFunctionIndex < 0 || currentFunctionIndex >= functionList.size())
        return;
    const int n = functionList.at(currentFunctionIndex).inputIds.size();
    QStringList texts;
    for (int k = 0; k < n && k < inputRowCount; ++k)
        texts << inputEdits[k]->text();
    Evaluation evaluation = evaluate(texts);
    if (evaluation.outcome == Evaluation::Single) {
        textResult->setText(resultAsString(evaluation.result));
        return;
    }
    // After a refusal, an abort or an input without values the clipboard keeps its contents.
    if (evaluation.outcome != Evaluation::Table)
        return;
    QClipboard* clipboard = QApplication::clipboard();
    clipboard->clear();
    clipboard->setText(evaluation.table);
    textResult->setText(QStringLiteral("copied to clipboard"));
    if (!evaluation.field)
        return;
    // One varying input is drawn as a curve of the result over it; two are drawn as x and y with
    // the result as z.
    const auto kind = evaluation.varying == 1 ? RUserDrawnWidget::XYPlot : RUserDrawnWidget::XYZPlot;
    // The page receives a plain pointer to a field owned by the local `evaluation`, so the page
    // must be finished before this method returns.
    DlgCustomPage page(this, mainWindow, windowTitleText, kind, evaluation.field.get());
    page.run();
}

void DlgCalculatorUtil::processSettings()
{
    // The dialog works directly on the members. After Cancel they are unchanged, since the
    // vertical coordinate is already 0 or 1 from loadSettings.
    DlgCalculatorSettings dialog(this, &verticalCoordinate, &salinityInputType, &carbonInputType,
                                 &equilibriumConstants, &inputPHScale, &outputPHScale);
    if (dialog.exec() != QDialog::Accepted)
        return;
    textResult->clear();
    // The derived data follow in order of dependence: the settings array, the function lists for
    // the new salinity and carbon types, and the depth or pressure label, before the rows that
    // show it are filled again.
    settingsToArray();
    setupFunctionLists();
    setDPLabel();
    updateFunctionList();
    // Refreshes labels and inputs of the current function without relying on the list to report a
    // row change.
    functionChanged(rowFromFctID(currentFunctionIndex));
}
