#pragma once

#include "ui/RDialog.h"

#include <QVector>

class QListWidget;
class RMapWindow;

// Chooses one of several valid stations under the mouse: a list of the candidates (positions
// in the map window's valid-station list); on acceptance choice receives the chosen candidate.
class DlgMultiStatSelect : public RDialog
{
public:
    DlgMultiStatSelect(QWidget* parent, RMapWindow* mapWindow, QVector<int>* candidates, int* choice);
    QString dialogName() const override { return QStringLiteral("DlgMultiStatSelect"); }
    void accept() override;

    RMapWindow* mapWindow;
    QVector<int>* candidates;
    int* choice;

private:
    QListWidget* list = nullptr;
};
