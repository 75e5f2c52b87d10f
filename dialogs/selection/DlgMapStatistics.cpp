/*
 * Summarises the positions of a map's stations in two rows of fields and offers histogram pages
 * and a text report. The constructor builds the form, takes the statistics and the two histograms
 * from the map window, fills the fields and then builds the report, in that order, since each step
 * reads what the one before has set. The button slots work on these stored pointers and on the
 * finished text and compute nothing new. Without a map window the pointers stay null, and the code
 * goes on with missing values, counts of 0 and null histograms.
 */
#include "dialogs/selection/DlgMapStatistics.h"

#include "app/RWaitMessage.h"
#include "dialogs/selection/StatisticsReport.h"
#include "maps/RMapWindow.h"
#include "science/R3VarStatistics.h"
#include "science/RHistogram.h"
#include "science/RHistogram2D.h"
#include "ui/RUserDrawnWidget.h"
#include "ui/ValueEntry.h"
#include "util/QEL.h"
#include "util/host/RMainWindowServices.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// Decimal places of the means, deviations and limits in the summary fields; the counts are shown
// without this argument.
constexpr int decimals = 4;

} // namespace

// The limits start at the missing and the large value and keep them when there is no map window to
// ask.
DlgMapStatistics::DlgMapStatistics(RMainWindowServices* mainWindow, RCollection* collection, RMapWindow* mapWindow)
    : RDialog(mainWindow ? mainWindow->mainWidget() : nullptr), collection(collection), mapWindow(mapWindow),
      lonMin(QEL::missDOUBLE), lonMax(QEL::largeDOUBLE), latMin(QEL::missDOUBLE), latMax(QEL::largeDOUBLE)
{
    // The window the dialog belongs to answers it.
    if (mainWindow)
        parentWindow = mainWindow;
    // A named object, so that the message lives until the constructor returns and covers the
    // set-up of the histograms; an unnamed one would be destroyed at the end of this statement.
    const RWaitMessage wait(parentWindow ? parentWindow->windowServices() : nullptr,
                            QStringLiteral("Setting up histograms."), false);
    // Has to come first: the help button, the summary fields and the buttons connected below are
    // null until the form is built.
    buildForm();
    // Set before buildReport(), which uses the same names as the labels of its blocks.
    names[0] = QStringLiteral("Longitude");
    names[1] = QStringLiteral("Latitude");
    names[2] = QStringLiteral("Time [yrs]");
    names[3] = QStringLiteral("Day of Year");
    setWindowTitle(QStringLiteral("Map Statistics"));
    enableHelp(helpButton, QStringLiteral("IDH_ShowMapStatistics"));
    if (mapWindow) {
        statistics = mapWindow->varStatistics(lonMin, lonMax, latMin, latMax);
        timeHist = mapWindow->timeHistogram();
        seasonHist = mapWindow->seasonHistogram();
    }

    // Both rows take mean, deviation and count from this one joint histogram, so their counts are
    // equal. Without it these six fields are left as buildForm() made them.
    const RHistogram2D* joint = statistics ? statistics->histogram2D() : nullptr;
    xRow.label->setText(names[0]);
    yRow.label->setText(names[1]);
    xRow.label->selectAll();
    if (joint) {
        showNumber(joint->xMean, decimals, xRow.mean);
        showNumber(joint->xStdDev, decimals, xRow.sdev);
        showNumber(joint->pointCount, xRow.count);
        showNumber(joint->yMean, decimals, yRow.mean);
        showNumber(joint->yStdDev, decimals, yRow.sdev);
        showNumber(joint->pointCount, yRow.count);
    }
    // The limits do not come from the joint histogram, so they are shown even when that is null.
    showNumber(lonMin, decimals, xRow.minimum);
    showNumber(lonMax, decimals, xRow.maximum);
    showNumber(latMin, decimals, yRow.minimum);
    showNumber(latMax, decimals, yRow.maximum);
    // Reads the names, limits and histograms set above, so it must stay after them. It is called
    // only here, which keeps the report as it was at opening.
    buildReport();

    connect(ClipboardCopy, &QPushButton::clicked, this, &DlgMapStatistics::clipboardCopy);
    connect(HistY, &QPushButton::clicked, this, &DlgMapStatistics::yHistogram);
    connect(HistX, &QPushButton::clicked, this, &DlgMapStatistics::xHistogram);
    connect(HistX_Y, &QPushButton::clicked, this, &DlgMapStatistics::xyHistogram);
    connect(HistSeason, &QPushButton::clicked, this, &DlgMapStatistics::seasonHistogram);
    connect(HistTime, &QPushButton::clicked, this, &DlgMapStatistics::timeHistogram);
    connect(PushButton5, &QPushButton::clicked, this, &DlgMapStatistics::accept);
}

DlgMapStatistics::~DlgMapStatistics() = default;

void DlgMapStatistics::buildForm()
{
    setObjectName(QStringLiteral("DlgMapStatistics"));
    auto* layout = new QVBoxLayout(this);
    // The helper object ends with this method; its box and row pointers are copied to the members
    // because the constructor writes the numbers through them.
    StatisticsSummaryGrid summary(
        this,
        QStringLiteral("-------------------------------------------Visible stations---------------------------------"),
        QString());
    groupBox2 = summary.box;
    xRow = summary.addRow(QStringLiteral("X"), QString());
    yRow = summary.addRow(QStringLiteral("Y"), QStringLiteral("_2"));
    layout->addWidget(groupBox2);

    groupBox3 = statisticsGroup(this, "groupBox3", QStringLiteral("Distributions"));
    auto* distributions = new QGridLayout(groupBox3);
    HistX = statisticsButton(groupBox3, "HistX", QStringLiteral("X Histogram"));
    HistY = statisticsButton(groupBox3, "HistY", QStringLiteral("Y Histogram"));
    HistX_Y = statisticsButton(groupBox3, "HistX_Y", QStringLiteral("X/Y Distribution"));
    HistTime = statisticsButton(groupBox3, "HistTime", QStringLiteral("Time Histogram"));
    HistSeason = statisticsButton(groupBox3, "HistSeason", QStringLiteral("Season Histogram"));
    distributions->addWidget(HistX, 0, 0);
    distributions->addWidget(HistY, 0, 1);
    // The empty column 2 takes the spare width, which sets the X/Y button in column 3 apart from
    // the others at the left.
    distributions->setColumnStretch(2, 1);
    distributions->addWidget(HistX_Y, 0, 3);
    distributions->addWidget(HistTime, 1, 0);
    distributions->addWidget(HistSeason, 1, 1);
    layout->addWidget(groupBox3);

    const StatisticsButtonRow row = statisticsButtonRow(this, "ClipboardCopy", "PushButton5");
    helpButton = row.help;
    ClipboardCopy = row.copy;
    PushButton5 = row.close;
    layout->addLayout(row.layout);
}

// Writes the X, Y, time and season blocks and then the tile table into reportText. The position
// summaries start with a missing mean, a large deviation and a count of 0, and are overwritten
// only when the joint histogram exists.
void DlgMapStatistics::buildReport()
{
    const RHistogram2D* joint = statistics ? statistics->histogram2D() : nullptr;
    const double missing = QEL::missDOUBLE;
    const double large = QEL::largeDOUBLE;
    VariableSummary longitude {names[0], missing, large, 0, lonMin, lonMax};
    VariableSummary latitude {names[1], missing, large, 0, latMin, latMax};
    if (joint) {
        longitude.mean = joint->xMean;
        longitude.standardDeviation = joint->xStdDev;
        longitude.count = joint->pointCount;
        latitude.mean = joint->yMean;
        latitude.standardDeviation = joint->yStdDev;
        latitude.count = joint->pointCount;
    }
    // Time and season have no limits of their own in the dialog, so the histogram supplies all
    // values. Without one the range is reversed, with the large value as minimum and the missing
    // value as maximum, which marks it as empty.
    const auto ownSummary = [](const QString& name, const RHistogram* h) {
        return h ? VariableSummary {name, h->mean, h->standardDeviation, h->count, h->minimum, h->maximum}
                 : VariableSummary {name, QEL::missDOUBLE, QEL::largeDOUBLE, 0, QEL::largeDOUBLE, QEL::missDOUBLE};
    };
    // Appending starts from an empty text, so a repeated call would replace the report and not
    // double it.
    reportText.clear();
    // The summary and the histogram are separate arguments: a block still gets its limits when the
    // histogram is null.
    appendVariableBlock(reportText, QStringLiteral("X Variable:\n"), longitude,
                        statistics ? statistics->histogram(RProjector::X) : nullptr);
    appendVariableBlock(reportText, QStringLiteral("Y Variable:\n"), latitude,
                        statistics ? statistics->histogram(RProjector::Y) : nullptr);
    appendVariableBlock(reportText, QStringLiteral("Time:\n"), ownSummary(names[2], timeHist), timeHist);
    appendVariableBlock(reportText, QStringLiteral("Season:\n"), ownSummary(names[3], seasonHist), seasonHist);
    // The table is given an object and not a pointer, so a default histogram takes the place of an
    // absent one.
    appendTileTable(reportText,
                    QStringLiteral("Longitude/Latitude Distribution: Tile Counts (Visible)\n"
                                   "ix\tiy\twest\teast\tsouth\tnorth\tcount\n"),
                    joint ? *joint : RHistogram2D());
}

// Copies the text built at opening, without asking the map window again.
void DlgMapStatistics::clipboardCopy()
{
    copyStatisticsReport(parentWindow, reportText, QStringLiteral("Statistics of map copied to clipboard."));
}

// The axis histogram is fetched from the statistics at each click; without statistics the page
// function receives null.
void DlgMapStatistics::xHistogram()
{
    runStatisticsPage(this, parentWindow, QStringLiteral("Histogram"), RUserDrawnWidget::Histogram,
                      statistics ? statistics->histogram(RProjector::X) : nullptr);
}

void DlgMapStatistics::yHistogram()
{
    runStatisticsPage(this, parentWindow, QStringLiteral("Histogram"), RUserDrawnWidget::Histogram,
                      statistics ? statistics->histogram(RProjector::Y) : nullptr);
}

// Uses the pointer stored at opening, so the map window's histogram must still exist when the
// button is clicked.
void DlgMapStatistics::timeHistogram()
{
    runStatisticsPage(this, parentWindow, QStringLiteral("Histogram"), RUserDrawnWidget::Histogram, timeHist);
}

void DlgMapStatistics::seasonHistogram()
{
    runStatisticsPage(this, parentWindow, QStringLiteral("Histogram"), RUserDrawnWidget::Histogram, seasonHist);
}

// The page kind has to match the histogram passed: Histogram2D here, Histogram for the
// one-dimensional ones of the other slots.
void DlgMapStatistics::xyHistogram()
{
    runStatisticsPage(this, parentWindow, QStringLiteral("X/Y Distribution"), RUserDrawnWidget::Histogram2D,
                      statistics ? statistics->histogram2D() : nullptr);
}
