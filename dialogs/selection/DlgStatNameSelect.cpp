/*
 * Looks up a station by comparing three typed or chosen texts with the metadata of each id in the
 * cruise's id range. The constructor fills the cruise box from the inventory and presets the boxes
 * from the station in *id, and only then connects the map highlighting. Find runs accept, which
 * passes the texts to findStation; that builds one LabelMatch per search and reads the stations
 * one after another into the collection's station object. Both ways of closing clear the map
 * highlight first, and *id is written only on a match.
 */
#include "dialogs/selection/DlgStatNameSelect.h"

#include "collection/PStation.h"
#include "collection/QELCruiseInfo.h"
#include "collection/RCollectionInventory.h"
#include "collops/RCollection.h"
#include "collops/RStation.h"
#include "dialogs/selection/ShownStation.h"
#include "maps/RMapWindow.h"
#include "ui/ButtonRow.h"
#include "ui/RStandardDialogs.h"

#include <QByteArray>
#include <QComboBox>
#include <QGridLayout>
#include <QHash>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

constexpr int maxTypeItems = 100;
constexpr int visibleTypeItems = 5;

// The search's label test, run for every station of a cruise: it makes no text per station where
// the stored label allows. A stored ASCII label is compared in its bytes with an ASCII text (for
// ASCII the case rules of QString are those of the bytes); a label from the string pool is
// compared once per pool entry; anything else as texts.
class LabelMatch
{
public:
    // A null var is accepted: type, size and id then take fallback values.
    LabelMatch(const QELVariable* var, const QString& label)
        : var(var), label(label), type(var ? var->valueType() : -1), size(var ? var->valueByteSize() : 0),
          id(var ? var->varID() : -1), metaText(var && var->valueType() == QELVariable::TEXT && var->isMetaVar())
    {
        bool ascii = true;
        for (QChar c : label)
            ascii = ascii && c.unicode() < 0x80;
        if (ascii)
            asciiLabel = label.toLatin1();
        // Kept apart from asciiLabel because an empty label is ASCII too; an empty byte array
        // alone could not tell it from a label with other characters.
        asciiText = ascii;
    }

    // Expects the station's metadata to be read already. Not const, since it fills the pool
    // answers, which hold for this one label only.
    bool matches(RStation& station)
    {
        if (type == QELVariable::TEXT && asciiText) {
            // A meta text lies at its place in the station's record image, found here without a call per station.
            const char* bytes = metaText ? station.implementation()->metaValueArea().regionAddress(id)
                                         : station.textData(var);
            if (bytes) {
                // Stored bytes end at a zero or, when the field is full, at size without one. With
                // size 8 and "ab1" stored, n stops at 3; the label "AB1" has 3 bytes and matches,
                // while "AB12" fails on length before any byte is compared.
                int n = 0;
                while (n < size && bytes[n] && static_cast<unsigned char>(bytes[n]) < 0x80)
                    ++n;
                // A stop at a byte of 0x80 or above meets neither condition and falls through to
                // the text comparison at the end, as a null address does.
                if (n == size || !bytes[n])
                    return n == asciiLabel.size() && qstrnicmp(bytes, asciiLabel.constData(), uint(n)) == 0;
            }
        } else if (type == QELVariable::INDEXED_TEXT) {
            const uint32_t index = station.metaStringIndex(id);
            const auto known = pooled.constFind(index);
            if (known != pooled.constEnd())
                return known.value();
            const bool same = labelOf(station).compare(label, Qt::CaseInsensitive) == 0;
            pooled.insert(index, same);
            return same;
        }
        return labelOf(station).compare(label, Qt::CaseInsensitive) == 0;
    }

private:
    static QString labelOf(const RStation& station)
    {
        return station.metaStringValue(static_cast<int>(QELVariable::STATIONID));
    }

    const QELVariable* var;
    QString label;
    // The variable's facts, the same for every station.
    int type;
    int size;
    int id;
    bool metaText;
    bool asciiText = false;
    QByteArray asciiLabel;
    QHash<uint32_t, bool> pooled;
};

} // namespace

DlgStatNameSelect::DlgStatNameSelect(QWidget* parent, RCollection* collection, RMapWindow* mapWindow,
                                     RStationFilter* filter, int* id)
    : RDialog(parent), collection(collection), mapWindow(mapWindow), filter(filter), id(id)
{
    setObjectName(QStringLiteral("DlgStatNameSelect"));
    setWindowTitle(QStringLiteral("Select Station by Name"));
    auto* layout = new QVBoxLayout(this);
    auto* grid = new QGridLayout;
    const auto addCombo
        = [this, grid](int row, const QString& label, const char* labelName, const char* name, bool editable) {
              auto* text = new QLabel(label, this);
              text->setObjectName(QLatin1String(labelName));
              text->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
              auto* box = new QComboBox(this);
              box->setObjectName(QLatin1String(name));
              box->setEditable(editable);
              box->setMinimumWidth(160);
              text->setBuddy(box);
              grid->addWidget(text, row, 0);
              grid->addWidget(box, row, 1);
              return box;
          };
    cboxCruises = addCombo(0, QStringLiteral("&Cruise label:"), "TextLabel1", "cboxCruises", false);
    cboxStatLabel = addCombo(1, QStringLiteral("&Station label:"), "TextLabel2", "cboxStatLabel", true);
    cboxTypes = addCombo(2, QStringLiteral("&Type:"), "TextLabel3", "cboxTypes", true);
    // Return in an editable box can add the typed text as an item, so the count is capped.
    cboxTypes->setMaxCount(maxTypeItems);
    cboxTypes->setMaxVisibleItems(visibleTypeItems);
    grid->setColumnStretch(1, 1);
    layout->addLayout(grid);
    layout->addStretch();
    const ButtonRow row = leftOkCancelRow(this, QStringLiteral("Help"), "buttonHelp", QStringLiteral("Find"));
    buttonHelp = row.left;
    buttonFind = row.ok;
    buttonFind->setObjectName(QStringLiteral("buttonFind"));
    buttonCancel = row.cancel;
    buttonCancel->setObjectName(QStringLiteral("buttonCancel"));
    layout->addLayout(row.layout);
    connect(buttonFind, &QPushButton::clicked, this, &DlgStatNameSelect::accept);
    connect(buttonCancel, &QPushButton::clicked, this, &DlgStatNameSelect::reject);
    enableHelp(buttonHelp, QStringLiteral("IDH_StatNameSelect"));

    RCollectionInventory* loaded = collection ? collection->collectionInventory() : nullptr;
    if (loaded && loaded->isLoaded()) {
        inventory = loaded;
        // The validity flags must exist before isValid is asked for each cruise below.
        if (!inventory->cruiseValidFlagData())
            inventory->setCruiseValidity(filter, true, true);
        for (const QString& label : inventory->cruiseNames())
            if (inventory->isValid(label))
                cboxCruises->addItem(label);
    }
    // Adding the first item to an empty box makes it current. This undoes that, so no cruise
    // appears chosen unless the current station supplies one.
    cboxCruises->setCurrentIndex(-1);
    RStation* station = collection ? collection->station() : nullptr;
    if (station && id && *id >= 0 && station->readMetaData(*id) == QEL::NoErr) {
        const QString cruise = station->metaStringValue(static_cast<int>(QELVariable::CRUISEID));
        // findText gives -1 for a cruise that is not listed, which leaves the box without a
        // choice.
        cboxCruises->setCurrentIndex(cboxCruises->findText(cruise, Qt::MatchExactly | Qt::MatchCaseSensitive));
        cboxStatLabel->addItem(station->metaStringValue(static_cast<int>(QELVariable::STATIONID)));
        cboxTypes->addItem(station->metaStringValue(static_cast<int>(QELVariable::TYPEID)));
        // The box's signals are not connected yet, so the preset cruise is highlighted by hand.
        if (inventory && mapWindow)
            mapWindow->highlightCruise(cruise, inventory->cruiseInfo(cruise));
    }
    // This signal follows the entry under the mouse or keyboard in the open list, giving a preview
    // before a choice; the next one reports the choice itself.
    connect(cboxCruises, &QComboBox::textHighlighted, this, &DlgStatNameSelect::processCruiseChange);
    connect(cboxCruises, &QComboBox::currentTextChanged, this, &DlgStatNameSelect::processCruiseChange);
}

void DlgStatNameSelect::processCruiseChange(const QString& cruise)
{
    if (inventory && mapWindow)
        mapWindow->highlightCruise(cruise, inventory->cruiseInfo(cruise));
}

int DlgStatNameSelect::findStation(const QString& cruise, const QString& label, const QString& type) const
{
    // An unknown cruise ends in -1 just as a missing inventory or station does.
    const QELCruiseInfo* info = inventory ? inventory->cruiseInfo(cruise) : nullptr;
    RStation* station = collection ? collection->station() : nullptr;
    if (!info || !station)
        return -1;
    LabelMatch labelMatch(collection->metaVar(QELVariable::METASTATION), label);
    const int last = info->maxStationID();
    // Both ends belong to the range: 10 to 12 reads 10, 11 and 12. An id whose metadata cannot be
    // read is skipped and does not end the search.
    for (int s = info->minStationID(); s <= last; ++s) {
        if (station->readMetaData(s) != QEL::NoErr)
            continue;
        // The label test comes first because it can avoid making a text, and a mismatch spares the
        // other two. The cruise is compared as well, so an id in the range that carries another
        // cruise's label is passed over.
        if (!labelMatch.matches(*station) || station->metaStringStationType().compare(type, Qt::CaseInsensitive) != 0
            || station->metaStringValue(static_cast<int>(QELVariable::CRUISEID)).compare(cruise, Qt::CaseInsensitive)
                != 0)
            continue;
        // A matching station that is not shown does not stop the loop; a later id with the same
        // texts can still be found.
        if (isShownStation(filter, s))
            return s;
    }
    return -1;
}

void DlgStatNameSelect::accept()
{
    const QString cruise = cboxCruises->currentText();
    const QString label = cboxStatLabel->currentText();
    const QString type = cboxTypes->currentText();
    const int found = findStation(cruise, label, type);
    // 0 is a valid id, so only negative values mean no match. Without one, neither the highlight
    // nor the dialog is touched, and the user can correct the texts and search again.
    if (found >= 0) {
        if (id)
            *id = found;
        removeHighlighting();
        QDialog::accept();
        return;
    }
    // The texts are the user's and the collection's: escaped, they cannot change what the box shows.
    messageBox(this, QStringLiteral("Invalid Station"),
               QStringLiteral("Station <b>%1 %2 (%3)</b><br>not found or not valid.")
                   .arg(cruise.toHtmlEscaped(), label.toHtmlEscaped(), type.toHtmlEscaped()),
               QString(), QMessageBox::Warning);
}

void DlgStatNameSelect::reject()
{
    // Escape and the window's close button also arrive here, so the highlight goes away on those
    // paths too.
    removeHighlighting();
    QDialog::reject();
}

void DlgStatNameSelect::removeHighlighting()
{
    // An empty label with null info stands for no cruise.
    if (mapWindow)
        mapWindow->highlightCruise(QString(), nullptr);
}
