#pragma once

#include "ui/RDialog.h"

class QCheckBox;
class QComboBox;

// The options of the SeaDataNet aggregation: the algorithm (1 Best-Of, 0 Use-All) and whether
// the contributing codes are recorded per sample (1 or 0). The caller's variables receive the
// choices on OK.
class DlgSdnAggregationProperties : public RDialog
{
    Q_OBJECT
public:
    DlgSdnAggregationProperties(QWidget* parent, int* algorithm, int* perSampleInfos);
    QString dialogName() const override { return QStringLiteral("DlgSdnAggregationProperties"); }
    void accept() override;

    int* algorithm;
    int* perSampleInfos;

private:
    QComboBox* algorithmBox = nullptr;
    QCheckBox* infosBox = nullptr;
};
