#pragma once

#include "dialogs/selection/StatisticsForm.h"
#include "ui/RDialog.h"

#include <QString>

class QGroupBox;
class QPushButton;
class R3VarStatistics;
class RCollection;
class RHistogram;
class RMapWindow;

// The statistics of the station map: mean, standard deviation and count of the visible stations'
// longitudes and latitudes with the extremes of all valid stations, histogram pages of position,
// time and season, and a tab-separated report for the clipboard, fixed when the dialog opens.
class DlgMapStatistics : public RDialog
{
    Q_OBJECT

public:
    DlgMapStatistics(RMainWindowServices* mainWindow, RCollection* collection, RMapWindow* mapWindow);
    ~DlgMapStatistics() override;
    QString dialogName() const override { return QStringLiteral("DlgMapStatistics"); }

    const QString& report() const { return reportText; }

public slots:
    void clipboardCopy();
    void yHistogram();
    void xHistogram();
    void xyHistogram();
    void seasonHistogram();
    void timeHistogram();

public:
    RCollection* collection;
    RMapWindow* mapWindow;

    QGroupBox* groupBox2 = nullptr;
    // The longitude and latitude rows of the summary ("XLabel", "XMean", ... "YMax").
    StatisticsSummaryGrid::Row xRow {};
    StatisticsSummaryGrid::Row yRow {};
    QGroupBox* groupBox3 = nullptr;
    QPushButton* HistX = nullptr;
    QPushButton* HistY = nullptr;
    QPushButton* HistX_Y = nullptr;
    QPushButton* HistTime = nullptr;
    QPushButton* HistSeason = nullptr;
    QPushButton* helpButton = nullptr;
    QPushButton* ClipboardCopy = nullptr;
    QPushButton* PushButton5 = nullptr;

private:
    void buildForm();
    void buildReport();

    // "Longitude", "Latitude", "Time [yrs]", "Day of Year".
    QString names[4];
    // Borrowed from the map window; each may be null.
    R3VarStatistics* statistics = nullptr;
    RHistogram* timeHist = nullptr;
    RHistogram* seasonHist = nullptr;
    // Of all valid stations, before projection.
    double lonMin, lonMax, latMin, latMax;
    QString reportText;
};
