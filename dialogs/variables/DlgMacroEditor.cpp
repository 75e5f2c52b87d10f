/*
 * Edits a macro file: label, units, digits, comments, input variables and a postfix expression.
 * The input list is changed directly in currentMacro by processAdd and processDelete, while the
 * other fields stay in the widgets until retrieveMacro collects them for saving. Saving runs
 * through retrieveMacro, processValidate and a file dialog before anything is written. Edits set
 * the window's modified mark, a successful save clears it, and reject reads it to decide whether
 * to ask before closing.
 */
#include "dialogs/variables/DlgMacroEditor.h"

#include "derived/RMacro.h"
#include "dialogs/variables/DlgInfixExpression.h"
#include "dialogs/variables/ExpressionLegend.h"
#include "ui/ListFont.h"
#include "ui/RStandardDialogs.h"
#include "util/FilePaths.h"
#include "util/host/RMainWindowServices.h"

#include <QDir>
#include <QFrame>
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

const char* const markupTip = "~$   Switches to Symbol font (Greek symbols)\n"
                              "~#   Switches to normal text font\n"
                              "~%   Produces per mille character\n"
                              "~^   Next character drawn as superscript\n"
                              "~_   Next character drawn as subscript\n";
const char* const macroFilter = "QEL Macro Files (*.mac)";

// Auto-default is switched off, so Enter does not press one of these buttons just because it has
// the focus; the constructor makes Close the default button itself.
QPushButton* makeButton(QWidget* parent, const QString& text, const char* name)
{
    auto* button = new QPushButton(text, parent);
    button->setObjectName(QLatin1String(name));
    button->setAutoDefault(false);
    return button;
}

// The buddy receives the focus when the letter marked with & in the text is pressed with Alt. It
// has to exist already, so the fields are created before their labels.
QLabel* makeLabel(QWidget* parent, const QString& text, const char* name, QWidget* buddy)
{
    auto* caption = new QLabel(text, parent);
    caption->setObjectName(QLatin1String(name));
    caption->setBuddy(buddy);
    return caption;
}

// A QPlainTextEdit accepts only documents with a QPlainTextDocumentLayout, and a fresh
// QTextDocument does not have one. The owner deletes the document.
QTextDocument* plainDocument(QObject* owner)
{
    auto* document = new QTextDocument(owner);
    document->setDocumentLayout(new QPlainTextDocumentLayout(document));
    return document;
}

} // namespace

DlgMacroEditor::DlgMacroEditor(QWidget* parent, const QString& path, bool isNew)
    : RDialog(parent), boxParent(parent), filePath(path), isNew(isNew)
{
    setObjectName(QStringLiteral("DlgMacroEditor"));
    setWindowTitle(QStringLiteral("Macro Editor"));
    resize(760, 814);
    auto* layout = new QVBoxLayout(this);
    layout->setSpacing(6);
    layout->setContentsMargins(11, 11, 11, 11);

    auto* fields = new QGroupBox(this);
    fields->setObjectName(QStringLiteral("fieldsGroup"));
    auto* fieldGrid = new QGridLayout(fields);
    form.labelEdit = new QLineEdit(fields);
    form.labelEdit->setObjectName(QStringLiteral("labelEdit"));
    form.unitsEdit = new QLineEdit(fields);
    form.unitsEdit->setObjectName(QStringLiteral("unitsEdit"));
    form.digitsSpinBox = new QSpinBox(fields);
    form.digitsSpinBox->setObjectName(QStringLiteral("digitsSpinBox"));
    // The spin box forces values into this range: a macro with 10 decimals would be shown, and
    // then saved, with 8.
    form.digitsSpinBox->setRange(0, 8);
    fieldGrid->addWidget(makeLabel(fields, QStringLiteral("&Label"), "labelLabel", form.labelEdit), 0, 0);
    fieldGrid->addWidget(makeLabel(fields, QStringLiteral("&Units"), "unitsLabel", form.unitsEdit), 0, 1);
    fieldGrid->addWidget(makeLabel(fields, QStringLiteral("D&igits"), "digitsLabel", form.digitsSpinBox), 0, 2);
    fieldGrid->addWidget(form.labelEdit, 1, 0);
    fieldGrid->addWidget(form.unitsEdit, 1, 1);
    fieldGrid->addWidget(form.digitsSpinBox, 1, 2);
    fieldGrid->setColumnStretch(0, 3);
    fieldGrid->setColumnStretch(1, 2);
    layout->addWidget(fields);

    auto* comments = new QGroupBox(QStringLiteral("Comments"), this);
    comments->setObjectName(QStringLiteral("commentsGroup"));
    auto* commentsLayout = new QVBoxLayout(comments);
    form.commentsEdit = new QPlainTextEdit(comments);
    form.commentsEdit->setObjectName(QStringLiteral("commentsEdit"));
    form.commentsEdit->setMaximumHeight(100);
    form.commentsEdit->setTabChangesFocus(true);
    commentsLayout->addWidget(form.commentsEdit);
    layout->addWidget(comments);

    auto* inputs = new QGroupBox(QStringLiteral("Input Variables"), this);
    inputs->setObjectName(QStringLiteral("inputGroup"));
    auto* inputGrid = new QGridLayout(inputs);
    form.definedList = new QListWidget(inputs);
    form.definedList->setObjectName(QStringLiteral("definedList"));
    form.definedList->setFont(listFont());
    form.definedList->setMaximumHeight(140);
    form.definedList->setSelectionMode(QAbstractItemView::SingleSelection);
    form.newInputEdit = new QLineEdit(inputs);
    form.newInputEdit->setObjectName(QStringLiteral("newInputEdit"));
    form.addButton = makeButton(inputs, QStringLiteral("<<"), "addButton");
    form.deleteButton = makeButton(inputs, QStringLiteral(">>"), "deleteButton");
    inputGrid->addWidget(makeLabel(inputs, QStringLiteral("&Defined"), "definedLabel", form.definedList), 0, 0);
    inputGrid->addWidget(form.definedList, 1, 0, 2, 1);
    inputGrid->addWidget(makeLabel(inputs, QStringLiteral("&New"), "newInputLabel", form.newInputEdit), 0, 2);
    inputGrid->addWidget(form.addButton, 1, 1, Qt::AlignTop);
    inputGrid->addWidget(form.newInputEdit, 1, 2, Qt::AlignTop);
    inputGrid->addWidget(form.deleteButton, 2, 1, Qt::AlignTop);
    inputGrid->setColumnStretch(0, 3);
    inputGrid->setColumnStretch(2, 2);
    layout->addWidget(inputs);

    auto* exprGroup = new QGroupBox(QStringLiteral("Expression in Postfix Notation"), this);
    exprGroup->setObjectName(QStringLiteral("expressionGroup"));
    auto* exprLayout = new QVBoxLayout(exprGroup);
    form.expressionEdit = new QPlainTextEdit(exprGroup);
    form.expressionEdit->setObjectName(QStringLiteral("expressionEdit"));
    form.expressionEdit->setTabChangesFocus(true);
    exprLayout->addWidget(form.expressionEdit);
    auto* exprButtons = new QHBoxLayout;
    form.validateButton = makeButton(exprGroup, QStringLiteral("Validate"), "validateButton");
    form.validateButton->setMaximumWidth(120);
    form.infixButton = makeButton(exprGroup, QStringLiteral("Enter Infix Expression"), "infixButton");
    form.infixButton->setMaximumWidth(200);
    exprButtons->addWidget(form.validateButton);
    exprButtons->addWidget(form.infixButton);
    exprButtons->addStretch();
    exprLayout->addLayout(exprButtons);
    exprLayout->addWidget(expressionLegend(
        exprGroup, "#1,..., #9    %0,...,%9    %t Time    %d Day-of-Year    %x Longitude    %y Latitude    %H Height",
        "+  -  *  /  **  abs  arccos  arccot  arcsin  arctan  ceil  cos  cot  exp  floor  int  ln  min  "
        "max  sin  sqrt  tan  == <= >= != < > & | IFTE =%0,...,=%9"));
    layout->addWidget(exprGroup);

    layout->addStretch();
    auto* buttons = new QHBoxLayout;
    form.helpButton = makeButton(this, QStringLiteral("Help"), "helpButton");
    form.saveAsButton = makeButton(this, QStringLiteral("Save As"), "saveAsButton");
    form.closeButton = makeButton(this, QStringLiteral("Close"), "closeButton");
    form.closeButton->setDefault(true);
    buttons->addWidget(form.helpButton);
    buttons->addWidget(form.saveAsButton);
    buttons->addStretch();
    buttons->addWidget(form.closeButton);
    layout->addLayout(buttons);

    QWidget* order[] = {form.labelEdit,      form.unitsEdit,    form.digitsSpinBox, form.commentsEdit,
                        form.definedList,    form.newInputEdit, form.addButton,     form.deleteButton,
                        form.expressionEdit, form.closeButton,  form.helpButton};
    // Dividing the sizes gives the number of entries, so a widget added to the array joins the tab
    // order without further changes.
    for (size_t i = 1; i < sizeof order / sizeof order[0]; ++i)
        setTabOrder(order[i - 1], order[i]);

    form.labelEdit->setToolTip(QLatin1String(markupTip));
    form.unitsEdit->setToolTip(QLatin1String(markupTip));
    enableHelp(form.helpButton, QStringLiteral("IDH_MacroEditor"));

    connect(form.saveAsButton, &QPushButton::clicked, this, &DlgMacroEditor::processSave);
    // The lambda calls with the default argument; a direct connection would pass the button's
    // checked flag as noMsgBoxIfOk.
    connect(form.validateButton, &QPushButton::clicked, this, [this] { processValidate(); });
    connect(form.infixButton, &QPushButton::clicked, this, &DlgMacroEditor::getInfixExpr);
    connect(form.addButton, &QPushButton::clicked, this, &DlgMacroEditor::processAdd);
    connect(form.deleteButton, &QPushButton::clicked, this, &DlgMacroEditor::processDelete);
    connect(form.newInputEdit, &QLineEdit::textChanged, this, &DlgMacroEditor::processLBChoices);
    // A double click deletes through the same slot as the button, but does not trigger the
    // button's connection to processModified.
    connect(form.definedList, &QListWidget::itemDoubleClicked, this, &DlgMacroEditor::processDelete);
    connect(form.definedList, &QListWidget::itemSelectionChanged, this, &DlgMacroEditor::processLBDefined);
    connect(form.closeButton, &QPushButton::clicked, this, &DlgMacroEditor::reject);

    // A new macro starts from an empty object, and the path then serves just for the title and as
    // the suggestion when saving.
    currentMacro = std::make_unique<RMacro>();
    if (!isNew)
        currentMacro->read(filePath);

    // Both documents have to exist before showMacro, which fills them and hands them to the
    // fields.
    commentsDocument = plainDocument(this);
    expressionDocument = plainDocument(this);
    showMacro();
    form.labelEdit->selectAll();
    form.labelEdit->setFocus();

    // Connected only now, so that filling the fields marks nothing.
    connect(form.labelEdit, &QLineEdit::textChanged, this, &DlgMacroEditor::processModified);
    connect(form.unitsEdit, &QLineEdit::textChanged, this, &DlgMacroEditor::processModified);
    connect(form.digitsSpinBox, QOverload<int>::of(&QSpinBox::valueChanged), this, &DlgMacroEditor::processModified);
    // Listens to the documents rather than the fields, so text set by getInfixExpr counts as a
    // change too.
    connect(expressionDocument, &QTextDocument::contentsChanged, this, &DlgMacroEditor::processModified);
    connect(commentsDocument, &QTextDocument::contentsChanged, this, &DlgMacroEditor::processModified);
    // Qt calls the slots of a signal in the order of connection, so processAdd and processDelete
    // have run before the mark is set.
    connect(form.addButton, &QPushButton::clicked, this, &DlgMacroEditor::processModified);
    connect(form.deleteButton, &QPushButton::clicked, this, &DlgMacroEditor::processModified);
}

// Child objects are destroyed later, in the base class, so both fields still exist here.
DlgMacroEditor::~DlgMacroEditor()
{
    // The fields let go of the documents before the documents go.
    form.expressionEdit->setDocument(nullptr);
    form.commentsEdit->setDocument(nullptr);
}

// Qt shows the [*] as an asterisk while the window is marked as modified and hides it otherwise.
// For a file depth.mac the title is "Macro Editor - depth.mac", with the asterisk after it once
// something has changed.
void DlgMacroEditor::showTitle()
{
    QString dir, name;
    decomposePath(filePath, dir, name);
    setWindowTitle(QStringLiteral("Macro Editor - ") + name + QStringLiteral("[*]"));
}

void DlgMacroEditor::showMacro()
{
    showTitle();
    form.labelEdit->setText(currentMacro->name);
    form.unitsEdit->setText(currentMacro->units);
    form.digitsSpinBox->setValue(currentMacro->decimalCount);
    showInpVar();
    // Nothing has been typed or selected yet. From here on processLBChoices and processLBDefined
    // switch these buttons.
    form.addButton->setEnabled(false);
    form.deleteButton->setEnabled(false);
    expressionDocument->setPlainText(currentMacro->expression);
    form.expressionEdit->setDocument(expressionDocument);
    commentsDocument->setPlainText(currentMacro->description);
    form.commentsEdit->setDocument(commentsDocument);
}

// Rebuilds the list with the numbers by which the expression refers to the inputs: index 0 is #1.
// The number is just the position, so removing the second of three inputs turns #3 into #2. The
// expression text is not adapted, and a #3 left in it is then reported as undefined.
void DlgMacroEditor::showInpVar()
{
    form.definedList->clear();
    const QStringList& labels = currentMacro->inputLabels;
    for (int i = 0; i < labels.size(); ++i) {
        // The item adds itself to the list given as its parent. The label is filled in last, so a
        // percent sign in it is not taken for a placeholder.
        auto* item = new QListWidgetItem(QStringLiteral("#%1 %2").arg(i + 1).arg(labels.at(i)), form.definedList);
        item->setToolTip(QStringLiteral("Double-Click item to remove it from the list."));
    }
}

void DlgMacroEditor::processLBChoices()
{
    form.addButton->setEnabled(!form.newInputEdit->text().isEmpty());
}

void DlgMacroEditor::processLBDefined()
{
    QListWidgetItem* current = form.definedList->currentItem();
    // The current item can be unselected, so being current is not enough to allow a deletion.
    form.deleteButton->setEnabled(current && current->isSelected());
}

void DlgMacroEditor::processAdd()
{
    currentMacro->inputLabels.append(form.newInputEdit->text().trimmed());
    showInpVar();
    // Clearing the field fires textChanged, and processLBChoices then disables the Add button
    // again.
    form.newInputEdit->clear();
}

void DlgMacroEditor::processDelete()
{
    // The row has to be read before showInpVar, which clears the list and with it the current row.
    // It is -1 if there is none.
    const int row = form.definedList->currentRow();
    if (row >= 0 && row < currentMacro->inputLabels.size())
        currentMacro->inputLabels.removeAt(row);
    showInpVar();
    // The rebuilt list has no selected item, so this disables the Delete button.
    processLBDefined();
    // A double click comes here without the button's own mark.
    processModified();
}

void DlgMacroEditor::processModified()
{
    setWindowModified(true);
}

// Checks the expression as it stands in the field and reports the result. An empty field gives
// false without a message. With noMsgBoxIfOk set, success stays silent, which is how fileSaveAs
// uses it.
bool DlgMacroEditor::processValidate(bool noMsgBoxIfOk)
{
    const QString text = form.expressionEdit->toPlainText();
    if (text.isEmpty())
        return false;
    QEL::Status status = QEL::NoErr;
    QString message;
    // A temporary macro takes the trial, so currentMacro keeps its contents whatever the outcome.
    RMacro probe(QString(), QString(), QString(), text, 2, QStringList(), status, message);
    long long undefined = 0;
    // The probe has no input labels, so the inputs are checked separately, and only if the syntax
    // passed. With two inputs defined, an expression using #3 yields "Input #3 is not defined."
    if (status != QEL::MacroErr && RMacro::findUndefinedInput(text, currentMacro->inputLabels.size(), &undefined)) {
        status = QEL::MacroErr;
        message = QStringLiteral("Input #%1 is not defined.").arg(undefined);
    }
    const QString title = QStringLiteral("Macro Derived Variable");
    if (status == QEL::MacroErr) {
        messageBox(boxParent, title, QStringLiteral("Invalid Postfix Expression."), message, QMessageBox::Warning);
        return false;
    }
    if (!noMsgBoxIfOk)
        messageBox(boxParent, title, QStringLiteral("Valid Postfix Expression."), message, QMessageBox::Information);
    return true;
}

// An accepted translation replaces the whole expression instead of being inserted into it; after
// Cancel the field is untouched.
void DlgMacroEditor::getInfixExpr()
{
    QString postfix;
    DlgInfixExpression infix(this, &postfix);
    if (infix.exec() == QDialog::Accepted)
        form.expressionEdit->setPlainText(postfix);
}

// Moves the fields into currentMacro and compiles the expression, with a message at the first
// problem. The fields are stored along the way, so after a failure currentMacro may already hold
// the new label and units. The file is not affected, because fileSaveAs stops on false. Input
// labels need no collecting, as they are kept in currentMacro all the time.
bool DlgMacroEditor::retrieveMacro()
{
    const QString title = QStringLiteral("Macro");
    if (form.labelEdit->text().isEmpty()) {
        messageBox(this, title, QStringLiteral("You must enter a label!"), QString(), QMessageBox::Warning);
        return false;
    }
    currentMacro->name = form.labelEdit->text();
    currentMacro->units = form.unitsEdit->text();
    currentMacro->decimalCount = form.digitsSpinBox->value();
    currentMacro->description = form.commentsEdit->toPlainText();
    const QString text = form.expressionEdit->toPlainText();
    if (text.isEmpty()) {
        messageBox(this, title, QStringLiteral("You must enter an expression!"), QString(), QMessageBox::Warning);
        return false;
    }
    currentMacro->expression = text;
    QString message;
    // Stricter than processValidate: every status other than NoErr stops the save, not just
    // MacroErr.
    QEL::Status status = currentMacro->compile(message);
    long long undefined = 0;
    if (status == QEL::NoErr && RMacro::findUndefinedInput(text, currentMacro->inputLabels.size(), &undefined)) {
        status = QEL::MacroErr;
        message = QStringLiteral("Input #%1 is not defined.").arg(undefined);
    }
    if (status != QEL::NoErr) {
        messageBox(this, title, QStringLiteral("Syntax error in expression!\n\n") + message, QString(),
                   QMessageBox::Warning);
        return false;
    }
    return true;
}

// Every save asks for a file name. The result says whether the file was written, which reject
// relies on.
bool DlgMacroEditor::processSave()
{
    return fileSaveAs();
}

bool DlgMacroEditor::fileSaveAs()
{
    // The order matters: write() saves currentMacro, so the fields have to be collected and found
    // valid first.
    if (!retrieveMacro() || !processValidate(true))
        return false;
    // The dialog works on a copy, so cancelling it leaves filePath as it was.
    QString chosen = filePath;
    const QString caption = QStringLiteral("Save QEL macro");
    const QString filter = QLatin1String(macroFilter);
    bool ok = false;
    // Without a main window the file dialog gets this dialog as its parent.
    if (RMainWindowServices* window = appWin())
        ok = getFileNameDlg(window, caption, 3, filter, QString(), chosen, true, QString());
    else
        ok = getFileNameDlg(caption, 3, filter, this, QString(), chosen, true, QString(), nullptr);
    if (!ok)
        return false;
    // A file that was not written keeps the old name and the mark, so that Close still asks.
    if (currentMacro->write(chosen) != QEL::NoErr) {
        messageBox(this, QStringLiteral("Macro"),
                   QStringLiteral("The macro file %1 could not be written.").arg(QDir::toNativeSeparators(chosen)),
                   QString(), QMessageBox::Warning);
        return false;
    }
    // Happens after the file is written, and before showTitle, which takes the name from filePath.
    filePath = chosen;
    setWindowModified(false);
    showTitle();
    return true;
}

// Cancel keeps the editor open, and so does Yes when the save fails or its file dialog is
// cancelled, so no edits are lost that way. Any other answer closes without saving. Closing after
// a successful save also counts as rejected, so the dialog's result does not tell the caller
// whether a file was written.
void DlgMacroEditor::reject()
{
    if (isWindowModified()) {
        const int answer = yesNoQuery(this, QStringLiteral("Save Macro"),
                                      QStringLiteral("Do you want to save your changes?"), nullptr, true);
        if (answer == QMessageBox::Cancel)
            return;
        if (answer == QMessageBox::Yes && !processSave())
            return;
    }
    RDialog::reject();
}
