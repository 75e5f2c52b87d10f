#include "dialogs/import/DlgNcePage3.h"

#include "collection/QELVariable.h"
#include "dialogs/import/DlgNcEmulation.h"
#include "dialogs/import/NcePageForm.h"
#include "import/netcdf/RNetCdfFileReader.h"

#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QSet>

#include <cstring>

using namespace NcePageForm;

DlgNcePage3::DlgNcePage3(DlgNcEmulation* wizard)
    : QWidget(wizard), wizard(wizard), collection(wizard->collection), importer(wizard->importer),
      reader(wizard->reader)
{
    setObjectName(QStringLiteral("DlgNcePage3"));
    buildForm();
    connect(form.candidateList, &QListWidget::itemClicked, this, &DlgNcePage3::lbCoordinates);
    connect(form.selectedButton, &QRadioButton::clicked, this, &DlgNcePage3::useCoordinate);
    connect(form.timeButton, &QRadioButton::clicked, this, &DlgNcePage3::useTime);
    connect(form.dummyButton, &QRadioButton::clicked, this, &DlgNcePage3::useDmy);
    if (!reader)
        return;

    reader->setDimType(QELVariable::LONGITUDEID, 4);
    reader->setDimType(QELVariable::LATITUDEID, 3);
    reader->setDimType(QELVariable::YEARID, 1);

    // Positions vary along the dimensions of the longitude and latitude variables: a variable
    // there numbers stations, not samples, whatever role the year gave its dimension.
    QSet<int> horizontal;
    for (int meta : {int(QELVariable::LONGITUDEID), int(QELVariable::LATITUDEID)}) {
        const int id = reader->metaVarInfileIDFor(meta);
        if (id < 0 || id >= int(reader->variables.size()))
            continue;
        const RNcVariable& v = *reader->variables[size_t(id)];
        for (int d = 0; d < v.dimCount; ++d)
            horizontal.insert(v.dimIds[d]);
    }
    int best = -1;
    double bestKey = 0;
    for (size_t i = 0; i < reader->variables.size(); ++i) {
        const RNcVariable& v = *reader->variables[i];
        if (!v.usable || v.dimCount != 1)
            continue;
        const int type = reader->dimensions.at(v.dimIds[0]).type;
        if (type == 3 || type == 4 || horizontal.contains(v.dimIds[0]))
            continue;
        const double key = candidateKey(int(i));
        rowVariables.append(int(i));
        form.candidateList->addItem(v.fullLabel());
        if (best < 0 || key <= bestKey) {
            best = form.candidateList->count() - 1;
            bestKey = key;
        }
    }
    if (best >= 0 && bestKey < 0) {
        form.candidateList->setCurrentRow(best);
        form.candidateList->item(best)->setSelected(true);
        reader->setPrimaryVar(rowVariables.at(best));
        check(form.selectedButton);
    } else {
        form.selectedButton->setEnabled(false);
        check(form.dummyButton);
        form.candidateList->clearSelection();
        reader->setPrimaryVarInfo(-1, 1, 0.0);
    }
    wizard->nextButton->setEnabled(true);
    form.timeButton->setEnabled(reader->metaVarInfileIDFor(QELVariable::YEARID) >= 0);
}

void DlgNcePage3::buildForm()
{
    form.heading = addFrame(this, QStringLiteral("<b>Select Primary Variable (Step 3 of 4)</b>"));
    form.listCaption = addLabel(this, "listCaption", QStringLiteral("Available netCDF dimensions"), 10, 52, 351, 22);
    form.candidateList = new QListWidget(this);
    form.candidateList->setObjectName(QStringLiteral("candidateList"));
    form.candidateList->setGeometry(10, 80, 351, 351);
    form.candidateList->setSelectionMode(QAbstractItemView::SingleSelection);
    const auto radio = [this](const QString& text, const char* name, int y) {
        auto* button = new QRadioButton(text, this);
        button->setObjectName(QLatin1String(name));
        button->setGeometry(420, y, 320, 22);
        return button;
    };
    form.selectedButton = radio(QStringLiteral("Use selected variable"), "selectedButton", 110);
    form.timeButton = radio(QStringLiteral("Use decimal date/time (header)"), "timeButton", 140);
    form.dummyButton = radio(QStringLiteral("Use dummy variable"), "dummyButton", 170);
}

double DlgNcePage3::candidateKey(int varIndex) const
{
    const RNcVariable& v = *reader->variables[size_t(varIndex)];
    const RNcDimension& d = reader->dimensions.at(v.dimIds[0]);
    if (std::strcmp(d.name, "N_SAMPLES") == 0)
        return -5;
    if (d.type == -1)
        return 1;
    double weight = d.type;
    if (v.axis[0] && RNetCdfFileReader::dimTypeFromAxisAttribute(v.axis) == d.type)
        weight += 0.5;
    return -weight;
}

void DlgNcePage3::check(QRadioButton* button)
{
    for (QRadioButton* b : {form.selectedButton, form.timeButton, form.dummyButton})
        b->setChecked(b == button);
}

void DlgNcePage3::lbCoordinates(QListWidgetItem* item)
{
    const int row = item ? form.candidateList->row(item) : -1;
    if (row < 0 || row >= rowVariables.size()) {
        wizard->nextButton->setEnabled(false);
        return;
    }
    for (RNcDimension& d : reader->dimensions)
        d.isLeadDim = 0;
    reader->setPrimaryVar(rowVariables.at(row));
    form.selectedButton->setEnabled(true);
    check(form.selectedButton);
    wizard->nextButton->setEnabled(true);
}

void DlgNcePage3::useCoordinate()
{
    check(form.selectedButton);
    const int row = form.candidateList->currentRow();
    // The option means the variable shown, also after the dummy or the decimal time.
    if (row >= 0 && row < rowVariables.size()) {
        reader->setPrimaryVar(rowVariables.at(row));
        form.candidateList->item(row)->setSelected(true);
    }
    wizard->nextButton->setEnabled(row >= 0);
}

void DlgNcePage3::useDmy()
{
    check(form.dummyButton);
    form.candidateList->clearSelection();
    reader->setPrimaryVarInfo(-1, 1, 0.0);
    wizard->nextButton->setEnabled(true);
}

void DlgNcePage3::useTime()
{
    check(form.timeButton);
    form.candidateList->clearSelection();
    reader->setPrimaryVarInfo(-2, 1, 0.0);
    const int id = reader->metaVarInfileIDFor(QELVariable::YEARID);
    if (id >= 0 && id < int(reader->variables.size())) {
        const RNcVariable& v = *reader->variables[size_t(id)];
        for (int d = 0; d < v.dimCount; ++d) {
            int index = 0;
            int count = 0;
            double value = 0;
            reader->primaryVarInfo(index, count, value);
            reader->setPrimaryVarInfo(index, count * int(reader->dimensions.at(v.dimIds[d]).count), value);
        }
        // The samples run along the time variable's dimensions, which the station numbering
        // must know.
        for (int d = 0; d < v.dimCount; ++d)
            reader->dimensions[v.dimIds[d]].isLeadDim = 1;
    }
    wizard->nextButton->setEnabled(true);
}
