#pragma once

#include "ui/RDialog.h"

#include <QString>

class QCheckBox;
class QLineEdit;
class QPushButton;
class QSpinBox;
class RMainWindowServices;

// The options of an interrupted-map image, edited in place: title, label and notice texts, the font
// size factor (1 = 100 %), the resolution in dpi, the two polar maps and the transparent
// background, which is not offered (its box disabled) for a null pointer. OK writes everything back
// and always ends Accepted.
class DlgInterruptedMapProperties : public RDialog
{
    Q_OBJECT

public:
    DlgInterruptedMapProperties(RMainWindowServices* mainWindow, QString* title, QString* label, QString* copyright,
                                double* fontFactor, int* resolution, bool* southPolar, bool* northPolar,
                                bool* transparent);
    QString dialogName() const override { return QStringLiteral("DlgInterruptedMapProperties"); }

    // The caller's values.
    QString* const title;
    QString* const label;
    QString* const copyright;
    double* const fontFactor;
    int* const resolution;
    bool* const southPolar;
    bool* const northPolar;
    bool* const transparent;

public slots:
    void accept() override;

private:
    struct Form
    {
        QLineEdit* leTitle = nullptr;
        QLineEdit* leLabel = nullptr;
        QLineEdit* leCpyR = nullptr;
        QSpinBox* sbFontSize = nullptr;
        QSpinBox* sbDPI = nullptr;
        QCheckBox* cbSouthPolar = nullptr;
        QCheckBox* cbNorthPolar = nullptr;
        QCheckBox* cbTransparency = nullptr;
        QPushButton* pbOK = nullptr;
        QPushButton* pbCancel = nullptr;
    };
    Form form;
};
