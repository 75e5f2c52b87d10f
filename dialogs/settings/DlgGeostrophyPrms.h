#pragma once

#include "ui/RScriptedDialog.h"

#include <QList>
#include <QString>
#include <QStringList>

class RCollection;

// The reference level and the pair exclusion limits of the geostrophic flows: the variable whose
// value marks the reference level and that value, the least distance of a pair's stations (km)
// and the least distance of its mean position from the Equator (degrees). The caller's variables
// hold the presets and receive the choices; a least form that the window answers.
class DlgGeostrophyPrms : public RScriptedDialog
{
public:
    DlgGeostrophyPrms(RMainWindowServices* parent, RCollection* collection, int* refVarId, double* refValue,
                      double* minDistance, double* minEquatorDistance);
    QString dialogName() const override { return QStringLiteral("DlgGeostrophyPrms"); }
    static QString title() { return QStringLiteral("Geostrophy Parameters"); }
    static QString helpTopic() { return QStringLiteral("IDH_GEOSTRFLOWS"); }
    // True when accepted; OK with a value that is no number counts as cancelled.
    bool run();

    // The user picks an item: the value becomes the top of that variable's range.
    void processCB(int item);
    // OK with what is shown: the variable, the distance and the equator limit are written (a text
    // that is no number gives 0); the value only when it is a number, which alone accepts.
    bool accept();

    RCollection* collection;
    // The stored and derived variables, one item each.
    QStringList labels;
    QList<int> varIds;
    // What is shown: the current item (-1 none) and the three texts.
    int currentItem = -1;
    QString valueText;
    QString distanceText;
    QString equatorText;

    int* refVarId;
    double* refValue;
    double* minDistance;
    double* minEquatorDistance;

private:
    bool okPressed = false;
    bool accepted = false;
};
