/*
 * Shows the summary statistics of one data window and fits curves to the points visible in it. The
 * constructor builds the form, fills the rows from histograms the window already holds, and
 * connects the signals last. A fit runs from constructFit, which selects the visible points,
 * computes nodes and writes the listing, to showFit, which adds the nodes to the window as
 * polylines. The two share nodeX, nodeY and nodeCount, and a change of any curve setting empties
 * them. The clipboard report combines the window's statistics with whatever text the curve box
 * holds.
 */
#include "dialogs/selection/DlgStatistics.h"

#include "app/RWaitMessage.h"
#include "collops/RCollection.h"
#include "datawindows/RDataWindow.h"
#include "datawindows/RField.h"
#include "datawindows/RMisfitField.h"
#include "derived/RIsoVariable.h"
#include "dialogs/selection/StatisticsReport.h"
#include "drawing/RColorScale.h"
#include "science/RHistogram.h"
#include "science/RHistogram2D.h"
#include "ui/RUserDrawnWidget.h"
#include "ui/ValueEntry.h"
#include "util/Formatting.h"
#include "util/NumericRanges.h"
#include "util/QEL.h"
#include "util/Regression.h"
#include "util/host/RMainWindowServices.h"
#include "views/RView.h"

#include <QComboBox>
#include <QFontMetrics>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include <algorithm>
#include <optional>
#include <utility>

namespace {

using Axis = RProjector::AxisID;

// Marks a value as absent. It is tested with ==, so it has to be stored unchanged: a marker that
// went through a projection or other arithmetic would no longer be recognised.
const double miss = QEL::missDOUBLE;
// Above this many selected points a construction shows the busy indication.
constexpr int busyPointCount = 100000;
// The visible domain widened by this fraction of its extent on every side selects the points.
constexpr double selectionMargin = 0.025;
// setupAxisGrid's length scale of the piece-wise linear curve, per cent of the range.
constexpr double linearLengthScale = 10;

// Accepts a null main window and then yields null, so callers can pass parentWindow on without a
// check of their own.
RWindowServices* busyWindow(RMainWindowServices* window)
{
    return window ? window->windowServices() : nullptr;
}

// The points inside the visible domain widened by the margin, independent and dependent values in
// the order of the window's arrays, in user coordinates.
struct Selection
{
    // Parallel arrays: index i in both is one point, so any reordering has to move the two
    // together, as sortByIndependent does.
    std::vector<double> independent;
    std::vector<double> dependent;
    // The range without the selection margin. Curves span low to high, although points slightly
    // outside it also take part in the fit.
    double low = 0; // the independent variable's visible range
    double high = 0;
};

// With yOfX the independent value is x, otherwise y. The domain test covers both axes either way,
// so the orientation changes the roles of the values but not which points are chosen.
Selection selectPoints(RDataWindow* window, bool yOfX)
{
    Selection s;
    const RField& field = window->field;
    // A missing array gives n = 0 and an empty selection. The count is also limited to the
    // capacity, so the loop cannot run past the arrays, and a negative count becomes 0.
    const int n = field.xData && field.yData ? std::max(0, std::min(field.pointCount, field.capacity)) : 0;
    RProjector* projector = window->projector;
    // Each point is taken back to user values on its way, without copies of the window's arrays.
    if (projector && projector->isLinearProjection())
        projector = nullptr;
    double x0, x1, y0, y1;
    window->userDomain(x0, x1, y0, y1);
    // Taking the smaller end as the origin makes reversed axes work: a domain from 10 to 0 gives a
    // low of 0 and a span of 10.
    const double xLow = std::min(x0, x1), xSpan = std::max(x0, x1) - xLow;
    const double yLow = std::min(y0, y1), ySpan = std::max(y0, y1) - yLow;
    s.low = yOfX ? xLow : yLow;
    s.high = s.low + (yOfX ? xSpan : ySpan);
    s.independent.reserve(size_t(n));
    s.dependent.reserve(size_t(n));
    constexpr double lo = -selectionMargin, hi = 1 + selectionMargin;
    for (int i = 0; i < n; ++i) {
        double x = field.xData[i];
        double y = field.yData[i];
        // Missing values are rejected before unproject can change them. The call overwrites x and
        // y in place, so the test below works in user coordinates; points that cannot be
        // unprojected are dropped.
        if (projector && (x == miss || y == miss || !projector->unproject(x, y)))
            continue;
        // Position as a fraction of the visible extent. For a domain of 0 to 100, x = 102 gives
        // 1.02 and is kept, while 103 gives 1.03 and exceeds the limit of 1.025. With a zero
        // extent the quotient is infinite or NaN, fails the comparisons, and no point is selected.
        const double fx = (x - xLow) / xSpan;
        const double fy = (y - yLow) / ySpan;
        if (fx > lo && fx < hi && fy > lo && fy < hi) {
            s.independent.push_back(yOfX ? x : y);
            s.dependent.push_back(yOfX ? y : x);
        }
    }
    return s;
}

// The pairs ordered by the independent value, which lets the moving average visit only the points
// each node reaches.
void sortByIndependent(Selection& s)
{
    // Sorting goes through temporary pairs, so each dependent value travels with its independent
    // one. This costs a second copy of the selection while it runs.
    const size_t k = s.independent.size();
    std::vector<std::pair<double, double>> pairs(k);
    for (size_t i = 0; i < k; ++i)
        pairs[i] = {s.independent[i], s.dependent[i]};
    // Only the independent value is compared, so points with equal values end up in no particular
    // order. NaN would break the ordering std::sort requires, but selectPoints has already dropped
    // it through its range test.
    std::sort(pairs.begin(), pairs.end(),
              [](const std::pair<double, double>& a, const std::pair<double, double>& b) { return a.first < b.first; });
    for (size_t i = 0; i < k; ++i) {
        s.independent[i] = pairs[i].first;
        s.dependent[i] = pairs[i].second;
    }
}

} // namespace

DlgStatistics::DlgStatistics(RMainWindowServices* mainWindow, RCollection* collection, RDataWindow* window,
                             int windowId)
    : RDialog(mainWindow ? mainWindow->mainWidget() : nullptr), collection(collection), window(window),
      windowId(windowId)
{
    // The window the dialog belongs to answers it.
    if (mainWindow)
        parentWindow = mainWindow;
    // The message object lives until the constructor returns, so it covers both building the form
    // and filling it.
    const RWaitMessage wait(busyWindow(parentWindow), QStringLiteral("Setting up histograms."), false);
    // Has to come before everything below, which uses the widgets, the summary rows and the help
    // button created here.
    buildForm();

    static const Axis axes[3] = {RProjector::X, RProjector::Y, RProjector::Z};
    hasZ = window && window->isValid(RProjector::Z);
    for (Axis axis : axes) {
        if (window && (axis != RProjector::Z || hasZ))
            labels[axis] = toQString(window->axisFullLabel(axis));
        // One decimal more than the axis itself uses, so an axis labelled with 2 decimals gets its
        // statistics with 3.
        decimals[axis] = window ? window->decimalCount(axis) + 1 : 1;
    }
    setWindowTitle(QStringLiteral("Window %1 Statistics").arg(windowId));
    enableHelp(helpButton, QStringLiteral("IDH_ShowStatistics"));

    fillRow(xRow, RProjector::X);
    fillRow(yRow, RProjector::Y);
    if (hasZHistogram())
        fillRow(zRow, RProjector::Z);
    xRow.label->selectAll();

    HistZ->setEnabled(hasZ);
    // Misfits compare the data with gridded estimates, so the button needs both a valid Z variable
    // and one of the two gridding plot modes.
    const bool grids
        = window && (window->plotMode == RDataWindow::WeightedAverageMode || window->plotMode == RDataWindow::DivaMode);
    pbMisfits->setEnabled(hasZ && grids);

    // A profile (the primary variable on Y) is fitted as X over Y.
    const bool profile = window && collection
        && window->axisVarIdentifier(RProjector::Y)
            == RVarIdentifier(collection->primaryVarID(), RVarIdentifier::DataVar);
    // The indices follow the order of the items added in buildForm: 0 is Y ( X ), 1 is X ( Y ).
    // constructFit relies on the same order.
    cbOrientation->setCurrentIndex(profile ? 1 : 0);
    cbCurveType->setCurrentIndex(0);
    enableControls();

    // Connected only after the initial selections are made, so setting them does not run
    // newCurveType. That is why enableControls is called directly above.
    connect(pbShowFit, &QPushButton::clicked, this, &DlgStatistics::showFit);
    connect(pbCalcFit, &QPushButton::clicked, this, &DlgStatistics::constructFit);
    connect(pbClipboardCopy, &QPushButton::clicked, this, &DlgStatistics::clipboardCopy);
    connect(HistZ, &QPushButton::clicked, this, &DlgStatistics::zHistogram);
    connect(HistY, &QPushButton::clicked, this, &DlgStatistics::yHistogram);
    connect(HistX, &QPushButton::clicked, this, &DlgStatistics::xHistogram);
    connect(HistX_Y, &QPushButton::clicked, this, &DlgStatistics::xyHistogram);
    connect(pbMisfits, &QPushButton::clicked, this, &DlgStatistics::zMisfits);
    connect(pbOK, &QPushButton::clicked, this, &DlgStatistics::accept);
    connect(cbCurveType, QOverload<int>::of(&QComboBox::currentIndexChanged), this, &DlgStatistics::newCurveType);
    connect(cbOrientation, QOverload<int>::of(&QComboBox::currentIndexChanged), this, &DlgStatistics::newCurveType);
    connect(sbNGridPts, QOverload<int>::of(&QSpinBox::valueChanged), this, &DlgStatistics::newCurveType);
    connect(sbXScale, QOverload<int>::of(&QSpinBox::valueChanged), this, &DlgStatistics::newCurveType);
}

DlgStatistics::~DlgStatistics() = default;

// Creates the widgets with the dialog or one of its group boxes as parent, so Qt deletes them with
// the dialog. The order of the combo box items matters, because other methods interpret their
// indices.
void DlgStatistics::buildForm()
{
    setObjectName(QStringLiteral("DlgStatistics"));
    auto* layout = new QVBoxLayout(this);

    StatisticsSummaryGrid summary(this, QStringLiteral("-----Visible data------------------"),
                                  QStringLiteral("------All data------------"));
    groupBox2 = summary.box;
    xRow = summary.addRow(QStringLiteral("X"), QString());
    yRow = summary.addRow(QStringLiteral("Y"), QStringLiteral("_2"));
    zRow = summary.addRow(QStringLiteral("Z"), QStringLiteral("_3"));
    layout->addWidget(groupBox2);

    groupBox3 = statisticsGroup(this, "groupBox3", QStringLiteral("Distributions"));
    auto* distributions = new QHBoxLayout(groupBox3);
    HistX = statisticsButton(groupBox3, "HistX", QStringLiteral("X Histogram"));
    HistY = statisticsButton(groupBox3, "HistY", QStringLiteral("Y Histogram"));
    HistZ = statisticsButton(groupBox3, "HistZ", QStringLiteral("Z Histogram"));
    pbMisfits = statisticsButton(groupBox3, "pbMisfits", QStringLiteral("Gridding Misfits"));
    HistX_Y = statisticsButton(groupBox3, "HistX_Y", QStringLiteral("X/Y Distribution"));
    for (QPushButton* button : {HistX, HistY, HistZ, pbMisfits, HistX_Y})
        distributions->addWidget(button);
    layout->addWidget(groupBox3);

    GroupBox1 = statisticsGroup(this, "GroupBox1", QStringLiteral("Fitted Curves (based on visible data)"));
    auto* curves = new QGridLayout(GroupBox1);
    cbCurveType = new QComboBox(GroupBox1);
    cbCurveType->setObjectName(QStringLiteral("cbCurveType"));
    cbCurveType->addItems({QStringLiteral("Least-squares line"), QStringLiteral("Piece-wise linear least-squares"),
                           QStringLiteral("Moving average")});
    cbOrientation = new QComboBox(GroupBox1);
    cbOrientation->setObjectName(QStringLiteral("cbOrientation"));
    cbOrientation->addItems({QStringLiteral("Y ( X )"), QStringLiteral("X ( Y )")});
    QLabel* orientationLabel = statisticsLabel(GroupBox1, "label", QStringLiteral("&Orientation:"));
    // The buddy makes the mnemonic in the label work: the underlined letter moves the focus to the
    // combo box.
    orientationLabel->setBuddy(cbOrientation);
    const auto spinBox = [this](const char* name, int maximum, int value) {
        auto* box = new QSpinBox(GroupBox1);
        box->setObjectName(QLatin1String(name));
        // The range is set before the value, since a spin box clamps to its current range, by
        // default 0 to 99. The minimum of 2 guarantees enough grid nodes for a line segment.
        box->setRange(2, maximum);
        box->setSingleStep(10);
        box->setValue(value);
        return box;
    };
    sbNGridPts = spinBox("sbNGridPts", 999, 30);
    QLabel* gridLabel = statisticsLabel(GroupBox1, "label_2", QStringLiteral("&Number of gridpoints:"));
    gridLabel->setBuddy(sbNGridPts);
    sbXScale = spinBox("sbXScale", 1000, 80);
    QLabel* scaleLabel = statisticsLabel(GroupBox1, "label_3", QStringLiteral("&Averaging length-scale [permille]:"));
    scaleLabel->setBuddy(sbXScale);
    pbCalcFit = statisticsButton(GroupBox1, "pbCalcFit", QStringLiteral("Construct Curve"));
    pbShowFit = statisticsButton(GroupBox1, "pbShowFit", QStringLiteral("Show Curve"));
    teCurveOutput = new QPlainTextEdit(GroupBox1);
    teCurveOutput->setObjectName(QStringLiteral("teCurveOutput"));
    // Tab leaves the box instead of inserting a tab character, so keyboard users can reach the
    // buttons after it.
    teCurveOutput->setTabChangesFocus(true);
    // Each tab-separated row of a node listing stays on one line, however long the labels are.
    teCurveOutput->setLineWrapMode(QPlainTextEdit::NoWrap);
    // Room for a line's listing and some nodes without scrolling.
    teCurveOutput->setMinimumHeight(QFontMetrics(teCurveOutput->font()).lineSpacing() * 10);
    curves->addWidget(cbCurveType, 0, 0, 1, 2);
    curves->addWidget(orientationLabel, 0, 2, Qt::AlignRight);
    curves->addWidget(cbOrientation, 0, 3);
    curves->addWidget(gridLabel, 1, 0);
    curves->addWidget(sbNGridPts, 1, 1);
    curves->addWidget(scaleLabel, 1, 2, Qt::AlignRight);
    curves->addWidget(sbXScale, 1, 3);
    // Created without a parent; addLayout below hands it over to the grid.
    auto* curveButtons = new QHBoxLayout;
    curveButtons->addWidget(pbCalcFit);
    curveButtons->addWidget(pbShowFit);
    curveButtons->addStretch();
    curves->addLayout(curveButtons, 2, 0, 1, 4);
    curves->addWidget(teCurveOutput, 3, 0, 1, 4);
    curves->setColumnStretch(1, 1);
    curves->setColumnStretch(3, 1);
    layout->addWidget(GroupBox1, 1);
    setTabOrder(cbCurveType, cbOrientation);
    setTabOrder(cbOrientation, sbNGridPts);
    setTabOrder(sbNGridPts, sbXScale);
    setTabOrder(sbXScale, pbCalcFit);
    setTabOrder(pbCalcFit, pbShowFit);
    setTabOrder(pbShowFit, teCurveOutput);

    const StatisticsButtonRow row = statisticsButtonRow(this, "pbClipboardCopy", "pbOK");
    helpButton = row.help;
    pbClipboardCopy = row.copy;
    pbOK = row.close;
    layout->addLayout(row.layout);
}

// Mean, deviation and count come from the histograms: Z from its own, X and Y from the joint one.
// If the histogram is absent these cells are left as they are, while minimum and maximum are still
// filled from the window's full data range.
void DlgStatistics::fillRow(const StatisticsSummaryGrid::Row& row, Axis axis)
{
    row.label->setText(labels[axis]);
    if (!window)
        return;
    const RHistogram2D* joint = window->statistics.histogram2D();
    const RHistogram* z = window->statistics.histogram(RProjector::Z);
    if (axis == RProjector::Z && z) {
        showNumber(z->mean, decimals[axis], row.mean);
        showNumber(z->standardDeviation, decimals[axis], row.sdev);
        showNumber(z->count, row.count);
    } else if (axis != RProjector::Z && joint) {
        const bool isX = axis == RProjector::X;
        showNumber(isX ? joint->xMean : joint->yMean, decimals[axis], row.mean);
        showNumber(isX ? joint->xStdDev : joint->yStdDev, decimals[axis], row.sdev);
        showNumber(joint->pointCount, row.count);
    }
    double lo, hi;
    window->userMinMaxRange(axis, lo, hi);
    showNumber(lo, decimals[axis], row.minimum);
    showNumber(hi, decimals[axis], row.maximum);
}

// Stricter than hasZ: the window may have a Z variable but no histogram for it. The constructor
// and report both need this before using the Z figures.
bool DlgStatistics::hasZHistogram() const
{
    return hasZ && window && window->statistics.histogram(RProjector::Z);
}

QString DlgStatistics::report() const
{
    QString text;
    if (!window)
        return text;
    const RHistogram2D* joint = window->statistics.histogram2D();
    const QString headings[3]
        = {QStringLiteral("X Variable:\n"), QStringLiteral("Y Variable:\n"), QStringLiteral("Z Variable:\n")};
    for (Axis axis : {RProjector::X, RProjector::Y, RProjector::Z}) {
        const RHistogram* h = window->statistics.histogram(axis);
        // Starting values for a variable without statistics. Mean, deviation and count keep them
        // when there is no joint histogram; the range is replaced below in any case.
        VariableSummary s {labels[axis], miss, 1e10, 0, miss, 1e10};
        if (axis == RProjector::Z) {
            // Z comes last, so leaving the loop here skips its block and the tile table, and the
            // curve text is still appended.
            if (!hasZHistogram())
                break;
            s.mean = h->mean;
            s.standardDeviation = h->standardDeviation;
            s.count = h->count;
        } else if (joint) {
            s.mean = axis == RProjector::X ? joint->xMean : joint->yMean;
            s.standardDeviation = axis == RProjector::X ? joint->xStdDev : joint->yStdDev;
            s.count = joint->pointCount;
        }
        window->userMinMaxRange(axis, s.minimum, s.maximum);
        appendVariableBlock(text, headings[axis], s, h);
        if (axis == RProjector::Z && joint)
            appendTileTable(text,
                            QStringLiteral("X/Y Distribution: Tile Counts (Visible)\n"
                                           "ix\tiy\tleft\tright\tdown\tup\tcount\n"),
                            *joint);
    }
    // Takes the text as it stands in the box, so the report ends with the current listing, or with
    // nothing after a settings change has cleared it.
    text += teCurveOutput->toPlainText();
    return text;
}

void DlgStatistics::clipboardCopy()
{
    copyStatisticsReport(parentWindow, report(),
                         QStringLiteral("Statistics of window %1 copied to clipboard").arg(windowId));
}

void DlgStatistics::showHistogram(Axis axis)
{
    if (window)
        runStatisticsPage(this, parentWindow, QStringLiteral("Histogram"), RUserDrawnWidget::Histogram,
                          window->statistics.histogram(axis));
}

void DlgStatistics::xHistogram()
{
    showHistogram(RProjector::X);
}

void DlgStatistics::yHistogram()
{
    showHistogram(RProjector::Y);
}

void DlgStatistics::zHistogram()
{
    showHistogram(RProjector::Z);
}

void DlgStatistics::xyHistogram()
{
    if (window)
        runStatisticsPage(this, parentWindow, QStringLiteral("X/Y Distribution"), RUserDrawnWidget::Histogram2D,
                          window->statistics.histogram2D());
}

void DlgStatistics::zMisfits()
{
    if (!window)
        return;
    // Built on the first request and kept in misfits, so later requests show the same result
    // without computing again. The busy message ends with this block, before the page opens.
    if (!misfits) {
        const RWaitMessage wait(busyWindow(parentWindow), QStringLiteral("Computing misfits."), false);
        RField& field = window->field;
        const int n = std::max(0, std::min(field.pointCount, field.capacity));
        // Every estimate starts as missing. At least one element is allocated, so data() points to
        // real storage even when there are no points.
        std::vector<double> estimates(size_t(std::max(n, 1)), miss);
        if (n > 0)
            window->retrieveValues(n, field.xData, field.yData, estimates.data());
        const QString palette = parentWindow ? parentWindow->palettePathFromName(QStringLiteral("BlueRed")) : QString();
        RColorScale scale(0, 1, -0.1, 0.1, palette);
        SymbolType type;
        int color;
        double size, smallSize;
        window->symbolProperties(type, color, size, smallSize);
        misfits = std::make_unique<RMisfitField>(window, scale, &field, estimates.data(), size);
    }
    runStatisticsPage(this, parentWindow, QStringLiteral("Estimate - Data Misfits"), RUserDrawnWidget::MisfitField,
                      misfits.get());
}

// Needs a window; constructFit returns earlier without one. The names come from the variable
// itself where it can be found, and a failed look-up of either kind falls through to the axis
// labels at the end.
void DlgStatistics::curveLabels(Axis axis, QString& label, QString& unit) const
{
    const RVarIdentifier id = window->axisVarIdentifier(axis);
    if (id.kind == RVarIdentifier::IsoVar) {
        // The main window's current view takes precedence, and the data window's own view serves
        // when there is none.
        RView* view = parentWindow && parentWindow->currentView() ? parentWindow->currentView() : window->view;
        const RIsoVariable* var = view && view->isoVarSet ? view->isoVarSet->var(id.id) : nullptr;
        if (var) {
            label = toQString(var->fullLabel(false));
            unit = toQString(var->unitLabel(false));
            return;
        }
    } else if (id.kind == RVarIdentifier::DataVar && collection) {
        if (const QELVariable* var = collection->dataVar(id.id)) {
            label = toQString(var->fullLabel(false, false));
            unit = toQString(var->unitLabel(false));
            return;
        }
    }
    // Meta and pseudo variables, and any the look-up does not find, go by the window's axis.
    label = toQString(window->axisFullLabel(axis));
    unit = toQString(window->axisUnits(axis));
}

// Replaces the previous curve and listing. Points are selected afresh on each call, so zooming the
// window and constructing again fits the newly visible points.
void DlgStatistics::constructFit()
{
    // Cleared before anything can return, so a call without a window leaves no old curve behind
    // for showFit.
    nodeX.clear();
    nodeY.clear();
    nodeCount = 0;
    const int type = cbCurveType->currentIndex();
    QString listing = cbCurveType->currentText() + QStringLiteral("\n\n");
    if (!window) {
        teCurveOutput->setPlainText(listing);
        enableControls();
        return;
    }
    const bool yOfX = cbOrientation->currentIndex() == 0;
    const Axis independentAxis = yOfX ? RProjector::X : RProjector::Y;
    const Axis dependentAxis = yOfX ? RProjector::Y : RProjector::X;

    Selection s = selectPoints(window, yOfX);
    const int k = static_cast<int>(s.independent.size());
    // Optional so that small selections avoid the message: 100000 points show none, 100001 do.
    // Once created it stays until the method returns.
    std::optional<RWaitMessage> wait;
    if (k > busyPointCount)
        wait.emplace(busyWindow(parentWindow), QStringLiteral("Constructing curve."), false);
    QString inLabel, inUnit, outLabel, outUnit;
    curveLabels(independentAxis, inLabel, inUnit);
    curveLabels(dependentAxis, outLabel, outUnit);

    // nodeX holds the independent positions and nodeY the dependent values until the end.
    if (type == 0) {
        double xMean, yMean, a, b, slopeVar, interceptVar, sxTerm, r, rms, chi2;
        const int used = linreg(k, s.independent.data(), s.dependent.data(), xMean, yMean, a, b, slopeVar, interceptVar,
                                sxTerm, r, rms, chi2);
        // Two nodes describe the whole line. With a = 2, b = 1 and a visible range of 0 to 10 they
        // are (0, 1) and (10, 21).
        nodeX = {s.low, s.high};
        nodeY = {a * s.low + b, a * s.high + b};
        listing.reserve(listing.size() + 4 * (inLabel.size() + outLabel.size()) + 120);
        listing += outLabel + QStringLiteral(" = a * ") + inLabel + QStringLiteral(" + b\n\na=\t");
        appendGeneral(listing, a);
        listing += QStringLiteral(" [") + outUnit + QStringLiteral(" / ") + inUnit + QStringLiteral("]\nb=\t");
        appendGeneral(listing, b);
        listing += QStringLiteral(" [") + outUnit + QStringLiteral("]\n\nrms=\t");
        appendGeneral(listing, rms);
        listing += QLatin1Char(' ') + outUnit + QStringLiteral("\nr=\t");
        appendGeneral(listing, r);
        listing += QStringLiteral("\nn=\t") + QString::number(used) + QLatin1Char('\n');
    } else {
        const int m = sbNGridPts->value();
        // Nodes start as missing in both arrays, the same marker that is passed to the fitting
        // routines and later splits the curve into pieces.
        nodeX.assign(size_t(m), miss);
        nodeY.assign(size_t(m), miss);
        std::vector<double> lengths(size_t(m), 0);
        if (type == 1) {
            // The piece-wise fit uses a fixed length scale, which is why the length-scale box is
            // disabled for it. The grid fills both nodeX and lengths, so it has to run before
            // linest.
            setupAxisGrid(s.independent.data(), k, s.low, s.high, linearLengthScale, nodeX.data(), lengths.data(), m);
            double xMin, xMax;
            int firstInside, lastInside;
            linest(k, s.independent.data(), s.dependent.data(), miss, m, nodeX.data(), nodeY.data(), lengths.data(),
                   xMin, xMax, firstInside, lastInside);
        } else {
            // Has to precede both calls below, which read the sorted arrays.
            sortByIndependent(s);
            // The box holds permille and the grid expects per cent: the initial 80 becomes 8.
            setupAxisGrid(s.independent.data(), k, s.low, s.high, sbXScale->value() * 0.1, nodeX.data(), lengths.data(),
                          m);
            movingAverage(k, s.independent.data(), s.dependent.data(), miss, m, nodeX.data(), nodeY.data(),
                          lengths.data());
        }
        listing.reserve(listing.size() + inLabel.size() + outLabel.size() + 2 + m * 28);
        listing += inLabel + QLatin1Char('\t') + outLabel + QLatin1Char('\n');
        for (int i = 0; i < m; ++i) {
            appendGeneral(listing, nodeX[size_t(i)]);
            listing += QLatin1Char('\t');
            appendGeneral(listing, nodeY[size_t(i)]);
            listing += QLatin1Char('\n');
        }
    }
    // Done after the listing is written, so the text keeps the independent value first. For X ( Y
    // ), a node at y = 5 with x = 3 is listed as 5, 3 and then stored with nodeX = 3 and nodeY =
    // 5.
    if (!yOfX)
        std::swap(nodeX, nodeY);
    // Without a visible point the nodes are listed, all without an estimate, and there is no curve.
    if (type > 0 && k == 0) {
        nodeX.clear();
        nodeY.clear();
    }
    // Set last, from the final arrays, because the loops in hasDrawableCurve and showFit use it as
    // the bound for both.
    nodeCount = static_cast<int>(nodeX.size());
    teCurveOutput->setPlainText(listing);
    enableControls();
}

// Looks for two neighbouring nodes that are both defined. Defined, missing, defined gives false,
// since showFit would find no run long enough to draw.
bool DlgStatistics::hasDrawableCurve() const
{
    for (int i = 1; i < nodeCount; ++i) {
        if (nodeX[size_t(i - 1)] != miss && nodeY[size_t(i - 1)] != miss && nodeX[size_t(i)] != miss
            && nodeY[size_t(i)] != miss)
            return true;
    }
    return false;
}

void DlgStatistics::showFit()
{
    if (!window || nodeCount < 2)
        return;
    // Works on copies, so projecting leaves the stored nodes in user coordinates and a second
    // press does not project them twice.
    std::vector<double> x(nodeX), y(nodeY);
    // A map window takes its curves in projected coordinates, as its points are.
    RProjector* projector = window->projector;
    if (projector && projector->projectionType(RProjector::X) == RProjector::GeographicMap) {
        for (int i = 0; i < nodeCount; ++i) {
            // A node that cannot be projected becomes missing in both coordinates, which breaks
            // the curve there instead of drawing to a wrong position.
            if (x[size_t(i)] == miss || y[size_t(i)] == miss || !projector->project(x[size_t(i)], y[size_t(i)]))
                x[size_t(i)] = y[size_t(i)] = miss;
        }
    }
    // One polyline per run of at least two defined nodes.
    int start = 0;
    while (start < nodeCount) {
        // Skips to the next defined node. For nodes 0 and 1 defined, 2 missing and 3 to 5 defined,
        // the loop adds one polyline of two points and one of three.
        while (start < nodeCount && (x[size_t(start)] == miss || y[size_t(start)] == miss))
            ++start;
        int end = start;
        while (end < nodeCount && x[size_t(end)] != miss && y[size_t(end)] != miss)
            ++end;
        // A single defined node between gaps has nothing to connect to and is left out.
        if (end - start >= 2)
            window->appendPolylineAsGraphicsObject(end - start, x.data() + start, y.data() + start);
        // Each pass either consumes a run of at least one node or has reached the end, so the loop
        // terminates.
        start = end;
    }
}

// Runs on a change of curve type, orientation, grid size or length scale. The old nodes and
// listing no longer match the settings, so both go, and neither showFit nor the report can use
// them.
void DlgStatistics::newCurveType()
{
    nodeCount = 0;
    nodeX.clear();
    nodeY.clear();
    teCurveOutput->clear();
    enableControls();
}

void DlgStatistics::enableControls()
{
    // Index 0 is the straight line, which needs no grid; 1 and 2 use the grid size, and only 2,
    // the moving average, uses the length scale.
    const int type = cbCurveType->currentIndex();
    sbNGridPts->setEnabled(type > 0);
    sbXScale->setEnabled(type > 1);
    // Depends on the nodes as well as the settings, so this method has to be called after every
    // change to them.
    pbShowFit->setEnabled(nodeCount > 0 && hasDrawableCurve());
}
