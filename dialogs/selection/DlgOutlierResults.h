#pragma once

#include "dialogs/selection/ScanDialogs.h"

#include <QString>

// What to do with the outliers found: view the list, and inspect and edit them one after another
// when editable. OK writes both choices, Cancel nothing.
class DlgOutlierResults : public ScanResultsDialog
{
public:
    DlgOutlierResults(QWidget* parent, const QString& text, bool* viewList, bool* edit, bool editable);
    QString dialogName() const override { return QStringLiteral("DlgOutlierResults"); }
};
