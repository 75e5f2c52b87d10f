#pragma once

#include "ui/RScriptedDialog.h"

#include <QString>

// Edits the options of an interrupted-map image in place when accepted: texts, font factor,
// resolution in dpi, the two polar caps and the transparency; a null transparency is not offered.
class DlgInterruptedMapProperties : public RScriptedDialog
{
public:
    DlgInterruptedMapProperties(RMainWindowServices* parent, QString* title, QString* label, QString* copyright,
                                double* fontFactor, int* resolution, bool* southPolar, bool* northPolar,
                                bool* transparent)
        : RScriptedDialog(parent), title(title), label(label), copyright(copyright), fontFactor(fontFactor),
          resolution(resolution), southPolar(southPolar), northPolar(northPolar), transparent(transparent)
    {
    }
    QString dialogName() const override { return QStringLiteral("DlgInterruptedMapProperties"); }

    QString* title;
    QString* label;
    QString* copyright;
    double* fontFactor;
    int* resolution;
    bool* southPolar;
    bool* northPolar;
    bool* transparent;
};
