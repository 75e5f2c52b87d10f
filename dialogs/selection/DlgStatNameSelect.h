#pragma once

#include "ui/RDialog.h"

class QComboBox;
class QPushButton;
class RCollection;
class RCollectionInventory;
class RMapWindow;
class RStationFilter;

// Finds a station the map shows by cruise label, station label and type; the chosen cruise's
// stations are highlighted on the map while the dialog is open. On Find the lowest matching id
// goes to *id; a search without a match says so and leaves the dialog open.
class DlgStatNameSelect : public RDialog
{
    Q_OBJECT

public:
    // id: in, the current station (-1 none); out, the station found.
    DlgStatNameSelect(QWidget* parent, RCollection* collection, RMapWindow* mapWindow, RStationFilter* filter, int* id);
    QString dialogName() const override { return QStringLiteral("DlgStatNameSelect"); }

    RCollection* collection;
    RMapWindow* mapWindow;
    RStationFilter* filter;
    int* id;

    QComboBox* cboxCruises = nullptr;
    QComboBox* cboxStatLabel = nullptr;
    QComboBox* cboxTypes = nullptr;
    QPushButton* buttonFind = nullptr;
    QPushButton* buttonCancel = nullptr;
    QPushButton* buttonHelp = nullptr;

public slots:
    void accept() override;
    void reject() override;
    void processCruiseChange(const QString& cruise);

private:
    // The lowest id of the cruise's range that matches the texts and is shown; -1 when none is.
    int findStation(const QString& cruise, const QString& label, const QString& type) const;
    void removeHighlighting();

    // Null without a loaded inventory: no cruise is offered, highlighted or found.
    RCollectionInventory* inventory = nullptr;
};
