/*
 * Tests the station metadata editor, which shows a station's meta variables as table rows and
 * stores the edited ones on OK. The parameterised tests run on collections on disk in two formats:
 * a script types into the cells and ends the dialog, the collection is reopened, and stored
 * values, flags and change records are compared. A cruise label shared by several stations brings
 * a further question, whose answer decides how far a new name reaches. A last test uses a storage
 * in memory whose writes fail, to see that such a shared label is put back.
 */
#include "StationEditFixture.h"

#include "collection/QELCollectionInventory.h"
#include "collection/QELQualityFlagSet.h"
#include "collection/RCollectionInventory.h"
#include "dialogs/variables/DlgEditMetaData.h"
#include "util/Formatting.h"

#include <QHeaderView>
#include <QInputDialog>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>

using namespace stationedit;

namespace {

QTableWidget* table(QDialog& form)
{
    return form.findChild<QTableWidget*>(QStringLiteral("tbl"));
}

QStringList rowHeaders(QDialog& form)
{
    QStringList headers;
    QTableWidget* t = table(form);
    for (int r = 0; r < t->rowCount(); ++r)
        headers << t->verticalHeaderItem(r)->text();
    return headers;
}

// The row of the variable, found by its header.
int rowOf(QDialog& form, const QELVariable* v)
{
    // The row header is the full label with ": " behind it. A variable without a row gives -1,
    // which is reported but does not stop the test, so callers would go on with that row.
    const int row = rowHeaders(form).indexOf(toQString(v->fullLabel(false, false)) + QStringLiteral(": "));
    EXPECT_GE(row, 0) << v->nameLabel(false).toStdString();
    return row;
}

QString valueCell(QDialog& form, const QELVariable* v)
{
    return table(form)->item(rowOf(form, v), 0)->text();
}

void type(QDialog& form, const QELVariable* v, const QString& text)
{
    // setText changes the item directly and does not look at its editable flag. Whether a cell can
    // be edited by the user is therefore checked through flags() instead.
    table(form)->item(rowOf(form, v), 0)->setText(text);
}

// The edit-option question answered with its item, or cancelled for an empty one.
void answerEditOption(Window& window, const QString& item, QString* label = nullptr)
{
    // The script is queued and runs only when the question comes up during OK, so this must be
    // called before edit(). The label pointer must still be valid then.
    window.standardScripts << [item, label](QDialog& dialog) {
        auto& input = static_cast<QInputDialog&>(dialog);
        if (label)
            *label = input.windowTitle() + QStringLiteral(" | ") + input.labelText();
        if (item.isEmpty())
            return input.reject();
        input.setTextValue(item);
        input.accept();
    };
}

} // namespace

// The editor on station 0 of a collection on disk, held in its work station.
class EditMetaData : public ::testing::TestWithParam<CollectionFormat>
{
protected:
    void SetUp() override
    {
        data = std::make_unique<DiskCollection>(GetParam());
        data->open();
    }
    int edit(const std::function<void(QDialog&)>& script, int id = 0)
    {
        // The dialog works on the collection's own station object, so the wanted station is read
        // into it before the dialog is constructed.
        EXPECT_EQ(data->coll->station()->readData(id), QEL::NoErr);
        DlgEditMetaData dialog(&window, data->coll.get(), id);
        return run(window, dialog, script);
    }
    QELVariable* meta(V::VarType type) const { return data->coll->metaVar(type); }
    // The stored value and flag of a meta variable of station id, after reopening.
    std::pair<double, char> stored(V::VarType type, int id = 0)
    {
        // Reads into a separate station, so typed but unstored values in the collection's work
        // station cannot be mistaken for stored ones.
        RStation st(data->coll.get(), 10);
        EXPECT_EQ(st.readMetaData(id), QEL::NoErr);
        char flag = 0;
        const double value = st.metaValue(meta(type), &flag);
        return {value, flag};
    }
    QString storedText(V::VarType type, int id)
    {
        RStation st(data->coll.get(), 10);
        EXPECT_EQ(st.readMetaData(id), QEL::NoErr);
        return st.metaStringValue(meta(type), nullptr, -1);
    }

    Window window;
    std::unique_ptr<DiskCollection> data;
};

INSTANTIATE_TEST_SUITE_P(Formats, EditMetaData, ::testing::Values(QELCF6, QELCF5),
                         [](const auto& info) { return info.param == QELCF6 ? "QELCF6" : "QELCF5"; });

TEST_P(EditMetaData, RowsLeaveOutTheStorageOwnVariables)
{
    edit([&](QDialog& form) {
        EXPECT_EQ(form.windowTitle(), "Edit Station Metadata");
        const QStringList headers = rowHeaders(form);
        for (const QString& header : headers)
            for (const char* left : {"Accession", "PrimaryVarMin", "PrimaryVarMax"})
                EXPECT_FALSE(header.startsWith(QLatin1String(left))) << header.toStdString();
        // The QELCF6 collection has one more of these variables than the QELCF5 one, so three rows
        // are left out there and two here.
        const int storageOwn = GetParam() == QELCF6 ? 3 : 2;
        EXPECT_EQ(headers.size(), data->coll->metaVarCount() - storageOwn);
        EXPECT_EQ(valueCell(form, meta(V::METACRUISE)), "C1");
        EXPECT_EQ(valueCell(form, meta(V::METABOTDEPTH)), "12.35");
        EXPECT_EQ(table(form)->item(0, 1)->text(), "0");
        // The flag column is neither selectable nor editable.
        EXPECT_EQ(table(form)->item(0, 1)->flags(), Qt::ItemIsEnabled);
        EXPECT_TRUE(table(form)->item(0, 0)->flags() & Qt::ItemIsEditable);
        button(form, "cancelButton")->click();
    });
}

TEST_P(EditMetaData, TwoEditedRowsGiveOneRecord)
{
    // Filled inside the script, because the cell exists only while the dialog does.
    QString oldLongitude;
    const int result = edit([&](QDialog& form) {
        oldLongitude = valueCell(form, meta(V::METALONGITUDE));
        type(form, meta(V::METALONGITUDE), "-10");
        type(form, meta(V::METASTATION), "7a");
        button(form, "okButton")->click();
    });
    EXPECT_EQ(result, 1);
    EXPECT_EQ(oldLongitude, "350.500");
    data->reopen();
    // The typed -10 is stored as 350, that is -10 + 360, the same meridian. The old text was
    // 350.500, so the value has changed.
    EXPECT_EQ(stored(V::METALONGITUDE).first, 350.0);
    EXPECT_EQ(storedText(V::METASTATION, 0), "7a");
    const QString lon = meta(V::METALONGITUDE)->nameLabel(false);
    const QString st = meta(V::METASTATION)->nameLabel(false);
    // The record keeps no tabs inside its text.
    EXPECT_EQ(data->records(0), QStringList {QStringLiteral("EDITMETADATA\t%1 1->7a %2 350.500->-10 ").arg(st, lon)});
}

TEST_P(EditMetaData, AFlagOnlyChangeKeepsTheStoredNumber)
{
    const QELQualityFlagSet scheme = meta(V::METABOTDEPTH)->qfSet();
    const char newFlag = scheme.qfVal(3);
    // Queued before the dialog opens; the flag button then finds its answer ready.
    window.chooseFlag(scheme, newFlag);
    const int result = edit([&](QDialog& form) {
        // The flag button works on the row of the current cell, so that is set first, here in the
        // value column.
        table(form)->setCurrentCell(rowOf(form, meta(V::METABOTDEPTH)), 0);
        button(form, "cqfButton")->click();
        EXPECT_EQ(table(form)->item(rowOf(form, meta(V::METABOTDEPTH)), 1)->text(), QString(QChar(newFlag)));
        button(form, "okButton")->click();
    });
    EXPECT_EQ(result, 1);
    // The list must come up at the variable's present flag, which is "0".
    EXPECT_EQ(window.presets, QList<int> {scheme.safeIndexOf('0')});
    EXPECT_EQ(window.flagLists,
              QStringList {QStringLiteral("Edit Quality Flags | Select new quality flag for %1 | 440x520")
                               .arg(toQString(meta(V::METABOTDEPTH)->fullLabel(false, false)))});
    data->reopen();
    // Not the 12.35 shown.
    EXPECT_NEAR(stored(V::METABOTDEPTH).first, 12.345678, 1e-5);
    EXPECT_EQ(stored(V::METABOTDEPTH).second, newFlag);
    // The record names the flag by the variable's name with _QF behind it and does not mention the
    // value.
    EXPECT_EQ(
        data->records(0),
        QStringList {
            QStringLiteral("EDITMETADATA\t%1_QF 0->%2 ").arg(meta(V::METABOTDEPTH)->nameLabel(false), QChar(newFlag))});
}

TEST_P(EditMetaData, ARowThatCannotBeStoredKeepsTheDialogOpenWithNothingStored)
{
    // Numbers out of range and a text that is no number. A longitude of -400 is refused, whereas
    // -10 is accepted and shifted in the test above.
    struct
    {
        V::VarType type;
        const char* text;
    } cases[] = {{V::METALATITUDE, "95"}, {V::METALATITUDE, "north"}, {V::METAMONTH, "13"}, {V::METALONGITUDE, "-400"}};
    for (const auto& c : cases) {
        // The window serves all rounds, and the check below expects exactly one message.
        window.boxes.clear();
        const int result = edit([&](QDialog& form) {
            // A valid change goes along with the bad one. The day must still be 15 afterwards,
            // which shows that the good rows are not stored on their own.
            type(form, meta(V::METADAY), "16");
            type(form, meta(c.type), c.text);
            button(form, "okButton")->click();
            EXPECT_TRUE(form.isVisible()) << c.text;
            // The refused row becomes the current one, so the user is taken to the cell to
            // correct.
            EXPECT_EQ(table(form)->currentRow(), rowOf(form, meta(c.type))) << c.text;
            EXPECT_EQ(window.boxes,
                      QStringList {QStringLiteral("Edit Station Metadata: %1 cannot be set to \"%2\". (2)")
                                       .arg(toQString(meta(c.type)->fullLabel(false, false)), c.text)});
            button(form, "cancelButton")->click();
        });
        EXPECT_EQ(result, 0) << c.text;
        data->reopen();
        // After reopening, the day, the latitude and the list of records must be as before,
        // whichever of the rows was refused.
        EXPECT_EQ(stored(V::METADAY).first, 15.0) << c.text;
        EXPECT_EQ(stored(V::METALATITUDE).first, 45.5) << c.text;
        EXPECT_TRUE(data->records(0).isEmpty()) << c.text;
    }
}

TEST_P(EditMetaData, OkWithoutChangeRejectsAndCancelStoresNothing)
{
    EXPECT_EQ(edit([](QDialog& form) { button(form, "okButton")->click(); }), 0);
    EXPECT_EQ(edit([&](QDialog& form) {
                  type(form, meta(V::METALATITUDE), "40");
                  button(form, "cancelButton")->click();
              }),
              0);
    data->reopen();
    EXPECT_EQ(stored(V::METALATITUDE).first, 45.5);
    EXPECT_TRUE(data->records(0).isEmpty());
}

TEST_P(EditMetaData, AReadOnlyCollectionShowsTheValuesOnly)
{
    // The collection is closed and opened again with the other access mode, since SetUp has opened
    // it already.
    data->close();
    data->open(QEL::ReadOnly);
    const int result = edit([&](QDialog& form) {
        EXPECT_EQ(valueCell(form, meta(V::METACRUISE)), "C1");
        EXPECT_FALSE(button(form, "okButton")->isEnabled());
        EXPECT_FALSE(button(form, "cqfButton")->isEnabled());
        EXPECT_FALSE(table(form)->item(0, 0)->flags() & Qt::ItemIsEditable);
        auto* note = form.findChild<QLabel*>(QStringLiteral("readOnlyLabel"));
        EXPECT_TRUE(note->isVisible());
        EXPECT_EQ(note->text(), "Read-only collection: changes cannot be stored.");
        button(form, "cancelButton")->click();
    });
    EXPECT_EQ(result, 0);
}

// The cruise label is a shared text only where the string pool keeps it.
class EditSharedCruise : public EditMetaData
{
};

// A suite of its own gets its own list of formats. The tests of the base fixture are not repeated
// for it, as they belong to the other suite name.
INSTANTIATE_TEST_SUITE_P(Pooled, EditSharedCruise, ::testing::Values(QELCF6), [](const auto&) { return "QELCF6"; });

TEST_P(EditSharedCruise, AllInstancesRenameTheCruiseEverywhere)
{
    QString question;
    answerEditOption(window, "Modify all instances", &question);
    // Stations 0 and 1 share the label C1, station 2 has C2. Editing station 0 must change the
    // first two and leave the third.
    const int result = edit([&](QDialog& form) {
        type(form, meta(V::METACRUISE), "C9");
        button(form, "okButton")->click();
    });
    EXPECT_EQ(result, 1);
    EXPECT_EQ(question, QStringLiteral("Edit Options | %1 = C9").arg(meta(V::METACRUISE)->nameLabel(false)));
    data->reopen();
    EXPECT_EQ(storedText(V::METACRUISE, 0), "C9");
    EXPECT_EQ(storedText(V::METACRUISE, 1), "C9");
    EXPECT_EQ(storedText(V::METACRUISE, 2), "C2");
    ASSERT_NE(data->coll->collectionInventory(), nullptr);
    // The inventory has to follow the rename: the new cruise is found and the old one is gone, as
    // no station carries it any more.
    EXPECT_NE(data->coll->collectionInventory()->cruiseInfo("C9"), nullptr);
    EXPECT_EQ(data->coll->collectionInventory()->cruiseInfo("C1"), nullptr);
    // The word "all" at the start of the text tells this record from that of a change to one
    // station.
    EXPECT_EQ(data->records(0),
              QStringList {QStringLiteral("EDITMETADATA\tall %1 C1->C9 ").arg(meta(V::METACRUISE)->nameLabel(false))});
}

TEST_P(EditSharedCruise, TheCurrentInstanceRenamesOneStationAndACancelledQuestionNothing)
{
    // The empty item cancels the question. The dialog then stays open, and the latitude typed
    // along with the cruise must not be stored either.
    answerEditOption(window, "");
    EXPECT_EQ(edit([&](QDialog& form) {
                  type(form, meta(V::METACRUISE), "C9");
                  type(form, meta(V::METALATITUDE), "40");
                  button(form, "okButton")->click();
                  EXPECT_TRUE(form.isVisible());
                  button(form, "cancelButton")->click();
              }),
              0);
    answerEditOption(window, "Modify current instance");
    EXPECT_EQ(edit([&](QDialog& form) {
                  type(form, meta(V::METACRUISE), "C9");
                  button(form, "okButton")->click();
              }),
              1);
    data->reopen();
    // Only the edited station has the new label; station 1 keeps C1, although both shared it
    // before.
    EXPECT_EQ(storedText(V::METACRUISE, 0), "C9");
    EXPECT_EQ(storedText(V::METACRUISE, 1), "C1");
    EXPECT_EQ(stored(V::METALATITUDE).first, 45.5);
    // The single record comes from the second edit; the cancelled one has left none.
    EXPECT_EQ(data->records(0).size(), 1);
}

// A storage in memory with a pooled cruise label, whose meta-data writes fail.
TEST(EditMetaDataInMemory, AFailedWriteBringsTheSharedLabelBack)
{
    Window window;
    std::vector<testcoll::Var> metas = testcoll::stationMetaVars();
    // The first meta variable is replaced by a cruise of type INDEXED_TEXT: a station then holds a
    // position in the pool instead of the text.
    metas[0] = {"Cruise", "", V::METACRUISE, 0, V::INDEXED_TEXT};
    auto* storage = new testcoll::FakeStorage(metas, {{"Depth", "m", V::BASIC, 1, V::DOUBLE}});
    storage->markOpen();
    // Set before the dialog runs, so storing the station fails after the user has chosen to rename
    // all instances.
    storage->failWrites = true;
    storage->pool = QStringList {"C1", "C2"};
    // Positions in the pool: 0 is "C1" for the first two stations, 1 is "C2" for the third.
    for (double cruise : {0.0, 0.0, 1.0}) {
        testcoll::StoredStation s;
        s.sampleCount = 1;
        s.meta[V::METACRUISE] = cruise;
        s.meta[V::METALATITUDE] = 20;
        s.data[0].values = {5};
        storage->stored.push_back(s);
    }
    QTemporaryDir dir;
    RCollection coll(dir.filePath(QStringLiteral("memory.qel")));
    // The collection gets its storage first and allocates its members after that; only then is its
    // station used.
    coll.setCollection(storage);
    coll.allocMembers();
    ASSERT_EQ(coll.station()->readData(0), QEL::NoErr);
    answerEditOption(window, "Modify all instances");
    DlgEditMetaData dialog(&window, &coll, 0);
    const int result = run(window, dialog, [&](QDialog& form) {
        type(form, coll.metaVar(V::METACRUISE), "C9");
        button(form, "okButton")->click();
        EXPECT_TRUE(form.isVisible());
        EXPECT_EQ(window.boxes.size(), 1);
        // After the failure the dialog stays open with a message, and the cell keeps the typed
        // text, while the pool checked below has the old label again.
        EXPECT_EQ(valueCell(form, coll.metaVar(V::METACRUISE)), "C9");
        button(form, "cancelButton")->click();
    });
    EXPECT_EQ(result, 0);
    EXPECT_EQ(storage->pool, (QStringList {"C1", "C2"}));
    EXPECT_EQ(coll.station()->metaStringValue(coll.metaVar(V::METACRUISE), nullptr, -1), "C1");
    // Station 1 was never edited but refers to the same pool entry. It would read "C9" if the
    // rename had stayed in the pool.
    RStation other(&coll, 10);
    ASSERT_EQ(other.readMetaData(1), QEL::NoErr);
    EXPECT_EQ(other.metaStringValue(coll.metaVar(V::METACRUISE), nullptr, -1), "C1");
}
