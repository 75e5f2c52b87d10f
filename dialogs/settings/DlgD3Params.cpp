/*
 * Shows a list of variables and three number fields, and returns the choices through pointers
 * supplied by the caller. The constructor fills the list and the parallel id list, presets the
 * fields and keeps the pointers; accept later turns the selected row into an id and parses the
 * texts. The caller's variables must therefore live until the dialog has closed.
 */
#include "dialogs/settings/DlgD3Params.h"

#include "collection/QELVariable.h"
#include "util/Formatting.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

#include <cmath>

namespace {

QString generalNumber(double value)
{
    // Six significant digits are shown, and accept parses the shown text: 0.12345678 appears as
    // 0.123457, and that is the value OK writes back.
    return QString::number(value, 'g', 6);
}

// The text's value into target when it is a finite number; the target is kept otherwise.
void readScale(const QLineEdit* edit, double* target)
{
    bool ok = false;
    // An empty or unreadable text leaves ok false. The texts inf and nan do parse, so the finite
    // test is needed as well.
    const double value = edit->text().toDouble(&ok);
    if (ok && std::isfinite(value))
        *target = value;
}

} // namespace

DlgD3Params::DlgD3Params(QWidget* parent, const QList<QELVariable*>& variables, int* varId, double* lonScale,
                         double* latScale, double* depthScale)
    : RDialog(parent), varId(varId), lonScale(lonScale), latScale(latScale), depthScale(depthScale)
{
    setWindowTitle(QStringLiteral("3D Estimation Parameters"));

    auto* listLabel = new QLabel(QStringLiteral("&Variable"), this);
    listLabel->setObjectName(QStringLiteral("textLabel1_2"));
    list = new QListWidget(this);
    list->setObjectName(QStringLiteral("listBox1"));
    list->setSelectionMode(QAbstractItemView::SingleSelection);
    listLabel->setBuddy(list);
    for (const QELVariable* var : variables) {
        // A null entry is left out of both the list and varIds, which keeps row k of the list
        // paired with varIds[k].
        if (!var)
            continue;
        list->addItem(toQString(var->fullLabel(false, false)));
        varIds << var->varID();
    }
    // The variable is read here as a list row, but accept writes an id into it. A caller that
    // opens the dialog again with the same variable has to put a row into it first.
    const int row = varId ? *varId : -1;
    if (row >= 0 && row < list->count())
        list->setCurrentRow(row);

    auto* group = new QGroupBox(QStringLiteral("Averaging Length Scales"), this);
    group->setObjectName(QStringLiteral("groupBox1"));
    auto* grid = new QGridLayout(group);
    // Each entry holds the address of a member pointer, so the loop below can create the three
    // fields and still store each in its own member. The entry order is also the row order in the
    // grid.
    const struct
    {
        const char* labelName;
        const char* text;
        const char* editName;
        QLineEdit** edit;
        const double* value;
    } scales[] = {
        {"textLabel1", "L&ongitude [permille]", "lineEdit1", &lonEdit, lonScale},
        {"textLabel2", "L&atitude [permille]", "lineEdit2", &latEdit, latScale},
        {"textLabel3", "&Depth [m]", "lineEdit3", &depthEdit, depthScale},
    };
    for (int k = 0; k < 3; ++k) {
        auto* label = new QLabel(QString::fromLatin1(scales[k].text), group);
        label->setObjectName(QString::fromLatin1(scales[k].labelName));
        auto* edit = new QLineEdit(group);
        edit->setObjectName(QString::fromLatin1(scales[k].editName));
        // Without a source value the field starts empty.
        if (scales[k].value)
            edit->setText(generalNumber(*scales[k].value));
        label->setBuddy(edit);
        grid->addWidget(label, k, 0);
        grid->addWidget(edit, k, 1);
        *scales[k].edit = edit;
    }

    auto* help = new QPushButton(QStringLiteral("Help"), this);
    help->setObjectName(QStringLiteral("PushButton1"));
    help->setAutoDefault(false);
    enableHelp(help, QStringLiteral("IDH_3DPointEstimation"));
    auto* ok = new QPushButton(QStringLiteral("OK"), this);
    ok->setObjectName(QStringLiteral("PushButton2"));
    ok->setDefault(true);
    auto* cancel = new QPushButton(QStringLiteral("Cancel"), this);
    cancel->setObjectName(QStringLiteral("PushButton3"));
    cancel->setAutoDefault(false);
    // OK runs this class's accept, which may still close the dialog as rejected. Cancel goes
    // straight to reject and writes nothing.
    connect(ok, &QPushButton::clicked, this, &DlgD3Params::accept);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(help);
    buttons->addStretch(1);
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(listLabel);
    layout->addWidget(list, 1);
    layout->addWidget(group);
    layout->addLayout(buttons);
    setTabOrder(list, lonEdit);
    setTabOrder(lonEdit, latEdit);
    setTabOrder(latEdit, depthEdit);
    setTabOrder(depthEdit, ok);
    setTabOrder(ok, cancel);
    setTabOrder(cancel, help);
}

void DlgD3Params::accept()
{
    // The row the user sees chosen: a view that only received the focus has a current row that
    // nothing marks.
    const QListWidgetItem* item = list->currentItem();
    const int row = item && item->isSelected() ? list->currentRow() : -1;
    // Id 0 is a valid choice, so -1 is what stands for no variable.
    const int chosen = row >= 0 && row < varIds.size() ? varIds[row] : -1;
    if (varId)
        *varId = chosen;
    // The locals start from the caller's values, so an unreadable text keeps the old number: with
    // 20 stored and abc typed, the longitude stays 20 and passes the test below. A null pointer
    // starts at 0, yet a typed number still counts for that test.
    double lon = lonScale ? *lonScale : 0;
    double lat = latScale ? *latScale : 0;
    double depth = depthScale ? *depthScale : 0;
    readScale(lonEdit, &lon);
    readScale(latEdit, &lat);
    readScale(depthEdit, &depth);
    if (lonScale)
        *lonScale = lon;
    if (latScale)
        *latScale = lat;
    if (depthScale)
        *depthScale = depth;
    // The results have been written by now, even when the dialog is rejected. Scales of 20, 20 and
    // 0 are all stored, but the depth of 0 leads to reject, so the caller must look at the
    // dialog's result and not only at its variables.
    if (chosen >= 0 && lon > 0 && lat > 0 && depth > 0)
        QDialog::accept();
    else
        reject();
}
