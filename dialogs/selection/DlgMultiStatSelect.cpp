#include "dialogs/selection/DlgMultiStatSelect.h"

#include "maps/RMapWindow.h"

#include <QDialogButtonBox>
#include <QListWidget>
#include <QVBoxLayout>

DlgMultiStatSelect::DlgMultiStatSelect(QWidget* parent, RMapWindow* mapWindow, QVector<int>* candidates,
                                       int* choice)
    : RDialog(parent), mapWindow(mapWindow), candidates(candidates), choice(choice)
{
    const int n = candidates ? candidates->size() : 0;
    setWindowTitle(QStringLiteral("%1 Matching Stations: Select One ...").arg(n));
    list = new QListWidget(this);
    for (int k = 0; k < n; ++k) {
        const int validIndex = candidates->at(k);
        const int stationId = mapWindow ? mapWindow->validStations.stationId(validIndex) : -1;
        list->addItem(QStringLiteral("Station ID %1").arg(stationId + 1));
    }
    if (n > 0)
        list->setCurrentRow(0);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(list);
    layout->addWidget(buttons);
}

void DlgMultiStatSelect::accept()
{
    const int row = list->currentRow();
    if (choice && candidates && row >= 0 && row < candidates->size())
        *choice = candidates->at(row);
    QDialog::accept();
}
