#include "dialogs/selection/DlgMultiSmplSelect.h"

#include <QListWidget>

DlgMultiSmplSelect::DlgMultiSmplSelect(QWidget* parent, RDataWindow* window, RDataPointSet* points,
                                       QVector<int>* candidates, RValidStatSet* validStations, int* chosen)
    : RDialog(parent), dataWindow(window), points(points), candidates(candidates), validStations(validStations),
      chosen(chosen)
{
    const int n = candidates ? candidates->size() : 0;
    setWindowTitle(QStringLiteral("%1 Matching Samples: Select One ...").arg(n));
    QStringList items;
    for (int k = 0; k < n; ++k)
        items << QStringLiteral("Point %1").arg(candidates->at(k) + 1);
    list = addChoiceList(items);
}

void DlgMultiSmplSelect::accept()
{
    const int row = list->currentRow();
    if (chosen && candidates && row >= 0 && row < candidates->size())
        *chosen = candidates->at(row);
    QDialog::accept();
}
