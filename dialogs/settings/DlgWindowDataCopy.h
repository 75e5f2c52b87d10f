#pragma once

#include "ui/RDialog.h"

class QCheckBox;
class QComboBox;

// The options of a window's copy to the clipboard. The caller's variables hold the presets and
// receive the choices when the dialog is accepted: source 0 data values, 1 gridded field values;
// coordinates 0 original, 1 projected X/Y; separator an entry 0..4 of the spreadsheet column
// separators.
class DlgWindowDataCopy : public RDialog
{
public:
    DlgWindowDataCopy(QWidget* parent, int* source, int* coordinates, int* separator, bool* labels, bool* metadata,
                      bool* missingZ, bool gridding, bool linearProjection);
    QString dialogName() const override { return QStringLiteral("DlgWindowDataCopy"); }
    void accept() override;

    int* source;
    int* coordinates;
    int* separator;
    bool* labels;
    bool* metadata;
    bool* missingZ;
    bool gridding;
    bool linearProjection;

private:
    QComboBox* sourceBox = nullptr;
    QComboBox* coordinatesBox = nullptr;
    QComboBox* separatorBox = nullptr;
    QCheckBox* labelsBox = nullptr;
    QCheckBox* metadataBox = nullptr;
    QCheckBox* missingZBox = nullptr;
};
