#pragma once

#include "ui/RDialog.h"

class QCheckBox;
class QComboBox;

// The options of a window's copy to the clipboard. The caller's variables hold the presets and
// receive the choices when the dialog is accepted: source (the copy mode) 0 data values, 1 gridded
// field values; coordinates (the X/Y mode) 0 original, 1 projected X/Y; separator an entry 0..4 of
// the spreadsheet column separators. Without a gridded field the copy mode, and with a projection
// that keeps coordinates the X/Y mode, are set to 0 at construction and cannot be changed.
class DlgWindowDataCopy : public RDialog
{
    Q_OBJECT
public:
    DlgWindowDataCopy(QWidget* parent, int* source, int* coordinates, int* separator, bool* labels, bool* metadata,
                      bool* missingZ, bool gridding, bool linearProjection);
    QString dialogName() const override { return QStringLiteral("DlgWindowDataCopy"); }
    // Writes every choice as shown; any combination is accepted.
    void accept() override;

    int* source;
    int* coordinates;
    int* separator;
    bool* labels;
    bool* metadata;
    bool* missingZ;
    bool gridding;
    bool linearProjection;

public slots:
    // Gridded field values carry no station metadata.
    void newMode(int item);

private:
    QComboBox* sourceBox = nullptr;
    QComboBox* coordinatesBox = nullptr;
    QComboBox* separatorBox = nullptr;
    QCheckBox* labelsBox = nullptr;
    QCheckBox* metadataBox = nullptr;
    QCheckBox* missingZBox = nullptr;
};
