#pragma once

#include "ui/RDialog.h"

#include <cstdint>

class QLabel;
class QPushButton;
class QSpinBox;
class RCollection;
class RCollectionInventory;
class RMapWindow;
class RStationFilter;

// Finds a station the map shows by its station ID (id + 1) or, in the accession-number mode, by
// its accession number; the station of the number is highlighted on the map while the dialog is
// open. Find ends the dialog: accepted with the station in *id, or, for a number that names no
// shown station, rejected with *id -1.
class DlgStatNumberSelect : public RDialog
{
    Q_OBJECT

public:
    enum Mode : int { ByStationId = 0, ByAccessionNumber = 1 };

    // id: in, the current station (-1 none). mode 1 asks for accession numbers, which a
    // collection without them answers by station ID.
    DlgStatNumberSelect(QWidget* parent, RCollection* collection, RStationFilter* filter, int* id, int mode);
    QString dialogName() const override { return QStringLiteral("DlgStatNumberSelect"); }

    // The station of a number of the spin box; -1 when none holds it.
    int stationIdOf(int value) const;

    int mode;
    RCollection* collection;
    RStationFilter* filter;
    int* id;
    RMapWindow* mapWindow = nullptr;

    QLabel* tlStation = nullptr;
    QSpinBox* spinBox = nullptr;
    QPushButton* pbFind = nullptr;
    QPushButton* pbCancel = nullptr;
    QPushButton* pbHelp = nullptr;

public slots:
    void accept() override;
    void reject() override;
    void highlightCurrentStation(int value);

private:
    void repaintMap();

    int stationCount = 0;
    RCollectionInventory* inventory = nullptr;
    // Null when the collection keeps no accession numbers.
    const uint32_t* accessionNumbers = nullptr;
};
