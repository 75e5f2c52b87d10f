#pragma once

#include <QList>
#include <QWidget>

class DlgNcEmulation;
class QELCollectionInfo;
class QLabel;
class QListWidget;
class QPushButton;
class RCollection;
class RImportVariable;
class RImporter;
class RNetCdfFileReader;

// The wizard's second step: netCDF variables feed the meta variables, directly, converted or
// replaced by a default value, and further meta variables can be made from them. Each visit
// starts from the reader's automatic association.
class DlgNcePage2 : public QWidget
{
    Q_OBJECT

public:
    explicit DlgNcePage2(DlgNcEmulation* wizard);

    void updateTargetList();
    void updateControls();
    // The first target row fed by the source row's variable; -1 when none.
    int trgRowIndexOf(int sourceRow) const;
    // The source row of the variable feeding the target row; -1 when none.
    int srcIndexOf(int targetRow) const;
    // The source row's import variable made a plain meta variable; null when none.
    RImportVariable* importMetaVarFor(int sourceRow) const;
    void enableButtons(bool associate, bool convert, bool setDefault, bool undo, bool add);

public slots:
    void lbSource();
    void lbTarget();
    void processAssociate();
    void processConvert();
    void processDefault();
    void processUndo();
    void processAddMV();

public:
    struct Form
    {
        QLabel* heading = nullptr;
        QLabel* sourceCaption = nullptr;
        QListWidget* sourceList = nullptr;
        QLabel* sourceCount = nullptr;
        QPushButton* associateButton = nullptr;
        QPushButton* convertButton = nullptr;
        QPushButton* defaultButton = nullptr;
        QPushButton* undoButton = nullptr;
        QPushButton* addButton = nullptr;
        QLabel* targetCaption = nullptr;
        QListWidget* targetList = nullptr;
        QLabel* targetCount = nullptr;
    };
    Form form;

private:
    void buildForm();
    int varTypeOfRow(int targetRow) const;
    // Drops the row's connector; keys that share it keep it.
    void removeConnector(int targetRow);

    DlgNcEmulation* wizard;
    RCollection* collection;
    RImporter* importer;
    RNetCdfFileReader* reader;
    QELCollectionInfo* description;
    // Per source row, the variable's index in the file.
    QList<int> sourceVars;
};
