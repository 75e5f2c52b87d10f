#include "ui/DlgMsgBoxWithDetails.h"

#include "util/host/RMainWindowServices.h"

#include <QDialogButtonBox>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSpacerItem>
#include <QTextBrowser>
#include <QVBoxLayout>

DlgMsgBoxWithDetails::DlgMsgBoxWithDetails(QWidget* parent, const QString& title, const QString& message,
                                           const QString& detailsFilePath, bool withUndo)
    : RDialog(parent), detailsFilePath(detailsFilePath)
{
    setObjectName(QStringLiteral("DlgMsgBoxWithDetails"));
    resize(469, 171);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    setMinimumSize(0, 0);
    auto* layout = new QVBoxLayout(this);
    messageText = new QLabel(this);
    messageText->setObjectName(QStringLiteral("messageText"));
    layout->addWidget(messageText);
    auto* row = new QHBoxLayout;
    buttonDetails = new QPushButton(tr("Details"), this);
    buttonDetails->setObjectName(QStringLiteral("buttonDetails"));
    buttonDetails->setCheckable(false);
    buttonDetails->setAutoDefault(false);
    row->addWidget(buttonDetails);
    row->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    buttonBox = new QDialogButtonBox(QDialogButtonBox::Ok, this);
    buttonBox->setObjectName(QStringLiteral("buttonBox"));
    row->addWidget(buttonBox);
    layout->addLayout(row);
    detailsText = new QTextBrowser(this);
    detailsText->setObjectName(QStringLiteral("detailsText"));
    detailsText->setMinimumSize(0, 0);
    layout->addWidget(detailsText);
    setTabOrder(buttonBox, buttonDetails);
    setTabOrder(buttonDetails, detailsText);
    connect(buttonBox, &QDialogButtonBox::accepted, this, &QDialog::accept);

    QString text = message;
    if (!detailsFilePath.isEmpty() && QFileInfo(detailsFilePath).isFile()) {
        connect(buttonDetails, &QPushButton::clicked, this, &DlgMsgBoxWithDetails::openEditor);
        text += QStringLiteral("\n\nClick 'Details' for further information.");
    } else {
        buttonDetails->hide();
    }
    setWindowTitle(title);
    messageText->setText(text);
    if (withUndo) {
        undoButton = new QPushButton(tr("Undo"));
        undoButton->setAutoDefault(false);
        buttonBox->addButton(undoButton, QDialogButtonBox::RejectRole);
        connect(buttonBox, &QDialogButtonBox::rejected, this, &QDialog::reject);
    }
    detailsText->hide();
}

DlgMsgBoxWithDetails::~DlgMsgBoxWithDetails()
{
    delete undoButton;
}

void DlgMsgBoxWithDetails::openEditor()
{
    if (RMainWindowServices* window = appWin())
        window->spawnViewer(detailsFilePath, false);
}

void DlgMsgBoxWithDetails::toggleDetails(bool visible)
{
    detailsText->setVisible(visible);
    adjustSize();
}
