/*
 * Collects the settings of an outlier scan: a numeric variable, its value range and search mode,
 * and a range of the primary variable. The constructor builds the form, lists the variables and
 * sets the ranges; selecting another variable reloads its value range through processLB().
 * accept() reads the fields into local values and writes the caller's variables only when every
 * field read is valid. The command id decides between spike and range check, and with it which
 * fields are shown and read.
 */
#include "dialogs/selection/DlgOutlierScanPrms.h"

#include "collection/QELVariable.h"
#include "collops/RCollection.h"
#include "dialogs/selection/ScanDialogs.h"
#include "ui/ListFont.h"
#include "ui/RStandardDialogs.h"
#include "util/Formatting.h"
#include "util/QEL.h"

#include <QComboBox>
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

// The command of the spike check; every other command is the range check.
constexpr int spikeCheckCommand = 190;

// The caller gives the horizontal alignment only; vertical centring is added here.
QLabel* label(QWidget* parent, const QString& text, const char* name, Qt::Alignment alignment)
{
    auto* l = new QLabel(text, parent);
    l->setObjectName(QLatin1String(name));
    l->setAlignment(alignment | Qt::AlignVCenter);
    return l;
}

QLineEdit* lineEdit(QWidget* parent, const char* name)
{
    auto* edit = new QLineEdit(parent);
    edit->setObjectName(QLatin1String(name));
    return edit;
}

// A bound of a field: empty is the open bound; false for a text that is no finite number.
bool readBound(const QLineEdit* edit, double open, double& value)
{
    // Trimmed first, so a field of blanks counts as empty and gives the open bound.
    const QString text = edit->text().trimmed();
    if (text.isEmpty()) {
        value = open;
        return true;
    }
    bool ok = false;
    const double v = text.toDouble(&ok);
    if (!ok || !std::isfinite(v))
        return false;
    value = v;
    return true;
}

} // namespace

DlgOutlierScanPrms::DlgOutlierScanPrms(QWidget* parent, RCollection* collection, int id, int* variable, int* mode,
                                       double* p1, double* p2, double* p3, double* p4)
    : RDialog(parent), collection(collection), id(id), variable(variable), mode(mode), p1(p1), p2(p2), p3(p3), p4(p4)
{
    buildForm();
    setWindowTitle(QStringLiteral("Find Outliers - %1 Check")
                       .arg(isSpikeCheck() ? QStringLiteral("Spike") : QStringLiteral("Range")));
    // Connected before the first row is selected below, so that this selection already fills the
    // value range.
    connect(listBox1, &QListWidget::currentRowChanged, this, &DlgOutlierScanPrms::processLB);
    if (isSpikeCheck())
        for (QWidget* w : QList<QWidget*> {textLabel2_2, lineEdit1, textLabel1, lineEdit2, textLabel2_2_2, comboBox1})
            w->hide();

    *p1 = QEL::missDOUBLE;
    *p2 = QEL::largeDOUBLE;
    if (collection) {
        // varIds grows only together with the list, so a list row is its index there. Variables
        // that are not numeric are skipped in both, so a row number is in general not a variable
        // id.
        for (int varId : collection->dataVarIdList(true, true)) {
            const QELVariable* var = collection->dataVar(varId);
            if (!var || !var->isNumeric())
                continue;
            // Ids count from 0 and are shown from 1: variable id 4 is listed as "5: " and its
            // label.
            listBox1->addItem(QStringLiteral("%1: %2").arg(varId + 1).arg(var->fullLabel(false, false)));
            varIds.append(varId);
        }
    }
    // Triggers processLB() for the first variable. With an empty list no row becomes current, and
    // accept() then rejects.
    listBox1->setCurrentRow(0);
    // The order matters, because accept() stores the row as the mode: 0 is outside, 1 is inside.
    comboBox1->addItems({QStringLiteral("find values outside range"), QStringLiteral("find values inside range")});
    comboBox1->setCurrentIndex(0);

    *p3 = QEL::missDOUBLE;
    *p4 = QEL::largeDOUBLE;
    // Presets the sample range with the extremes of the primary variable. Without one both fields
    // stay empty, which accept() reads as open bounds.
    if (const QELVariable* prim = collection ? collection->primaryVar() : nullptr) {
        tlSmplRange->setText(QStringLiteral("%1:").arg(prim->fullLabel(false, false)));
        leRangeMin->setText(formattedNumber(prim->minVal(), prim->decimalCount(), true));
        leRangeMax->setText(formattedNumber(prim->maxVal(), prim->decimalCount(), true));
    }
}

void DlgOutlierScanPrms::buildForm()
{
    auto* layout = new QVBoxLayout(this);
    layout->setSpacing(6);
    layout->setContentsMargins(11, 11, 11, 11);

    groupBox1 = new QGroupBox(QStringLiteral("Scan Variable"), this);
    groupBox1->setObjectName(QStringLiteral("GroupBox1"));
    auto* scan = new QGridLayout(groupBox1);
    scan->setSpacing(6);
    listBox1 = new QListWidget(groupBox1);
    listBox1->setObjectName(QStringLiteral("ListBox1"));
    listBox1->setFont(listFont());
    lineEdit1 = lineEdit(groupBox1, "LineEdit1");
    lineEdit2 = lineEdit(groupBox1, "LineEdit2");
    comboBox1 = new QComboBox(groupBox1);
    comboBox1->setObjectName(QStringLiteral("comboBox1"));
    // The ampersand makes R the shortcut key, and the buddy set below receives the focus for it.
    textLabel2_2 = label(groupBox1, QStringLiteral("&Range:"), "TextLabel2_2", Qt::AlignRight);
    textLabel2_2->setBuddy(lineEdit1);
    textLabel1 = label(groupBox1, QStringLiteral("-"), "TextLabel1", Qt::AlignHCenter);
    textLabel2_2_2 = label(groupBox1, QStringLiteral("&Action:"), "TextLabel2_2_2", Qt::AlignRight);
    textLabel2_2_2->setBuddy(comboBox1);
    scan->addWidget(listBox1, 0, 0, 1, 4);
    scan->addWidget(textLabel2_2, 1, 0);
    scan->addWidget(lineEdit1, 1, 1);
    scan->addWidget(textLabel1, 1, 2);
    scan->addWidget(lineEdit2, 1, 3);
    scan->addWidget(textLabel2_2_2, 2, 0);
    scan->addWidget(comboBox1, 2, 1, 1, 3);
    scan->setColumnStretch(1, 1);
    scan->setColumnStretch(3, 1);
    // The stretch gives spare height to this group, and so to the variable list, rather than to
    // the sample range.
    layout->addWidget(groupBox1, 1);

    gbSampleRange = new QGroupBox(QStringLiteral("Sample Range"), this);
    gbSampleRange->setObjectName(QStringLiteral("gbSampleRange"));
    auto* range = new QHBoxLayout(gbSampleRange);
    range->setSpacing(6);
    tlSmplRange = label(gbSampleRange, QString(), "tlSmplRange", Qt::AlignLeft);
    leRangeMin = lineEdit(gbSampleRange, "leRangeMin");
    tlSmplRange_2 = label(gbSampleRange, QStringLiteral("-"), "tlSmplRange_2", Qt::AlignHCenter);
    leRangeMax = lineEdit(gbSampleRange, "leRangeMax");
    range->addWidget(tlSmplRange);
    range->addWidget(leRangeMin, 1);
    range->addWidget(tlSmplRange_2);
    range->addWidget(leRangeMax, 1);
    layout->addWidget(gbSampleRange);

    const ButtonRow row = scanOkCancelRow(this, "PBCancel");
    pbOK = row.ok;
    pbCancel = row.cancel;
    layout->addLayout(row.layout);

    const QList<QWidget*> order = {listBox1, lineEdit1, lineEdit2, comboBox1, pbOK, pbCancel};
    for (int i = 1; i < order.size(); ++i)
        setTabOrder(order[i - 1], order[i]);
    connect(pbOK, &QPushButton::clicked, this, &DlgOutlierScanPrms::accept);
    connect(pbCancel, &QPushButton::clicked, this, &DlgOutlierScanPrms::reject);
    resize(380, 360);
}

bool DlgOutlierScanPrms::isSpikeCheck() const
{
    return id == spikeCheckCommand;
}

void DlgOutlierScanPrms::processLB(int row)
{
    // The row is -1 when nothing is current, and varIds may be shorter than the row asked for.
    if (row < 0 || row >= varIds.size() || !collection)
        return;
    const QELVariable* var = collection->dataVar(varIds[row]);
    // A missing minimum means there is no range to offer. The fields are then cleared, so that the
    // values of the variable shown before do not stay behind.
    if (var && var->minVal() != QEL::missDOUBLE) {
        lineEdit1->setText(formattedNumber(var->minVal(), var->decimalCount(), true));
        lineEdit2->setText(formattedNumber(var->maxVal(), var->decimalCount(), true));
    } else {
        lineEdit1->clear();
        lineEdit2->clear();
    }
}

void DlgOutlierScanPrms::accept()
{
    const int row = listBox1->currentRow();
    // The same row check as in processLB(); a variable the collection does not return also counts
    // as no choice.
    const QELVariable* var = row >= 0 && row < varIds.size() && collection ? collection->dataVar(varIds[row]) : nullptr;
    if (!var) {
        reject();
        return;
    }
    // The value range of the spike check is not used: its hidden fields are not read.
    double lower = var->minVal();
    double upper = var->maxVal();
    double sampleMin = QEL::missDOUBLE;
    double sampleMax = QEL::largeDOUBLE;
    // One field to read: its editor, the bound that an empty text stands for, and the local value
    // that receives the result.
    struct Field
    {
        QLineEdit* edit;
        double open;
        double* value;
    };
    QList<Field> fields;
    // In the spike check these two are left out, so lower and upper keep the variable's own
    // extremes, and p1 and p2 receive those.
    if (!isSpikeCheck())
        fields << Field {lineEdit1, QEL::missDOUBLE, &lower} << Field {lineEdit2, QEL::largeDOUBLE, &upper};
    fields << Field {leRangeMin, QEL::missDOUBLE, &sampleMin} << Field {leRangeMax, QEL::largeDOUBLE, &sampleMax};
    // Stops at the first bad field, for example one holding "abc", and returns without closing the
    // dialog. The caller's variables are assigned only after this loop, so a bad field never
    // leaves them half updated.
    for (const Field& f : fields) {
        if (!readBound(f.edit, f.open, *f.value)) {
            messageBox(this, windowTitle(), QStringLiteral("'%1' is not a number.").arg(f.edit->text().trimmed()),
                       QString(), QMessageBox::Warning);
            // Focus and selection let the user overtype the rejected text at once.
            f.edit->setFocus();
            f.edit->selectAll();
            return;
        }
    }
    *variable = varIds[row];
    *mode = isSpikeCheck() ? 0 : comboBox1->currentIndex();
    *p1 = lower;
    *p2 = upper;
    *p3 = sampleMin;
    *p4 = sampleMax;
    // Closes the dialog last, when all six results are already in place.
    RDialog::accept();
}
