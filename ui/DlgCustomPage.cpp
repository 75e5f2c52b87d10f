#include "ui/DlgCustomPage.h"

#include "drawing/RDrawingSurface.h"
#include "util/host/RMainWindowServices.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QPixmap>
#include <QPushButton>
#include <QSpacerItem>

#include <cmath>

DlgCustomPage::DlgCustomPage(QWidget* parent, RMainWindowServices* mainWindow, const QString& title,
                             RUserDrawnWidget::UDWType kind, void* data)
    : QDialog(parent), mainWindow(mainWindow)
{
    setObjectName(QStringLiteral("DlgCustomPage"));
    resize(890, 680);
    Frame1 = new QFrame(this);
    Frame1->setObjectName(QStringLiteral("Frame1"));
    Frame1->setGeometry(10, 10, 870, 620);
    Frame1->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    auto* buttons = new QWidget(this);
    buttons->setObjectName(QStringLiteral("horizontalLayoutWidget"));
    buttons->setGeometry(140, 640, 741, 33);
    auto* row = new QHBoxLayout(buttons);
    row->setObjectName(QStringLiteral("horizontalLayout"));
    row->setSpacing(6);
    row->setContentsMargins(0, 0, 0, 0);
    row->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    PBSaveAs = new QPushButton(QStringLiteral("Save As"), buttons);
    PBSaveAs->setObjectName(QStringLiteral("PBSaveAs"));
    PBSaveAs->setAutoDefault(false);
    // Saving the page as an image comes with the image export; until then the button is off.
    PBSaveAs->setEnabled(false);
    row->addWidget(PBSaveAs);
    PBOK = new QPushButton(QStringLiteral("Close"), buttons);
    PBOK->setObjectName(QStringLiteral("PBOK"));
    PBOK->setDefault(true);
    row->addWidget(PBOK);
    setTabOrder(PBOK, PBSaveAs);
    setFixedSize(890, 680);
    connect(PBOK, &QPushButton::clicked, this, &QDialog::accept);
    setWindowTitle(title);

    // Without a canvas the page draws at scale 1.
    double canvasWidth = 1.5 * Frame1->width();
    if (mainWindow && mainWindow->canvas() && mainWindow->canvas()->displayPixmap()
        && mainWindow->canvas()->displayPixmap()->width() > 0)
        canvasWidth = mainWindow->canvas()->displayPixmap()->width();
    widget = new RUserDrawnWidget(Frame1, mainWindow, kind, data, std::sqrt(1.5 * Frame1->width() / canvasWidth));
}

DlgCustomPage::~DlgCustomPage() = default;

int DlgCustomPage::run()
{
    if (mainWindow)
        return mainWindow->runStandardDialog(*this);
    return exec();
}
