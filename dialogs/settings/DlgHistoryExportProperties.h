#pragma once

#include "ui/RDialog.h"

class QComboBox;
class QLineEdit;

// The options of the station history export: which stations (0 the current station set, 1 the
// current station) and the sub-string a record must hold. It always opens at the station set with
// an empty sub-string; the caller's variables receive the choices on OK only.
class DlgHistoryExportProperties : public RDialog
{
    Q_OBJECT
public:
    DlgHistoryExportProperties(QWidget* parent, const QString& title, int* stationSet, QString* filter);
    QString dialogName() const override { return QStringLiteral("DlgHistoryExportProperties"); }
    void accept() override;

private:
    int* stationSet;
    QString* filter;
    QComboBox* setBox = nullptr;
    QLineEdit* filterEdit = nullptr;
};
