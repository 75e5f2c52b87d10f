#pragma once

#include "ui/RScriptedDialog.h"

#include <QString>

// A message box whose Details button shows a text file; with an Undo button that rejects it.
class DlgMsgBoxWithDetails : public RScriptedDialog
{
public:
    DlgMsgBoxWithDetails(RMainWindowServices* parent, const QString& title, const QString& text,
                         const QString& detailsFilePath, bool withUndo)
        : RScriptedDialog(parent), title(title), text(text), detailsFilePath(detailsFilePath), withUndo(withUndo)
    {
    }
    QString dialogName() const override { return QStringLiteral("DlgMsgBoxWithDetails"); }

    QString title;
    QString text;
    QString detailsFilePath;
    bool withUndo;
};
