/*
 * Pairs key variables with a collection's data variables by list row and keeps the result in two
 * index lists that point at each other. The constructor fills both list widgets and turns stored
 * ids into rows; selecting a row in one list quietly selects its partner in the other, and the
 * buttons change the index lists, then redraw marks and button states. Several key variables may
 * share one collection variable: each keeps its own row, while the collection side remembers just
 * one of them. accept turns rows back into ids, writes them and compares them with the opening
 * values.
 */
#include "dialogs/import/DlgIdentifyKeyVars.h"

#include "collection/QELVariable.h"
#include "collops/RCollection.h"
#include "collops/RKeyVarInfo.h"
#include "ui/ButtonRow.h"
#include "ui/ListFont.h"
#include "util/Formatting.h"
#include "util/RConfig.h"
#include "util/host/RMainWindowServices.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QMap>
#include <QPushButton>
#include <QSignalBlocker>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// Reading in readAssociations and writing in accept both use this name, so changing it would leave
// existing associations unread.
const QString keyVarGroup = QStringLiteral("Key Variables");
// The catalogue's roles that the settings group stores.
const int firstStoredRole = KVPressure;
const int lastStoredRole = KVConductivity;

// The mark replaces the first of the two leading blanks.
void setMark(QListWidgetItem* item, QChar mark)
{
    QString text = item->text();
    if (!text.isEmpty())
        text[0] = mark;
    item->setText(text);
}

} // namespace

// A null collection gives an empty variable list and a form that cannot be written. The steps
// build on each other: writable decides where readAssociations looks, and the collection rows must
// be known before stored ids can be looked up in them.
DlgIdentifyKeyVars::DlgIdentifyKeyVars(RMainWindowServices* parent, RCollection* collection, bool* changed)
    : RDialog(parent ? parent->mainWidget() : nullptr), collection(collection), changed(changed)
{
    buildForm();
    writable = collection && collection->accessMode() == QEL::ReadWrite;
    // This has to come before readAssociations, which for a writable collection reads the settings
    // file and not the object in memory.
    if (writable && collection->keyVarInfo())
        collection->keyVarInfo()->save();

    QList<int> values;
    readAssociations(labels, values);
    const QELVarPtrList stored = collection ? collection->dataVarPtrList(true, false) : QELVarPtrList();
    // The id, the association and the list row are added together, so one index serves all three.
    for (const QELVariable* v : stored) {
        collIds << v->varID();
        collAssoc << -1;
        form.collList->addItem(QStringLiteral("  ") + toQString(v->fullLabel(false, true)));
    }
    for (int k = 0; k < labels.size(); ++k) {
        form.keyList->addItem(QStringLiteral("  ") + toQString(labels.at(k)));
        const int value = values.at(k);
        // Ids become rows here. With collIds 5, 8, 12 a stored 8 gives row 1, while a stored 9 is
        // not found and gives -1, so that key variable opens as not identified.
        const int row = value >= 0 ? collIds.indexOf(value) : -1;
        if (row >= 0) {
            keyAssoc << row;
            // When two key variables hold the same id, the later one wins on this side; both keep
            // the row in keyAssoc.
            collAssoc[row] = k;
        } else {
            keyAssoc << (value == notAvailable ? int(notAvailable) : int(notIdentified));
        }
    }
    // Taken after the conversion to rows, so an id without a row already counts as -1 at opening
    // and does not look like a change in accept.
    for (int k = 0; k < labels.size(); ++k)
        openingValues << storedValue(k);

    decorateListBoxesItems();
    enableHelp(form.helpButton, QStringLiteral("IDH_IdentifyKeyVars"));
    connect(form.associateButton, &QPushButton::clicked, this, &DlgIdentifyKeyVars::processAssociate);
    connect(form.unavailableButton, &QPushButton::clicked, this, &DlgIdentifyKeyVars::processUnavailable);
    connect(form.undoButton, &QPushButton::clicked, this, &DlgIdentifyKeyVars::processUndo);
    connect(form.undoAllButton, &QPushButton::clicked, this, &DlgIdentifyKeyVars::processUndoAll);
    // itemClicked is connected as well because a click on the row that is already current emits no
    // currentRowChanged, and the partner should still be selected again.
    connect(form.keyList, &QListWidget::currentRowChanged, this, &DlgIdentifyKeyVars::kvSelectionUpdate);
    connect(form.keyList, &QListWidget::itemClicked, this, &DlgIdentifyKeyVars::kvSelectionUpdate);
    connect(form.collList, &QListWidget::currentRowChanged, this, &DlgIdentifyKeyVars::cvSelectionUpdate);
    connect(form.collList, &QListWidget::itemClicked, this, &DlgIdentifyKeyVars::cvSelectionUpdate);
    connect(form.okButton, &QPushButton::clicked, this, &DlgIdentifyKeyVars::accept);
    connect(form.cancelButton, &QPushButton::clicked, this, &DlgIdentifyKeyVars::reject);

    // The key list comes second so that its first row has the last word: its handler moves the
    // collection list to that key variable's partner, if there is one.
    if (form.collList->count() > 0)
        form.collList->setCurrentRow(0);
    if (form.keyList->count() > 0)
        form.keyList->setCurrentRow(0);
    // Empty lists emit no row change, so the button states are set here directly.
    updateButtons();
    form.keyList->setFocus();

    form.readOnlyLabel->setVisible(!writable);
    form.okButton->setEnabled(writable);
}

void DlgIdentifyKeyVars::buildForm()
{
    setObjectName(QStringLiteral("DlgIdentifyKeyVars"));
    setWindowTitle(QStringLiteral("Identify Key Variables"));
    resize(700, 520);
    auto* layout = new QVBoxLayout(this);
    auto* group = new QGroupBox(this);
    group->setObjectName(QStringLiteral("listsGroup"));
    auto* lists = new QHBoxLayout(group);

    // Both lists come from this helper and so share font, selection mode and stretch. The label is
    // the list's buddy, which makes its & shortcut move the focus to the list.
    const auto addList = [&](const QString& text, const char* labelName, const char* listName) {
        auto* column = new QVBoxLayout;
        auto* label = new QLabel(text, group);
        label->setObjectName(QLatin1String(labelName));
        auto* list = new QListWidget(group);
        list->setObjectName(QLatin1String(listName));
        list->setFont(listFont());
        list->setSelectionMode(QAbstractItemView::SingleSelection);
        label->setBuddy(list);
        column->addWidget(label);
        column->addWidget(list, 1);
        lists->addLayout(column, 1);
        return list;
    };
    form.keyList = addList(QStringLiteral("&Key variables"), "keyLabel", "keyList");

    auto* middle = new QVBoxLayout;
    const auto addButton = [&](const QString& text, const char* name) {
        auto* button = new QPushButton(text, group);
        button->setObjectName(QLatin1String(name));
        // Without this, Enter on a focused button would press it instead of the dialog's default
        // button.
        button->setAutoDefault(false);
        middle->addWidget(button);
        return button;
    };
    middle->addStretch();
    form.associateButton = addButton(QStringLiteral("Associate"), "associateButton");
    form.associateButton->setMinimumWidth(100);
    form.unavailableButton = addButton(QStringLiteral("Not Available"), "unavailableButton");
    middle->addSpacing(20);
    form.undoButton = addButton(QStringLiteral("Undo"), "undoButton");
    form.undoAllButton = addButton(QStringLiteral("Undo All"), "undoAllButton");
    middle->addStretch();
    lists->addLayout(middle);

    form.collList = addList(QStringLiteral("&Collection variables"), "collLabel", "collList");
    layout->addWidget(group, 1);

    form.readOnlyLabel = new QLabel(QStringLiteral("Read-only collection: key variables cannot be stored."), this);
    form.readOnlyLabel->setObjectName(QStringLiteral("readOnlyLabel"));
    layout->addWidget(form.readOnlyLabel);

    const ButtonRow closing = leftOkCancelRow(this, QStringLiteral("Help"), "helpButton");
    form.helpButton = closing.left;
    form.okButton = closing.ok;
    form.cancelButton = closing.cancel;
    layout->addLayout(closing.layout);
}

// Collects the pairs in a QMap, whose keys() and values() come out in the same ascending label
// order; the constructor relies on this when it matches labels and values by index.
void DlgIdentifyKeyVars::readAssociations(QStringList& keys, QList<int>& values) const
{
    QMap<QString, int> entries;
    if (writable) {
        const RConfig config(collection->settingsFilePath(), nullptr, keyVarGroup);
        for (const QString& key : config.groupEntryKeys()) {
            const QString text = config.getEntry(key);
            bool ok = false;
            const int value = text.toInt(&ok, 10);
            // toInt returns 0 for text such as 12a, and 0 would pass as an id, so the failure is
            // turned into not identified.
            entries.insert(key, ok ? value : int(notIdentified));
        }
    } else if (RKeyVarInfo* info = collection ? collection->keyVarInfo() : nullptr) {
        // Read-only: the associations the collection holds in memory.
        const RKeyVarInfo::KeyVarMap map = info->keyVarIDMap();
        for (auto it = map.cbegin(); it != map.cend(); ++it) {
            if (it.key() >= firstStoredRole)
                entries.insert(RKeyVarInfo::label(it.key()), it.value());
        }
    }
    // A group without entries gets every stored role of the catalogue, written by OK only.
    if (entries.isEmpty()) {
        // Both ends are included, and the cast relies on the roles between them having consecutive
        // numbers.
        for (int id = firstStoredRole; id <= lastStoredRole; ++id)
            entries.insert(RKeyVarInfo::label(KeyVarID(id)), notIdentified);
    }
    keys = entries.keys();
    values = entries.values();
}

// Reverses the constructor's lookup: with collIds 5, 8, 12 an association of 1 gives 8, while -1
// and -2 pass through unchanged.
int DlgIdentifyKeyVars::storedValue(int key) const
{
    const int a = keyAssoc.at(key);
    return a >= 0 ? collIds.at(a) : a;
}

// The blocker keeps the list's own handler from answering. If key variables 0 and 3 share a row
// whose collAssoc entry is 3, selecting 0 would otherwise run cvSelectionUpdate and move the key
// list on to 3.
void DlgIdentifyKeyVars::setCurrentWithoutHandler(QListWidget* list, int row)
{
    const QSignalBlocker blocker(list);
    list->setCurrentRow(row);
}

// Rewrites each mark from the index lists, so callers change those first and need not track which
// rows were affected.
void DlgIdentifyKeyVars::decorateListBoxesItems()
{
    for (int k = 0; k < keyAssoc.size(); ++k) {
        const int a = keyAssoc.at(k);
        setMark(form.keyList->item(k), a >= 0 ? QChar('*') : a == notAvailable ? QChar('-') : QChar(' '));
    }
    for (int c = 0; c < collAssoc.size(); ++c)
        setMark(form.collList->item(c), collAssoc.at(c) >= 0 ? QChar('*') : QChar(' '));
}

void DlgIdentifyKeyVars::updateButtons()
{
    const int k = form.keyList->currentRow();
    const int c = form.collList->currentRow();
    const bool hasK = k >= 0 && k < keyAssoc.size();
    const bool hasC = c >= 0 && c < collAssoc.size();
    const int a = hasK ? keyAssoc.at(k) : notIdentified;
    const bool any = std::any_of(keyAssoc.cbegin(), keyAssoc.cend(), [](int v) { return v != notIdentified; });
    // Any value below 0 will do, so a key variable marked not available can be associated
    // directly. The collection variable may already have a partner, which is how sharing arises.
    form.associateButton->setEnabled(hasK && hasC && a < 0);
    form.unavailableButton->setEnabled(hasK && a != notAvailable);
    // Taking back a not available mark needs no collection row; an association can be undone only
    // while its own collection row is current.
    form.undoButton->setEnabled(hasK && (a == notAvailable || (hasC && a == c)));
    form.undoAllButton->setEnabled(hasK && any);
}

// A key variable without a partner leaves the collection row where it is, so the two rows of a new
// pair can be chosen in either order.
void DlgIdentifyKeyVars::kvSelectionUpdate()
{
    const int k = form.keyList->currentRow();
    if (k >= 0 && k < keyAssoc.size() && keyAssoc.at(k) >= 0)
        setCurrentWithoutHandler(form.collList, keyAssoc.at(k));
    updateButtons();
}

void DlgIdentifyKeyVars::cvSelectionUpdate()
{
    const int c = form.collList->currentRow();
    if (c >= 0 && c < collAssoc.size()) {
        const int k = form.keyList->currentRow();
        // Takes the highlight off an associated key variable until a partner is selected below.
        // clearSelection leaves currentRow unchanged, so without such a partner updateButtons
        // still sees this key variable and keeps Associate disabled.
        if (k >= 0 && k < keyAssoc.size() && keyAssoc.at(k) >= 0) {
            const QSignalBlocker blocker(form.keyList);
            form.keyList->clearSelection();
        }
        if (collAssoc.at(c) >= 0)
            setCurrentWithoutHandler(form.keyList, collAssoc.at(c));
    }
    updateButtons();
}

void DlgIdentifyKeyVars::processAssociate()
{
    const int k = form.keyList->currentRow();
    const int c = form.collList->currentRow();
    if (k < 0 || k >= keyAssoc.size() || c < 0 || c >= collAssoc.size() || keyAssoc.at(k) >= 0)
        return;
    // An earlier partner of c keeps its own keyAssoc entry and is displaced only from collAssoc;
    // reassociate can find it again once k lets go.
    keyAssoc[k] = c;
    collAssoc[c] = k;
    decorateListBoxesItems();
    updateButtons();
}

// The caller must already have cleared the released key variable's entry, or the scan could pick
// it again. If keys 1 and 4 share row 2, releasing 4 leaves collAssoc[2] at 1.
void DlgIdentifyKeyVars::reassociate(int collRow)
{
    collAssoc[collRow] = -1;
    for (int k = 0; k < keyAssoc.size(); ++k) {
        if (keyAssoc.at(k) == collRow) {
            collAssoc[collRow] = k;
            break;
        }
    }
}

void DlgIdentifyKeyVars::processUnavailable()
{
    const int k = form.keyList->currentRow();
    if (k < 0 || k >= keyAssoc.size())
        return;
    const int c = keyAssoc.at(k);
    if (c >= 0) {
        setCurrentWithoutHandler(form.collList, c);
        // Released before reassociate scans; the final value is set below for key variables with
        // and without a partner alike.
        keyAssoc[k] = notIdentified;
        reassociate(c);
    }
    keyAssoc[k] = notAvailable;
    decorateListBoxesItems();
    updateButtons();
}

// Goes back to not identified, not to the association the dialog opened with.
void DlgIdentifyKeyVars::processUndo()
{
    const int k = form.keyList->currentRow();
    if (k < 0 || k >= keyAssoc.size())
        return;
    const int c = form.collList->currentRow();
    const int a = keyAssoc.at(k);
    if (a == notAvailable) {
        keyAssoc[k] = notIdentified;
    } else if (a >= 0 && c >= 0 && a == c) {
        keyAssoc[k] = notIdentified;
        reassociate(c);
    }
    decorateListBoxesItems();
    updateButtons();
}

void DlgIdentifyKeyVars::processUndoAll()
{
    for (int& a : keyAssoc)
        a = notIdentified;
    for (int& a : collAssoc)
        a = -1;
    decorateListBoxesItems();
    updateButtons();
}

void DlgIdentifyKeyVars::accept()
{
    // OK is disabled in this case; a call by another route ends like Cancel and leaves *changed
    // untouched.
    if (!writable) {
        reject();
        return;
    }
    RConfig config(collection->settingsFilePath(), nullptr, keyVarGroup);
    QList<int> changedIds;
    for (int k = 0; k < labels.size(); ++k) {
        const int value = storedValue(k);
        // Each label is written, changed or not, so a group that was empty receives the
        // catalogue's roles too.
        config.setEntry(labels.at(k), value);
        const int before = openingValues.at(k);
        if (value == before)
            continue;
        // Both the old and the new variable are affected. A change from 5 to 8 adds 5 and 8, one
        // from -2 to 5 adds only 5, and an id already listed is not added twice.
        for (int id : {before, value}) {
            if (id >= 0 && !changedIds.contains(id))
                changedIds << id;
        }
    }
    // Written before load, so that the reload can find the new associations, and both come before
    // the derived variables are deleted.
    config.write();
    if (RKeyVarInfo* info = collection->keyVarInfo())
        info->load();
    bool deleted = false;
    // An empty list would delete every derived variable.
    if (!changedIds.isEmpty())
        deleted = collection->deleteDerivedVars(changedIds) > 0;
    if (changed)
        *changed = deleted;
    RDialog::accept();
}
