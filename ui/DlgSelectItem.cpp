#include "ui/DlgSelectItem.h"

#include "ui/ListFont.h"
#include "ui/RSearchBox.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

DlgSelectItem::DlgSelectItem(QWidget* parent, const QString& title, const QString& label, const QStringList& items,
                             int* index, int width, int height)
    : RDialog(parent), index(index)
{
    setObjectName(QStringLiteral("DlgSelectItem"));
    setWindowTitle(QStringLiteral("stdListBox"));
    resize(480, 520);
    auto* layout = new QVBoxLayout(this);
    layout->setSpacing(6);
    layout->setContentsMargins(11, 11, 11, 11);

    auto* labelRow = new QHBoxLayout;
    form.txtLabel = new QLabel(QStringLiteral("TextLabel"), this);
    form.txtLabel->setObjectName(QStringLiteral("txtLabel"));
    labelRow->addWidget(form.txtLabel);
    labelRow->addStretch();
    form.searchBox = new RSearchBox(this);
    form.searchBox->setObjectName(QStringLiteral("searchBox"));
    labelRow->addWidget(form.searchBox);
    layout->addLayout(labelRow);

    form.listWidget = new QListWidget(this);
    form.listWidget->setObjectName(QStringLiteral("listWidget"));
    form.listWidget->setFont(listFont());
    layout->addWidget(form.listWidget);

    form.buttonRow = new QHBoxLayout;
    form.buttonRow->addStretch();
    form.okButton = new QPushButton(QStringLiteral("OK"), this);
    form.okButton->setObjectName(QStringLiteral("okButton"));
    form.okButton->setDefault(true);
    form.buttonRow->addWidget(form.okButton);
    form.cancelButton = new QPushButton(QStringLiteral("Cancel"), this);
    form.cancelButton->setObjectName(QStringLiteral("cancelButton"));
    form.cancelButton->setAutoDefault(false);
    form.buttonRow->addWidget(form.cancelButton);
    layout->addLayout(form.buttonRow);
    connect(form.okButton, &QPushButton::clicked, this, &DlgSelectItem::accept);
    connect(form.cancelButton, &QPushButton::clicked, this, &DlgSelectItem::reject);

    connect(form.listWidget, &QListWidget::clicked, this, &DlgSelectItem::processClick);
    connect(form.listWidget, &QListWidget::doubleClicked, this, &DlgSelectItem::accept);
    connect(form.searchBox, &RSearchBox::searchTextChanged, this, &DlgSelectItem::performSearch);
    connect(form.searchBox, &RSearchBox::nextMatchClicked, this, &DlgSelectItem::findNextMatch);
    connect(form.searchBox, &RSearchBox::previousMatchClicked, this, &DlgSelectItem::findPreviousMatch);

    if (parent)
        centeredResize(parent, width, height);
    else
        resize(width, height);
    setWindowTitle(title);
    form.txtLabel->setText(label);
    form.listWidget->clear();
    form.listWidget->addItems(items);

    presetRow = index ? *index : -1;
    if (presetRow >= 0)
        form.listWidget->setCurrentRow(presetRow);
    enableOK(presetRow >= 0);
}

void DlgSelectItem::setCurrentRow(int row)
{
    form.listWidget->setCurrentRow(row);
    enableOK(row >= 0);
}

void DlgSelectItem::accept()
{
    const int row = form.listWidget->currentRow();
    if (index)
        *index = row;
    if (row < 0)
        reject();
    else
        RDialog::accept();
}

void DlgSelectItem::enableOK(bool on)
{
    form.okButton->setEnabled(on);
}

void DlgSelectItem::processClick(const QModelIndex& clicked)
{
    // Clearing the search runs it once more with an empty text, which forgets the matches.
    form.searchBox->clear();
    setCurrentRow(clicked.row());
}

void DlgSelectItem::findNextMatch()
{
    const int row = matches.next();
    if (row >= 0)
        setCurrentRow(row);
}

void DlgSelectItem::findPreviousMatch()
{
    const int row = matches.previous();
    if (row >= 0)
        setCurrentRow(row);
}

void DlgSelectItem::performSearch(const QString& searchString)
{
    matches.clear();
    if (searchString.isEmpty()) {
        setCurrentRow(presetRow);
    } else {
        for (int row = 0; row < form.listWidget->count(); ++row) {
            if (form.listWidget->item(row)->text().contains(searchString, Qt::CaseInsensitive))
                matches.rows << row;
        }
    }
    form.searchBox->setMatchCount(matches.rows.size());
    if (!matches.rows.isEmpty())
        setCurrentRow(matches.first());
}

DlgSelectCollectionTemplate::DlgSelectCollectionTemplate(QWidget* parent, const QStringList& templateTitles,
                                                         int* index, bool* customize)
    : DlgSelectItem(parent, QStringLiteral("Creating collection..."),
                    QStringLiteral("Definition of collection variables"), templateTitles, index, 440, 520),
      customize(customize)
{
    mMoreQueriesCheckBox = new QCheckBox(QStringLiteral("&Customized collection creation"), this);
    mMoreQueriesCheckBox->setObjectName(QStringLiteral("mMoreQueriesCheckBox"));
    form.buttonRow->insertWidget(0, mMoreQueriesCheckBox);
    mMoreQueriesCheckBox->setChecked(customize && *customize);
    // Connected only now: the preset row is not checked against the rule.
    connect(form.listWidget, &QListWidget::currentRowChanged, this, &DlgSelectCollectionTemplate::validateCheckState);
    connect(mMoreQueriesCheckBox, &QCheckBox::stateChanged, this, &DlgSelectCollectionTemplate::toggleCheckState);
}

void DlgSelectCollectionTemplate::toggleCheckState()
{
    // Every change of the box's state comes here, so the flag keeps equal to it.
    if (customize)
        *customize = !*customize;
}

void DlgSelectCollectionTemplate::validateCheckState(int row)
{
    if (row == 0 || row == 1) {
        if (!mMoreQueriesCheckBox->isChecked())
            mMoreQueriesCheckBox->setChecked(true);
        mMoreQueriesCheckBox->setEnabled(row == 0);
    } else {
        mMoreQueriesCheckBox->setEnabled(true);
        if (mMoreQueriesCheckBox->isChecked())
            mMoreQueriesCheckBox->setChecked(false);
    }
}

int itemID(const QString& text, QListWidget* list, Qt::CaseSensitivity sensitivity)
{
    if (!list)
        return -1;
    for (int row = 0; row < list->count(); ++row) {
        if (list->item(row)->text().contains(text, sensitivity))
            return row;
    }
    return -1;
}

bool selectItemDlg(QWidget* parent, const QString& title, const QString& label, const QStringList& items, int* index,
                   int width, int height)
{
    DlgSelectItem dialog(parent, title, label, items, index, width, height);
    return dialog.exec() == QDialog::Accepted;
}
