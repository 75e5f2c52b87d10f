/*
 * Lets the user choose a station by a number in a spin box, either its one-based station ID or its
 * accession number. The mode, settled in the constructor, decides the range of the box and how
 * stationIdOf() turns its value into a zero-based station id. Each change of the value moves the
 * highlight on the map of the current view, and Find checks the same value again before storing
 * it. A station the filter does not show is neither highlighted nor accepted.
 */
#include "dialogs/selection/DlgStatNumberSelect.h"

#include "collection/RCollectionInventory.h"
#include "collops/RCollection.h"
#include "dialogs/selection/ShownStation.h"
#include "maps/RMapWindow.h"
#include "ui/ButtonRow.h"
#include "ui/RStandardDialogs.h"
#include "util/host/RMainWindowServices.h"
#include "views/RView.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include <algorithm>
#include <climits>

namespace {

// The form's maximum, which the range of the collection replaces.
constexpr int formMaximum = 9999999;
constexpr uint32_t noAccessionNumber = PCollectionInventory::noAccessionNumber;
// Accession numbers are unsigned 32 bit; the spin box counts in int.
int clampedNumber(uint32_t number)
{
    return static_cast<int>(std::min<uint32_t>(number, INT_MAX));
}

} // namespace

// A mode other than ByAccessionNumber counts as ByStationId. The parameter hides the member of the
// same name, so the body has to write this->mode.
DlgStatNumberSelect::DlgStatNumberSelect(QWidget* parent, RCollection* collection, RStationFilter* filter, int* id,
                                         int mode)
    : RDialog(parent), mode(mode == ByAccessionNumber ? ByAccessionNumber : ByStationId), collection(collection),
      filter(filter), id(id)
{
    stationCount = collection ? collection->stationCount() : 0;
    inventory = collection ? collection->collectionInventory() : nullptr;
    accessionNumbers = inventory ? inventory->accessionNumberData() : nullptr;
    setObjectName(QStringLiteral("DlgStatNumberSelect"));
    setWindowTitle(QStringLiteral("Select Station by ID"));
    auto* layout = new QVBoxLayout(this);
    auto* line = new QHBoxLayout;
    tlStation = new QLabel(QStringLiteral("&Station ID:"), this);
    tlStation->setObjectName(QStringLiteral("tlStation"));
    tlStation->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    spinBox = new QSpinBox(this);
    spinBox->setObjectName(QStringLiteral("spinBox"));
    spinBox->setFocusPolicy(Qt::WheelFocus);
    spinBox->setMaximum(formMaximum);
    spinBox->setMinimumWidth(100);
    tlStation->setBuddy(spinBox);
    line->addWidget(tlStation, 1);
    line->addWidget(spinBox, 1);
    layout->addLayout(line);
    const ButtonRow row = leftOkCancelRow(this, QStringLiteral("Help"), "pbHelp", QStringLiteral("Find"));
    pbHelp = row.left;
    pbFind = row.ok;
    pbFind->setObjectName(QStringLiteral("pbFind"));
    pbCancel = row.cancel;
    pbCancel->setObjectName(QStringLiteral("pbCancel"));
    layout->addLayout(row.layout);
    connect(pbFind, &QPushButton::clicked, this, &DlgStatNumberSelect::accept);
    connect(pbCancel, &QPushButton::clicked, this, &DlgStatNumberSelect::reject);
    enableHelp(pbHelp, QStringLiteral("IDH_DlgStatNumberSelect"));

    // Connected before the range and the value are set, so that the start value is highlighted.
    connect(spinBox, QOverload<int>::of(&QSpinBox::valueChanged), this, &DlgStatNumberSelect::highlightCurrentStation);
    // The main window or its current view may be missing; mapWindow is then null and the dialog
    // works without highlights.
    RView* view = appWin() ? appWin()->currentView() : nullptr;
    mapWindow = view ? view->mapWin : nullptr;
    // Must come before the branch below, which reads the array of accession numbers.
    if (!accessionNumbers)
        this->mode = ByStationId;
    if (this->mode == ByAccessionNumber) {
        setWindowTitle(QStringLiteral("Select Station by Accession Number"));
        tlStation->setText(QStringLiteral("Accession Number"));
        // The numbers in use lie below the next one; the collection's counter hands that one out
        // when asked, so the highest number held stands for it.
        uint32_t highest = 0;
        // Stations without an accession number are left out, so their marker cannot be taken for
        // the highest number. If no station has one, the range is 1 to 1.
        for (int s = 0; s < stationCount; ++s)
            if (accessionNumbers[s] != noAccessionNumber)
                highest = std::max(highest, accessionNumbers[s]);
        spinBox->setRange(1, std::max(clampedNumber(highest), 1));
        // Without a current station the numbers start at 1.
        const uint32_t current = id && *id >= 0 ? inventory->accessionNumber(*id) : noAccessionNumber;
        spinBox->setValue(current == noAccessionNumber ? 1 : clampedNumber(current));
    } else {
        // The box shows the id plus one: ten stations give 1 to 10. An empty collection still gets
        // the range 1 to 1, and stationIdOf() then rejects the 1. The box starts at 0, so setting
        // the range already raises it to 1 and triggers the highlight.
        spinBox->setRange(1, std::max(stationCount, 1));
        // An *id of -1 gives 0, which the box raises to its minimum of 1.
        spinBox->setValue(id ? *id + 1 : 1);
    }
    spinBox->selectAll();
}

// Returns -1 for a value that stands for no station. By station ID with ten stations, 1 gives 0,
// 10 gives 9 and 11 gives -1.
int DlgStatNumberSelect::stationIdOf(int value) const
{
    if (mode == ByAccessionNumber)
        return inventory && value > 0 ? inventory->stationIDFromAccessionNumber(static_cast<uint32_t>(value)) : -1;
    return value >= 1 && value <= stationCount ? value - 1 : -1;
}

void DlgStatNumberSelect::highlightCurrentStation(int value)
{
    if (!mapWindow)
        return;
    // The map from its kept picture first, which removes the previous highlight.
    mapWindow->highlightStation(-1);
    const int station = stationIdOf(value);
    if (station != -1 && isShownStation(filter, station))
        mapWindow->highlightStation(station);
}

// Unlike the search by name, a failed choice also closes the dialog: after the warning *id becomes
// -1 and the result is that of a rejected dialog.
void DlgStatNumberSelect::accept()
{
    repaintMap();
    const int station = stationIdOf(spinBox->value());
    if (station != -1 && isShownStation(filter, station)) {
        if (id)
            *id = station;
        QDialog::accept();
        return;
    }
    messageBox(this, QStringLiteral("Select Station..."), QStringLiteral("Station is not valid."), QString(),
               QMessageBox::Warning);
    if (id)
        *id = -1;
    QDialog::reject();
}

// Cancelling leaves *id unchanged, whereas a failed Find sets it to -1.
void DlgStatNumberSelect::reject()
{
    repaintMap();
    QDialog::reject();
}

// Called on every way out, before the result is settled, so that the view is painted again after
// the highlighting.
void DlgStatNumberSelect::repaintMap()
{
    if (mapWindow && mapWindow->view)
        mapWindow->view->paint(-1, false);
}
