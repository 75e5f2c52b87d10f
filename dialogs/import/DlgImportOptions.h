#pragma once

#include "collection/QELVarPtrList.h"
#include "import/RFileReader.h"
#include "ui/RDialog.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QVector>

class QCheckBox;
class QComboBox;
class QELCollectionInfo;
class QLabel;
class QListWidget;
class QPushButton;
class RImportVariable;
class RImporter;

// The import mode (set through the importer), station matching and the associations of the
// file's variables with the target's data variables. The associations are edited in the caller's
// map at once, whatever closes the dialog: every connector made goes into it and every one
// removed is deleted. The clones the connectors point to go into the caller's data source list.
// OK stores the mode in the importer and the check box in the caller's flag.
class DlgImportOptions : public RDialog
{
    Q_OBJECT

public:
    // importVars: the reader's variables in file order; metaConnections: what the meta association
    // chose, whose sources are not offered again; stationMatching (may be null): in and out; sdn:
    // both descriptions are vocabulary-coded, which allows adding only.
    DlgImportOptions(RMainWindowServices* parent, RImporter* importer, QList<RImportVariable*>* importVars,
                     QELCollectionInfo* target, RFileReader::ChosenConnections* templateMetaConnections,
                     QList<RImportVariable*>* templateDataVars, RFileReader::ChosenConnections* templateDataConnections,
                     bool* stationMatching, bool sdn);
    QString dialogName() const override { return QStringLiteral("DlgImportOptions"); }

    // The first target row, in row order, fed from the source row; -1 when none.
    int trgRowIndexOf(int srcRow) const;
    // The source rows feeding the target row, the last associated first; defaults are skipped.
    QList<int> srcRowIndexesOf(int trgRow) const;
    int srcRowIndexOf(int trgRow) const;
    // Asks for the target collection's variable playing the role of the label.
    bool identifyVariable(QString label, int* id);
    bool allowDefault() const { return true; }

public slots:
    void accept() override;
    void enableUpdateMatchingCriteriaButton(int state);
    void newSrcVarSelected();
    void newTrgVarSelected();
    void processAssociate();
    void processConvert();
    void processEditMatchingCriteria();
    void processImportMode(int index);
    void processSetDefault();
    void processUndo();
    void processUndoAll();
    void updateControls();
    void enableButtons();

private:
    struct Form
    {
        QComboBox* modeCombo = nullptr;
        QCheckBox* checkStationsBox = nullptr;
        QPushButton* matchingCriteriaButton = nullptr;
        QLabel* sourceLabel = nullptr;
        QLabel* targetLabel = nullptr;
        QListWidget* sourceList = nullptr;
        QListWidget* targetList = nullptr;
        QPushButton* associateButton = nullptr;
        QPushButton* convertButton = nullptr;
        QPushButton* setDefaultButton = nullptr;
        QPushButton* undoButton = nullptr;
        QPushButton* undoAllButton = nullptr;
        QLabel* sourceCountLabel = nullptr;
        QLabel* targetCountLabel = nullptr;
        QPushButton* helpButton = nullptr;
        QPushButton* okButton = nullptr;
        QPushButton* cancelButton = nullptr;
    };
    void buildForm();
    void connectLists(bool on);
    // Rebuilds the look-ups from the map in one pass; after every change of the map.
    void reindex();
    void insertConnector(int trgRow, RVarConnector* connector);
    QString targetDataLabel(int trgRow, bool plain) const;

    Form form;
    RImporter* importer;
    QELCollectionInfo* target;
    RFileReader::ChosenConnections* connections;
    QList<RImportVariable*>* sourceClones;
    bool* stationMatching;
    bool sdn;
    QELVarPtrList targetVars;

    int currSrcRow = -1;
    int currTrgRow = -1;
    bool pairSelected = false;
    bool sourceUsed = false;
    bool targetFed = false;
    bool associationShown = false;

    // Source row of each clone; per source row the first target row it feeds; per target row the
    // connector found first under its key and its count of source connectors.
    QHash<const RImportVariable*, int> cloneRows;
    QVector<int> firstTargetOfSource;
    QVector<RVarConnector*> firstConnectorOfTarget;
    QVector<int> sourceConnectorsOfTarget;
};
