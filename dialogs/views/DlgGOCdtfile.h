#pragma once

#include "drawing/DrawingCodes.h"
#include "drawing/GOIdentifier.h"
#include "ui/RDialog.h"

#include <QList>
#include <QString>

class QCheckBox;
class QComboBox;
class QLabel;
class QPushButton;
class RGraphicsFile;
class RMainWindowServices;
class RView;

// The line width, style and colour, the fill colour and "Pre-data plot" of a graphics-file object
// (a ".cdt" file or a shapefile), under the file's path. The symbol looks of point files are not
// shown and go back as they came. OK without a change keeps a new object and rejects an edit.
class DlgGOCdtfile : public RDialog
{
    Q_OBJECT

public:
    DlgGOCdtfile(RMainWindowServices* mainWindow, RView* view, const GOIdentifier& id, bool isNew);
    QString dialogName() const override { return QStringLiteral("DlgGOCdtfile"); }
    // Rejected without asking when the identifier names no graphics file.
    int exec() override;

public slots:
    void accept() override;

private:
    struct Form
    {
        QLabel* fileLabel = nullptr;
        QComboBox* lineWidthCB = nullptr;
        QComboBox* lineStyleCB = nullptr;
        QComboBox* lineColorCB = nullptr;
        QComboBox* fillColorCB = nullptr;
        QCheckBox* clipCheck = nullptr;
        QCheckBox* preDataPlotCheck = nullptr;
        QPushButton* okButton = nullptr;
        QPushButton* cancelButton = nullptr;
    };
    Form form;
    // Not owned; null when the identifier names no graphics file.
    RGraphicsFile* file = nullptr;
    QString filePath;
    int colorCount = 0;
    bool isNew;
    // Working copies; colours are palette positions, -1 none.
    SymbolType symbolType = SymbolType(-1);
    double symbolSize = 0;
    int borderColor = 0;
    LineWidth borderWidth = lwNone;
    LineStyle borderStyle = lsSolid;
    double fillColor = -1;
    double lineColor = 0;
    LineWidth lineWidth = lwNone;
    LineStyle lineStyle = lsSolid;
    QList<int> lineColorIds;
    QList<int> fillColorIds;
};
