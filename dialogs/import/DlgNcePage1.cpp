/*
 * Lets the user choose netCDF dimensions and shows which variables those dimensions leave usable.
 * The constructor lists the needed dimensions and preselects some; from then on each selection
 * change runs ncdimListClicked, which copies the selection into isUsed, and updateControls, which
 * derives usable for every variable from it. Both flags live in the reader, where page 2 picks up
 * usable. The Next button follows from the same pass.
 */
#include "dialogs/import/DlgNcePage1.h"

#include "collops/RCollection.h"
#include "dialogs/import/DlgNcEmulation.h"
#include "dialogs/import/NcePageForm.h"
#include "import/netcdf/RNetCdfFileReader.h"
#include "util/Formatting.h"
#include "util/host/RMainWindowServices.h"

#include <QLabel>
#include <QListWidget>
#include <QPushButton>

#include <algorithm>

using namespace NcePageForm;

DlgNcePage1::DlgNcePage1(DlgNcEmulation* wizard)
    : QWidget(wizard), wizard(wizard), collection(wizard->collection), importer(wizard->importer),
      reader(wizard->reader)
{
    setObjectName(QStringLiteral("DlgNcePage1"));
    buildForm();
    if (reader) {
        // Clears the dimensions that get no row as well: ncdimListClicked writes only listed ones,
        // so the others stay at 0 and rule out the variables that use them.
        for (RNcDimension& d : reader->dimensions)
            d.isUsed = 0;
        for (int i = 0; i < reader->dimensions.size(); ++i) {
            const RNcDimension& d = reader->dimensions.at(i);
            if (!d.isNeeded)
                continue;
            // Grows in step with the list, so that a row number finds its dimension.
            rowDimensions.append(i);
            form.dimensionList->addItem(QStringLiteral("%1[%2]").arg(QString::fromUtf8(d.name)).arg(d.length));
        }
        // The most used dimension of each coordinate role; of equal counts the later one.
        QList<int> order;
        for (int row = 0; row < rowDimensions.size(); ++row)
            order.append(row);
        // Highest varCount first, and the later row first on a tie: counts 5, 7, 7 in rows 0 to 2
        // give the order 2, 1, 0.
        std::stable_sort(order.begin(), order.end(), [this](int a, int b) {
            const int ca = reader->dimensions.at(rowDimensions.at(a)).varCount;
            const int cb = reader->dimensions.at(rowDimensions.at(b)).varCount;
            return ca != cb ? ca > cb : a > b;
        });
        // Indexed by type, with slot 0 unused. For types 1 to 4 only the first row in the sorted
        // order is selected; rows of other types are all selected.
        bool roleTaken[5] = {false, false, false, false, false};
        for (int row : order) {
            const int type = reader->dimensions.at(rowDimensions.at(row)).type;
            if (type >= 1 && type <= 4) {
                if (roleTaken[type])
                    continue;
                roleTaken[type] = true;
            }
            form.dimensionList->item(row)->setSelected(true);
        }
    }
    // The selection signal is not connected yet, so the preselection is carried into the reader by
    // this call. Without a reader there are no rows, and the loop never touches the null pointer.
    ncdimListClicked();
    connect(form.headerButton, &QPushButton::clicked, this, &DlgNcePage1::showInfo);
    connect(form.dimensionList, &QListWidget::itemSelectionChanged, this, &DlgNcePage1::ncdimListClicked);
}

void DlgNcePage1::buildForm()
{
    form.heading = addFrame(this, QStringLiteral("<b>Select Dimensions (Step 1 of 4)</b>"));
    form.dimensionCaption = addLabel(this, "dimensionCaption", QStringLiteral("NetCDF dimensions"), 10, 52, 301, 22);
    form.dimensionList = new QListWidget(this);
    form.dimensionList->setObjectName(QStringLiteral("dimensionList"));
    form.dimensionList->setGeometry(10, 80, 301, 271);
    // Several dimensions must be selectable at once; single selection would also undo the
    // preselection down to one row.
    form.dimensionList->setSelectionMode(QAbstractItemView::ExtendedSelection);
    form.countLabel = addLabel(this, "countLabel", QString(), 10, 352, 301, 22);
    form.headerButton = new QPushButton(QStringLiteral("View NetCDF Header"), this);
    form.headerButton->setObjectName(QStringLiteral("headerButton"));
    form.headerButton->setGeometry(10, 407, 301, 34);
    form.headerButton->setAutoDefault(false);
    form.variableCaption
        = addLabel(this, "variableCaption", QStringLiteral("Corresponding netCDF variables"), 340, 52, 441, 22);
    form.variableList = new QListWidget(this);
    form.variableList->setObjectName(QStringLiteral("variableList"));
    form.variableList->setGeometry(340, 80, 441, 361);
    form.variableList->setSelectionMode(QAbstractItemView::NoSelection);
}

void DlgNcePage1::ncdimListClicked()
{
    int selected = 0;
    for (int row = 0; row < rowDimensions.size(); ++row) {
        const bool on = form.dimensionList->item(row)->isSelected();
        reader->dimensions[rowDimensions.at(row)].isUsed = on ? 1 : 0;
        selected += on ? 1 : 0;
    }
    form.countLabel->setText(countInfoString(selected, rowDimensions.size(), QStringLiteral("dimensions selected")));
    updateControls();
}

void DlgNcePage1::updateControls()
{
    form.variableList->clear();
    if (reader) {
        for (const auto& v : reader->variables) {
            // Reset before the tests, so a variable that was usable under the previous selection
            // does not stay so.
            v->usable = 0;
            if (v->parentVarIndex >= 0 || v->errParentIndex >= 0)
                continue;
            // Every dimension of the variable must be selected: one over dimensions 0 and 2 drops
            // out when only 0 is. A variable without dimensions always qualifies.
            bool qualifies = true;
            for (int d = 0; d < v->dimCount && qualifies; ++d)
                qualifies = reader->dimensions.at(v->dimIds[d]).isUsed != 0;
            if (!qualifies)
                continue;
            v->usable = 1;
            form.variableList->addItem(v->fullLabel());
        }
    }
    wizard->nextButton->setEnabled(form.variableList->count() > 0);
}

void DlgNcePage1::showInfo()
{
    if (RMainWindowServices* window = wizard->appWin(); window && collection)
        window->spawnViewer(collection->infoFilePath(), false);
}
