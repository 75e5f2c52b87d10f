#pragma once

#include "drawing/DrawingCodes.h"
#include "drawing/RTextAlign.h"
#include "maps/RPickStatSet.h"
#include "ui/RDialog.h"

#include <QList>

#include <memory>

class QComboBox;
class QPushButton;
class QTableWidget;
class RCollection;
class RColorScale;
class RMapWindow;
class RStation;
class RSymbolWidget;

// Edits the pick list of the current view's map window as a whole: a table of the picked stations
// in list order (the first is drawn on top), their drawing properties, removals and the order.
// The dialog works on a copy; OK writes it back only after an edit and is otherwise a Cancel.
class DlgPickListEditor : public RDialog
{
    Q_OBJECT

public:
    // Where moveStationTo puts an entry.
    enum MoveToSet : int { ToStart = 0, OneUp = 1, OneDown = 2, ToEnd = 3 };

    DlgPickListEditor(QWidget* parent, RCollection* collection);
    ~DlgPickListEditor() override;
    QString dialogName() const override { return QStringLiteral("DlgPickListEditor"); }

    // The table from the working copy. With the row count unchanged the rows are updated in
    // place, meta data read only for rows that show another station now.
    void updateStationTable();
    // Deletes every preview with its holder and clears the table.
    void clearWidgets();
    // Moves the entry of the row, counting one edit; nothing is rebuilt or selected.
    void moveStationTo(int row, MoveToSet where);
    // The first selected row; -1 when none is.
    int selectedRow() const;

    RCollection* collection;
    RMapWindow* mapWindow = nullptr;
    // The working copy, with the map window as owner.
    RPickStatSet picks;
    // Edits made; only zero against non-zero matters.
    int changeCount = 0;

    QTableWidget* tbl = nullptr;
    QPushButton* buttonAdd = nullptr;
    QPushButton* buttonEdit = nullptr;
    QPushButton* buttonRemove = nullptr;
    QPushButton* buttonClear = nullptr;
    QPushButton* buttonTop = nullptr;
    QPushButton* buttonUp = nullptr;
    QPushButton* buttonDown = nullptr;
    QPushButton* buttonBottom = nullptr;
    QPushButton* buttonOk = nullptr;
    QPushButton* buttonCancel = nullptr;
    QPushButton* helpButton = nullptr;

public slots:
    void accept() override;
    void processClear();
    void processEdit();
    void processEnableControls();
    void processMoveDown();
    void processMoveOnTop();
    void processMoveToBottom();
    void processMoveUp();
    void processRemove();

private:
    // A move of the selected entry, the table rebuilt and the moved row current.
    void processMove(MoveToSet where);
    void setPreview(int row);
    void setStationTexts(int row);

    RColorScale* palette = nullptr;
    std::unique_ptr<RStation> station;
    // The previews of the rows, in row order.
    QList<RSymbolWidget*> previews;
    // The station each row shows.
    QList<int> shownIds;
};

// Edits the seven drawing properties of one picked station; they are written back on OK only.
class DlgPickedStatEditor : public RDialog
{
    Q_OBJECT

public:
    // number: the one-based station id of the title.
    DlgPickedStatEditor(QWidget* parent, int number, SymbolType* symbolType, int* fillColor, LineWidth* frameWidth,
                        int* frameColor, int* lineColor, LineStyle* lineStyle, RTextAlign* align);
    QString dialogName() const override { return QStringLiteral("DlgPickedStatEditor"); }

    QComboBox* cbSymType = nullptr;
    QComboBox* cbFillCol = nullptr;
    QComboBox* cbBrdWidth = nullptr;
    QComboBox* cbBrdCol = nullptr;
    QComboBox* cbLStyle = nullptr;
    QComboBox* cbLCol = nullptr;
    QComboBox* cbXAlign = nullptr;
    QComboBox* cbYAlign = nullptr;

public slots:
    void accept() override;
    void processBorderWidthChanged();
    void processSymTypeChanged();

private:
    SymbolType* symbolType;
    int* fillColor;
    LineWidth* frameWidth;
    int* frameColor;
    int* lineColor;
    LineStyle* lineStyle;
    RTextAlign* align;
    // The colour of each item of the three colour combos.
    QList<int> fillColorIds;
    QList<int> frameColorIds;
    QList<int> lineColorIds;
};
