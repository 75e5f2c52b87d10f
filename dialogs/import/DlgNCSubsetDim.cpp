/*
 * Edits which indexes of one netCDF dimension are used, as a first index, an increment and a last
 * index held in the reader's RNcDimension. The constructor builds the widgets, lists the values of
 * the dimension's coordinate variable and loads the stored subset into the fields. The << buttons
 * and Use All rewrite only the fields; the reader's dimension is written in accept, after the
 * range check, together with the new index count. List rows and dimension indexes are tied by
 * step, which must not change once the list is filled.
 */
#include "dialogs/import/DlgNCSubsetDim.h"

#include "import/netcdf/RNetCdfFileReader.h"
#include "ui/ListFont.h"
#include "ui/RStandardDialogs.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSpacerItem>
#include <QSpinBox>
#include <QVBoxLayout>

namespace {

// A whole number; false for any other text.
bool wholeNumber(const QString& text, qint64& value)
{
    // toLongLong yields 0 when the text does not parse, so value means nothing unless true is
    // returned; accept copies it only after testing the result.
    bool ok = false;
    value = text.trimmed().toLongLong(&ok);
    return ok;
}

// Number of indexes the subset selects. Start 2, end 11 and stride 3 give 9 / 3 + 1 = 4 (2, 5, 8,
// 11); with end 12 the division drops the remainder and the result is the same four.
uint64_t indexCount(const RNcDimension& d)
{
    // A reversed range counts as empty; its negative difference would otherwise turn into a huge
    // unsigned number.
    if (d.subsetStart > d.subsetEnd)
        return 0;
    // Raising the stride to at least 1 keeps a stored 0 from dividing.
    return uint64_t(d.subsetEnd - d.subsetStart) / uint64_t(std::max(d.subsetStride, 1)) + 1;
}

} // namespace

DlgNCSubsetDim::DlgNCSubsetDim(QWidget* parent, RCollection* collection, RNetCdfFileReader* reader, int dimension)
    : RDialog(parent), collection(collection), reader(reader), dimension(dimension)
{
    // The connections below need the widgets, so the form is built first.
    buildForm();
    enableHelp(form.helpButton, QStringLiteral("IDH_NCSubsetDim"));
    connect(form.firstButton, &QPushButton::clicked, this, &DlgNCSubsetDim::insertStartIndex);
    connect(form.lastButton, &QPushButton::clicked, this, &DlgNCSubsetDim::insertEndIndex);
    connect(form.allButton, &QPushButton::clicked, this, &DlgNCSubsetDim::processAll);
    connect(form.valueList, &QListWidget::itemSelectionChanged, this, &DlgNCSubsetDim::updateButtons);
    connect(form.valueList, &QListWidget::currentRowChanged, this, &DlgNCSubsetDim::updateButtons);
    connect(form.okButton, &QPushButton::clicked, this, &DlgNCSubsetDim::accept);
    connect(form.cancelButton, &QPushButton::clicked, this, &DlgNCSubsetDim::reject);

    // With no reader or an index out of range the fields and the list stay empty, and OK then
    // closes as rejected.
    if (reader && dimension >= 0 && dimension < reader->dimensions.size()) {
        const RNcDimension& d = reader->dimensions.at(dimension);
        setWindowTitle(QStringLiteral("Subset Dimension ") + QString::fromUtf8(d.name));
        coordVar = d.coordVarId;
        const qint64 length = qint64(d.length);
        // An id outside the variables leaves this null: the list stays empty and the << buttons
        // stay off, but indexes can still be typed.
        const RNcVariable* variable
            = coordVar >= 0 && coordVar < int(reader->variables.size()) ? reader->variables[size_t(coordVar)].get()
                                                                         : nullptr;
        if (variable && variable->data && length > 0) {
            // Long dimensions are thinned to keep the list below 10000 rows: 9999 values still
            // give step 1, 12000 give step 2.
            step = length >= 5000 ? int(length / 5000) : 1;
            const auto add = [this, variable](qint64 index) {
                form.valueList->addItem(
                    QStringLiteral("%1: %2").arg(index).arg(variable->data[index], 0, 'g', 6));
            };
            // The last index is left out of the loop and added by itself, so it is listed exactly
            // once even where the step jumps over it. Length 12000 lists 0, 2, up to 11998 and
            // then 11999; length 1 lists only 0.
            for (qint64 index = 0; index < length - 1; index += step)
                add(index);
            add(length - 1);
        }
        form.firstEdit->setText(QString::number(d.subsetStart));
        // The box clamps to its range of 1 to 100000, so a stored stride outside it shows as the
        // nearest limit, and accept then takes that as a change.
        form.incrementBox->setValue(d.subsetStride);
        form.lastEdit->setText(QString::number(d.subsetEnd));
    }
    updateButtons();
}

void DlgNCSubsetDim::buildForm()
{
    setObjectName(QStringLiteral("DlgNCSubsetDim"));
    resize(515, 363);
    auto* layout = new QVBoxLayout(this);
    layout->setSpacing(6);
    layout->setContentsMargins(11, 11, 11, 11);

    auto* top = new QHBoxLayout;
    top->addStretch();
    form.valuesLabel = new QLabel(QStringLiteral("&Coordinate values"), this);
    form.valuesLabel->setObjectName(QStringLiteral("valuesLabel"));
    top->addWidget(form.valuesLabel);
    layout->addLayout(top);

    auto* middle = new QHBoxLayout;
    auto* grid = new QGridLayout;
    const auto label = [this](const QString& text, const char* name) {
        auto* l = new QLabel(text, this);
        l->setObjectName(QLatin1String(name));
        l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        return l;
    };
    const auto pick = [this](const char* name) {
        auto* b = new QPushButton(QStringLiteral("<<"), this);
        b->setObjectName(QLatin1String(name));
        // Push buttons in a dialog are auto-default unless told otherwise; a focused << button
        // would then take Enter away from OK.
        b->setAutoDefault(false);
        return b;
    };
    form.firstLabel = label(QStringLiteral("&First:"), "firstLabel");
    form.firstEdit = new QLineEdit(this);
    form.firstEdit->setObjectName(QStringLiteral("firstEdit"));
    form.firstButton = pick("firstButton");
    form.incrementLabel = label(QStringLiteral("&Increment:"), "incrementLabel");
    form.incrementBox = new QSpinBox(this);
    form.incrementBox->setObjectName(QStringLiteral("incrementBox"));
    form.incrementBox->setRange(1, 100000);
    form.lastLabel = label(QStringLiteral("&Last:"), "lastLabel");
    form.lastEdit = new QLineEdit(this);
    form.lastEdit->setObjectName(QStringLiteral("lastEdit"));
    form.lastButton = pick("lastButton");
    form.allButton = new QPushButton(QStringLiteral("Use All"), this);
    form.allButton->setObjectName(QStringLiteral("allButton"));
    form.allButton->setAutoDefault(false);
    form.firstLabel->setBuddy(form.firstEdit);
    form.incrementLabel->setBuddy(form.incrementBox);
    form.lastLabel->setBuddy(form.lastEdit);
    grid->addWidget(form.firstLabel, 0, 0);
    grid->addWidget(form.firstEdit, 0, 1);
    grid->addWidget(form.firstButton, 0, 2);
    grid->addWidget(form.incrementLabel, 1, 0);
    grid->addWidget(form.incrementBox, 1, 1);
    grid->addWidget(form.lastLabel, 2, 0);
    grid->addWidget(form.lastEdit, 2, 1);
    grid->addWidget(form.lastButton, 2, 2);
    grid->addWidget(form.allButton, 3, 0, 1, 2);
    grid->addItem(new QSpacerItem(20, 40, QSizePolicy::Minimum, QSizePolicy::Expanding), 4, 0);
    middle->addLayout(grid);
    form.valueList = new QListWidget(this);
    form.valueList->setObjectName(QStringLiteral("valueList"));
    form.valueList->setFont(listFont());
    form.valueList->setMinimumWidth(200);
    form.valuesLabel->setBuddy(form.valueList);
    middle->addWidget(form.valueList, 1);
    layout->addLayout(middle, 1);

    auto* bottom = new QHBoxLayout;
    form.helpButton = new QPushButton(QStringLiteral("Help"), this);
    form.helpButton->setObjectName(QStringLiteral("helpButton"));
    form.helpButton->setAutoDefault(false);
    bottom->addWidget(form.helpButton);
    bottom->addStretch();
    form.okButton = new QPushButton(QStringLiteral("OK"), this);
    form.okButton->setObjectName(QStringLiteral("okButton"));
    form.okButton->setDefault(true);
    bottom->addWidget(form.okButton);
    form.cancelButton = new QPushButton(QStringLiteral("Cancel"), this);
    form.cancelButton->setObjectName(QStringLiteral("cancelButton"));
    form.cancelButton->setAutoDefault(false);
    bottom->addWidget(form.cancelButton);
    layout->addLayout(bottom);

    // Qt would otherwise tab in order of creation. Here the list comes first and Help last,
    // although Help sits leftmost in its row.
    const QList<QWidget*> order = {form.valueList, form.firstEdit, form.firstButton, form.incrementBox,
                                   form.lastEdit,  form.lastButton, form.allButton,  form.okButton,
                                   form.cancelButton, form.helpButton};
    for (int i = 1; i < order.size(); ++i)
        setTabOrder(order.at(i - 1), order.at(i));
}

// Turns a row back into the index listed there: row times step, capped at the last index because
// the final row may break the step pattern. With length 12000 and step 2, row 6000 gives
// min(11999, 12000) = 11999. It needs a valid reader and dimension, which any list with rows
// implies.
int DlgNCSubsetDim::indexOfRow(int row) const
{
    const qint64 last = qint64(reader->dimensions.at(dimension).length) - 1;
    return int(std::min<qint64>(last, qint64(step) * row));
}

void DlgNCSubsetDim::updateButtons()
{
    const bool current = form.valueList->currentRow() >= 0;
    form.firstButton->setEnabled(current);
    form.lastButton->setEnabled(current);
}

void DlgNCSubsetDim::insertStartIndex()
{
    const int row = form.valueList->currentRow();
    if (row >= 0)
        form.firstEdit->setText(QString::number(indexOfRow(row)));
}

void DlgNCSubsetDim::insertEndIndex()
{
    const int row = form.valueList->currentRow();
    if (row >= 0)
        form.lastEdit->setText(QString::number(indexOfRow(row)));
}

void DlgNCSubsetDim::processAll()
{
    if (!reader || dimension < 0 || dimension >= reader->dimensions.size())
        return;
    form.firstEdit->setText(QStringLiteral("0"));
    form.incrementBox->setValue(1);
    form.lastEdit->setText(QString::number(qint64(reader->dimensions.at(dimension).length) - 1));
}

void DlgNCSubsetDim::accept()
{
    if (!reader || dimension < 0 || dimension >= reader->dimensions.size()) {
        reject();
        return;
    }
    RNcDimension& d = reader->dimensions[dimension];
    const qint64 last = qint64(d.length) - 1;
    // The stored indexes are the fallback: a field whose text is not a whole number leaves its end
    // of the range as it was.
    qint64 first = d.subsetStart;
    qint64 end = d.subsetEnd;
    qint64 value = 0;
    if (wholeNumber(form.firstEdit->text(), value))
        first = value;
    if (wholeNumber(form.lastEdit->text(), value))
        end = value;
    // The reads take these indexes as they are: refuse what lies outside the dimension.
    if (first < 0 || end > last || first > end) {
        // Nothing has been written up to here, so a refusal leaves the stored subset intact. A
        // dimension of length 0 has last = -1, and no pair of indexes passes.
        messageBox(this, windowTitle(),
                   QStringLiteral("First and last index must lie between 0 and %1, and First must not exceed Last.")
                       .arg(last),
                   QString(), QMessageBox::Warning);
        return;
    }
    bool changed = false;
    if (first != d.subsetStart) {
        d.subsetStart = int(first);
        changed = true;
    }
    if (form.incrementBox->value() != d.subsetStride) {
        d.subsetStride = form.incrementBox->value();
        changed = true;
    }
    if (end != d.subsetEnd) {
        d.subsetEnd = int(end);
        changed = true;
    }
    if (!changed) {
        reject();
        return;
    }
    // Computed from the three members just stored, so it has to come after them.
    d.count = indexCount(d);
    QDialog::accept();
}
