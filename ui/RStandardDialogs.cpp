#include "ui/RStandardDialogs.h"

#include "app/RDerivedVarServices.h"

void messageBox(RDerivedVarServices* parent, const QString& title, const QString& text, const QString& informativeText,
                QMessageBox::Icon icon)
{
    if (parent && !parent->isBatchMode())
        parent->showMessageBox(title, text, informativeText, icon);
}

QStringList getOpenFileNamesDlg(RDerivedVarServices* parent, const QString& caption, const QString& startDir,
                                const QString& filters, const QString& presetFilter, const QList<QUrl>& places)
{
    if (!parent || parent->isBatchMode())
        return QStringList();
    return parent->getOpenFileNames(caption, startDir, filters, presetFilter, places);
}

QMessageBox::StandardButton yesNoQuery(RDerivedVarServices* parent, const QString& title, const QString& text,
                                       QMessageBox::StandardButton defaultAnswer, bool withCancel)
{
    if (!parent || parent->isBatchMode())
        return defaultAnswer;
    return parent->yesNoQuery(title, text, defaultAnswer, withCancel);
}
