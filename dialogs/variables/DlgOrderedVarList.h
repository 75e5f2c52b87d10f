#pragma once

#include "ui/RDialog.h"

#include <QList>

class QListWidget;
class QPushButton;
class RCollection;

// The order of a view's data-variable display list, rearranged in place while the dialog is
// open: moves of single variables, a sort by data availability, the default order and
// variable-order files in the collection's "misc/" directory. Cancel restores the order; OK
// without any operation is reported as rejected, so that callers record nothing.
class DlgOrderedVarList : public RDialog
{
    Q_OBJECT

public:
    // order: the caller's ids of stored and derived data variables; selectId negative for none.
    DlgOrderedVarList(RMainWindowServices* parent, RCollection* collection, QList<int>* order, int selectId);
    QString dialogName() const override { return QStringLiteral("DlgOrderedVarList"); }

    // Rebuilds the rows from the order.
    void updateControls();
    // Operations that rewrote the order so far, whether it differs or not.
    int changeCount() const { return changes; }
    int currentRow() const { return current; }
    void setCurrentRow(int row);

public slots:
    void processTop();
    void processUp();
    void processDown();
    void processBottom();
    void processAvailSort();
    void processDefaultOrder();
    void processSave();
    void processLoad();
    void processListBox();
    void accept() override;
    void reject() override;

private:
    // Counts the change, shows the order and makes the row current.
    void finishOperation(int row);

    struct Form
    {
        QListWidget* listWidget = nullptr;
        QPushButton* topButton = nullptr;
        QPushButton* upButton = nullptr;
        QPushButton* downButton = nullptr;
        QPushButton* bottomButton = nullptr;
        QPushButton* availSortButton = nullptr;
        QPushButton* defaultOrderButton = nullptr;
        QPushButton* saveButton = nullptr;
        QPushButton* loadButton = nullptr;
        QPushButton* helpButton = nullptr;
        QPushButton* okButton = nullptr;
        QPushButton* cancelButton = nullptr;
    };
    Form form;
    RCollection* coll;
    QList<int>* order;
    QList<int> original;
    int changes = 0;
    int current = -1;
};
