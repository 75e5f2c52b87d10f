#include "dialogs/selection/DlgMultiSmplSelect.h"

#include <QDialogButtonBox>
#include <QListWidget>
#include <QVBoxLayout>

DlgMultiSmplSelect::DlgMultiSmplSelect(QWidget* parent, RDataWindow* window, RDataPointSet* points,
                                       QVector<int>* candidates, RValidStatSet* validStations, int* chosen)
    : RDialog(parent), dataWindow(window), points(points), candidates(candidates), validStations(validStations),
      chosen(chosen)
{
    const int n = candidates ? candidates->size() : 0;
    setWindowTitle(QStringLiteral("%1 Matching Samples: Select One ...").arg(n));
    list = new QListWidget(this);
    for (int k = 0; k < n; ++k)
        list->addItem(QStringLiteral("Point %1").arg(candidates->at(k) + 1));
    if (n > 0)
        list->setCurrentRow(0);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(list);
    layout->addWidget(buttons);
}

void DlgMultiSmplSelect::accept()
{
    const int row = list->currentRow();
    if (chosen && candidates && row >= 0 && row < candidates->size())
        *chosen = candidates->at(row);
    QDialog::accept();
}
