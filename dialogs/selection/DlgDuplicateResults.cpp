/*
 * Supplies the texts and hands both result pointers to the base class, whose last argument is true
 * just when inspect is non-null.
 */
#include "dialogs/selection/DlgDuplicateResults.h"

DlgDuplicateResults::DlgDuplicateResults(QWidget* parent, const QString& text, bool* viewList, bool* inspect)
    : ScanResultsDialog(parent, QStringLiteral("Identifying Duplicate Stations"), text,
                        QStringLiteral("View duplicate station list"),
                        QStringLiteral("Inspect and edit duplicate stations"), viewList, inspect, inspect != nullptr)
{
}
