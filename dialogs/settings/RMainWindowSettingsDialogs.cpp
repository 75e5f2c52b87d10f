// The main window's runs of the settings and utility dialogs, beside the dialogs they run: the
// dialogs build on the main window, not the other way round.

#include "app/RMainWindow.h"

#include "collops/RCollection.h"
#include "dialogs/settings/DlgGeneralSettings.h"
#include "dialogs/settings/DlgGridGenerator.h"
#include "dialogs/settings/DlgListFileGenerator.h"
#include "dialogs/settings/DlgLogComment.h"
#include "dialogs/settings/DlgPassword.h"
#include "dialogs/settings/DlgQELVersion.h"

void RMainWindow::addLogFileCommentDlg()
{
    addLogFileComment(collection());
}

void RMainWindow::changePasswordDlg()
{
    if (RCollection* open = collection())
        changeCollectionPassword(this, open);
}

int RMainWindow::generalSettingsDlg()
{
    DlgGeneralSettings dialog(this);
    return dialog.extendedExec();
}

void RMainWindow::gridGeneratorDlg(const QString& startDir)
{
    DlgGridGenerator dialog(this, startDir);
    dialog.exec();
}

void RMainWindow::aboutDlg(const QString& picturePath)
{
    DlgQELVersion dialog(this, picturePath);
    dialog.exec();
}

void RMainWindow::listFileGeneratorDlg()
{
    DlgListFileGenerator dialog(this);
    dialog.exec();
}
