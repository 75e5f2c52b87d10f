#pragma once

#include "ui/RDialog.h"

class QComboBox;
class QLineEdit;

// One axis of a regular grid: count + 1 points start + i * increment, i = 0 .. count.
struct GridAxis
{
    double start = 0;
    double increment = 1;
    int count = 0;
};

// The grid's points, one a line in "%g" with a point as decimal separator: x alone, or with y
// "x<TAB>y" with x varying fastest. Written through a temporary file, so that a failure leaves
// what was there; false with the file system's error text then.
bool writeGridFile(const QString& path, const GridAxis& x, const GridAxis* y, QString* error);

// Writes a grid coordinates file of one or two axes into a file the user names.
class DlgGridGenerator : public RDialog
{
    Q_OBJECT
public:
    // startFolder: where the save dialog starts.
    DlgGridGenerator(QWidget* parent, const QString& startFolder);
    QString dialogName() const override { return QStringLiteral("DlgGridGenerator"); }
    // Reads the axes; invalid counts close the dialog as cancelled, else the file is asked for
    // and written and the dialog closes as accepted.
    void accept() override;

public slots:
    // The Y fields take input only for a 2-D grid (index 1).
    void gridTypeChanged(int index);

private:
    const QString startFolder;
    QComboBox* cbGrid = nullptr;
    QLineEdit* leXStart = nullptr;
    QLineEdit* leXInc = nullptr;
    QLineEdit* leXEnd = nullptr;
    QLineEdit* leYStart = nullptr;
    QLineEdit* leYInc = nullptr;
    QLineEdit* leYEnd = nullptr;
};
