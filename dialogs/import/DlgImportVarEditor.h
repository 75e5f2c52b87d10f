#pragma once

#include "collection/QELVarPtrList.h"
#include "ui/RDialog.h"

#include <QHash>
#include <QMap>
#include <QString>
#include <QStringList>

class QComboBox;
class QGroupBox;
class QListWidget;
class QListWidgetItem;
class QPushButton;
class RFileReader;
class RImportVariable;

// Shapes the meta and data variables of a new collection from the import file's variables: adds
// import variables to either list, creates, edits and deletes variables, orders the data variables
// and picks the primary one. Both lists are the caller's and are edited in place; Cancel gives them
// back as they were (as clones). OK writes the primary variable's row into *primaryIndex and gives
// a list of at most one variable the variable "Dummy" in front. The shown associations between
// import variables and list entries only guide the buttons; they are not handed back.
class DlgImportVarEditor : public RDialog
{
    Q_OBJECT

public:
    DlgImportVarEditor(RMainWindowServices* parent, RFileReader* reader, QELVarPtrList* metaVars,
                       QELVarPtrList* dataVars, int* primaryIndex);
    ~DlgImportVarEditor() override;
    QString dialogName() const override { return QStringLiteral("DlgImportVarEditor"); }

    void accept() override;
    void reject() override;

    // Refills the primary-variable combo, the primary variable current.
    void setupPrimaryVarList();
    void enableButtons();
    // The first import variable whose rendered full label is text (case-sensitive); -1 when none.
    int importVarIndexOf(const QString& text) const;
    // False only when the properties dialog was cancelled.
    bool editMetaVar();
    bool editDataVar();

protected slots:
    void clickedImportVarItem(QListWidgetItem* item);
    void clickedMetaVarItem(QListWidgetItem* item);
    void clickedDataVarItem(QListWidgetItem* item);
    void processAddMetaVar();
    void processAddDataVar();
    void processDeleteMetaVar();
    void processDeleteDataVar();
    void processNewMetaVar();
    void processNewDataVar();
    void processEditMetaVar();
    void processEditDataVar();
    void processTop();
    void processUp();
    void processDown();
    void processBottom();
    void onPrimaryVarActivated(int index);
    void onBrowseFile();

private:
    struct Form
    {
        QGroupBox* importGroup = nullptr;
        QListWidget* importList = nullptr;
        QGroupBox* metaGroup = nullptr;
        QListWidget* metaList = nullptr;
        QPushButton* metaAddButton = nullptr;
        QPushButton* metaDeleteButton = nullptr;
        QPushButton* metaNewButton = nullptr;
        QPushButton* metaEditButton = nullptr;
        QGroupBox* dataGroup = nullptr;
        QListWidget* dataList = nullptr;
        QPushButton* dataAddButton = nullptr;
        QPushButton* dataDeleteButton = nullptr;
        QPushButton* dataNewButton = nullptr;
        QPushButton* dataEditButton = nullptr;
        QPushButton* topButton = nullptr;
        QPushButton* upButton = nullptr;
        QPushButton* downButton = nullptr;
        QPushButton* bottomButton = nullptr;
        QComboBox* primaryVarCombo = nullptr;
        QPushButton* helpButton = nullptr;
        QPushButton* browseButton = nullptr;
        QPushButton* okButton = nullptr;
        QPushButton* cancelButton = nullptr;
    };
    void buildForm();
    void associateMetaVars();
    void associateDataVars();
    RImportVariable* importVar(int index) const;
    // The row becomes current in the list; none for -1.
    static void setCurrent(QListWidget* list, int row);
    // The first import variable whose association names the row; -1 when none.
    static int importIndexOf(const QMap<int, int>& associations, int row);
    // Stored rows after a removal at row, and after a move of row from to row to.
    static void removeRow(QMap<int, int>& associations, int row);
    static void moveRow(QMap<int, int>& associations, int from, int to);
    // Moves the current data variable to row to, the list, the widget and the stored rows alike.
    void moveDataVar(int from, int to);
    void deleteDataVar(int row, int importIndex);
    // The accession number, which is not edited here, among the mandatory rows; -1 when none.
    int accessionRow() const;

    Form form;
    RFileReader* reader;
    QELVarPtrList* metaVars;
    QELVarPtrList* dataVars;
    int* primaryIndex;
    // Import-variable index to list row, one row per import variable.
    QMap<int, int> metaAssociations;
    QMap<int, int> dataAssociations;
    // The primary variable is followed as a variable through moves, renames and deletions; null
    // once deleted, when the combo's entry counts.
    QELVariable* primaryVar = nullptr;
    // Clones as the lists were after the automatic associations; owned until OK or Cancel.
    QELVarPtrList metaBackup;
    QELVarPtrList dataBackup;
    bool backupsMade = false;
    // The import variables' rendered full labels, and the first index of each.
    QStringList renderedImportLabels;
    QHash<QString, int> importIndexByLabel;
};
