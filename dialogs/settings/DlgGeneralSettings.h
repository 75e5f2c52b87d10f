#pragma once

#include "ui/RDialog.h"

#include "util/RDownloader.h"

#include <QMap>
#include <QStringList>

class QCheckBox;
class QComboBox;
class QDoubleSpinBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QSpinBox;
class QStackedWidget;
class QTreeWidget;
class QTreeWidgetItem;
class RConfig;
class RDivaManager;
class RDownloader;
class RTextRenderer;

// The program-wide settings: a tree of topics beside a stack of pages. Nothing is applied before
// OK; OK applies the values to the live objects, writes the program settings file at once and
// leaves the change code that tells the caller what to redraw (0 nothing, 1 graphics font or map
// series priority, 2 canvas size, 3 text font size).
class DlgGeneralSettings : public RDialog
{
    Q_OBJECT
public:
    explicit DlgGeneralSettings(RMainWindowServices* mainWindow);
    ~DlgGeneralSettings() override;
    QString dialogName() const override { return QStringLiteral("DlgGeneralSettings"); }
    // Runs the dialog; the change code, 0 when cancelled.
    int extendedExec();
    int resultCode() const { return changeCode; }
    // How often the resource catalogues were asked for; they load on the first page change.
    int catalogueRequests() const { return catalogueRequestCount; }
    // The resource downloads' silence limit in seconds, and the byte cap of unpacking a package
    // (0: the free space of the user directory's file system).
    void setResourceTimeout(double seconds) { rsrcTimeout = seconds; }
    void setUnpackByteCap(qint64 bytes) { unpackByteCap = bytes; }

public slots:
    void accept() override;
    void newPage(QTreeWidgetItem* item);
    void pageChanged(int pgeID);
    void processFitToScreen();
    void setCanvasSize();
    void dfltFont();
    void processSeriesPriority();
    void processTop();
    void processUp();
    void processDown();
    void processBottom();
    void refreshPriorityList(int newPos);
    void processSetBrowser();
    void processSetViewer();
    void processSetUserDir();
    void processSetSdnRoot();
    void processSetSidebar1();
    void processSetSidebar2();
    // The resource pages (DlgGeneralSettingsResources.cpp).
    void onDownloadResrcListsFinished(RDownloader* downloader, RStringPairList completed, QVariant userData);
    void onDownloadRsrcListsError(RDownloader* downloader, RStringPairList completed, QVariant userData,
                                  QString currUrl, QString currFilePath, QString errMsg);
    void setupMapRsrcList();
    void setupBathyRsrcList();
    void resourceChanged(int row);
    void griddedResourceChanged(int row);
    void processMapRsrcInstall();
    void processMapRsrcUninstall();
    void processBathyRsrcInstall();
    void processBathyrsrcUninstall();
    void onDownloadMapRsrcFinished(RDownloader* downloader, RStringPairList completed, QVariant userData);
    void onDownloadBathyRsrcFinished(RDownloader* downloader, RStringPairList completed, QVariant userData);
    void onDownloadMapResrcError(RDownloader* downloader, RStringPairList completed, QVariant userData,
                                 QString currUrl, QString currFilePath, QString errMsg);
    void onDownloadBathyRsrcError(RDownloader* downloader, RStringPairList completed, QVariant userData,
                                  QString currUrl, QString currFilePath, QString errMsg);

private:
    RMainWindowServices* mainWindow;
    RDivaManager* divaManager;
    QString fileRootURL;
    QString browserCommand;
    QString viewerCommand;
    QString userDir;
    RTextRenderer* textRenderer;
    QStringList seriesPriorityList;
    bool priorityChanged = false;
    int changeCode = 0;
    QMap<QTreeWidgetItem*, QWidget*> pageMap;
    bool rsrcListsLoaded = false;
    RConfig* mapRsrcConfig = nullptr;
    RConfig* bathyRsrcConfig = nullptr;
    // The DIVA values the dialog does not show, kept as they came.
    double divaPoormanErrorFactor = 12.5;
    double divaScaleLengthFactor = 0.75;
    QString storedBathymetryFile;
    int catalogueRequestCount = 0;
    // The catalogues are asked for once; a package download runs for one page at a time.
    bool rsrcListsRequested = false;
    bool rsrcDownloading = false;
    QString rsrcPendingPath;
    QString rsrcPendingName;
    double rsrcTimeout = 15.0;
    qint64 unpackByteCap = 0;

    void buildForm();
    void buildTree();
    void fillFontPage();
    void fillViewPages();
    void fillPriorityList();
    void fillSystemPages();
    void fillDivaPages();
    void requestCatalogues();
    RDownloader* resourceDownloader();
    void endResourceDownload();
    // A package of the page's selected group into the user directory's folder.
    void installResource(bool map);
    void finishResourceInstall(bool map, const RStringPairList& completed);
    bool getApplication(QLineEdit* edit);
    bool getDirectory(QLineEdit* edit);
    bool acceptUserDirectory();
    void acceptSystemPages();

    QTreeWidget* twTopics = nullptr;
    QStackedWidget* stackedWidget = nullptr;
    QSpinBox* canvasWidth = nullptr;
    QSpinBox* canvasHeight = nullptr;
    QComboBox* cbFontFamily = nullptr;
    QSpinBox* fontSizeFac = nullptr;
    QComboBox* cbFontWeight = nullptr;
    QCheckBox* checkBoxItal = nullptr;
    QCheckBox* checkBoxUline = nullptr;
    QSpinBox* txtfontSize = nullptr;
    QComboBox* cbHighlColorM = nullptr;
    QComboBox* cbHighlColorD = nullptr;
    QCheckBox* cbSync = nullptr;
    QListWidget* lwSeries = nullptr;
    QPushButton* pbTop = nullptr;
    QPushButton* pbUp = nullptr;
    QPushButton* pbDown = nullptr;
    QPushButton* pbBottom = nullptr;
    QListWidget* lwSeriesNames = nullptr;
    QListWidget* lwBR = nullptr;
    QPushButton* pbInstall = nullptr;
    QPushButton* pbUninstall = nullptr;
    QPushButton* pbBRinstall = nullptr;
    QPushButton* pbBRuninstall = nullptr;
    QLabel* tlPkgInfo = nullptr;
    QLabel* tlBRPkgInfo = nullptr;
    QLineEdit* lePosTol = nullptr;
    QLineEdit* leTimeTol = nullptr;
    QLineEdit* leSdnRoot = nullptr;
    QCheckBox* cbCNVCastSplit = nullptr;
    QCheckBox* cbCNVBinAveraging = nullptr;
    QDoubleSpinBox* sbCNVBinSize = nullptr;
    QCheckBox* cbWODShortCruiseLables = nullptr;
    QLineEdit* leBrowser = nullptr;
    QLineEdit* leViewer = nullptr;
    QLineEdit* leSidebar1 = nullptr;
    QLineEdit* leSidebar2 = nullptr;
    QLineEdit* leUsrDir = nullptr;
    QPushButton* pbUsrDir = nullptr;
    QLineEdit* leQELUrl = nullptr;
    QLineEdit* leFileRootUrl = nullptr;
    QLineEdit* leVocabRootUrl = nullptr;
    QDoubleSpinBox* sbDivaSNR = nullptr;
    QCheckBox* cbDivaNonNeg = nullptr;
    QComboBox* cbDivaSP = nullptr;
    QComboBox* cbDivaBFN = nullptr;
    QSpinBox* sbMaxThreads = nullptr;
    QPushButton* buttonHelp = nullptr;
    QPushButton* buttonOk = nullptr;
    QPushButton* buttonCancel = nullptr;
};
