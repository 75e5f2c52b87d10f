#pragma once

#include "collection/QELVarPtrList.h"
#include "import/RFileReader.h"
#include "ui/RDialog.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QVector>

class QELCollectionInfo;
class QLabel;
class QListWidget;
class QPushButton;
class RImportVariable;
class RImporter;

// Associates the import variables of a file with the target's meta variables, converting date,
// time and degree-minute columns on the way, and gives meta variables default values. The clones
// of the offered variables go into the caller's list and the connectors into the caller's map at
// once (at most one per key, each key its own); neither button writes anything else.
class DlgAssociateMetaVars : public RDialog
{
    Q_OBJECT

public:
    DlgAssociateMetaVars(RMainWindowServices* mainWindow, RImporter* importer, RFileReader* reader,
                         QList<RImportVariable*>* importVars, QELCollectionInfo* target,
                         QList<RImportVariable*>* templateMetaVars,
                         RFileReader::ChosenConnections* templateMetaConnections);
    QString dialogName() const override { return QStringLiteral("DlgAssociateMetaVars"); }

    // The first target row fed from the source row; -1 when none.
    int trgRowIndexOf(int srcRow) const;
    // The source row feeding the target row; -1 without one.
    int srcRowIndexOf(int trgRow) const;
    void enableButtons(bool associate, bool convert, bool setDefault, bool undo);

public slots:
    void lbSource(int row);
    void lbTarget(int row);
    void onBrowseFile();
    void processAssociate();
    void processConvert();
    void processSetDefault();
    void processUndo();
    void updateControls();

private:
    struct Form
    {
        QLabel* sourceLabel = nullptr;
        QLabel* targetLabel = nullptr;
        QListWidget* sourceList = nullptr;
        QListWidget* targetList = nullptr;
        QPushButton* associateButton = nullptr;
        QPushButton* convertButton = nullptr;
        QPushButton* setDefaultButton = nullptr;
        QPushButton* undoButton = nullptr;
        QLabel* sourceCountLabel = nullptr;
        QLabel* targetCountLabel = nullptr;
        QPushButton* helpButton = nullptr;
        QPushButton* browseButton = nullptr;
        QPushButton* okButton = nullptr;
        QPushButton* cancelButton = nullptr;
    };
    void buildForm();
    void reindex();
    RVarConnector* connectorOfRow(int trgRow) const;
    QELVariable* metaVarOfRow(int trgRow) const;
    // Cruise, station and type are texts: no conversion.
    bool convertible(int trgRow) const;
    // The connector of the key, no longer shared with other keys.
    RVarConnector* ownConnector(int key);

    Form form;
    RImporter* importer;
    RFileReader* reader;
    QELCollectionInfo* target;
    QList<RImportVariable*>* sourceClones;
    RFileReader::ChosenConnections* connections;
    QELVarPtrList targetVars;
    // Per target row its index in the target's meta-variable list, and back.
    QList<int> targetRowMap;
    QHash<int, int> rowOfMetaIndex;
    int lastConversionIndex = 0;

    QHash<const RImportVariable*, int> cloneRows;
    QVector<int> firstTargetOfSource;
};
