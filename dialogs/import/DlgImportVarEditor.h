#pragma once

#include "ui/RScriptedDialog.h"

class QELVarPtrList;
class RFileReader;

// Shapes the meta and data variables of a new collection from the import file's variables.
class DlgImportVarEditor : public RScriptedDialog
{
public:
    DlgImportVarEditor(RMainWindowServices* parent, RFileReader* reader, QELVarPtrList* metaVars,
                       QELVarPtrList* dataVars, int* out)
        : RScriptedDialog(parent), reader(reader), metaVars(metaVars), dataVars(dataVars), out(out)
    {
    }
    QString dialogName() const override { return QStringLiteral("DlgImportVarEditor"); }

    RFileReader* reader;
    QELVarPtrList* metaVars;
    QELVarPtrList* dataVars;
    int* out;
};
