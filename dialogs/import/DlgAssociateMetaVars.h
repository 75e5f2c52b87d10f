#pragma once

#include "import/RFileReader.h"
#include "ui/RScriptedDialog.h"

#include <QList>

class QELCollectionInfo;
class RImportVariable;
class RImporter;

// Associates the import variables of a file with the target's meta variables; the template
// list and connections are edited in place.
class DlgAssociateMetaVars : public RScriptedDialog
{
public:
    DlgAssociateMetaVars(RMainWindowServices* mainWindow, RImporter* importer, RFileReader* reader,
                         QList<RImportVariable*>* importVars, QELCollectionInfo* target,
                         QList<RImportVariable*>* templateMetaVars,
                         RFileReader::ChosenConnections* templateMetaConnections)
        : RScriptedDialog(mainWindow), importer(importer), reader(reader), importVars(importVars), target(target),
          templateMetaVars(templateMetaVars), templateMetaConnections(templateMetaConnections)
    {
    }
    QString dialogName() const override { return QStringLiteral("DlgAssociateMetaVars"); }

    RImporter* importer;
    RFileReader* reader;
    QList<RImportVariable*>* importVars;
    QELCollectionInfo* target;
    QList<RImportVariable*>* templateMetaVars;
    RFileReader::ChosenConnections* templateMetaConnections;
};
