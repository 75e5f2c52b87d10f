// The commands of the dock windows' context menus: cruise information and data availability.

#include "app/RMainWindowCommands.h"

#include "app/RMainWindow.h"
#include "collection/QELCruiseInfo.h"
#include "collection/RCollectionInventory.h"
#include "collops/RCollection.h"
#include "collops/RStation.h"
#include "maps/RMapWindow.h"
#include "ui/DlgStdDisplayTable.h"
#include "util/Formatting.h"
#include "views/RView.h"

#include <QVector>

void addDockCommands(RMainWindow& window)
{
    window.setCommandHandler(CommandId::AvailabilityInformation, [&window] { window.showDataAvailability(); });
    window.setCommandHandler(CommandId::CruiseInformation, [&window] { window.showCurrentCruiseInformation(); });
}

void RMainWindow::highlightCruiseOnMap(const QString& label, const QELCruiseInfo* cruise)
{
    RView* view = currentView();
    if (view && view->mapWin)
        view->mapWin->highlightCruise(label, cruise);
}

void RMainWindow::showCurrentCruiseInformation()
{
    RCollection* coll = collection();
    RStation* st = coll ? coll->station() : nullptr;
    RCollectionInventory* inventory = coll ? coll->collectionInventory() : nullptr;
    if (!st || !inventory || !inventory->isLoaded())
        return;
    const QString label = st->metaStringValue(int(QELVariable::CRUISEID));
    const QELCruiseInfo* cruise = inventory->cruiseInfo(label);
    if (!cruise)
        return;
    const QStringList headers {QStringLiteral("Cruise"), label};
    const QStringList names {QStringLiteral("Cruise ID"),       QStringLiteral("Station Count"),
                             QStringLiteral("Sample Count"),    QStringLiteral("Station ID Range"),
                             QStringLiteral("Longitude Range"), QStringLiteral("Latitude Range"),
                             QStringLiteral("Time Period"),     QStringLiteral("Availability")};
    const QStringList values {
        QString::number(cruise->cruiseID() + 1),
        QString::number(cruise->stationCount()),
        QString::number(cruise->sampleCount()),
        QStringLiteral("%1 - %2").arg(cruise->minStationID() + 1).arg(cruise->maxStationID() + 1),
        cruise->longitudeRangeString(),
        cruise->latitudeRangeString(),
        cruise->dateString(false, QEL::DayShortMonthYear) + QStringLiteral(" - ")
            + cruise->dateString(true, QEL::DayShortMonthYear),
        cruise->availabilityString()};
    highlightCruiseOnMap(label, cruise);
    {
        DlgStdDisplayTable dialog(this, QStringLiteral("Cruise Information"), &headers, {&names, &values}, {30, 70},
                                  nullptr, 400, 350, -1);
        dialog.exec();
    }
    highlightCruiseOnMap(QString(), nullptr);
}

void RMainWindow::showDataAvailability()
{
    RCollection* coll = collection();
    if (!coll)
        return;
    QStringList labels = coll->dataVarLabels(true, false, false, false);
    for (QString& label : labels)
        label = toQString(label);
    RView* view = currentView();
    QVector<int> ids = view && view->mapWin ? view->mapWin->validStations.stationIds : QVector<int>();
    QStringList inCollection, inSet, inCruise, inStation;
    coll->getDataAvailability(inCollection, inSet, inCruise, inStation, ids.isEmpty() ? nullptr : ids.data(),
                              ids.size());
    // Lists that hold fewer entries (no inventory, no cruise summary) show "-" for the rest.
    const auto column = [&labels](const QStringList& list) {
        QStringList texts;
        for (int i = 0; i < labels.size(); ++i)
            texts << list.value(i, QStringLiteral("-"));
        return texts;
    };
    const QStringList c1 = column(inCollection), c2 = column(inSet), c3 = column(inCruise), c4 = column(inStation);
    const QStringList headers {QStringLiteral("Variable"), QStringLiteral("Collection"), QStringLiteral("Set"),
                               QStringLiteral("Cruise"), QStringLiteral("Station")};
    const QStringList tips {QStringLiteral("List of collection variables"),
                            QStringLiteral("Availability values for the entire collection"),
                            QStringLiteral("Availability values for the current station set"),
                            QStringLiteral("Availability values for the current cruise"),
                            QStringLiteral("Availability values for the current station")};
    const int height = labels.size() > 30 ? 600 : 450;
    const int id = currentVariable().id;
    const int selected = id >= 0 && id < labels.size() ? id : -1;
    DlgStdDisplayTable dialog(this, QStringLiteral("Data Availability [%]"), &headers, {&labels, &c1, &c2, &c3, &c4},
                              {55, 10, 10, 10, 10}, &tips, 600, height, selected);
    dialog.exec();
}
