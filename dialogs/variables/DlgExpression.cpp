/*
 * Shows an expression variable's label, units, digits, ordered inputs and postfix text, and passes
 * edits back through the caller's references and pointers. The constructor builds the form and
 * loads those values into it. Adding or deleting an input changes the input vector first, then
 * updateControls rebuilds the Defined list from it, so list rows and vector positions stay equal.
 * OK and Save As take the same path: retrieveMacro copies the fields out, processValidate has a
 * temporary RMacro parse the text, and only then does the dialog close as accepted.
 */
#include "dialogs/variables/DlgExpression.h"

#include "collection/QELVariable.h"
#include "collops/RCollection.h"
#include "derived/RMacro.h"
#include "dialogs/variables/DlgInfixExpression.h"
#include "dialogs/variables/ExpressionLegend.h"
#include "ui/ListFont.h"
#include "ui/RStandardDialogs.h"
#include "util/Formatting.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextDocumentLayout>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTextDocument>
#include <QVBoxLayout>

namespace {

const char* const boxTitle = "Expression Derived Variable";

QPushButton* makeButton(QWidget* parent, const QString& text, const char* name)
{
    auto* button = new QPushButton(text, parent);
    button->setObjectName(QLatin1String(name));
    return button;
}

// A label over its field, the label's mnemonic moving the focus there.
QVBoxLayout* labelled(QWidget* parent, const QString& text, const char* name, QWidget* field)
{
    // The column has no parent of its own; the addLayout call that receives it takes ownership.
    auto* column = new QVBoxLayout;
    auto* caption = new QLabel(text, parent);
    caption->setObjectName(QLatin1String(name));
    caption->setBuddy(field);
    column->addWidget(caption);
    column->addWidget(field);
    return column;
}

QListWidget* inputList(QWidget* parent, const char* name)
{
    auto* list = new QListWidget(parent);
    list->setObjectName(QLatin1String(name));
    list->setFont(listFont());
    list->setMinimumHeight(150);
    list->setMaximumHeight(240);
    // Add and Delete act on the current row alone, so more than one selected row would mislead.
    list->setSelectionMode(QAbstractItemView::SingleSelection);
    return list;
}

} // namespace

// Without a vector from the caller, the member inputIds points to ownInputs; only its address is
// taken here, so it may still be unconstructed. Inside the body the name inputIds means the
// parameter, which can be null, while updateControls uses the member. The collection may be null
// too; the Choices list then stays empty.
DlgExpression::DlgExpression(QWidget* parent, RCollection* collection, QString& label, QString& units, int& digits,
                             QString& expression, QVector<int>* inputIds, bool* saveAsMacro)
    : RDialog(parent), boxParent(parent), collection(collection), label(label), units(units), digits(digits),
      expression(expression), inputIds(inputIds ? inputIds : &ownInputs), saveAsMacro(saveAsMacro)
{
    setObjectName(QStringLiteral("DlgExpression"));
    setWindowTitle(QStringLiteral("Edit Expression"));
    resize(760, 728);
    auto* layout = new QVBoxLayout(this);
    layout->setSpacing(6);
    layout->setContentsMargins(11, 11, 11, 11);

    auto* fields = new QGroupBox(this);
    fields->setObjectName(QStringLiteral("fieldsGroup"));
    auto* fieldRow = new QHBoxLayout(fields);
    form.labelEdit = new QLineEdit(fields);
    form.labelEdit->setObjectName(QStringLiteral("labelEdit"));
    form.unitsEdit = new QLineEdit(fields);
    form.unitsEdit->setObjectName(QStringLiteral("unitsEdit"));
    form.digitsSpinBox = new QSpinBox(fields);
    form.digitsSpinBox->setObjectName(QStringLiteral("digitsSpinBox"));
    form.digitsSpinBox->setRange(0, 8);
    fieldRow->addLayout(labelled(fields, QStringLiteral("&Label"), "labelLabel", form.labelEdit), 3);
    fieldRow->addLayout(labelled(fields, QStringLiteral("&Units"), "unitsLabel", form.unitsEdit), 2);
    fieldRow->addLayout(labelled(fields, QStringLiteral("Di&gits"), "digitsLabel", form.digitsSpinBox), 0);
    layout->addWidget(fields);

    auto* inputs = new QGroupBox(QStringLiteral("Input Variables"), this);
    inputs->setObjectName(QStringLiteral("inputGroup"));
    inputs->setMaximumHeight(240);
    auto* inputRow = new QHBoxLayout(inputs);
    form.definedList = inputList(inputs, "definedList");
    form.choicesList = inputList(inputs, "choicesList");
    inputRow->addLayout(labelled(inputs, QStringLiteral("&Defined"), "definedLabel", form.definedList), 1);
    auto* buttonColumn = new QVBoxLayout;
    buttonColumn->addStretch();
    form.addButton = makeButton(inputs, QStringLiteral("<<"), "addButton");
    // With auto-default off, Return goes to OK, the default button, instead of this button when it
    // has the focus.
    form.addButton->setAutoDefault(false);
    form.deleteButton = makeButton(inputs, QStringLiteral(">>"), "deleteButton");
    form.deleteButton->setAutoDefault(false);
    buttonColumn->addWidget(form.addButton);
    buttonColumn->addWidget(form.deleteButton);
    buttonColumn->addStretch();
    inputRow->addLayout(buttonColumn);
    inputRow->addLayout(labelled(inputs, QStringLiteral("&Choices"), "choicesLabel", form.choicesList), 1);
    layout->addWidget(inputs);

    auto* exprGroup = new QGroupBox(QStringLiteral("Expression in Postfix Notation"), this);
    exprGroup->setObjectName(QStringLiteral("expressionGroup"));
    auto* exprLayout = new QVBoxLayout(exprGroup);
    form.expressionEdit = new QPlainTextEdit(exprGroup);
    form.expressionEdit->setObjectName(QStringLiteral("expressionEdit"));
    form.expressionEdit->setMinimumHeight(60);
    form.expressionEdit->setMaximumHeight(160);
    // Tab moves on to the next field instead of putting a tab character into the expression.
    form.expressionEdit->setTabChangesFocus(true);
    exprLayout->addWidget(form.expressionEdit);
    auto* exprButtons = new QHBoxLayout;
    form.validateButton = makeButton(exprGroup, QStringLiteral("Validate"), "validateButton");
    form.validateButton->setMaximumWidth(120);
    form.validateButton->setAutoDefault(false);
    form.infixButton = makeButton(exprGroup, QStringLiteral("Enter Infix Expression"), "infixButton");
    form.infixButton->setMaximumWidth(200);
    form.infixButton->setAutoDefault(false);
    exprButtons->addWidget(form.validateButton);
    exprButtons->addWidget(form.infixButton);
    exprButtons->addStretch();
    exprLayout->addLayout(exprButtons);
    // The legend is fixed text, not taken from the parser, so a change to the tokens RMacro
    // accepts needs a matching edit here.
    exprLayout->addWidget(expressionLegend(
        exprGroup, "#1,..., #9    %0,...,%9    %t Time    %d Day-of-Year    %x Longitude   %y Latitude    %H Height",
        "+  -  *  /  **  abs  arccos  arccot  arcsin  arctan  ceil  cos  cot  exp  floor  int  ln  min  "
        "max  sin  sqrt  tan  == <= >= != < > & | IFTE  =%0,...,=%9"));
    layout->addWidget(exprGroup);

    layout->addStretch();
    auto* buttons = new QHBoxLayout;
    form.helpButton = makeButton(this, QStringLiteral("Help"), "helpButton");
    form.helpButton->setAutoDefault(false);
    form.saveAsButton = makeButton(this, QStringLiteral("Save As"), "saveAsButton");
    form.saveAsButton->setAutoDefault(false);
    form.okButton = makeButton(this, QStringLiteral("OK"), "okButton");
    form.okButton->setDefault(true);
    form.cancelButton = makeButton(this, QStringLiteral("Cancel"), "cancelButton");
    form.cancelButton->setAutoDefault(false);
    buttons->addWidget(form.helpButton);
    buttons->addWidget(form.saveAsButton);
    buttons->addStretch();
    buttons->addWidget(form.okButton);
    buttons->addWidget(form.cancelButton);
    layout->addLayout(buttons);

    QWidget* order[] = {form.labelEdit,    form.unitsEdit, form.digitsSpinBox, form.definedList,
                        form.choicesList,  form.addButton, form.deleteButton,  form.expressionEdit,
                        form.saveAsButton, form.okButton,  form.cancelButton,  form.helpButton};
    // Starts at 1 because each step links an entry to the one before it: 12 widgets give 11 links.
    for (size_t i = 1; i < sizeof order / sizeof order[0]; ++i)
        setTabOrder(order[i - 1], order[i]);

    enableHelp(form.helpButton, QStringLiteral("IDH_DerivedVarExpression"));

    connect(form.saveAsButton, &QPushButton::clicked, this, &DlgExpression::processSaveAs);
    // The lambda drops the checked flag of clicked, which would otherwise arrive as noMsgBoxIfOk.
    // With the default of false, the button also reports a valid expression.
    connect(form.validateButton, &QPushButton::clicked, this, [this] { processValidate(); });
    connect(form.infixButton, &QPushButton::clicked, this, &DlgExpression::getInfixExpr);
    connect(form.addButton, &QPushButton::clicked, this, &DlgExpression::processAdd);
    // The signal's item argument is dropped; the double click has already made its row current,
    // and processAdd reads that row.
    connect(form.choicesList, &QListWidget::itemDoubleClicked, this, &DlgExpression::processAdd);
    connect(form.deleteButton, &QPushButton::clicked, this, &DlgExpression::processDelete);
    connect(form.definedList, &QListWidget::itemDoubleClicked, this, &DlgExpression::processDelete);
    connect(form.choicesList, &QListWidget::currentRowChanged, this, &DlgExpression::processLBChoices);
    connect(form.definedList, &QListWidget::currentRowChanged, this, &DlgExpression::processLBDefined);
    connect(form.okButton, &QPushButton::clicked, this, &DlgExpression::accept);
    connect(form.cancelButton, &QPushButton::clicked, this, &DlgExpression::reject);

    form.labelEdit->setText(label);
    form.labelEdit->selectAll();
    form.unitsEdit->setText(units);
    // The spin box holds the value within 0 to 8: a caller's 12 shows as 8, and OK then writes 8
    // back.
    form.digitsSpinBox->setValue(digits);

    if (collection) {
        // processAdd looks up the id by the row of the chosen label, so this call and the next
        // must give the same variables in the same order. Check both when changing the flags of
        // either.
        form.choicesList->addItems(collection->dataVarLabels(true, true, false, true));
        ids = collection->dataVarIdList(true, true);
    }

    document = new QTextDocument(this);
    // QPlainTextEdit accepts only a document with this layout, so it must be set before
    // setDocument.
    document->setDocumentLayout(new QPlainTextDocumentLayout(document));
    document->setPlainText(expression);
    form.expressionEdit->setDocument(document);

    // No choice is current yet; processLBChoices enables the button once one is.
    form.addButton->setEnabled(false);
    updateControls();
    form.labelEdit->setFocus();
}

DlgExpression::~DlgExpression()
{
    // The field lets go of the document before the document goes.
    form.expressionEdit->setDocument(nullptr);
}

// Rebuilds the whole list rather than patching it, because a deletion shifts the numbers of all
// later inputs. Row i shows input i + 1: the ids 12 and 7 appear as "#1 ..." and "#2 ...".
void DlgExpression::updateControls()
{
    form.deleteButton->setEnabled(false);
    form.definedList->clear();
    for (int i = 0; i < inputIds->size(); ++i) {
        const int id = inputIds->at(i);
        const QELVariable* var = collection ? collection->dataVar(id) : nullptr;
        // An id the collection doesn't know still gets a row; leaving it out would shift later
        // rows against the vector, and processDelete would remove the wrong input.
        const QString name = var ? toQString(var->fullLabel(false, false)) : QStringLiteral("(variable %1)").arg(id);
        // The name is filled in last, so a "%1" inside a label is not taken for a place marker.
        form.definedList->addItem(QStringLiteral("#%1 %2").arg(i + 1).arg(name));
    }
    // Clearing may leave no current row without a signal.
    form.deleteButton->setEnabled(form.definedList->currentRow() >= 0);
}

// Qt sends row -1 when the list has no current item, which disables the button.
void DlgExpression::processLBChoices(int row)
{
    form.addButton->setEnabled(row >= 0);
}

void DlgExpression::processLBDefined(int row)
{
    form.deleteButton->setEnabled(row >= 0);
}

void DlgExpression::processAdd()
{
    const int row = form.choicesList->currentRow();
    if (row < 0 || row >= ids.size())
        return;
    const int id = ids.at(row);
    // A variable that is already an input is skipped without a message, so adding never gives it a
    // second number.
    if (inputIds->contains(id))
        return;
    // Appending keeps the numbers already used in the expression valid: with two inputs present,
    // the new one becomes #3.
    inputIds->append(id);
    updateControls();
}

void DlgExpression::processDelete()
{
    const int row = form.definedList->currentRow();
    if (row < 0 || row >= inputIds->size())
        return;
    // Later inputs move down by one, but the expression text is not renumbered. With the ids 12
    // and 7, deleting the first makes 7 input #1, and a "#2" left in the text no longer has an
    // input.
    inputIds->remove(row);
    updateControls();
}

// Works in two steps: the RMacro constructor reports syntax errors through status and message,
// then the input numbers in the text are compared with the number of defined inputs. Only MacroErr
// makes the expression invalid; another status passes.
bool DlgExpression::processValidate(bool noMsgBoxIfOk)
{
    const QString text = form.expressionEdit->toPlainText();
    if (text.isEmpty())
        return false;
    QEL::Status status = QEL::NoErr;
    QString message;
    RMacro macro(QString(), QString(), QString(), text, 2, QStringList(), status, message);
    long long undefined = 0;
    // Runs only after a successful parse, so the parser's own message is not overwritten. With two
    // inputs, "#1 #3 +" is reported as "Input #3 is not defined."
    if (status != QEL::MacroErr && RMacro::findUndefinedInput(text, inputIds->size(), &undefined)) {
        status = QEL::MacroErr;
        message = QStringLiteral("Input #%1 is not defined.").arg(undefined);
    }
    if (status == QEL::MacroErr) {
        messageBox(boxParent, QLatin1String(boxTitle), QStringLiteral("Invalid Postfix Expression."), message,
                   QMessageBox::Warning);
        return false;
    }
    if (!noMsgBoxIfOk)
        messageBox(boxParent, QLatin1String(boxTitle), QStringLiteral("Valid Postfix Expression."), message,
                   QMessageBox::Information);
    return true;
}

// An accepted infix dialog replaces the whole text, and setPlainText also clears the undo history;
// cancelling leaves the text alone. The new text is checked later, by Validate, OK or Save As.
void DlgExpression::getInfixExpr()
{
    QString postfix;
    DlgInfixExpression infix(this, &postfix);
    if (infix.exec() == QDialog::Accepted)
        form.expressionEdit->setPlainText(postfix);
}

// Both checks come before the first assignment, so a missing label or expression leaves all four
// of the caller's variables as they were. When both are missing, the message names the label.
bool DlgExpression::retrieveMacro()
{
    const QString name = form.labelEdit->text();
    const QString text = form.expressionEdit->toPlainText();
    if (name.isEmpty() || text.isEmpty()) {
        messageBox(this, QStringLiteral("Information missing"),
                   QStringLiteral("You must enter ") + (name.isEmpty() ? "a label!" : "an expression!"), QString(),
                   QMessageBox::Warning);
        return false;
    }
    label = name;
    units = form.unitsEdit->text();
    digits = form.digitsSpinBox->value();
    expression = text;
    return true;
}

void DlgExpression::accept()
{
    // The order matters: processValidate returns false for an empty text without a word, so
    // retrieveMacro must come first to tell the user what is missing.
    if (!retrieveMacro() || !processValidate(true))
        return;
    RDialog::accept();
}

void DlgExpression::processSaveAs()
{
    // A macro file of an invalid expression would only fail later, when it is used.
    if (!retrieveMacro() || !processValidate(true))
        return;
    // Set only after both checks have passed. No file is written here; the flag leaves that to the
    // caller. Without the pointer, Save As ends just like OK.
    if (saveAsMacro)
        *saveAsMacro = true;
    // Calls the base class directly, since this class's accept would copy and validate everything
    // again.
    RDialog::accept();
}
