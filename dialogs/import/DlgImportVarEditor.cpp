/*
 * Lets the user pair the columns of an import file with two target lists of variables, metadata
 * and data, and edit those lists. The constructor fills three list widgets, makes the first
 * associations by label and then clones both target lists; edits go straight into the caller's
 * lists, and reject() puts the clones back. Two maps from import index to target row hold the
 * associations. Row n of a target widget stands for variable n of its list, so the handlers change
 * variables, widget and map together before they select a row, since selecting reads the map. The
 * primary variable is held by pointer and becomes an index in accept().
 */
#include "dialogs/import/DlgImportVarEditor.h"

#include "collops/RMetaVarInfoSet.h"
#include "dialogs/variables/DlgVarProperties.h"
#include "import/RFileReader.h"
#include "import/RImportVariable.h"
#include "ui/ListFont.h"
#include "ui/ValueEntry.h"
#include "util/CNVINFO.h"
#include "util/Formatting.h"
#include "util/TextRecords.h"
#include "util/host/RMainWindowServices.h"

#include <QComboBox>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QSignalBlocker>
#include <QVBoxLayout>
#include <QVector>

#include <algorithm>
#include <initializer_list>

namespace {

using V = QELVariable;

// Metadata rows below this number count as mandatory: processDeleteMetaVar() leaves them in place
// and accessionRow() searches only them. This relies on the mandatory variables standing at the
// front of the list.
int mandatoryRows()
{
    return RMetaVarInfoSet::mandatoryMetaVarCount(QELCF6);
}

// The catalogue labels by which an import label names year or hour.
const QStringList& catalogueLabels(V::VarType type)
{
    // Collects the labels of every catalogue entry of one type, aliases included. The two results
    // are static, so the catalogue is searched once and the references handed out stay valid.
    static const auto labelsOf = [](V::VarType t) {
        const RMetaVarInfoSet all(RMetaVarInfoSet::Mandatory | RMetaVarInfoSet::Optional | RMetaVarInfoSet::Aliases);
        QStringList labels;
        for (int index : all.indexListFor(t))
            labels << all.at(index).label;
        return labels;
    };
    static const QStringList year = labelsOf(V::METAYEAR);
    static const QStringList hour = labelsOf(V::METAHOUR);
    // Any type other than METAYEAR gets the hour labels, so callers must pass one of these two
    // types.
    return type == V::METAYEAR ? year : hour;
}

// True when at least one word occurs anywhere in the text, whatever its case: "LONGITUDE (deg)"
// contains "longitude".
bool containsAny(const QString& text, std::initializer_list<const char*> words)
{
    for (const char* word : words)
        if (text.contains(QLatin1String(word), Qt::CaseInsensitive))
            return true;
    return false;
}

bool startsWithAny(const QString& text, const QStringList& prefixes)
{
    // An empty prefix is passed over because every string starts with the empty string, so one
    // blank catalogue label would match every import label.
    for (const QString& prefix : prefixes)
        if (!prefix.isEmpty() && text.startsWith(prefix, Qt::CaseInsensitive))
            return true;
    return false;
}

QPushButton* makeButton(const QString& text, QWidget* parent, const char* name)
{
    auto* button = new QPushButton(text, parent);
    button->setObjectName(QLatin1String(name));
    // Push buttons in a dialog are auto-default in Qt, so Enter would press whichever has the
    // focus. With this off, Enter stays with OK, which is therefore built without this helper.
    button->setAutoDefault(false);
    return button;
}

// The position of the variable itself; -1 when the list does not hold it.
int rowOf(const QELVarPtrList* list, const QELVariable* v)
{
    // The cast picks the indexOf of QList itself, which compares pointers, so two variables with
    // equal labels are told apart. The const_cast only fits the element type; nothing is changed
    // through it.
    return v ? int(static_cast<const QList<QELVariable*>&>(*list).indexOf(const_cast<QELVariable*>(v))) : -1;
}

QListWidget* makeList(QWidget* parent, const char* name)
{
    auto* list = new QListWidget(parent);
    list->setObjectName(QLatin1String(name));
    list->setFont(listFont());
    list->setSelectionMode(QAbstractItemView::SingleSelection);
    // Lets the view measure one item instead of all of them, which counts when the file has
    // thousands of columns.
    list->setUniformItemSizes(true);
    return list;
}

} // namespace

// The reader, either list and the index may be null: the matching part of the form then stays
// empty and its handlers return early. The widgets must exist before the connections are made, and
// the associations need the rendered labels, so the order of the steps matters.
DlgImportVarEditor::DlgImportVarEditor(RMainWindowServices* parent, RFileReader* reader, QELVarPtrList* metaVars,
                                       QELVarPtrList* dataVars, int* primaryIndex)
    : RDialog(parent ? parent->mainWidget() : nullptr), reader(reader), metaVars(metaVars), dataVars(dataVars),
      primaryIndex(primaryIndex)
{
    buildForm();
    enableHelp(form.helpButton, QStringLiteral("IDH_FileAsVarTemplate"));
    form.metaNewButton->setEnabled(metaVars != nullptr);
    form.dataNewButton->setEnabled(dataVars != nullptr);
    connect(form.importList, &QListWidget::itemClicked, this, &DlgImportVarEditor::clickedImportVarItem);
    connect(form.metaList, &QListWidget::itemClicked, this, &DlgImportVarEditor::clickedMetaVarItem);
    connect(form.dataList, &QListWidget::itemClicked, this, &DlgImportVarEditor::clickedDataVarItem);
    // Keys move the current rows too; the buttons follow them.
    for (QListWidget* list : {form.importList, form.metaList, form.dataList})
        connect(list, &QListWidget::currentRowChanged, this, &DlgImportVarEditor::enableButtons);
    connect(form.metaAddButton, &QPushButton::clicked, this, &DlgImportVarEditor::processAddMetaVar);
    connect(form.dataAddButton, &QPushButton::clicked, this, &DlgImportVarEditor::processAddDataVar);
    connect(form.metaDeleteButton, &QPushButton::clicked, this, &DlgImportVarEditor::processDeleteMetaVar);
    connect(form.dataDeleteButton, &QPushButton::clicked, this, &DlgImportVarEditor::processDeleteDataVar);
    connect(form.metaNewButton, &QPushButton::clicked, this, &DlgImportVarEditor::processNewMetaVar);
    connect(form.dataNewButton, &QPushButton::clicked, this, &DlgImportVarEditor::processNewDataVar);
    connect(form.metaEditButton, &QPushButton::clicked, this, &DlgImportVarEditor::processEditMetaVar);
    connect(form.dataEditButton, &QPushButton::clicked, this, &DlgImportVarEditor::processEditDataVar);
    connect(form.topButton, &QPushButton::clicked, this, &DlgImportVarEditor::processTop);
    connect(form.upButton, &QPushButton::clicked, this, &DlgImportVarEditor::processUp);
    connect(form.downButton, &QPushButton::clicked, this, &DlgImportVarEditor::processDown);
    connect(form.bottomButton, &QPushButton::clicked, this, &DlgImportVarEditor::processBottom);
    connect(form.primaryVarCombo, QOverload<int>::of(&QComboBox::activated), this,
            &DlgImportVarEditor::onPrimaryVarActivated);
    connect(form.browseButton, &QPushButton::clicked, this, &DlgImportVarEditor::onBrowseFile);
    connect(form.okButton, &QPushButton::clicked, this, &DlgImportVarEditor::accept);
    connect(form.cancelButton, &QPushButton::clicked, this, &DlgImportVarEditor::reject);

    // The primary variable is remembered by pointer, so moving or deleting other variables needs
    // no correction of an index. An index outside the list gives null.
    if (dataVars && primaryIndex)
        primaryVar = dataVars->value(*primaryIndex, nullptr);
    setupPrimaryVarList();

    // Each label is rendered once: files may hold thousands of columns.
    const int importCount = reader ? reader->importVariables().size() : 0;
    for (int i = 0; i < importCount; ++i) {
        const QString label = toQString(importVar(i)->fullLabel());
        renderedImportLabels << label;
        // The first column keeps a repeated label, as a plain insert would replace it: labels A,
        // B, A at 0, 1, 2 leave A at 0.
        if (!importIndexByLabel.contains(label))
            importIndexByLabel.insert(label, i);
    }
    form.importList->addItems(renderedImportLabels);
    if (metaVars)
        for (const QELVariable* v : qAsConst(*metaVars))
            form.metaList->addItem(toQString(v->fullLabel()));
    if (dataVars)
        for (const QELVariable* v : qAsConst(*dataVars))
            form.dataList->addItem(toQString(v->fullLabel()));
    enableButtons();

    associateMetaVars();
    associateDataVars();

    // The clones are taken before the user can edit anything, so they hold the state that reject()
    // restores. A null list leaves its backup empty.
    if (metaVars)
        metaBackup = metaVars->clone();
    if (dataVars)
        dataBackup = dataVars->clone();
    // Tells reject() that the backups can replace the contents of the caller's lists.
    backupsMade = true;
}

// When the form ends by neither accept() nor reject(), the backups are dropped here without being
// put back, so the caller's lists keep the edits.
DlgImportVarEditor::~DlgImportVarEditor()
{
    // An answer that ends the form by its result alone leaves them.
    metaBackup.clear();
    dataBackup.clear();
}

// Creates the widgets and layouts that the form struct points to. All of them end up as children
// of the dialog, so Qt deletes them with it and the struct's pointers own nothing.
void DlgImportVarEditor::buildForm()
{
    setObjectName(QStringLiteral("DlgImportVarEditor"));
    setWindowTitle(QStringLiteral("Metadata and Data Variables"));
    resize(800, 700);
    auto* layout = new QVBoxLayout(this);
    auto* parts = new QHBoxLayout;

    form.importGroup = new QGroupBox(QStringLiteral("Import Variables"), this);
    form.importGroup->setObjectName(QStringLiteral("importGroup"));
    auto* importLayout = new QVBoxLayout(form.importGroup);
    form.importList = makeList(form.importGroup, "importList");
    importLayout->addWidget(form.importList);
    parts->addWidget(form.importGroup, 1);

    auto* right = new QVBoxLayout;
    form.metaGroup = new QGroupBox(QStringLiteral("Metadata Variables"), this);
    form.metaGroup->setObjectName(QStringLiteral("metaGroup"));
    auto* metaGrid = new QGridLayout(form.metaGroup);
    form.metaList = makeList(form.metaGroup, "metaList");
    form.metaAddButton = makeButton(QStringLiteral(">>"), form.metaGroup, "metaAddButton");
    form.metaDeleteButton = makeButton(QStringLiteral("<<"), form.metaGroup, "metaDeleteButton");
    form.metaNewButton = makeButton(QStringLiteral("New"), form.metaGroup, "metaNewButton");
    form.metaEditButton = makeButton(QStringLiteral("Edit"), form.metaGroup, "metaEditButton");
    metaGrid->addWidget(form.metaAddButton, 1, 0);
    metaGrid->addWidget(form.metaDeleteButton, 2, 0);
    // The list spans rows 0 to 4 of the middle column. Row 4 holds no button and takes the spare
    // height, which keeps the buttons at the top.
    metaGrid->addWidget(form.metaList, 0, 1, 5, 1);
    metaGrid->addWidget(form.metaNewButton, 0, 2);
    metaGrid->addWidget(form.metaEditButton, 1, 2);
    metaGrid->setRowStretch(4, 1);
    metaGrid->setColumnStretch(1, 1);
    right->addWidget(form.metaGroup, 3);

    form.dataGroup = new QGroupBox(QStringLiteral("Data Variables"), this);
    form.dataGroup->setObjectName(QStringLiteral("dataGroup"));
    auto* dataLayout = new QVBoxLayout(form.dataGroup);
    auto* dataRow = new QHBoxLayout;
    auto* addColumn = new QVBoxLayout;
    form.dataAddButton = makeButton(QStringLiteral(">>"), form.dataGroup, "dataAddButton");
    form.dataDeleteButton = makeButton(QStringLiteral("<<"), form.dataGroup, "dataDeleteButton");
    addColumn->addStretch();
    addColumn->addWidget(form.dataAddButton);
    addColumn->addWidget(form.dataDeleteButton);
    addColumn->addStretch();
    dataRow->addLayout(addColumn);
    form.dataList = makeList(form.dataGroup, "dataList");
    dataRow->addWidget(form.dataList, 1);
    auto* editColumn = new QVBoxLayout;
    form.dataNewButton = makeButton(QStringLiteral("New"), form.dataGroup, "dataNewButton");
    form.dataEditButton = makeButton(QStringLiteral("Edit"), form.dataGroup, "dataEditButton");
    form.topButton = makeButton(QStringLiteral("Top"), form.dataGroup, "topButton");
    form.upButton = makeButton(QStringLiteral("Up"), form.dataGroup, "upButton");
    form.downButton = makeButton(QStringLiteral("Down"), form.dataGroup, "downButton");
    form.bottomButton = makeButton(QStringLiteral("Bottom"), form.dataGroup, "bottomButton");
    editColumn->addWidget(form.dataNewButton);
    editColumn->addWidget(form.dataEditButton);
    editColumn->addStretch();
    for (QPushButton* b : {form.topButton, form.upButton, form.downButton, form.bottomButton})
        editColumn->addWidget(b);
    dataRow->addLayout(editColumn);
    dataLayout->addLayout(dataRow, 1);
    auto* primaryRow = new QHBoxLayout;
    form.primaryVarCombo = new QComboBox(form.dataGroup);
    form.primaryVarCombo->setObjectName(QStringLiteral("primaryVarCombo"));
    auto* primaryLabel = new QLabel(QStringLiteral("Primary Variable:"), form.dataGroup);
    primaryLabel->setObjectName(QStringLiteral("primaryVarLabel"));
    primaryLabel->setBuddy(form.primaryVarCombo);
    primaryRow->addWidget(primaryLabel);
    primaryRow->addWidget(form.primaryVarCombo, 1);
    dataLayout->addLayout(primaryRow);
    right->addWidget(form.dataGroup, 4);
    parts->addLayout(right, 2);
    layout->addLayout(parts, 1);

    auto* bottom = new QHBoxLayout;
    form.helpButton = makeButton(QStringLiteral("Help"), this, "helpButton");
    form.browseButton = makeButton(QStringLiteral("Browse File"), this, "browseButton");
    bottom->addWidget(form.helpButton);
    bottom->addWidget(form.browseButton);
    bottom->addStretch();
    form.okButton = new QPushButton(QStringLiteral("OK"), this);
    form.okButton->setObjectName(QStringLiteral("okButton"));
    form.okButton->setDefault(true);
    bottom->addWidget(form.okButton);
    form.cancelButton = makeButton(QStringLiteral("Cancel"), this, "cancelButton");
    bottom->addWidget(form.cancelButton);
    layout->addLayout(bottom);
}

// An index outside the list, including the -1 of a list without a current row, gives null, as does
// a missing reader. Handlers can therefore pass currentRow() unchecked and test only the result.
RImportVariable* DlgImportVarEditor::importVar(int index) const
{
    return reader ? reader->importVariables().value(index, nullptr) : nullptr;
}

// Finds the first column whose rendered label is exactly this text, case included; -1 when there
// is none.
int DlgImportVarEditor::importVarIndexOf(const QString& text) const
{
    return importIndexByLabel.value(text, -1);
}

// Goes through the metadata rows in order and gives each at most one column. A column with exactly
// the same rendered label comes first; otherwise the first free column that passes a looser test
// on its raw label is taken.
void DlgImportVarEditor::associateMetaVars()
{
    if (!metaVars)
        return;
    const int importCount = renderedImportLabels.size();
    QStringList raw;
    // Marks the columns whose labels contain date key words. These are kept out of the case-blind
    // comparison and the catalogue prefixes below, but can still match Year through
    // identifyTimeConversion(). It is worked out once here because the inner loop runs again for
    // each row.
    QVector<bool> since(importCount);
    for (int i = 0; i < importCount; ++i) {
        raw << importVar(i)->fullLabel();
        since[i] = containsDateKeyWords(raw.last());
    }
    for (int row = 0; row < metaVars->size(); ++row) {
        const QString m = toQString(metaVars->at(row)->fullLabel());
        const int exact = importVarIndexOf(m);
        if (exact >= 0) {
            // An exact match does not ask whether the column is taken: the map holds one row per
            // column, so this replaces what an earlier row had put there.
            metaAssociations.insert(exact, row);
            continue;
        }
        // The looser tests depend on the target's label being exactly one of these four texts. A
        // target labelled "Longitude" alone gets just the case-blind comparison.
        const bool longitude = m == QLatin1String("Longitude [degrees_east]");
        const bool latitude = m == QLatin1String("Latitude [degrees_north]");
        const bool year = m == QLatin1String("Year");
        const bool hour = m == QLatin1String("Hour");
        for (int i = 0; i < importCount; ++i) {
            // A column that already feeds a row is passed over, so a loose match cannot take it
            // away.
            if (metaAssociations.contains(i))
                continue;
            const QString& l = raw.at(i);
            bool match = (!since.at(i) && l.compare(m, Qt::CaseInsensitive) == 0)
                || (longitude && containsAny(l, {"degree_e", "degrees_e", "longitude"}))
                || (latitude && containsAny(l, {"degree_n", "degrees_n", "latitude"}))
                || (year && identifyTimeConversion(l, &metaVarConversionInfos) >= 0);
            // Last resort for Year and Hour: the column's label begins with a catalogue label of
            // that type, in any case.
            if (!match && (year || hour) && !since.at(i))
                match = startsWithAny(l, catalogueLabels(year ? V::METAYEAR : V::METAHOUR));
            if (match) {
                // The leftmost matching column wins and the search for this row ends.
                metaAssociations.insert(i, row);
                break;
            }
        }
    }
}

// Pairs on name and units as two separate, exact keys; unlike the metadata there are no key word
// tests, so a column with other units stays unassociated.
void DlgImportVarEditor::associateDataVars()
{
    if (!dataVars)
        return;
    // The first import variable of each name and units.
    QHash<QPair<QString, QString>, int> firstOf;
    // Running backwards lets the lowest index overwrite the others: with equal columns 2 and 5, 5
    // is stored first and then replaced by 2.
    for (int i = renderedImportLabels.size() - 1; i >= 0; --i) {
        const RImportVariable* v = importVar(i);
        firstOf.insert(qMakePair(v->nameLabel(), v->unitLabel()), i);
    }
    for (int row = 0; row < dataVars->size(); ++row) {
        const QELVariable* v = dataVars->at(row);
        const int i = firstOf.value(qMakePair(v->nameLabel(), v->unitLabel()), -1);
        // A later match takes the association over.
        if (i >= 0)
            dataAssociations.insert(i, row);
    }
}

// Finds the accession number among the mandatory rows, the one metadata variable that cannot be
// edited. The limit is cut to the list's size in case it is shorter; -1 means no such row.
int DlgImportVarEditor::accessionRow() const
{
    if (!metaVars)
        return -1;
    const int n = std::min(mandatoryRows(), int(metaVars->size()));
    for (int row = 0; row < n; ++row)
        if (metaVars->at(row)->type() == V::METAACCESSIONNUMBER)
            return row;
    return -1;
}

void DlgImportVarEditor::enableButtons()
{
    const int i = form.importList->currentRow();
    const int me = form.metaList->currentRow();
    const int d = form.dataList->currentRow();
    const int dataCount = form.dataList->count();
    // Selecting an import variable also selects its partner, so an import variable selected alone
    // has no partner yet and may be added.
    const bool add = i >= 0 && me == -1 && d == -1;
    form.metaAddButton->setEnabled(add);
    form.metaDeleteButton->setEnabled(me >= mandatoryRows() || (i >= 0 && me >= 0));
    // With an import variable selected beside the row the button shows the arrows for taking back
    // a pair; a row without a partner shows Delete.
    form.metaDeleteButton->setText(me >= 0 && i == -1 ? QStringLiteral("Delete") : QStringLiteral("<<"));
    form.metaEditButton->setEnabled(me >= 0 && me != accessionRow());
    form.dataAddButton->setEnabled(add);
    form.dataDeleteButton->setEnabled(d >= 0);
    form.dataDeleteButton->setText(d >= 0 && i == -1 ? QStringLiteral("Delete") : QStringLiteral("<<"));
    form.dataEditButton->setEnabled(d >= 0);
    form.topButton->setEnabled(d > 0);
    form.upButton->setEnabled(d > 0);
    // With five rows, row 4 gives 5 < 5, so the last row cannot move down, nor can a missing
    // selection.
    form.downButton->setEnabled(d >= 0 && d + 1 < dataCount);
    form.bottomButton->setEnabled(d >= 0 && d + 1 < dataCount);
}

// Moves the selection without emitting currentRowChanged, which would run enableButtons() while
// the three lists are only partly updated. Callers therefore set all the lists first and then call
// enableButtons() themselves.
void DlgImportVarEditor::setCurrent(QListWidget* list, int row)
{
    const QSignalBlocker quiet(list);
    if (row < 0) {
        list->setCurrentRow(-1);
        list->clearSelection();
    } else {
        list->setCurrentRow(row);
    }
}

// Looks up a map from its value side: the import index that feeds the row, or -1. If several did,
// the lowest would be returned, since QMap iterates in key order.
int DlgImportVarEditor::importIndexOf(const QMap<int, int>& associations, int row)
{
    for (auto it = associations.cbegin(); it != associations.cend(); ++it)
        if (it.value() == row)
            return it.key();
    return -1;
}

// Keeps a map in step with a deleted target row: its own entries go and the rows behind it move up
// by one. Removing row 1 from {0:0, 3:1, 5:2} leaves {0:0, 5:1}.
void DlgImportVarEditor::removeRow(QMap<int, int>& associations, int row)
{
    for (auto it = associations.begin(); it != associations.end();) {
        if (it.value() == row) {
            // The iterator already stands on the next entry after erase, so advancing it again
            // would skip that one.
            it = associations.erase(it);
            continue;
        }
        if (it.value() > row)
            --it.value();
        ++it;
    }
}

// Renumbers the target rows after one has moved; the keys stay as they are. From 1 to 3: 1 becomes
// 3, 2 becomes 1 and 3 becomes 2. From 3 to 1: 3 becomes 1, 1 becomes 2 and 2 becomes 3. Rows
// outside the span keep their numbers.
void DlgImportVarEditor::moveRow(QMap<int, int>& associations, int from, int to)
{
    for (auto it = associations.begin(); it != associations.end(); ++it) {
        int& r = it.value();
        if (r == from)
            r = to;
        else if (from < to && r > from && r <= to)
            --r;
        else if (from > to && r >= to && r < from)
            ++r;
    }
}

// Shows the partners of the clicked column in both target lists; a missing association gives -1,
// which clears that list's selection.
void DlgImportVarEditor::clickedImportVarItem(QListWidgetItem* item)
{
    const int row = form.importList->row(item);
    setCurrent(form.importList, row);
    setCurrent(form.dataList, dataAssociations.value(row, -1));
    setCurrent(form.metaList, metaAssociations.value(row, -1));
    enableButtons();
}

// Selects a metadata row together with the column that feeds it. The add, delete and new handlers
// call it too, after they have updated the map, because the partner is looked up there.
void DlgImportVarEditor::clickedMetaVarItem(QListWidgetItem* item)
{
    const int row = form.metaList->row(item);
    setCurrent(form.metaList, row);
    setCurrent(form.importList, importIndexOf(metaAssociations, row));
    setCurrent(form.dataList, -1);
    enableButtons();
}

// The data counterpart. The metadata selection is cleared even if the same column also feeds a
// metadata row, so one target row at most is selected afterwards.
void DlgImportVarEditor::clickedDataVarItem(QListWidgetItem* item)
{
    const int row = form.dataList->row(item);
    setCurrent(form.dataList, row);
    setCurrent(form.importList, importIndexOf(dataAssociations, row));
    setCurrent(form.metaList, -1);
    enableButtons();
}

void DlgImportVarEditor::processAddDataVar()
{
    const int i = form.importList->currentRow();
    RImportVariable* source = importVar(i);
    if (!dataVars || !source || form.metaList->currentRow() >= 0 || form.dataList->currentRow() >= 0)
        return;
    // A metadata type is changed on the reader's variable before cloning, so that the clone enters
    // the data list as a data variable.
    if (V::isMetaVar(source->type()))
        source->setType(V::BASIC);
    dataVars->append(source->createClone());
    form.dataList->addItem(source->fullLabel());
    const int row = dataVars->size() - 1;
    // The association has to be stored before the row is selected, or the lookup would find no
    // partner and clear the import selection.
    dataAssociations.insert(i, row);
    clickedDataVarItem(form.dataList->item(row));
    setupPrimaryVarList();
}

void DlgImportVarEditor::processAddMetaVar()
{
    const int i = form.importList->currentRow();
    RImportVariable* source = importVar(i);
    if (!metaVars || !source || form.metaList->currentRow() >= 0 || form.dataList->currentRow() >= 0)
        return;
    // The reverse of the data case: a data type becomes METABASIC before the clone is made.
    if (!V::isMetaVar(source->type()))
        source->setType(V::METABASIC);
    metaVars->append(source->createClone());
    form.metaList->addItem(source->fullLabel());
    const int row = metaVars->size() - 1;
    metaAssociations.insert(i, row);
    clickedMetaVarItem(form.metaList->item(row));
}

// Removes a data variable from the list, the map, the widget and the error variable references.
// The row must be valid; importIndex may be -1 when no import variable is selected.
void DlgImportVarEditor::deleteDataVar(int row, int importIndex)
{
    // A deleted primary variable is forgotten, so no pointer to it stays behind; the combo box
    // then shows the first entry.
    QELVariable* gone = dataVars->takeAt(row);
    if (gone == primaryVar)
        primaryVar = nullptr;
    delete gone;
    if (RImportVariable* source = importVar(importIndex)) {
        dataAssociations.remove(importIndex);
        source->setType(V::METABASIC);
    }
    // Needed even when the entry itself is already gone, because the rows behind the deleted one
    // have to be renumbered.
    removeRow(dataAssociations, row);
    delete form.dataList->takeItem(row);
    updateErrorVarIDs_Delete(dataVars, row);
    // The follower has moved into the freed row and is selected: of four rows, deleting 1 selects
    // the former 2, while deleting 3 leaves nothing selected.
    if (row < form.dataList->count()) {
        clickedDataVarItem(form.dataList->item(row));
    } else {
        setCurrent(form.dataList, -1);
        enableButtons();
    }
    setupPrimaryVarList();
}

void DlgImportVarEditor::processDeleteDataVar()
{
    const int row = form.dataList->currentRow();
    if (!dataVars || row < 0 || row >= dataVars->size())
        return;
    deleteDataVar(row, form.importList->currentRow());
}

void DlgImportVarEditor::processDeleteMetaVar()
{
    const int row = form.metaList->currentRow();
    // The lower bound protects the mandatory variables and also catches the -1 of an empty
    // selection.
    if (!metaVars || row < mandatoryRows() || row >= metaVars->size())
        return;
    delete metaVars->takeAt(row);
    // With no import variable selected the key is -1, which the map never holds, and nothing is
    // removed.
    metaAssociations.remove(form.importList->currentRow());
    removeRow(metaAssociations, row);
    delete form.metaList->takeItem(row);
    if (row < form.metaList->count()) {
        clickedMetaVarItem(form.metaList->item(row));
    } else {
        setCurrent(form.metaList, -1);
        enableButtons();
    }
}

// The placeholder is added and selected first because editDataVar() works on the current row. If
// the edit is cancelled it is removed again.
void DlgImportVarEditor::processNewDataVar()
{
    if (!dataVars)
        return;
    dataVars->append(new QELVariable(QStringLiteral("New Variable"), QStringLiteral("unknown units"), V::BASIC, 2,
                                     V::FLOAT, 4, QELQualityFlagSet::QEL));
    form.dataList->addItem(QStringLiteral("New Variable"));
    const int row = dataVars->size() - 1;
    clickedDataVarItem(form.dataList->item(row));
    // A new row has no partner, so selecting it has cleared the import selection and the index
    // passed here is -1: no association or import variable is touched.
    if (!editDataVar())
        deleteDataVar(row, form.importList->currentRow());
    setupPrimaryVarList();
}

void DlgImportVarEditor::processNewMetaVar()
{
    if (!metaVars)
        return;
    metaVars->append(new QELVariable(QStringLiteral("New Variable"), QStringLiteral("unknown units"), V::METABASIC, 2,
                                     V::FLOAT, 4, QELQualityFlagSet::QEL));
    form.metaList->addItem(QStringLiteral("New Variable"));
    const int row = metaVars->size() - 1;
    clickedMetaVarItem(form.metaList->item(row));
    // Undoes the append by hand. The new row is the last one, so no other row has to be
    // renumbered.
    if (!editMetaVar()) {
        delete metaVars->takeAt(row);
        removeRow(metaAssociations, row);
        delete form.metaList->takeItem(row);
        setCurrent(form.metaList, -1);
        enableButtons();
    }
}

// Opens the properties of the current data variable and renews its list text from the variable
// after OK. False means that no row was selected or the dialog was not accepted;
// processNewDataVar() relies on it to withdraw its placeholder.
bool DlgImportVarEditor::editDataVar()
{
    const int row = form.dataList->currentRow();
    if (!dataVars || row < 0 || row >= dataVars->size())
        return false;
    QELVariable* v = dataVars->at(row);
    int ignored = 0;
    DlgVarProperties properties(this, dataVars->fullLabels(), v, true, &ignored);
    if (properties.exec() != QDialog::Accepted)
        return false;
    form.dataList->item(row)->setText(v->fullLabel());
    return true;
}

// Works like editDataVar(), except that the properties dialog gets an empty list instead of the
// labels of the other variables.
bool DlgImportVarEditor::editMetaVar()
{
    const int row = form.metaList->currentRow();
    if (!metaVars || row < 0 || row >= metaVars->size())
        return false;
    QELVariable* v = metaVars->at(row);
    int ignored = 0;
    DlgVarProperties properties(this, QStringList(), v, true, &ignored);
    if (properties.exec() != QDialog::Accepted)
        return false;
    form.metaList->item(row)->setText(v->fullLabel());
    return true;
}

void DlgImportVarEditor::processEditDataVar()
{
    editDataVar();
    // The combo box holds copies of the labels, so a renamed variable shows there only after a
    // rebuild.
    setupPrimaryVarList();
}

void DlgImportVarEditor::processEditMetaVar()
{
    // With no selection and no accession row both sides are -1 and nothing is opened;
    // editMetaVar() itself turns down a -1 in the remaining case.
    if (form.metaList->currentRow() != accessionRow())
        editMetaVar();
}

// Moves the variable, its widget item and its association. In both containers the target is the
// final index: in A B C D, moving 1 to 3 gives A C D B. Error variable references, the selection
// and the combo box are left to the caller.
void DlgImportVarEditor::moveDataVar(int from, int to)
{
    dataVars->move(from, to);
    QListWidgetItem* item = form.dataList->takeItem(from);
    form.dataList->insertItem(to, item);
    moveRow(dataAssociations, from, to);
}

void DlgImportVarEditor::processTop()
{
    const int d = form.dataList->currentRow();
    if (!dataVars || d <= 0 || d >= dataVars->size())
        return;
    moveDataVar(d, 0);
    // The move handlers renumber the error variable references after the move and pass the row the
    // variable came from.
    updateErrorVarIDs_Top(dataVars, d);
    clickedDataVarItem(form.dataList->item(0));
    setupPrimaryVarList();
}

void DlgImportVarEditor::processUp()
{
    const int d = form.dataList->currentRow();
    if (!dataVars || d <= 0 || d >= dataVars->size())
        return;
    moveDataVar(d, d - 1);
    updateErrorVarIDs_Up(dataVars, d);
    clickedDataVarItem(form.dataList->item(d - 1));
    setupPrimaryVarList();
}

void DlgImportVarEditor::processDown()
{
    const int d = form.dataList->currentRow();
    if (!dataVars || d < 0 || d + 1 >= dataVars->size())
        return;
    // Here too the move comes first; the item then stands at d + 1, which the check above has
    // shown to exist.
    moveDataVar(d, d + 1);
    updateErrorVarIDs_Down(dataVars, d);
    clickedDataVarItem(form.dataList->item(d + 1));
    setupPrimaryVarList();
}

void DlgImportVarEditor::processBottom()
{
    const int d = form.dataList->currentRow();
    if (!dataVars || d < 0 || d + 1 >= dataVars->size())
        return;
    // Taken before the move, which does not change the size, so the same number serves as target
    // row and as the row to select.
    const int last = dataVars->size() - 1;
    moveDataVar(d, last);
    updateErrorVarIDs_Bottom(dataVars, d);
    clickedDataVarItem(form.dataList->item(last));
    setupPrimaryVarList();
}

// Rebuilds the combo box after any change of the data list's order, content or labels. The primary
// variable is found again by pointer: if it was in row 2 and moved to the top, entry 0 is chosen.
void DlgImportVarEditor::setupPrimaryVarList()
{
    const QSignalBlocker quiet(form.primaryVarCombo);
    form.primaryVarCombo->clear();
    if (!dataVars)
        return;
    form.primaryVarCombo->addItems(dataVars->fullLabels());
    // Without a known primary variable the first entry is shown, but primaryVar stays null;
    // accept() then reads the index from the combo box.
    form.primaryVarCombo->setCurrentIndex(std::max(0, rowOf(dataVars, primaryVar)));
}

// The entries stand in the order of the data list, so the index is also the data row. The
// activated signal comes from the user's choice alone, so a rebuild does not change primaryVar.
void DlgImportVarEditor::onPrimaryVarActivated(int index)
{
    if (dataVars && index >= 0 && index < dataVars->size())
        primaryVar = dataVars->at(index);
}

void DlgImportVarEditor::onBrowseFile()
{
    if (reader && appWin())
        appWin()->spawnViewer(QFileInfo(reader->importFilePath()).absoluteFilePath(), false);
}

void DlgImportVarEditor::accept()
{
    if (dataVars && primaryIndex) {
        // The pointer becomes a position only now, after all moves. If it is null the shown entry
        // counts, and with an empty combo box the caller's index stays as it was.
        const int row = rowOf(dataVars, primaryVar);
        if (row >= 0)
            *primaryIndex = row;
        else if (form.primaryVarCombo->currentIndex() >= 0)
            *primaryIndex = form.primaryVarCombo->currentIndex();
    }
    metaBackup.clear();
    dataBackup.clear();
    // With at most one data variable a dummy goes in front. A single T at row 0 becomes Dummy, T;
    // an error reference of 0 turns into 1, while a negative one, meaning none, is kept.
    if (dataVars && dataVars->size() <= 1) {
        dataVars->prepend(
            new QELVariable(QStringLiteral("Dummy"), QString(), V::BASIC, 2, V::FLOAT, 4, QELQualityFlagSet::QEL));
        // References by position move with the variables behind the new one.
        for (int i = 1; i < dataVars->size(); ++i)
            if (dataVars->at(i)->errorVarID() >= 0)
                dataVars->at(i)->setErrorVarID(dataVars->at(i)->errorVarID() + 1);
        // Replaces the index stored above, so the dummy becomes the primary variable.
        if (primaryIndex)
            *primaryIndex = 0;
    }
    RDialog::accept();
}

// Gives the caller's lists their contents from before the edits. The variables in them are now the
// clones, so pointers taken from the lists earlier no longer refer to their elements.
void DlgImportVarEditor::reject()
{
    if (backupsMade) {
        if (metaVars) {
            metaVars->clear();
            metaVars->append(metaBackup);
        }
        if (dataVars) {
            dataVars->clear();
            dataVars->append(dataBackup);
        }
        // The lists own the clones now.
        metaBackup = QELVarPtrList();
        // Assigning an empty list, rather than calling clear(), leaves the destructor nothing to
        // clear that the caller's lists now hold.
        dataBackup = QELVarPtrList();
        // A second call would otherwise empty the restored lists and append backups that no longer
        // hold anything.
        backupsMade = false;
    }
    RDialog::reject();
}
