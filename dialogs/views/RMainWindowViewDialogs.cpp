// The main window's runs of the view and window dialogs, beside the dialogs they run: the dialogs
// build on the main window, not the other way round.

#include "app/RMainWindow.h"

#include "dialogs/views/DlgAxisRanges.h"
#include "dialogs/views/DlgInterruptedMapProperties.h"
#include "dialogs/views/DlgSetGazetteer.h"
#include "dialogs/views/DlgSetIsopycnals.h"
#include "util/host/RMainWindowServices.h"
#include "views/RView.h"

#include <QDir>

bool RMainWindow::axisRangesDlg(RView* view, int windowId, bool synchronize)
{
    DlgAxisRanges dialog(this, view, windowId, synchronize);
    return dialog.exec() == 1;
}

bool RMainWindow::isopycnalsDlg(RDataWindow* window, const QString& directory)
{
    DlgSetIsopycnals dialog(this, window, directory);
    return dialog.exec() == 1;
}

bool RMainWindow::gazetteerDlg()
{
    // The gazetteer cannot ship with the program: without any database and nothing to switch
    // off, the user learns which file to get and where it goes instead of an empty dialog.
    const RView* view = currentView();
    const QString folder = userDirectory() + QStringLiteral("gazetteers/");
    if ((!view || !view->gazetteer)
        && QDir(folder).entryList({QStringLiteral("*.gzt")}, QDir::Files | QDir::Hidden).isEmpty()) {
        // A command file's run is told nothing, as by every box.
        ::messageBox(
            this, QStringLiteral("Gazetteer"),
            QStringLiteral("The gazetteer file \"GazetteerGEBCO.gzt\" is missing. It goes into the folder "
                           "\"gazetteers/\" of the user folder:\n\n%1")
                .arg(QDir::toNativeSeparators(folder + QStringLiteral("GazetteerGEBCO.gzt"))),
            QStringLiteral("The undersea feature names are published by IHO and IOC as the GEBCO Gazetteer of "
                           "Undersea Feature Names at https://www.ngdc.noaa.gov/gazetteer/. The program reads "
                           "them as \";\"-separated records after a line containing \"Feature;\"."),
            Information);
        return false;
    }
    DlgSetGazetteer dialog(this);
    return dialog.exec() == 1;
}

bool RMainWindow::interruptedMapDlg(QString* title, QString* label, QString* copyright, double* fontFactor,
                                    int* resolution, bool* southPolar, bool* northPolar, bool* transparent)
{
    DlgInterruptedMapProperties dialog(this, title, label, copyright, fontFactor, resolution, southPolar, northPolar,
                                       transparent);
    return dialog.exec() == 1;
}
