#include "ui/DlgCustomPage.h"

#include "collops/RCollection.h"
#include "drawing/RDrawingSurface.h"
#include "drawing/RTextRenderer.h"
#include "util/FilePaths.h"
#include "util/RConfig.h"
#include "util/host/RMainWindowServices.h"

#include <QDir>
#include <QFileInfo>
#include <QFrame>
#include <QHBoxLayout>
#include <QPixmap>
#include <QPushButton>
#include <QSpacerItem>

#include <cmath>

namespace {

const char* const printingGroup = "Printing";
const char* const imageDpiKey = "ImageDPI";
const char* const recentGroup = "Recent";
const char* const imageFileKey = "ImageFile";
constexpr int dfltImageDpi = 300;

} // namespace

DlgCustomPage::DlgCustomPage(QWidget* parent, RMainWindowServices* mainWindow, const QString& title,
                             RUserDrawnWidget::UDWType kind, void* data)
    : QDialog(parent), mainWindow(mainWindow)
{
    setObjectName(QStringLiteral("DlgCustomPage"));
    resize(890, 680);
    setWindowTitle(QStringLiteral("Temporal Distribution"));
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
    row->addWidget(PBSaveAs);
    PBOK = new QPushButton(QStringLiteral("Close"), buttons);
    PBOK->setObjectName(QStringLiteral("PBOK"));
    PBOK->setDefault(true);
    row->addWidget(PBOK);
    setTabOrder(PBOK, PBSaveAs);

    setFixedSize(890, 680);
    connect(PBSaveAs, &QPushButton::clicked, this, &DlgCustomPage::processSaveAs);
    connect(PBOK, &QPushButton::clicked, this, &QDialog::accept);
    setWindowTitle(title);

    // Without a canvas the page draws at the scale a canvas of 1.5 frame widths gives: 1.
    const int canvas = canvasWidth();
    const double scale = canvas > 0 ? std::sqrt(1.5 * Frame1->width() / canvas) : 1.0;
    widget = new RUserDrawnWidget(Frame1, mainWindow, kind, data, scale);
}

DlgCustomPage::~DlgCustomPage()
{
    delete widget;
}

int DlgCustomPage::run()
{
    if (mainWindow)
        return mainWindow->runStandardDialog(*this);
    return exec();
}

int DlgCustomPage::canvasWidth() const
{
    if (mainWindow && mainWindow->canvas() && mainWindow->canvas()->displayPixmap())
        return mainWindow->canvas()->displayPixmap()->width();
    return 0;
}

void DlgCustomPage::processSaveAs()
{
    const QString title = QStringLiteral("Save as Image") + QChar(0x2026);
    RConfig* settings = mainWindow ? mainWindow->programSettings() : nullptr;
    int dpi = dfltImageDpi;
    if (settings) {
        settings->setGroup(QLatin1String(printingGroup));
        dpi = settings->getIntEntry(QLatin1String(imageDpiKey), dfltImageDpi);
    }
    // The page is drawn on the screen as the canvas is: its width stands for the paper's.
    const double paperWidth = RTextRenderer::instance()->cmPaperSize().width();
    int canvas = canvasWidth();
    if (canvas <= 0)
        canvas = width();
    const int screenDpi = paperWidth > 0 ? int(canvas / paperWidth * 2.54) : 72;

    QString dir = mainWindow ? mainWindow->userDirectory() + QStringLiteral("tmp/") : QString();
    QString ext = QStringLiteral(".gif");
    RCollection* collection = mainWindow ? mainWindow->currentCollection() : nullptr;
    if (collection) {
        RConfig recent(collection->settingsFilePath(), nullptr, QLatin1String(recentGroup));
        const QString last = recent.getEntry(QLatin1String(imageFileKey));
        if (!last.isEmpty()) {
            QString name;
            decomposePathEx(QDir::fromNativeSeparators(last), dir, name, ext);
        }
    }
    QString path = dir + QStringLiteral("custom_image") + ext;

    const QStringList descriptions {QStringLiteral("PNG"), QStringLiteral("GIF"), QStringLiteral("JPEG"),
                                    QStringLiteral("TIFF"), QStringLiteral("PostScript")};
    const QStringList patterns {QStringLiteral("*.png"), QStringLiteral("*.gif"), QStringLiteral("*.jpg"),
                                QStringLiteral("*.tif"), QStringLiteral("*.eps")};
    const QString filters = compositeFileFilter(descriptions, patterns);
    const QString preset = fileFilterFromExtension(descriptions, patterns, ext);
    if (!getFileNameDlg(mainWindow, title, 3, filters, QString(), path, true, preset))
        return;

    if (QFileInfo(path).suffix().toLower() != QLatin1String("eps")) {
        if (!mainWindow || !mainWindow->imageResolutionDialog(screenDpi, &dpi) || dpi < 1)
            return;
    }
    if (widget->exportGraphics(path, dpi, screenDpi) != 0)
        return;

    messageBox(mainWindow, title, QStringLiteral("Image written to file."), shortPath(path, 90, true),
               RMainWindowServices::Information);
    if (settings) {
        settings->setGroup(QLatin1String(printingGroup));
        settings->setEntry(QLatin1String(imageDpiKey), dpi);
        settings->writeChanges();
    }
    if (collection) {
        RConfig recent(collection->settingsFilePath(), nullptr, QLatin1String(recentGroup));
        recent.setEntry(QLatin1String(imageFileKey), path);
    }
}
