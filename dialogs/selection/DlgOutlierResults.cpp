/*
 * Passes the outlier texts and the caller's two result pointers to ScanResultsDialog, which does
 * the work.
 */
#include "dialogs/selection/DlgOutlierResults.h"

DlgOutlierResults::DlgOutlierResults(QWidget* parent, const QString& text, bool* viewList, bool* edit, bool editable)
    : ScanResultsDialog(parent, QStringLiteral("Identifying Outliers"), text, QStringLiteral("View outlier list"),
                        QStringLiteral("Inspect and edit outliers"), viewList, edit, editable)
{
}
