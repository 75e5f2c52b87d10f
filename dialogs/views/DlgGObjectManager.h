#pragma once

#include "ui/RDialog.h"

#include <QAbstractTableModel>
#include <QList>
#include <QVector>

class QEvent;
class QItemSelectionModel;
class QLabel;
class QTableView;
class RGObject;
class RMainWindowServices;
class RView;
class RWindow;

// The "Type" and "Value" texts of a window's graphics objects, one row per object and empty rows
// up to the minimum count; two strings a row and nothing else.
class GObjectTableModel : public QAbstractTableModel
{
    Q_OBJECT

public:
    using QAbstractTableModel::QAbstractTableModel;

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

    // rows rows; the texts of the rows past the given ones are empty.
    void setTexts(int rows, QVector<QString> types, QVector<QString> values);

private:
    int rows = 0;
    QVector<QString> types;
    QVector<QString> values;
};

// Lists, edits, exports, copies, deletes and restacks the graphics objects of the view's window
// windowId (-1 the canvas, 0 the map, n data window n; an id naming no window gives the canvas).
// Every operation acts at once on the window's list; Cancel after a change puts back clones of the
// objects as they were when the dialog opened. Ends rejected when nothing changed.
class DlgGObjectManager : public RDialog
{
    Q_OBJECT

public:
    DlgGObjectManager(RMainWindowServices* parent, RView* view, int windowId);
    ~DlgGObjectManager() override;
    QString dialogName() const override { return QStringLiteral("DlgGObjectManager"); }

    void accept() override;
    void reject() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

    // The Type and Value texts of one object.
    static void tableTexts(RGObject* object, QString& type, QString& value);
    // The proposed name of an export of the view's window.
    static QString proposedExportName(const RView* view, int windowId);

    // Refills the texts of every row, the row count max(n, 12).
    void updateTableData();
    void updateEditControls();
    // Selects exactly that row.
    void selectTableRow(int row);

    // The controls, named as their fields.
    struct Form
    {
        QTableView* table = nullptr;
        QLabel* selectionLabel = nullptr;
        QPushButton* selectAllButton = nullptr;
        QPushButton* selectNonAutoButton = nullptr;
        QPushButton* invertButton = nullptr;
        QPushButton* editButton = nullptr;
        QPushButton* exportButton = nullptr;
        QPushButton* copyButton = nullptr;
        QPushButton* deleteButton = nullptr;
        QPushButton* topButton = nullptr;
        QPushButton* upButton = nullptr;
        QPushButton* downButton = nullptr;
        QPushButton* bottomButton = nullptr;
        QPushButton* helpButton = nullptr;
        QPushButton* okButton = nullptr;
        QPushButton* cancelButton = nullptr;
    } form;

    RView* view;
    int windowId;
    RWindow* window = nullptr;
    // Successful edits, copies, deletions and restackings.
    int changeCount = 0;
    // Selected object rows and the first of them (-1 when none), as getTableSelections found them.
    int selectedCount = 0;
    int firstSelected = -1;

public slots:
    void selectAll();
    void selectAllNonAuto();
    void invertSelection();
    void getTableSelections();
    void processEdit();
    void processExport();
    void processCopy();
    void processDelete();
    void processTop();
    void processUp();
    void processDown();
    void processBottom();

private:
    static constexpr int minimumRows = 12;

    void buildForm();
    int objectCount() const;
    bool isSelectedRow(int row) const;
    // Rows first..last of both columns, added to or taken from the selection.
    void changeRows(int first, int last, bool select);
    void holdSelectionSignal(bool hold);
    // Puts the object at from to to, then selects it there.
    void restack(int from, int to, bool exchange);
    void keepMovedObject(RGObject* object);

    GObjectTableModel* model = nullptr;
    QItemSelectionModel* selection = nullptr;
    QMetaObject::Connection selectionWatch;
    // Clones of the non-automatic objects at opening, owned until the dialog ends.
    QList<RGObject*> restoreList;
    // Objects that an edit moved into another window's list, and that window.
    QList<QPair<RGObject*, RWindow*>> movedAway;
};
