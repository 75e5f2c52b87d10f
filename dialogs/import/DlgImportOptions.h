#pragma once

#include "import/RFileReader.h"
#include "ui/RScriptedDialog.h"

#include <QList>

class QELCollectionInfo;
class RImportVariable;
class RImporter;

// The import mode (set through the importer), station matching and the data-variable associations.
class DlgImportOptions : public RScriptedDialog
{
public:
    DlgImportOptions(RMainWindowServices* parent, RImporter* importer, QList<RImportVariable*>* importVars,
                     QELCollectionInfo* target, RFileReader::ChosenConnections* templateMetaConnections,
                     QList<RImportVariable*>* templateDataVars, RFileReader::ChosenConnections* templateDataConnections,
                     bool* stationMatching, bool sdn)
        : RScriptedDialog(parent), importer(importer), importVars(importVars), target(target),
          templateMetaConnections(templateMetaConnections), templateDataVars(templateDataVars),
          templateDataConnections(templateDataConnections), stationMatching(stationMatching), sdn(sdn)
    {
    }
    QString dialogName() const override { return QStringLiteral("DlgImportOptions"); }

    RImporter* importer;
    QList<RImportVariable*>* importVars;
    QELCollectionInfo* target;
    RFileReader::ChosenConnections* templateMetaConnections;
    QList<RImportVariable*>* templateDataVars;
    RFileReader::ChosenConnections* templateDataConnections;
    bool* stationMatching;
    bool sdn;
};
