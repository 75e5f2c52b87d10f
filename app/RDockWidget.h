#pragma once

#include "app/RMainWindow.h"
#include "collection/QELVariable.h"

#include <QDockWidget>
#include <QList>
#include <QPoint>
#include <QString>
#include <QStringList>

class RCollection;
class RDockWidgetTable;
class RDockWidgetTitleBar;
class RView;

// One of the main window's dock windows at its right edge: the current station's metadata, the
// current sample's values of the view's displayed data variables, or the current station's
// isosurface values. It shows what the current view makes current and never edits data; a
// refill runs only when the station or sample differs from the one it shows.
class RDockWidget : public QDockWidget
{
    Q_OBJECT

public:
    using DockWinID = RMainWindow::DockWinID;

    // The service addresses links are formed with.
    static const QString doiResolverURL;
    static const QString publisherDoiResolverURL;
    static const QString cdiReportURL;
    static const QString edmoReportURL;
    static const QString csrDownloadPath;
    static const QString csrReportPath;

    // A child of the main window, right dock area only, with no dock features; the list is
    // built at once. width is the remembered dock width.
    RDockWidget(RMainWindow* mainWindow, RCollection* collection, DockWinID id, int width);
    ~RDockWidget() override;

    DockWinID dockID() const { return dockId; }
    RMainWindow* mainWindow() const { return mainWin; }
    RCollection* collection() const { return coll; }
    RDockWidgetTable* table() const { return tableWidget; }
    RDockWidgetTitleBar* titleBarWidget() const { return titleBar; }
    // The width the dock started with, for the first column fitting before it is laid out.
    int preferredWidth() const { return prefWidth; }

    // Rebuilds rows and labels for the current view, then refills.
    void updateList();
    // Fills the value columns when the current station or sample differs from the one shown.
    void updateContents();
    void clearContents();
    void updateMinMaxSizes();
    int fullHeight() const;
    // The next refill runs whatever it shows.
    void setStale() { lastKey = -1; }
    int lastShownKey() const { return lastKey; }
    // Whether a rebuild would give other rows than the table holds (variables or the view's
    // display list changed since).
    bool listOutOfDate() const;
    // The refills that ran, for those who watch that repeats cost nothing.
    int refillCount() const { return refills; }

    // Station dock: whether the first row is the accession number, and the first extended row.
    bool hasAccessionRow() const { return accessionRow; }
    int firstExtendedRow() const { return firstExtRow; }

    // The row identifier; QEL::missINT32 outside the rows and for the range row.
    int varIdByRow(int row) const;
    QString nameAt(int row) const;
    QString valueAt(int row, int column) const;
    QString toolTipAt(int row, int column) const;
    // Station dock: the type of the row's extended meta variable, METABASIC without one.
    QELVariable::VarType varTypeAt(int row) const;
    int rowCount() const;
    void performSearchBoxSearch();

    // Links. A cell is a link only when it yields a target that may be opened: an "http" or
    // "https" address, a vocabulary address, or an existing file inside the collection's misc
    // folder.
    QString linkValueAt(int row, int column) const;
    bool containsLink(int row, int column) const;
    bool containsResolvableFilePath(int row, const QString& value) const;
    QStringList resolvedFilePaths(int row, const QString& value) const;
    // The cell's targets as its value gives them, empty addresses kept.
    QStringList linksAt(int row, int column) const;
    // The targets that may be opened.
    QStringList openableLinksAt(int row, int column) const;
    QString extractedURL(const QString& name, const QString& part) const;
    // The address of one part of an address-like value; empty when none can be formed.
    static QString addressOf(const QString& name, const QString& part);
    // One address per " | " part; a local CDI id takes the EDMO code when there is one.
    static QStringList addressTargets(const QString& name, const QString& value, const QString& edmoCode);
    // An "http" or "https" address with a host.
    static bool isOpenableAddress(const QString& address);
    QString valueOf(const QString& name, int column) const;
    void followLinkAt(int row, int column);

    // The canvas area's resizes refit the dock's heights.
    bool eventFilter(QObject* watched, QEvent* event) override;

public slots:
    void groupLabelClicked(const QPoint& pos);

private:
    RView* currentView() const;
    void buildStationRows();
    void buildSampleRows();
    void buildIsoRows();
    void fillStation(RView* view);
    void fillSample(RView* view);
    void fillIso(RView* view);
    // What a rebuild would give: row ids and labels.
    QStringList listSignature() const;
    QString linkDir() const;
    bool isAddressLike(int row, int column, QString* name, QString* value) const;
    // The file behind a link that lies inside the misc folder, symbolic links followed.
    bool liesInMiscDir(const QString& path) const;

    RMainWindow* mainWin;
    RCollection* coll;
    DockWinID dockId;
    int prefWidth;
    RDockWidgetTable* tableWidget = nullptr;
    RDockWidgetTitleBar* titleBar = nullptr;
    QList<int> rowIds;
    int lastKey = -1;
    int refills = 0;
    bool accessionRow = false;
    int firstExtRow = 6;
    // Borrowed; never cleared through the variable-list class, which would delete them.
    QList<QELVariable*> extMetaVars;
    QStringList builtSignature;
};
