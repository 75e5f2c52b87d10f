#pragma once

#include "drawing/GOIdentifier.h"
#include "gobjects/RPath.h"
#include "ui/RDialog.h"

#include <QList>

#include <memory>
#include <vector>

class QCheckBox;
class QComboBox;
class QLabel;
class QPushButton;
class QSpinBox;
class QTableView;
class RColorScale;
class RMainWindowServices;
class RView;
class RWindow;

// The line and fill of a path (kinds 10 to 14), its nodes, its terminal symbols with their sizes,
// its owner and coordinate window, smoothing and the three flags. Mode 0 edits one path; modes 1
// (polygons) and 2 (polylines) edit the line looks that a shapefile object shares with a stand-in
// path, without nodes, ownership or the flags other than "Pre-data plot", and mode 2 without fill.
// Nothing is written before OK; OK without a change ends rejected unless the path is new.
class DlgGOPath : public RDialog
{
    Q_OBJECT

public:
    DlgGOPath(RMainWindowServices* mainWindow, RView* view, const GOIdentifier& id, bool isNew, int mode);
    ~DlgGOPath() override;
    QString dialogName() const override { return QStringLiteral("DlgGOPath"); }
    // Rejected without asking when the identifier names no path.
    int exec() override;
    int mode() const { return editMode; }

    // Fills the two colour combos from the scale, selecting the colours (kept when not offered).
    void setupColorCBs(const RColorScale* colorScale, int fill, int line);
    // The buffered nodes into the table; typed texts not yet read back are dropped.
    void updateTableData();
    // Typed cells that read as numbers into the buffers; other typed texts keep their nodes.
    void retrieveTableData();

public slots:
    void accept() override;
    void processOwnerChange(int iSel);
    void processCoordSysChange(int iSel);

private:
    class NodeModel;

    // Converts the buffered nodes into the user coordinates of the window of the coordinate id.
    void convertNodes(int toCoordId);

    struct Form
    {
        QComboBox* lineWidthCB = nullptr;
        QComboBox* lineStyleCB = nullptr;
        QComboBox* lineColorCB = nullptr;
        QComboBox* fillColorCB = nullptr;
        QTableView* nodeTable = nullptr;
        QComboBox* startTypeCB = nullptr;
        QSpinBox* startSizeSB = nullptr;
        QComboBox* endTypeCB = nullptr;
        QSpinBox* endSizeSB = nullptr;
        QLabel* ownerLabel = nullptr;
        QComboBox* ownerCB = nullptr;
        QLabel* coordLabel = nullptr;
        QComboBox* coordCB = nullptr;
        QCheckBox* preDataPlotCheck = nullptr;
        QCheckBox* clipCheck = nullptr;
        QCheckBox* draggingCheck = nullptr;
        QCheckBox* smoothingCheck = nullptr;
        QPushButton* okButton = nullptr;
        QPushButton* cancelButton = nullptr;
    };
    Form form;
    RView* view;
    GOIdentifier id;
    // Not owned; null when the identifier names no path.
    RPath* path = nullptr;
    int ownerId;
    RWindow* ownerWindow = nullptr;
    int coordId;
    int initialCoordId;
    bool isNew;
    int editMode;
    // Working copies; colours are palette positions, -1 no fill.
    bool smoothing = false;
    double lineColor = 0;
    double fillColor = -1;
    LineWidth lineWidth = lwNone;
    LineStyle lineStyle = lsSolid;
    RPathTerminalType startType = tmNone;
    RPathTerminalType endType = tmNone;
    // Tenths of a millimetre, as the spin boxes show them.
    int startSize = 0;
    int endSize = 0;
    // Mode 0 only: the nodes in the coordinate window's user coordinates.
    std::vector<double> x;
    std::vector<double> y;
    std::unique_ptr<NodeModel> model;
    QList<int> fillColorIds;
    QList<int> lineColorIds;
    QList<RPathTerminalType> terminalTypes;
};
