#include "dialogs/selection/DlgMultiStatSelect.h"

#include "maps/RMapWindow.h"

#include <QListWidget>

DlgMultiStatSelect::DlgMultiStatSelect(QWidget* parent, RMapWindow* mapWindow, QVector<int>* candidates,
                                       int* choice)
    : RDialog(parent), mapWindow(mapWindow), candidates(candidates), choice(choice)
{
    const int n = candidates ? candidates->size() : 0;
    setWindowTitle(QStringLiteral("%1 Matching Stations: Select One ...").arg(n));
    QStringList items;
    for (int k = 0; k < n; ++k) {
        const int validIndex = candidates->at(k);
        const int stationId = mapWindow ? mapWindow->validStations.stationId(validIndex) : -1;
        items << QStringLiteral("Station ID %1").arg(stationId + 1);
    }
    list = addChoiceList(items);
}

void DlgMultiStatSelect::accept()
{
    const int row = list->currentRow();
    if (choice && candidates && row >= 0 && row < candidates->size())
        *choice = candidates->at(row);
    QDialog::accept();
}
