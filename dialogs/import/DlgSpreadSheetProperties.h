#pragma once

#include "ui/RScriptedDialog.h"

class RMessageList;
class RSpreadSheetFileReader;

// The layout of a spreadsheet file that is not in the generic layout; on accept the answer has
// set the reader's separator, header, units and first data lines and missing values.
class DlgSpreadSheetProperties : public RScriptedDialog
{
public:
    DlgSpreadSheetProperties(RMainWindowServices* parent, RSpreadSheetFileReader* reader, RMessageList* messages)
        : RScriptedDialog(parent), reader(reader), messages(messages)
    {
    }
    QString dialogName() const override { return QStringLiteral("DlgSpreadSheetProperties"); }

    RSpreadSheetFileReader* reader;
    RMessageList* messages;
};
