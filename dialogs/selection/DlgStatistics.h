#pragma once

#include "dialogs/selection/StatisticsForm.h"
#include "drawing/RProjector.h"
#include "ui/RDialog.h"

#include <QString>

#include <memory>
#include <vector>

class QComboBox;
class QGroupBox;
class QLabel;
class QPlainTextEdit;
class QPushButton;
class QSpinBox;
class RCollection;
class RDataWindow;
class RMisfitField;

// The statistics of the data points of data window windowId: for X, Y and Z the mean, standard
// deviation and count of the visible points and the extremes of all, histogram and misfit pages,
// curves fitted through the visible points, and the whole as a tab-separated report on the
// clipboard. It changes nothing but what Show Curve adds to the window.
class DlgStatistics : public RDialog
{
    Q_OBJECT

public:
    DlgStatistics(RMainWindowServices* mainWindow, RCollection* collection, RDataWindow* window, int windowId);
    ~DlgStatistics() override;
    QString dialogName() const override { return QStringLiteral("DlgStatistics"); }

    // The clipboard report: the X and Y blocks, with a Z variable and histogram the Z block and the
    // X/Y tile table, then the curve listing.
    QString report() const;
    // The curve's nodes: X values first, Y values second, -1e10 where a node has no estimate.
    int curveNodeCount() const { return nodeCount; }
    const std::vector<double>& curveX() const { return nodeX; }
    const std::vector<double>& curveY() const { return nodeY; }
    // Null until the first Gridding Misfits.
    const RMisfitField* misfitField() const { return misfits.get(); }

public slots:
    void showFit();
    void constructFit();
    void clipboardCopy();
    void zHistogram();
    void yHistogram();
    void xHistogram();
    void xyHistogram();
    void zMisfits();
    void newCurveType();
    void enableControls();

public:
    RCollection* collection;
    RDataWindow* window;
    int windowId;

    QGroupBox* groupBox2 = nullptr;
    // The X, Y and Z rows of the summary ("XLabel", "XMean", ... "ZMax").
    StatisticsSummaryGrid::Row xRow {};
    StatisticsSummaryGrid::Row yRow {};
    StatisticsSummaryGrid::Row zRow {};
    QGroupBox* groupBox3 = nullptr;
    QPushButton* HistX = nullptr;
    QPushButton* HistY = nullptr;
    QPushButton* HistZ = nullptr;
    QPushButton* pbMisfits = nullptr;
    QPushButton* HistX_Y = nullptr;
    QGroupBox* GroupBox1 = nullptr;
    QComboBox* cbCurveType = nullptr;
    QComboBox* cbOrientation = nullptr;
    QSpinBox* sbNGridPts = nullptr;
    QSpinBox* sbXScale = nullptr;
    QPushButton* pbCalcFit = nullptr;
    QPushButton* pbShowFit = nullptr;
    QPlainTextEdit* teCurveOutput = nullptr;
    QPushButton* helpButton = nullptr;
    QPushButton* pbClipboardCopy = nullptr;
    QPushButton* pbOK = nullptr;

private:
    void buildForm();
    // The row's label, mean, deviation, count and extremes as the window gives them for the axis.
    void fillRow(const StatisticsSummaryGrid::Row& row, RProjector::AxisID axis);
    bool hasZHistogram() const;
    void showHistogram(RProjector::AxisID axis);
    // The plain-text label, plain-text unit label of the axis variable, as the listing names it.
    void curveLabels(RProjector::AxisID axis, QString& label, QString& unit) const;
    // True when two neighbouring nodes are both defined: a curve to draw.
    bool hasDrawableCurve() const;

    QString labels[3];
    int decimals[3] = {1, 1, 1};
    bool hasZ = false;
    int nodeCount = 0;
    std::vector<double> nodeX;
    std::vector<double> nodeY;
    std::unique_ptr<RMisfitField> misfits;
};
