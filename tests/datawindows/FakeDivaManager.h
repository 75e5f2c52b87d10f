#pragma once

#include "datawindows/RDivaManager.h"

#include <QString>

// A DIVA manager as the dialogs see it: it exists and says whether DIVA is available, without
// programs, settings file or grids to look for. Its program-wide values are set directly.
struct FakeDivaManager : RDivaManager
{
    explicit FakeDivaManager(RMainWindowServices* window, bool isAvailable = true,
                             const QString& programBathymetry = QString())
        : RDivaManager(window, QStringLiteral("diva/diva"), QStringLiteral("diva/generopt"), nullptr)
    {
        available = isAvailable;
        bathymetryFileName = programBathymetry;
    }
};
