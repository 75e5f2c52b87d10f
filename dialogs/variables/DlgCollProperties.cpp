/*
 * Shows the general properties of a collection definition in combo boxes and writes the user's
 * choices back on OK. The constructor fills each box from the definition and keeps the enum values
 * of its items in a parallel list; accept maps the current items back through these lists,
 * compares them with the definition and calls setters only where something differs. The two
 * changed flags it sets tell the caller which kind of change took place. The definition is held by
 * reference and must outlive the dialog.
 */
#include "dialogs/variables/DlgCollProperties.h"

#include "collection/QELCollectionInfo.h"
#include "collection/QELVarPtrList.h"
#include "ui/ButtonRow.h"
#include "ui/ComboBoxSetup.h"
#include "util/Formatting.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// The buddy makes the letter marked with & in the text move the focus to the box, so the box has
// to exist before its label.
QLabel* boxLabel(QWidget* parent, const QString& text, const char* name, QComboBox* buddy)
{
    auto* label = new QLabel(text, parent);
    label->setObjectName(QLatin1String(name));
    label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    label->setBuddy(buddy);
    return label;
}

QComboBox* comboBox(QWidget* parent, const char* name)
{
    auto* box = new QComboBox(parent);
    box->setObjectName(QLatin1String(name));
    box->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    return box;
}

// The item's value; the first value for an item that has none.
template<typename T> T valueAt(const QList<T>& values, int item)
{
    // QList::value returns a default-constructed value for an index outside the list instead of
    // failing. Item -1 of an empty box therefore gives the first value, and an empty list gives
    // the default of T.
    return values.value(item, values.value(0));
}

} // namespace

DlgCollProperties::DlgCollProperties(QWidget* parent, QELCollectionInfo& info, bool editable)
    : RDialog(parent), info(info)
{
    setObjectName(QStringLiteral("DlgCollProperties"));
    setWindowTitle(QStringLiteral("Collection Properties"));
    resize(329, 188);
    auto* layout = new QVBoxLayout(this);
    layout->setSpacing(6);
    layout->setContentsMargins(11, 11, 11, 11);

    auto* grid = new QGridLayout;
    grid->setSpacing(6);
    form.cbField = comboBox(this, "cbField");
    form.tlField = boxLabel(this, QStringLiteral("Data &Field:"), "tlField", form.cbField);
    form.cbType = comboBox(this, "cbType");
    form.tlType = boxLabel(this, QStringLiteral("Data &Type:"), "tlType", form.cbType);
    form.cbPrimVar = comboBox(this, "cbPrimVar");
    form.tlPrimVar = boxLabel(this, QStringLiteral("&Primary Variable:"), "tlPrimVar", form.cbPrimVar);
    form.cbStatQF = comboBox(this, "cbStatQF");
    form.tlStatQF = boxLabel(this, QStringLiteral("&Station QF Schema:"), "tlStatQF", form.cbStatQF);
    form.cbSmplQF = comboBox(this, "cbSmplQF");
    form.tlSmplQF = boxLabel(this, QStringLiteral("S&ample QF Schema:"), "tlSmplQF", form.cbSmplQF);
    // The position in this list is the grid row, so a new property needs just one more pair here,
    // besides its place in the tab order.
    const QList<QPair<QLabel*, QComboBox*>> rows = {{form.tlField, form.cbField},
                                                    {form.tlType, form.cbType},
                                                    {form.tlPrimVar, form.cbPrimVar},
                                                    {form.tlStatQF, form.cbStatQF},
                                                    {form.tlSmplQF, form.cbSmplQF}};
    for (int r = 0; r < rows.size(); ++r) {
        grid->addWidget(rows[r].first, r, 0);
        grid->addWidget(rows[r].second, r, 1);
    }
    grid->setColumnStretch(1, 1);
    layout->addLayout(grid);
    layout->addStretch();

    const ButtonRow buttonRow = leftOkCancelRow(this, QStringLiteral("Help"), "helpButton");
    form.helpButton = buttonRow.left;
    form.okButton = buttonRow.ok;
    form.cancelButton = buttonRow.cancel;
    layout->addLayout(buttonRow.layout);
    setTabOrder(form.cbField, form.cbType);
    setTabOrder(form.cbType, form.cbPrimVar);
    setTabOrder(form.cbPrimVar, form.cbStatQF);
    setTabOrder(form.cbStatQF, form.cbSmplQF);
    setTabOrder(form.cbSmplQF, form.okButton);
    setTabOrder(form.okButton, form.cancelButton);
    setTabOrder(form.cancelButton, form.helpButton);
    connect(form.okButton, &QPushButton::clicked, this, &DlgCollProperties::accept);
    connect(form.cancelButton, &QPushButton::clicked, this, &DlgCollProperties::reject);
    enableHelp(form.helpButton, QStringLiteral("IDH_CreateCollections"));

    // The returned lists run parallel to the items. Sorting a box or adding items to it later
    // would make accept pick the wrong value.
    fields = setupDataFieldCB(form.cbField, info.dataField());
    types = setupDataTypeCB(form.cbType, info.dataType());
    stationSchemes = setupQFSchemaCB(form.cbStatQF, info.stationQFSetID());
    sampleSchemes = setupQFSchemaCB(form.cbSmplQF, info.sampleQFSetID());
    // With one variable or none there is nothing to choose: the box stays empty and disabled, and
    // accept leaves the primary variable alone.
    const bool choosesPrimary = info.dataVarCount() > 1;
    if (choosesPrimary) {
        for (const QString& label : info.dataVars().fullLabels())
            form.cbPrimVar->addItem(toQString(label));
        // The item position serves as the variable ID here and in accept, so the labels must be
        // added in ID order, without gaps.
        form.cbPrimVar->setCurrentIndex(info.primaryVarID());
    }
    // Only the property boxes are switched off; the buttons keep working, so the dialog can still
    // be closed with OK.
    for (QComboBox* box : {form.cbField, form.cbType, form.cbStatQF, form.cbSmplQF})
        box->setEnabled(editable);
    form.cbPrimVar->setEnabled(editable && choosesPrimary);
    // The scheme boxes are hidden but filled all the same, because accept reads them like the
    // others. Left empty, they would yield a default value and could overwrite the schemes of the
    // definition.
    for (QWidget* w : {static_cast<QWidget*>(form.tlStatQF), static_cast<QWidget*>(form.cbStatQF),
                       static_cast<QWidget*>(form.tlSmplQF), static_cast<QWidget*>(form.cbSmplQF)})
        w->hide();
}

void DlgCollProperties::accept()
{
    // All four choices are read before the first setter runs, so the comparison below sees the
    // definition as it was.
    const QELCollection::DataField field = valueAt(fields, form.cbField->currentIndex());
    const QELCollection::DataType type = valueAt(types, form.cbType->currentIndex());
    const QELQualityFlagSet::QFSetID stationScheme = valueAt(stationSchemes, form.cbStatQF->currentIndex());
    const QELQualityFlagSet::QFSetID sampleScheme = valueAt(sampleSchemes, form.cbSmplQF->currentIndex());
    generalChanged = field != info.dataField() || type != info.dataType() || stationScheme != info.stationQFSetID()
        || sampleScheme != info.sampleQFSetID();
    // One difference writes all four values; for those that did not change this sets what the
    // definition already holds.
    if (generalChanged) {
        info.setDataField(field);
        info.setDataType(type);
        info.setStationQFSetID(stationScheme);
        info.setSampleQFSetID(sampleScheme);
    }
    // Set anew on each run, so that no answer from an earlier one remains.
    primaryChanged = false;
    if (info.dataVarCount() > 1) {
        const int primary = form.cbPrimVar->currentIndex();
        // An index of -1 means that no item is current and counts as no change. With primary
        // variable 0 and the third item chosen, primary is 2, the flag becomes true and 2 is
        // stored as the new ID.
        primaryChanged = primary >= 0 && primary != info.primaryVarID();
        if (primaryChanged)
            info.setPrimaryVarID(primary);
    }
    RDialog::accept();
}
