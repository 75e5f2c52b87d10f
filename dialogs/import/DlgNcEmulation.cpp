/*
 * Hosts the wizard's four pages and gives them the collection, importer and netCDF reader they
 * work on. The constructor finds the reader and sets the page count, createPage maps an index to
 * its page, and exec runs the wizard or rejects it. Pages copy the reader pointer when built, so
 * it must be set before; page 2 lists the variables page 1 marked usable, so page 1 must be built
 * first.
 */
#include "dialogs/import/DlgNcEmulation.h"

#include "dialogs/import/DlgNcePage1.h"
#include "dialogs/import/DlgNcePage2.h"
#include "dialogs/import/DlgNcePage3.h"
#include "dialogs/import/DlgNcePage4.h"
#include "import/RImporter.h"
#include "import/netcdf/RNetCdfFileReader.h"
#include "util/host/RMainWindowServices.h"

#include <QPushButton>

DlgNcEmulation::DlgNcEmulation(RMainWindowServices* parent, RCollection* collection, RImporter* importer)
    : DlgAbstractWizard(parent ? parent->mainWidget() : nullptr, 794, 512), collection(collection), importer(importer)
{
    setObjectName(QStringLiteral("DlgNcEmulation"));
    reader = importer ? dynamic_cast<RNetCdfFileReader*>(importer->currentFileReader()) : nullptr;
    freezeSize();
    setWindowTitle(QStringLiteral("NetCDF Setup Wizard"));
    enableHelp(helpButton, QStringLiteral("IDH_UseNetcdfFiles"));
    if (reader) {
        setNumPages(4);
    } else {
        for (QPushButton* button : {backButton, nextButton, finishButton})
            button->setEnabled(false);
    }
}

QWidget* DlgNcEmulation::createPage(int index)
{
    switch (index) {
    case 0:
        return new DlgNcePage1(this);
    case 1:
        return new DlgNcePage2(this);
    case 2:
        return new DlgNcePage3(this);
    case 3:
        return new DlgNcePage4(this);
    default:
        return nullptr;
    }
}

int DlgNcEmulation::exec()
{
    // Nothing to set up: the opening fails without asking.
    if (!reader) {
        // reject stores the Rejected code that result then returns.
        reject();
        return result();
    }
    return DlgAbstractWizard::exec();
}
