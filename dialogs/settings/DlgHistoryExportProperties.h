#pragma once

#include "ui/RDialog.h"

class QComboBox;
class QLineEdit;

// The options of the station history export: which stations (0 the current station set, 1 the
// current station; it always starts at the station set) and the sub-string a record must hold. The
// caller's variables receive the choices on OK.
class DlgHistoryExportProperties : public RDialog
{
    Q_OBJECT
public:
    DlgHistoryExportProperties(QWidget* parent, const QString& title, int* stationSet, QString* filter);
    QString dialogName() const override { return QStringLiteral("DlgHistoryExportProperties"); }
    void accept() override;

    int* stationSet;
    QString* filter;

private:
    QComboBox* setBox = nullptr;
    QLineEdit* filterEdit = nullptr;
};
