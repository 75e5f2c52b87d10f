#include "ui/DlgConfirmation.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QSpacerItem>
#include <QTextEdit>
#include <QVBoxLayout>

namespace {

QPushButton* addButton(QWidget* parent, QHBoxLayout* row, const char* name, const QString& text)
{
    auto* button = new QPushButton(text, parent);
    button->setObjectName(QLatin1String(name));
    button->setAutoDefault(false);
    button->setDefault(false);
    row->addWidget(button);
    return button;
}

} // namespace

DlgConfirmation::DlgConfirmation(QWidget* parent, const QString& title, const QString& text, int* answer)
    : RDialog(parent), answer(answer)
{
    setObjectName(QStringLiteral("DlgConfirmation"));
    resize(511, 225);
    auto* layout = new QVBoxLayout(this);
    layout->setSpacing(6);
    layout->setContentsMargins(11, 11, 11, 11);
    textEdit1 = new QTextEdit(this);
    textEdit1->setObjectName(QStringLiteral("TextEdit1"));
    layout->addWidget(textEdit1);
    layout->addItem(new QSpacerItem(20, 7, QSizePolicy::Minimum, QSizePolicy::Fixed));
    auto* row = new QHBoxLayout;
    row->setSpacing(6);
    pbYes = addButton(this, row, "PBYes", tr("Yes"));
    pbYesToAll = addButton(this, row, "PBYesToAll", tr("Yes to All"));
    pbNo = addButton(this, row, "PBNo", tr("No"));
    pbNoToAll = addButton(this, row, "PBNoToAll", tr("No to All"));
    layout->addLayout(row);
    setTabOrder(pbYes, pbYesToAll);
    setTabOrder(pbYesToAll, pbNo);
    setTabOrder(pbNo, pbNoToAll);
    setTabOrder(pbNoToAll, textEdit1);

    connect(pbYes, &QPushButton::clicked, this, &DlgConfirmation::processYes);
    connect(pbYesToAll, &QPushButton::clicked, this, &DlgConfirmation::processYesToAll);
    connect(pbNo, &QPushButton::clicked, this, &DlgConfirmation::processNo);
    connect(pbNoToAll, &QPushButton::clicked, this, &DlgConfirmation::processNoToAll);

    setWindowTitle(title);
    textEdit1->insertPlainText(text);
    // Greyed: neither edited nor selected.
    textEdit1->setEnabled(false);
}

void DlgConfirmation::answerWith(int value)
{
    if (answer)
        *answer = value;
}

void DlgConfirmation::processYes()
{
    answerWith(Yes);
    accept();
}

void DlgConfirmation::processYesToAll()
{
    answerWith(YesToAll);
    accept();
}

void DlgConfirmation::processNo()
{
    answerWith(No);
    accept();
}

void DlgConfirmation::processNoToAll()
{
    answerWith(NoToAll);
    accept();
}

void DlgConfirmation::reject()
{
    answerWith(Closed);
    RDialog::reject();
}
