#pragma once

#include "ui/RDialog.h"

class QCheckBox;
class QRadioButton;

// The options of the P35 aggregation: the algorithm (an SdnAggrAlgorithm, 1 Best-Of, 0 Use-All)
// and whether per-sample infos are created (1 or 0). It always opens at Best-Of without infos;
// the caller's variables receive the choices on OK only.
class DlgSdnAggregationProperties : public RDialog
{
    Q_OBJECT
public:
    DlgSdnAggregationProperties(QWidget* parent, int* algorithm, int* perSampleInfos);
    QString dialogName() const override { return QStringLiteral("DlgSdnAggregationProperties"); }
    void accept() override;

private:
    int* algorithm;
    int* perSampleInfos;
    QRadioButton* bestOf = nullptr;
    QRadioButton* useAll = nullptr;
    QCheckBox* infosBox = nullptr;
};
