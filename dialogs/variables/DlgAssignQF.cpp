/*
 * Lets the user pick one quality flag of a scheme and, when asked, a condition on the flag that a
 * sample already has. The constructor fills the form and connects it last, enableOKButton and
 * enableCB react to the user's choices, and accept copies the current positions through the
 * caller's pointers. assignQFDialog wraps this in one call: it remembers the incoming values,
 * makes its own window the installed one while the dialog runs, checks the answer and puts the old
 * values back when there is no usable one. The pointers must stay valid until exec has returned.
 */
#include "dialogs/variables/DlgAssignQF.h"

#include "ui/ListFont.h"
#include "util/host/RMainWindowServices.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

DlgAssignQF::DlgAssignQF(QWidget* parent, const QString& text, const QELQualityFlagSet& scheme, int preset,
                         int* newFlag, int* condition, int* compareFlag, bool showConditions)
    : RDialog(parent), text(text), scheme(scheme), preset(preset), newFlag(newFlag), condition(condition),
      compareFlag(compareFlag), showConditions(showConditions)
{
    setObjectName(QStringLiteral("DlgAssignQF"));
    setWindowTitle(QStringLiteral("Assign Quality Flags"));
    resize(340, 370);
    auto* grid = new QGridLayout(this);
    grid->setSpacing(6);
    grid->setContentsMargins(11, 11, 11, 11);
    auto* column = new QVBoxLayout;
    grid->addLayout(column, 0, 0);

    form.tlNewQF = new QLabel(QStringLiteral("Select new quality flag for"), this);
    form.tlNewQF->setObjectName(QStringLiteral("tlNewQF"));
    column->addWidget(form.tlNewQF);
    form.tlVarName = new QLabel(text, this);
    form.tlVarName->setObjectName(QStringLiteral("tlVarName"));
    column->addWidget(form.tlVarName);
    column->addSpacing(6);
    form.lwFlags = new QListWidget(this);
    form.lwFlags->setObjectName(QStringLiteral("lwFlags"));
    form.lwFlags->setFont(listFont());
    column->addWidget(form.lwFlags);
    column->addSpacing(6);
    form.tlSmplSpec = new QLabel(QStringLiteral("Assign to samples with ..."), this);
    form.tlSmplSpec->setObjectName(QStringLiteral("tlSmplSpec"));
    column->addWidget(form.tlSmplSpec);
    auto* conditionRow = new QHBoxLayout;
    form.cbLogic = new QComboBox(this);
    form.cbLogic->setObjectName(QStringLiteral("cbLogic"));
    conditionRow->addWidget(form.cbLogic);
    form.cbValue = new QComboBox(this);
    form.cbValue->setObjectName(QStringLiteral("cbValue"));
    conditionRow->addWidget(form.cbValue);
    conditionRow->addStretch();
    column->addLayout(conditionRow);
    column->addSpacing(6);
    auto* buttonRow = new QHBoxLayout;
    buttonRow->addStretch();
    form.okButton = new QPushButton(QStringLiteral("OK"), this);
    form.okButton->setObjectName(QStringLiteral("okButton"));
    form.okButton->setDefault(true);
    buttonRow->addWidget(form.okButton);
    form.cancelButton = new QPushButton(QStringLiteral("Cancel"), this);
    form.cancelButton->setObjectName(QStringLiteral("cancelButton"));
    // A dialog button is auto-default unless told otherwise, so with the focus on Cancel the Enter
    // key would press it instead of OK.
    form.cancelButton->setAutoDefault(false);
    buttonRow->addWidget(form.cancelButton);
    column->addLayout(buttonRow);

    // accept hands out the row number as the position in the scheme, so this list must keep the
    // order of the scheme and must not be sorted.
    form.lwFlags->addItems(scheme.descriptions());
    // The preset is made before the list is connected, so that it does not count as a choice.
    if (preset >= 0)
        form.lwFlags->setCurrentRow(preset);
    form.cbValue->addItems(scheme.values());
    // The condition opens at item 0, which needs no comparison flag, and no signal is connected
    // yet that would hide the box.
    form.cbValue->hide();
    // The item order is the condition code: 0 any, 1 equal, 2 not equal. enableCB and the range
    // check in assignQFDialog rely on these numbers.
    form.cbLogic->addItems(
        {QStringLiteral("any QF value"), QStringLiteral("QF value equal"), QStringLiteral("QF value not equal")});
    form.cbLogic->setCurrentIndex(0);
    form.okButton->setEnabled(false);
    if (!showConditions) {
        form.tlSmplSpec->hide();
        form.cbLogic->hide();
        form.cbValue->hide();
    }

    connect(form.okButton, &QPushButton::clicked, this, &DlgAssignQF::accept);
    connect(form.cancelButton, &QPushButton::clicked, this, &DlgAssignQF::reject);
    connect(form.lwFlags, &QListWidget::itemSelectionChanged, this, &DlgAssignQF::enableOKButton);
    // A double click goes to accept directly and does not depend on the state of the OK button.
    connect(form.lwFlags, &QListWidget::doubleClicked, this, &DlgAssignQF::accept);
    connect(form.cbLogic, QOverload<int>::of(&QComboBox::currentIndexChanged), this, &DlgAssignQF::enableCB);
}

void DlgAssignQF::enableOKButton()
{
    form.okButton->setEnabled(true);
}

void DlgAssignQF::enableCB(int index)
{
    // Hidden with the whole condition row, the box stays hidden.
    form.cbValue->setVisible(showConditions && (index == 1 || index == 2));
}

void DlgAssignQF::accept()
{
    // Each result is optional here and a null pointer is skipped. The comparison position is
    // written even for condition 0, so a caller has to look at the condition before using it.
    if (newFlag)
        *newFlag = form.lwFlags->currentRow();
    if (compareFlag)
        *compareFlag = form.cbValue->currentIndex();
    if (condition)
        *condition = form.cbLogic->currentIndex();
    RDialog::accept();
}

// The window's default lives beside the dialog, so that code below the dialogs asks for a flag
// through the window alone.
bool RMainWindowServices::assignQFDialog(const QString& text, const QELQualityFlagSet& scheme, int preset, int* newFlag,
                                         int* condition, int* compareFlag, bool showConditions)
{
    if (!newFlag || !compareFlag)
        return false;
    // Kept because accept writes straight into the caller's variables, before the answer has been
    // checked below.
    const int flag = *newFlag, compare = *compareFlag;
    const int cond = condition ? *condition : 0;
    // The dialog is answered by the window it is asked of.
    RMainWindowServices* previous = installed();
    install(this);
    bool chosen = false;
    {
        // The inner block ends the dialog's life before the previous window is installed again.
        DlgAssignQF dialog(mainWidget(), text, scheme, preset, newFlag, condition, compareFlag, showConditions);
        // Accepted alone is not enough: without a current row accept stores -1. In a scheme of 4
        // flags only the positions 0 to 3 pass.
        chosen = dialog.exec() == QDialog::Accepted && *newFlag >= 0 && *newFlag < scheme.size()
            && (!condition || (*condition >= 0 && *condition <= 2));
    }
    install(previous);
    if (chosen)
        return true;
    *newFlag = flag;
    *compareFlag = compare;
    if (condition)
        *condition = cond;
    return false;
}
