/*
 * Lists data points in a table, one row per candidate, and hands back the chosen one. For each
 * point index the constructor finds the station id through the point set and the valid stations,
 * reads that station's meta data into a station object of its own and fills the row. accept()
 * leaves the choice to the table and ends the dialog by its answer.
 */
#include "dialogs/selection/DlgMultiSmplSelect.h"

#include "collops/RCollection.h"
#include "collops/RStation.h"
#include "datawindows/RDataPointSet.h"
#include "datawindows/RDataWindow.h"
#include "datawindows/RValidStatSet.h"
#include "dialogs/selection/StdTableView.h"

namespace {

// Room for the samples of a station whose meta data are read.
constexpr int stationCapacity = 1000;

// The headings at 3 to 5 need no constant, as writeStationCells() starts at CruiseColumn. X, Y and
// Z are reached as XColumn plus the axis: 6, 7 and 8.
enum Column { IdColumn = 0, SampleColumn = 1, CruiseColumn = 2, XColumn = 6 };

// A loaded value in fixed notation; empty when it is missing.
QString valueText(double value, int decimals)
{
    return value == QEL::missDOUBLE ? QString() : QString::number(value, 'f', decimals);
}

} // namespace

DlgMultiSmplSelect::DlgMultiSmplSelect(QWidget* parent, RDataWindow* window, RDataPointSet* points,
                                       QVector<int>* candidates, RValidStatSet* validStations, int* chosen)
    : RDialog(parent), dataWindow(window), points(points), candidates(candidates), validStations(validStations),
      chosen(chosen)
{
    const int n = candidates ? candidates->size() : 0;
    form = new StdTableView(this, n,
                            {QStringLiteral("Station ID"), QStringLiteral("Sample"), QStringLiteral("Cruise"),
                             QStringLiteral("Station"), QStringLiteral("Date"), QStringLiteral("Position"),
                             QStringLiteral("X"), QStringLiteral("Y"), QStringLiteral("Z")});
    setWindowTitle(QStringLiteral("%1 Matching Samples: Select One ...").arg(n));
    RCollection* collection = window ? window->collection : nullptr;
    if (collection)
        station = std::make_unique<RStation>(collection, stationCapacity);
    const bool surface = window && window->scope == RDataWindow::SURFACE;
    const RField* field = window ? &window->field : nullptr;
    const double* values[3]
        = {field ? field->xData : nullptr, field ? field->yData : nullptr, field ? field->zData : nullptr};
    int decimals[3] = {0, 0, 0};
    for (int axis = 0; axis < 3 && window; ++axis)
        decimals[axis] = window->decimalCount(static_cast<RProjector::AxisID>(axis));
    // Ids and sample indexes count from 0 and are shown from 1, so id 41 appears as 42; an unknown
    // one is -1 and appears as 0.
    for (int row = 0; row < n; ++row) {
        const int p = candidates->at(row);
        const int id = points && validStations ? validStations->stationId(points->valID(p)) : -1;
        const int sample = points ? points->sampleIndex.value(p, -1) : -1;
        form->model->setText(row, IdColumn, QString::number(id + 1));
        for (int axis = 0; axis < 3; ++axis)
            if (values[axis] && p >= 0 && p < field->pointCount)
                form->model->setText(row, XColumn + axis, valueText(values[axis][p], decimals[axis]));
        const bool read = station && id >= 0 && station->readMetaData(id) == QEL::NoErr;
        // A surface window counts one sample per station. Otherwise sample index 4 of 12 reads "5
        // / 12", and the total is 0 when the meta data could not be read.
        const int count = surface ? 1 : read ? station->sampleCount() : 0;
        form->model->setText(row, SampleColumn, QStringLiteral("%1 / %2").arg(sample + 1).arg(count));
        if (read)
            form->writeStationCells(row, CruiseColumn, *station);
    }
    form->finish();
}

DlgMultiSmplSelect::~DlgMultiSmplSelect() = default;

void DlgMultiSmplSelect::accept()
{
    // Without a choice taken the dialog ends rejected, so the caller can tell the two cases by the
    // result.
    if (form->takeChoice(candidates, chosen))
        QDialog::accept();
    else
        reject();
}
