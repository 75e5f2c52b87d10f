#include "dialogs/selection/ScanDialogs.h"

#include "collops/ProcessActions.h"
#include "util/host/RMainWindowServices.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

QPushButton* addButton(QWidget* parent, QHBoxLayout* row, const QString& text, const char* name, bool isDefault)
{
    auto* button = new QPushButton(text, parent);
    button->setObjectName(QLatin1String(name));
    button->setAutoDefault(isDefault);
    button->setDefault(isDefault);
    row->addWidget(button);
    return button;
}

QLabel* messageLabel(QWidget* parent, const QString& text, const char* name)
{
    auto* label = new QLabel(text, parent);
    label->setObjectName(QLatin1String(name));
    label->setTextFormat(Qt::PlainText);
    label->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    label->setWordWrap(true);
    return label;
}

} // namespace

ButtonRow scanOkCancelRow(QWidget* parent, const char* cancelName)
{
    const ButtonRow row = okCancelRow(parent);
    row.ok->setObjectName(QStringLiteral("PBOK"));
    row.cancel->setObjectName(QLatin1String(cancelName));
    return row;
}

ScanDecisionDialog::ScanDecisionDialog(QWidget* parent, const QString& title, int* applyTo, int* x, int* y,
                                       const QString& text)
    : RDialog(parent), applyTo(applyTo), x(x), y(y), text(text)
{
    setWindowTitle(title);
    auto* layout = new QVBoxLayout(this);
    layout->setSpacing(6);
    layout->setContentsMargins(11, 11, 11, 11);
    tlInfo = messageLabel(this, text, "tlInfo");
    layout->addWidget(tlInfo);
    choiceGrid = new QGridLayout;
    choiceGrid->setSpacing(6);
    layout->addLayout(choiceGrid);
    layout->addStretch();

    auto* row = new QHBoxLayout;
    pbApply = addButton(this, row, QStringLiteral("Apply"), "PBApply", false);
    pbApplyToAll = addButton(this, row, QStringLiteral("Apply to All"), "PBApplyToAll", false);
    pbKeep = addButton(this, row, QStringLiteral("Keep"), "PBKeep", true);
    pbCancel = addButton(this, row, QStringLiteral("Cancel"), "PBCancel", false);
    layout->addLayout(row);
    connect(pbApply, &QPushButton::clicked, this, &ScanDecisionDialog::processApply);
    connect(pbApplyToAll, &QPushButton::clicked, this, &ScanDecisionDialog::processApplyToAll);
    connect(pbKeep, &QPushButton::clicked, this, &ScanDecisionDialog::processKeep);
    connect(pbCancel, &QPushButton::clicked, this, &ScanDecisionDialog::reject);
    // Room for a station's identification on one line.
    setMinimumWidth(540);
    if (x && y)
        move(*x, *y);
}

void ScanDecisionDialog::orderTabs(const QList<QWidget*>& controls)
{
    QList<QWidget*> order = controls;
    order << pbApply << pbApplyToAll << pbKeep << pbCancel;
    for (int i = 1; i < order.size(); ++i)
        setTabOrder(order[i - 1], order[i]);
}

int ScanDecisionDialog::exec()
{
    if (appWin() && appWin()->isBatchMode()) {
        QDialog::reject();
        return result();
    }
    return RDialog::exec();
}

void ScanDecisionDialog::retrieve()
{
    if (x)
        *x = pos().x();
    if (y)
        *y = pos().y();
}

void ScanDecisionDialog::decide(int scope)
{
    retrieve();
    if (applyTo)
        *applyTo = scope;
    QDialog::accept();
}

void ScanDecisionDialog::processApply()
{
    decide(QEL::ApplyThis);
}

void ScanDecisionDialog::processApplyToAll()
{
    decide(QEL::ApplyAll);
}

void ScanDecisionDialog::processKeep()
{
    decide(QEL::ApplyLeave);
}

void ScanDecisionDialog::reject()
{
    decide(QEL::ApplyCancel);
}

ScanResultsDialog::ScanResultsDialog(QWidget* parent, const QString& title, const QString& text,
                                     const QString& viewText, const QString& inspectText, bool* viewList, bool* inspect,
                                     bool inspectEnabled)
    : RDialog(parent), text(text), viewList(viewList), inspect(inspect)
{
    setWindowTitle(title);
    auto* layout = new QVBoxLayout(this);
    layout->setSpacing(6);
    layout->setContentsMargins(11, 11, 11, 11);
    textLabel1 = messageLabel(this, text, "TextLabel1");
    layout->addWidget(textLabel1);
    checkBox1 = new QCheckBox(viewText, this);
    checkBox1->setObjectName(QStringLiteral("CheckBox1"));
    checkBox1->setChecked(viewList && *viewList);
    layout->addWidget(checkBox1);
    checkBox2 = new QCheckBox(inspectText, this);
    checkBox2->setObjectName(QStringLiteral("CheckBox2"));
    // A choice not offered is never shown as made.
    const bool offered = inspect && inspectEnabled;
    checkBox2->setChecked(offered && *inspect);
    checkBox2->setEnabled(offered);
    layout->addWidget(checkBox2);
    layout->addStretch();

    const ButtonRow row = scanOkCancelRow(this, "pbCancel");
    pbOK = row.ok;
    pbCancel = row.cancel;
    layout->addLayout(row.layout);
    setMinimumWidth(380);
    setTabOrder(checkBox1, checkBox2);
    setTabOrder(checkBox2, pbOK);
    setTabOrder(pbOK, pbCancel);
    connect(pbOK, &QPushButton::clicked, this, &ScanResultsDialog::accept);
    connect(pbCancel, &QPushButton::clicked, this, &ScanResultsDialog::reject);
}

void ScanResultsDialog::accept()
{
    if (viewList)
        *viewList = checkBox1->isChecked();
    if (inspect)
        *inspect = checkBox2->isChecked();
    RDialog::accept();
}
