#pragma once

#include "dialogs/selection/ScanDialogs.h"

#include <QString>

// What to do with the duplicates found: view the list, and inspect them one group after another
// (not offered for a null inspect). OK writes the choices, Cancel nothing.
class DlgDuplicateResults : public ScanResultsDialog
{
public:
    DlgDuplicateResults(QWidget* parent, const QString& text, bool* viewList, bool* inspect);
    QString dialogName() const override { return QStringLiteral("DlgDuplicateResults"); }
};
