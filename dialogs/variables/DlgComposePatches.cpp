#include "dialogs/variables/DlgComposePatches.h"

#include "collops/RCollection.h"
#include "ui/ListFont.h"

#include <QDir>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

QPushButton* button(QWidget* parent, const QString& text, const char* name)
{
    auto* b = new QPushButton(text, parent);
    b->setObjectName(QLatin1String(name));
    return b;
}

QListWidget* fileList(QGroupBox* box, const char* name)
{
    auto* list = new QListWidget(box);
    list->setObjectName(QLatin1String(name));
    list->setFont(listFont());
    auto* layout = new QVBoxLayout(box);
    layout->addWidget(list);
    return list;
}

} // namespace

DlgComposePatches::DlgComposePatches(QWidget* parent, RCollection* collection, QStringList& chosen)
    : RDialog(parent), chosen(chosen)
{
    setObjectName(QStringLiteral("DlgComposePatches"));
    setWindowTitle(QStringLiteral("Compose Patch Variable"));
    resize(563, 342);
    auto* layout = new QVBoxLayout(this);
    layout->setSpacing(6);
    layout->setContentsMargins(11, 11, 11, 11);

    auto* lists = new QHBoxLayout;
    form.GroupBox1 = new QGroupBox(QStringLiteral("Already Defined"), this);
    form.GroupBox1->setObjectName(QStringLiteral("GroupBox1"));
    form.ListBox1 = fileList(form.GroupBox1, "ListBox1");
    lists->addWidget(form.GroupBox1, 1);
    auto* middle = new QVBoxLayout;
    middle->addStretch();
    form.PushButton5 = button(this, QStringLiteral("<<"), "PushButton5");
    form.PushButton5->setMinimumWidth(40);
    form.PushButton5->setAutoDefault(false);
    middle->addWidget(form.PushButton5);
    form.PushButton4 = button(this, QStringLiteral(">>"), "PushButton4");
    form.PushButton4->setMinimumWidth(40);
    form.PushButton4->setAutoDefault(false);
    middle->addWidget(form.PushButton4);
    middle->addStretch();
    lists->addLayout(middle);
    form.GroupBox1_2 = new QGroupBox(QStringLiteral("Choices"), this);
    form.GroupBox1_2->setObjectName(QStringLiteral("GroupBox1_2"));
    form.ListBox2 = fileList(form.GroupBox1_2, "ListBox2");
    lists->addWidget(form.GroupBox1_2, 1);
    layout->addLayout(lists);

    auto* line = new QFrame(this);
    line->setObjectName(QStringLiteral("line"));
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);
    layout->addWidget(line);
    auto* buttonRow = new QHBoxLayout;
    form.PushButton3 = button(this, QStringLiteral("Help"), "PushButton3");
    form.PushButton3->setAutoDefault(false);
    buttonRow->addWidget(form.PushButton3);
    buttonRow->addStretch();
    form.PushButton1 = button(this, QStringLiteral("OK"), "PushButton1");
    form.PushButton1->setDefault(true);
    buttonRow->addWidget(form.PushButton1);
    form.PushButton2 = button(this, QStringLiteral("Cancel"), "PushButton2");
    form.PushButton2->setAutoDefault(false);
    buttonRow->addWidget(form.PushButton2);
    layout->addLayout(buttonRow);

    setTabOrder(form.ListBox2, form.ListBox1);
    setTabOrder(form.ListBox1, form.PushButton5);
    setTabOrder(form.PushButton5, form.PushButton4);
    setTabOrder(form.PushButton4, form.PushButton1);
    setTabOrder(form.PushButton1, form.PushButton2);
    setTabOrder(form.PushButton2, form.PushButton3);
    connect(form.PushButton5, &QPushButton::clicked, this, &DlgComposePatches::processAdd);
    connect(form.ListBox2, &QListWidget::doubleClicked, this, &DlgComposePatches::processAdd);
    connect(form.PushButton4, &QPushButton::clicked, this, &DlgComposePatches::processDelete);
    connect(form.ListBox1, &QListWidget::doubleClicked, this, &DlgComposePatches::processDelete);
    connect(form.PushButton1, &QPushButton::clicked, this, &DlgComposePatches::accept);
    connect(form.PushButton2, &QPushButton::clicked, this, &DlgComposePatches::reject);

    enableHelp(form.PushButton3, QStringLiteral("IDH_ComposePatches"));
    if (collection)
        form.ListBox2->addItems(QDir(collection->patchesDir())
                                    .entryList({QStringLiteral("*.ptc")}, QDir::Files, QDir::Name | QDir::IgnoreCase));
    chosen.clear();
    updateControls();
}

void DlgComposePatches::updateControls()
{
    form.ListBox1->clear();
    form.ListBox1->addItems(chosen);
    form.ListBox2->clearSelection();
}

void DlgComposePatches::processAdd()
{
    const int row = form.ListBox2->currentRow();
    if (row < 0)
        return;
    chosen.append(form.ListBox2->item(row)->text());
    updateControls();
}

void DlgComposePatches::processDelete()
{
    const int row = form.ListBox1->currentRow();
    if (row < 0 || row >= chosen.size())
        return;
    chosen.removeAt(row);
    updateControls();
}

void DlgComposePatches::accept()
{
    if (chosen.isEmpty())
        reject();
    else
        RDialog::accept();
}
