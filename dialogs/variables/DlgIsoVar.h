#pragma once

#include "ui/RDialog.h"

#include <QList>

class QComboBox;
class QListWidget;
class QPushButton;
class RCollection;
class RView;

// Edits the isosurface variables of the view on working rows, which OK writes back into the
// view's set; OK without a change closes as rejected, so that no undo step is recorded.
class DlgIsoVar : public RDialog
{
    Q_OBJECT

public:
    DlgIsoVar(RMainWindowServices* parent, RCollection* collection, RView* view);
    QString dialogName() const override { return QStringLiteral("DlgIsoVar"); }

public slots:
    void accept() override;
    void processAdd();
    void processAlready();
    void processDelete();
    void processEdit();
    void processSSync();
    void processVSync();

private:
    // One isosurface variable as the dialog holds it; isoId -1 for a row added in this run.
    struct Row
    {
        int isoId;
        int varId;
        int surfaceId;
        double value;
    };
    struct Form
    {
        QComboBox* varCombo = nullptr;
        QComboBox* surfaceCombo = nullptr;
        QComboBox* valueCombo = nullptr;
        QPushButton* addButton = nullptr;
        QListWidget* alreadyList = nullptr;
        QPushButton* deleteButton = nullptr;
        QPushButton* editButton = nullptr;
        QPushButton* vSyncButton = nullptr;
        QPushButton* sSyncButton = nullptr;
        QPushButton* helpButton = nullptr;
        QPushButton* okButton = nullptr;
        QPushButton* cancelButton = nullptr;
    };
    void buildForm();
    void fillVariableLists();
    void setNew(int varId, int surfaceId, double value);
    void updateControls();
    bool isBasicRow(int row) const { return row >= 0 && row < basicCount; }
    int surfaceDecimals(int surfaceId) const;

    Form form;
    RCollection* coll;
    RView* view;
    QList<Row> rows;
    int basicCount = 0;
    // The ids behind the entries of the variable and the surface list.
    QList<int> varIds;
    QList<int> surfaceIds;
    // The one selected row of the Already Defined list, else -1.
    int selectedRow = -1;
    int editedRow = -1;
    bool changed = false;
};
