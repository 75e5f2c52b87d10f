/*
 * Lists valid stations in a table, one row per candidate, and hands back the chosen one. The
 * constructor turns each candidate position into a station id and fills the row from that
 * station's meta data; accept() lets the table take the choice and ends the dialog by its answer.
 */
#include "dialogs/selection/DlgMultiStatSelect.h"

#include "collection/QELCollection.h"
#include "collops/RCollection.h"
#include "collops/RStation.h"
#include "dialogs/selection/StdTableView.h"
#include "maps/RMapWindow.h"
#include "util/Formatting.h"

namespace {

// Room for the samples of a station whose meta data are read.
constexpr int stationCapacity = 1000;

// Columns 2 to 4 follow the cruise and belong to the cells that writeStationCells() starts at
// CruiseColumn.
enum Column { IdColumn = 0, CruiseColumn = 1, SamplesColumn = 5, RangeColumn = 6 };

} // namespace

DlgMultiStatSelect::DlgMultiStatSelect(QWidget* parent, RMapWindow* mapWindow, QVector<int>* candidates, int* choice)
    : RDialog(parent), mapWindow(mapWindow), candidates(candidates), choice(choice)
{
    const int n = candidates ? candidates->size() : 0;
    RCollection* collection = mapWindow ? mapWindow->collection : nullptr;
    const QELVariable* primary = collection ? collection->primaryVar() : nullptr;
    const QString range = primary ? toQString(primary->nameLabel(false)) : QString();
    form = new StdTableView(this, n,
                            {QStringLiteral("Station ID"), QStringLiteral("Cruise"), QStringLiteral("Station"),
                             QStringLiteral("Date"), QStringLiteral("Position"), QStringLiteral("# Samples"),
                             range + QStringLiteral(" Range")});
    setWindowTitle(QStringLiteral("%1 Matching Stations: Select One ...").arg(n));
    if (collection)
        station = std::make_unique<RStation>(collection, stationCapacity);
    for (int row = 0; row < n; ++row) {
        // Without a map window the id is -1, which is shown as 0; valid ids are shown one higher,
        // 0 as 1.
        const int id = mapWindow ? mapWindow->validStations.stationId(candidates->at(row)) : -1;
        form->model->setText(row, IdColumn, QString::number(id + 1));
        // A station that cannot be read keeps its row with the id alone, so rows and candidates
        // stay in step for takeChoice().
        if (!station || id < 0 || station->readMetaData(id) != QEL::NoErr)
            continue;
        form->writeStationCells(row, CruiseColumn, *station);
        form->model->setText(row, SamplesColumn, QString::number(station->sampleCount()));
        form->model->setText(row, RangeColumn, station->metaStringPrimVarRange());
    }
    form->finish();
}

DlgMultiStatSelect::~DlgMultiStatSelect() = default;

void DlgMultiStatSelect::accept()
{
    // A choice not taken ends the dialog as rejected.
    if (form->takeChoice(candidates, choice))
        QDialog::accept();
    else
        reject();
}
