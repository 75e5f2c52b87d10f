#pragma once

#include "ui/RDialog.h"

class QCheckBox;
class QSpinBox;

// The resolution of a raster image in dots per inch and, where the format allows it, a transparent
// background. The caller's variables hold the presets and receive the choices when accepted; without
// a transparency flag the option is disabled and nothing is written to it.
class DlgResolution : public RDialog
{
    Q_OBJECT
public:
    static constexpr int minResolution = 10;
    static constexpr int maxResolution = 499;
    static constexpr int dfltResolution = 300;

    DlgResolution(QWidget* parent, int screenResolution, int* resolution, bool* transparent);
    QString dialogName() const override { return QStringLiteral("DlgResolution"); }
    void accept() override;
    // The preset a resolution gives: 300 for one not above 0, else brought into 10..499.
    static int presetResolution(int resolution);

    int screenResolution;
    int* resolution;
    // May be none.
    bool* transparent;

public slots:
    void useScreenRes();

private:
    QSpinBox* spinBox = nullptr;
    QCheckBox* transparencyBox = nullptr;
};
