/*
 * Runs the time, range and isosurface animation dialogs through one table of cases. A case names a
 * data source, the steps to do on the open form, the button to click, whether exec() should
 * accept, and a check on the answers. For each case the loop builds a collection with known days,
 * ranges or coordinates, registers a script under the dialog's name and only then calls exec(), so
 * that the script can do the steps and click the button. The dialogs work on one Values object
 * through pointers, so the same variables carry the caller's presets in and the answers out.
 */
#include "NcTestFile.h"
#include "NetCdfEmulation.h"
#include "ScriptedWindow.h"
#include "Shots.h"
#include "TestCollections.h"
#include "collection/PCollectionInventory.h"
#include "collection/PCruiseInfo.h"
#include "collection/QELCruiseInfo.h"
#include "collection/RCollectionInventory.h"
#include "collops/RCollection.h"
#include "derived/RIsoVariable.h"
#include "dialogs/views/DlgAnimHeaderTime.h"
#include "dialogs/views/DlgAnimIsoVar.h"
#include "dialogs/views/DlgAnimRange.h"
#include "import/netcdf/RNetCdfFileReader.h"
#include "util/Calendar.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSpinBox>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

// GoogleTest finds PrintTo by argument-dependent lookup, so it has to be in the namespace of
// QString, which the Qt macros open if Qt was built with one. With it a failed comparison shows
// the quoted text and not a list of characters.
QT_BEGIN_NAMESPACE
inline void PrintTo(const QString& text, std::ostream* os)
{
    *os << '"' << text.toStdString() << '"';
}
QT_END_NAMESPACE

namespace {

using V = QELVariable;

// "Depth" with values from 0 to 1000 m and "Temperature" without a known range; with a day span,
// an inventory whose stations run from 15 March 2010 over that many days.
struct StoredCollection
{
    // A negative daySpan leaves the collection without an inventory, which is how the fallback
    // date is reached; 0 would still create one whose first and last day are the same.
    explicit StoredCollection(int daySpan) : collection(dir.filePath(QStringLiteral("anim.qel")))
    {
        storage = new testcoll::FakeStorage(
            testcoll::stationMetaVars(),
            {{"Depth", "m", V::BASIC, 1, V::FLOAT}, {"Temperature", "degC", V::BASIC, 3, V::FLOAT}});
        storage->markOpen();
        collection.setCollection(storage);
        collection.allocMembers();
        // Only Depth gets a range. Over 100 frames it yields a step of 1000 / 100 = 10, while
        // Temperature has nothing to divide and shows the defaults.
        collection.dataVar(0)->setRange(0, 1000);
        if (daySpan >= 0) {
            auto* inventory = new RCollectionInventory(&collection);
            PCollectionInventory* p = inventory->implementation();
            p->summaryCruiseInfo = std::make_unique<QELCruiseInfo>(inventory);
            PCruiseInfo* summary = p->summaryCruiseInfo->implementation();
            // The two days bound the period that the time dialog starts from: a span of 500 puts
            // the last day 500 after 15 March 2010, and 500 / 100 frames gives a step of 5 days.
            summary->minGregorianDay = gregorianDay(2010, 3, 15);
            summary->maxGregorianDay = summary->minGregorianDay + daySpan;
            storage->setCollectionInventory(inventory);
        }
    }
    // Must stay ahead of collection: members are initialised in declaration order and the
    // collection's path is taken from this directory. On destruction the collection goes first,
    // then the directory with its files.
    QTemporaryDir dir;
    RCollection collection;
    testcoll::FakeStorage* storage = nullptr;
};

// A netCDF file of three casts whose depth coordinate holds i * i at index i, temperatures over
// casts and depths; the depth dimension subset to the indexes 2, 5, 8 and 11.
struct NetCdfCollection
{
    // A constructor cannot use the ASSERT macros, since they return a value-less result from the
    // function. A failed setup therefore leaves reader null and the ids at -1, and the test
    // asserts on these before using them.
    NetCdfCollection()
    {
        const QString path = dir.filePath(QStringLiteral("casts.nc"));
        // Makes a generator for evenly spaced values, for example linear(-30, 1) gives -30, -29
        // and -28 for the three casts. The inner lambda copies first and step because it is called
        // after the outer one has returned.
        const auto linear
            = [](double first, double step) { return [first, step](size_t i) { return first + step * double(i); }; };
        EXPECT_TRUE(writeNcTestFile(path, {{"casts", 3}, {"depth", 12}},
                                    {{"lon", {"casts"}, "degrees_east", "", linear(-30, 1)},
                                     {"lat", {"casts"}, "degrees_north", "", linear(10, 1)},
                                     {"time", {"casts"}, "days since 2000-01-01 00:00:00", "", linear(100, 1)},
                                     {"depth", {"depth"}, "m", "", [](size_t i) { return double(i * i); }},
                                     {"temp", {"casts", "depth"}, "degC", "", {}}}));
        collection = std::make_unique<RCollection>(path);
        collection->open(QEL::ReadOnly);
        std::unique_ptr<QELCollectionInfo> description = netCdfSourceDescription();
        std::unique_ptr<RNetCdfFileReader> made = emulatedNetCdfReader(path, "depth", description.get(), "depth");
        // On either failure the unique_ptr still owns the reader and deletes it on return.
        if (!made || !collection->setFileReader(made.get(), description.get()))
            return;
        // Ownership is given up only after setFileReader() has succeeded. The member is a plain
        // pointer that this struct does not delete.
        reader = made.release();
        // A reference, so that the subset is set in the reader itself. Indexes 2, 5, 8 and 11 of
        // the squares are the depths 4, 25, 64 and 121, from which the netCDF cases get a start of
        // 4, a step of 25 - 4 = 21 and 4 frames.
        RNcDimension& d = reader->dimensions[reader->dimIndexOf(QStringLiteral("depth"))];
        d.subsetStart = 2;
        d.subsetStride = 3;
        d.subsetEnd = 11;
        // The ids of the collection need not equal the variable indexes of the file, so both ids
        // are found by asking the reader which file variable an id stands for and comparing its
        // name. Ids without a file variable are passed over.
        for (int id : collection->dataVarIdList(true, false)) {
            int nc = -1;
            if (!reader->ncIndexOfDataVar(id, nc) || nc < 0)
                continue;
            const QString name = QLatin1String(reader->variables[size_t(nc)]->name);
            if (name == "depth")
                depthId = id;
            else if (name == "temp")
                tempId = id;
        }
    }
    QTemporaryDir dir;
    std::unique_ptr<RCollection> collection;
    RNetCdfFileReader* reader = nullptr;
    int depthId = -1;
    int tempId = -1;
};

// What the dispatcher passes and gets back; -7 marks what the dialog did not write.
struct Values
{
    // The range dialog's preset goes in through variable, so the -7 there is replaced before the
    // dialog is made. The two flags are presets as well.
    int day = -7, month = -7, year = -7, count = -7, variable = -7;
    double start = -7, step = -7, width = -7;
    RAnimation::AnimSubType subType = RAnimation::AnimSubType(-7);
    bool adjustRange = false, adjustColors = false;
};

// Time and TimeOfYear open the same dialog with a different animation type. Iso and BasicIso also
// share one, the latter with a longitude variable that lies on no surface variable.
enum class Kind { Time, TimeOfYear, Range, Iso, BasicIso };
// Stored50 and Stored500 have an inventory over that many days, while Stored has none and so no
// known period.
enum class Source { None, Stored50, Stored500, Stored, NetCdf };

template<typename W> W* child(QDialog& form, const char* name)
{
    // Both the object name and the widget type have to match. A miss is reported with the name,
    // and null is returned.
    W* w = form.findChild<W*>(QLatin1String(name));
    EXPECT_TRUE(w) << name;
    return w;
}
QString text(QDialog& form, const char* name)
{
    return child<QLineEdit>(form, name)->text();
}
void setText(QDialog& form, const char* name, const QString& value)
{
    child<QLineEdit>(form, name)->setText(value);
}
// A click on the list's current row, as the user's.
void clickVariable(QDialog& form)
{
    // The signal is emitted directly, since setting the current row from code does not count as a
    // click. A current item must exist.
    auto* list = child<QListWidget>(form, "lbVariables");
    emit list->itemClicked(list->currentItem());
}

} // namespace

TEST(AnimationDialogs, ProposalsAndAnswers)
{
    struct
    {
        // Labels failures through SCOPED_TRACE, and its opening words also decide whether a
        // picture of the form is saved, so renaming a case can drop its picture.
        const char* what;
        Kind kind;
        Source source;
        // The variable to preselect in the range dialog; -1: the netCDF depth, -2 its temperature.
        int variable;
        // The style flags on entry.
        bool styleEnabled;
        // Called with the form already shown and before the button is clicked, so it can both
        // inspect the proposals and change them.
        std::function<void(QDialog&)> steps;
        const char* button;
        // False also for cases that click OK with an entry that is missing or no number.
        bool accepted;
        // Called after exec() has returned, for rejected cases too, where it can show that a
        // preset was left alone.
        std::function<void(const Values&)> check;
    } cases[] = {
        {"time of year", Kind::TimeOfYear, Source::Stored50, 0, false,
         [](QDialog& form) {
             EXPECT_EQ(form.windowTitle(), "Animation - Metadata Time of the Year");
             EXPECT_EQ(child<QComboBox>(form, "cbMonth")->currentText(), "Jan");
             EXPECT_EQ(text(form, "leDay"), "01");
             // The form shows 91 / 3 with six significant digits; twelve such steps make 364 days.
             EXPECT_EQ(text(form, "leStep"), "30.3333");
             EXPECT_EQ(text(form, "leWidth"), "30.3333");
             EXPECT_EQ(child<QComboBox>(form, "cbIntervalType")->currentText(), "Fixed Width");
             for (const char* hidden : {"leYear", "tlDash2", "sbFrames", "tlFrames"})
                 EXPECT_TRUE(child<QWidget>(form, hidden)->isHidden()) << hidden;
             EXPECT_EQ(child<QLabel>(form, "tlStart")->buddy(), child<QComboBox>(form, "cbMonth"));
             EXPECT_EQ(child<QLabel>(form, "tlType")->buddy(), child<QComboBox>(form, "cbIntervalType"));
         },
         "okButton", true,
         [](const Values& v) {
             // The year field is hidden in this mode, but the year is still written: 0 replaces
             // the -7.
             EXPECT_EQ(v.year, 0);
             EXPECT_EQ(v.month, 1);
             EXPECT_EQ(v.day, 1);
             EXPECT_EQ(v.count, 12);
             // Compared exactly with the unrounded quotient. Parsing the shown 30.3333 back would
             // fail here, so a field the user did not touch has to keep its full value.
             EXPECT_EQ(v.step, 91.0 / 3.0);
             EXPECT_EQ(v.width, 91.0 / 3.0);
             EXPECT_EQ(v.subType, RAnimation::FixedWidth);
         }},
        {"a period of 50 days", Kind::Time, Source::Stored50, 0, false,
         [](QDialog& form) {
             EXPECT_EQ(form.windowTitle(), "Animation - Metadata Time");
             EXPECT_EQ(child<QComboBox>(form, "cbMonth")->count(), 12);
             EXPECT_EQ(child<QComboBox>(form, "cbMonth")->currentText(), "Mar");
             EXPECT_EQ(text(form, "leDay"), "15");
             EXPECT_EQ(text(form, "leYear"), "2010");
             // 50 days over 100 frames would be half a day, but the proposed step does not go
             // below one day.
             EXPECT_EQ(text(form, "leStep"), "1");
             EXPECT_EQ(child<QSpinBox>(form, "sbFrames")->value(), 100);
             EXPECT_EQ(child<QSpinBox>(form, "sbFrames")->maximum(), 99999);
             // The dispatcher's false flags.
             EXPECT_FALSE(child<QCheckBox>(form, "cbAdjustRange")->isEnabled());
             EXPECT_FALSE(child<QCheckBox>(form, "cbAdjustColors")->isEnabled());
             // Index 3 is the fixed end here, as the check on subType shows. The range dialog has
             // just three entries, so its cases choose by text and not by this index.
             child<QComboBox>(form, "cbIntervalType")->setCurrentIndex(3);
         },
         "okButton", true,
         [](const Values& v) {
             EXPECT_EQ(v.year, 2010);
             EXPECT_EQ(v.month, 3);
             EXPECT_EQ(v.day, 15);
             EXPECT_EQ(v.step, 1);
             EXPECT_EQ(v.width, 1);
             EXPECT_EQ(v.count, 100);
             EXPECT_EQ(v.subType, RAnimation::FixedEnd);
             EXPECT_FALSE(v.adjustRange);
             EXPECT_FALSE(v.adjustColors);
         }},
        {"a period of 500 days", Kind::Time, Source::Stored500, 0, true,
         [](QDialog& form) {
             EXPECT_EQ(text(form, "leStep"), "5");
             EXPECT_EQ(text(form, "leWidth"), "5");
             EXPECT_TRUE(child<QCheckBox>(form, "cbAdjustRange")->isEnabled());
             // The flags mean different things on the way in and out: true on entry enables the
             // box, which still starts unchecked, and on return the flag holds the check mark.
             // Here adjustRange goes in true and comes back false.
             EXPECT_FALSE(child<QCheckBox>(form, "cbAdjustRange")->isChecked());
             child<QCheckBox>(form, "cbAdjustColors")->setChecked(true);
         },
         "okButton", true,
         [](const Values& v) {
             EXPECT_EQ(v.step, 5);
             EXPECT_EQ(v.width, 5);
             EXPECT_EQ(v.count, 100);
             EXPECT_FALSE(v.adjustRange);
             EXPECT_TRUE(v.adjustColors);
         }},
        {"a period without inventory", Kind::Time, Source::Stored, 0, false,
         [](QDialog& form) {
             // Without an inventory there is no first day to propose, and the form falls back to 1
             // January 2000 with a step of one day.
             EXPECT_EQ(child<QComboBox>(form, "cbMonth")->currentText(), "Jan");
             EXPECT_EQ(text(form, "leDay"), "01");
             EXPECT_EQ(text(form, "leYear"), "2000");
             EXPECT_EQ(text(form, "leStep"), "1");
             // The caller's width.
             EXPECT_EQ(text(form, "leWidth"), "-7");
             setText(form, "leYear", "1999");
             // Blanks around a number are accepted: " 2.5 " is written as 2.5.
             setText(form, "leWidth", " 2.5 ");
         },
         "okButton", true,
         [](const Values& v) {
             EXPECT_EQ(v.year, 1999);
             EXPECT_EQ(v.step, 1);
             EXPECT_EQ(v.width, 2.5);
         }},
        {"an emptied day", Kind::Time, Source::Stored50, 0, false, [](QDialog& form) { setText(form, "leDay", ""); },
         "okButton", false, [](const Values& v) { EXPECT_EQ(v.day, -7); }},
        {"an emptied step", Kind::Time, Source::Stored50, 0, false, [](QDialog& form) { setText(form, "leStep", ""); },
         "okButton", false, [](const Values&) {}},
        {"a range variable without a range", Kind::Range, Source::Stored, 1, false,
         [](QDialog& form) {
             EXPECT_EQ(form.windowTitle(), "Animation - Range");
             EXPECT_EQ(child<QListWidget>(form, "lbVariables")->currentItem()->text(), "Temperature [degC]");
             // Temperature has no range, so the proposal is a start of 0, a step and width of 1
             // and a single frame.
             EXPECT_EQ(text(form, "leStart"), "0");
             EXPECT_EQ(text(form, "leStep"), "1");
             EXPECT_EQ(text(form, "leWidth"), "1");
             EXPECT_EQ(child<QSpinBox>(form, "sbFrames")->value(), 1);
             EXPECT_FALSE(child<QPushButton>(form, "pbAvailCoords")->isEnabled());
             // The case passes false flags, yet the box is enabled: unlike the time dialog, the
             // range dialog does not take its state from them.
             EXPECT_TRUE(child<QCheckBox>(form, "cbAdjustRange")->isEnabled());
         },
         "okButton", true,
         [](const Values& v) {
             EXPECT_EQ(v.variable, 1);
             EXPECT_EQ(v.start, 0);
             EXPECT_EQ(v.step, 1);
             EXPECT_EQ(v.width, 1);
             EXPECT_EQ(v.count, 1);
             EXPECT_EQ(v.subType, RAnimation::FixedWidth);
         }},
        {"a new frame count and a re-click", Kind::Range, Source::Stored, 0, false,
         [](QDialog& form) {
             // The range of 1000 m divided by the initial 100 frames.
             EXPECT_EQ(text(form, "leStep"), "10");
             child<QSpinBox>(form, "sbFrames")->setValue(50);
             // Clicking the row that is already current must compute the proposal again with the
             // new frame count: 1000 / 50 = 20 for both step and width.
             clickVariable(form);
             EXPECT_EQ(text(form, "leStep"), "20");
             EXPECT_EQ(text(form, "leWidth"), "20");
         },
         "okButton", true,
         [](const Values& v) {
             EXPECT_EQ(v.count, 50);
             EXPECT_EQ(v.step, 20);
             EXPECT_EQ(v.width, 20);
         }},
        {"fixed end hides the width but writes it", Kind::Range, Source::Stored, 0, true,
         [](QDialog& form) {
             EXPECT_FALSE(child<QLineEdit>(form, "leWidth")->isHidden());
             EXPECT_EQ(child<QComboBox>(form, "cbIntervalType")->count(), 3);
             child<QComboBox>(form, "cbIntervalType")->setCurrentText("Fixed End");
             EXPECT_TRUE(child<QLineEdit>(form, "leWidth")->isHidden());
             EXPECT_TRUE(child<QLabel>(form, "tlWidth")->isHidden());
             // Set after the field was hidden, to show that its text is still read and written on
             // OK.
             setText(form, "leWidth", "3.5");
             child<QCheckBox>(form, "cbAdjustRange")->setChecked(true);
         },
         "okButton", true,
         [](const Values& v) {
             EXPECT_EQ(v.subType, RAnimation::FixedEnd);
             EXPECT_EQ(v.width, 3.5);
             EXPECT_TRUE(v.adjustRange);
         }},
        {"a start in seconds since 1970", Kind::Range, Source::Stored, 0, false,
         [](QDialog& form) {
             // Needs eleven significant digits, so it would not survive being rounded to the six
             // used for display. Typed text has to be parsed in full, and the check compares
             // exactly.
             setText(form, "leStart", "1700000000.5");
             setText(form, "leStep", "0.1");
         },
         "okButton", true,
         [](const Values& v) {
             EXPECT_EQ(v.start, 1700000000.5);
             EXPECT_EQ(v.step, 0.1);
         }},
        {"an emptied range step", Kind::Range, Source::Stored, 0, false,
         [](QDialog& form) { setText(form, "leStep", ""); }, "okButton", false, [](const Values&) {}},
        {"a range width that is no number", Kind::Range, Source::Stored, 0, false,
         [](QDialog& form) { setText(form, "leWidth", "wide"); }, "okButton", false, [](const Values&) {}},
        {"netCDF coordinates of a range", Kind::Range, Source::NetCdf, -1, false,
         [](QDialog& form) {
             // The kept depths are 4, 25, 64 and 121. The step is the first gap of 21 and not the
             // mean gap of (121 - 4) / 3 = 39, and there is one frame per kept depth.
             EXPECT_EQ(text(form, "leStart"), "4");
             EXPECT_EQ(text(form, "leStep"), "21");
             EXPECT_EQ(text(form, "leWidth"), "21");
             EXPECT_EQ(child<QSpinBox>(form, "sbFrames")->value(), 4);
             EXPECT_TRUE(child<QPushButton>(form, "pbAvailCoords")->isEnabled());
             // A wrong start is typed first, so that the 4 seen after the click must come from the
             // button and cannot be left over from the proposal.
             setText(form, "leStart", "9");
             ScriptedWindow::clickButton(form, "pbAvailCoords");
             EXPECT_EQ(text(form, "leStart"), "4");
         },
         "okButton", true,
         [](const Values& v) {
             EXPECT_EQ(v.start, 4);
             EXPECT_EQ(v.step, 21);
             EXPECT_EQ(v.width, 21);
             EXPECT_EQ(v.count, 4);
         }},
        {"a netCDF variable that is no coordinate", Kind::Range, Source::NetCdf, -2, false,
         [](QDialog& form) {
             EXPECT_TRUE(child<QListWidget>(form, "lbVariables")->currentItem()->text().startsWith("temp"));
             // temp depends on casts and depths and is no coordinate itself, so there are no
             // coordinates to offer, and the form falls back to a start of 0 and one frame.
             EXPECT_FALSE(child<QPushButton>(form, "pbAvailCoords")->isEnabled());
             EXPECT_EQ(text(form, "leStart"), "0");
             EXPECT_EQ(child<QSpinBox>(form, "sbFrames")->value(), 1);
         },
         "okButton", true, [](const Values& v) { EXPECT_EQ(v.count, 1); }},
        {"a preselected variable that is not listed", Kind::Range, Source::Stored, 99, false,
         [](QDialog& form) {
             // Nothing proposed until a variable is clicked.
             EXPECT_EQ(text(form, "leStart"), "");
             EXPECT_EQ(text(form, "leStep"), "");
         },
         "okButton", false, [](const Values& v) { EXPECT_EQ(v.variable, 99); }},
        {"netCDF coordinates of an isosurface", Kind::Iso, Source::NetCdf, -1, false,
         [](QDialog& form) {
             EXPECT_EQ(form.windowTitle(), "Animation - Isosurface");
             // The caption names the surface variable with its unit in brackets, followed by the
             // open value.
             EXPECT_TRUE(child<QLabel>(form, "tlCaption")->text().endsWith("]= ..."));
             EXPECT_EQ(text(form, "leStart"), "4");
             EXPECT_EQ(text(form, "leStep"), "21");
             EXPECT_EQ(child<QSpinBox>(form, "sbFrames")->value(), 4);
             setText(form, "leStart", "9");
             // The button acts on its press.
             emit child<QPushButton>(form, "pbAvailCoords")->pressed();
             EXPECT_EQ(text(form, "leStart"), "4");
             // Enabled although the case passes false flags, as in the range dialog.
             EXPECT_TRUE(child<QCheckBox>(form, "cbAdjustColors")->isEnabled());
         },
         "okButton", true,
         [](const Values& v) {
             EXPECT_EQ(v.start, 4);
             EXPECT_EQ(v.step, 21);
             EXPECT_EQ(v.count, 4);
         }},
        {"an isosurface over a value range", Kind::Iso, Source::Stored, 0, false,
         [](QDialog& form) {
             EXPECT_EQ(child<QLabel>(form, "tlCaption")->text(), "Depth [m]= ...");
             EXPECT_EQ(text(form, "leStart"), "0");
             // Derived from the surface variable Depth: 1000 m over 100 frames.
             EXPECT_EQ(text(form, "leStep"), "10");
             EXPECT_EQ(child<QSpinBox>(form, "sbFrames")->value(), 100);
             EXPECT_FALSE(child<QPushButton>(form, "pbAvailCoords")->isEnabled());
             setText(form, "leStep", "2.25");
         },
         "okButton", true,
         [](const Values& v) {
             EXPECT_EQ(v.start, 0);
             EXPECT_EQ(v.step, 2.25);
             EXPECT_EQ(v.count, 100);
         }},
        {"an emptied isosurface step", Kind::Iso, Source::Stored, 0, false,
         [](QDialog& form) { setText(form, "leStep", ""); }, "okButton", false, [](const Values&) {}},
        {"a basic isosurface variable", Kind::BasicIso, Source::Stored, 0, false,
         [](QDialog& form) {
             EXPECT_EQ(child<QLabel>(form, "tlCaption")->text(), "");
             EXPECT_EQ(text(form, "leStart"), "");
             EXPECT_EQ(text(form, "leStep"), "");
             // Typed values do not make it animatable.
             setText(form, "leStart", "1");
             setText(form, "leStep", "1");
         },
         "okButton", false, [](const Values&) {}},
        {"cancel", Kind::Range, Source::Stored, 0, false, [](QDialog&) {}, "cancelButton", false, [](const Values&) {}},
    };
    // Window, collection and answers are created anew for each case, so nothing carries over from
    // one to the next.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ScriptedWindow window;
        // Declared after window, so it is destroyed first, while the window it was given still
        // exists.
        ScriptedWindow::AsMainWindow installed(&window);
        // The two owners live outside the branches below because collection is only a plain
        // pointer into one of them and is used until the end of the iteration.
        std::unique_ptr<StoredCollection> stored;
        std::unique_ptr<NetCdfCollection> netCdf;
        RCollection* collection = nullptr;
        int variable = c.variable;
        int surfaceVar = 0;
        int isoVar = 1;
        if (c.source == Source::NetCdf) {
            netCdf = std::make_unique<NetCdfCollection>();
            // An ASSERT leaves the whole test, so a failed netCDF setup also skips the cases that
            // follow.
            ASSERT_TRUE(netCdf->reader);
            ASSERT_GE(netCdf->depthId, 0);
            ASSERT_GE(netCdf->tempId, 0);
            collection = netCdf->collection.get();
            surfaceVar = netCdf->depthId;
            isoVar = netCdf->tempId;
            // Translates the table's placeholders into the ids found in the file. Stored cases
            // pass their number on unchanged, including the 99 that is not in the list.
            variable = c.variable == -2 ? netCdf->tempId : netCdf->depthId;
        } else {
            const int span = c.source == Source::Stored50 ? 50 : c.source == Source::Stored500 ? 500 : -1;
            stored = std::make_unique<StoredCollection>(span);
            collection = &stored->collection;
        }
        Values v;
        v.variable = variable;
        // One table column sets both flags, which are passed to the dialog by pointer and may be
        // overwritten.
        v.adjustRange = v.adjustColors = c.styleEnabled;
        bool ran = false;
        // Captures by reference, which holds because exec() is called within the same iteration.
        const auto script = [&](QDialog& form) {
            // If the script were never called, none of its expectations would run and the case
            // could pass unnoticed; the check after exec() rules this out.
            ran = true;
            form.show();
            // Lets the pending show and layout events take effect before the size is read.
            QApplication::processEvents();
            // The form's size, or more where the platform's font needs it.
            const QSize size = c.kind == Kind::Range              ? QSize(580, 371)
                : c.kind == Kind::Iso || c.kind == Kind::BasicIso ? QSize(328, 330)
                                                                  : QSize(407, 355);
            EXPECT_GE(form.width(), size.width());
            EXPECT_GE(form.height(), size.height());
            c.steps(form);
            // Taken after the steps and before the click, which closes the form.
            if (QString(c.what).startsWith("netCDF") || QString(c.what).startsWith("a period of 50"))
                saveShot(form, QStringLiteral("%1.png").arg(form.objectName()));
            ScriptedWindow::clickButton(form, c.button);
            // Holds for invalid entries as well: OK then closes the form with a rejected result
            // and does not keep it open.
            EXPECT_FALSE(form.isVisible());
            return false;
        };
        std::unique_ptr<RDialog> dialog;
        // Built for each case and outside the switch, because the isosurface dialog gets its
        // address and exec() runs after the switch. For stored data it is Temperature on Depth.
        // For BasicIso it is longitude with -1 as surface variable, for which the dialog proposes
        // nothing.
        RIsoVariable iso(nullptr, c.kind == Kind::BasicIso ? RIsoVariable::longitudeId : isoVar,
                         c.kind == Kind::BasicIso ? -1 : surfaceVar, 0);
        switch (c.kind) {
        case Kind::Time:
        case Kind::TimeOfYear:
            window.dialogScripts["DlgAnimHeaderTime"] << script;
            // Day, month, year and count are all int pointers, so the compiler would not notice a
            // swap. The case with 15, 3, 2010 and 100 does.
            dialog = std::make_unique<DlgAnimHeaderTime>(
                nullptr, nullptr, 1, collection, &v.day, &v.month, &v.year, &v.step, &v.width, &v.count,
                c.kind == Kind::Time ? RAnimation::TimePeriod : RAnimation::TimeOfYear, &v.subType, &v.adjustRange,
                &v.adjustColors);
            break;
        case Kind::Range:
            window.dialogScripts["DlgAnimRange"] << script;
            dialog = std::make_unique<DlgAnimRange>(nullptr, nullptr, 1, collection, &v.variable, &v.count, &v.start,
                                                    &v.step, &v.width, &v.subType, &v.adjustRange, &v.adjustColors);
            break;
        case Kind::Iso:
        case Kind::BasicIso:
            window.dialogScripts["DlgAnimIsoVar"] << script;
            // This dialog takes no width or interval type, so those answers keep their -7 and the
            // isosurface cases do not check them.
            dialog = std::make_unique<DlgAnimIsoVar>(nullptr, collection, &iso, &v.start, &v.step, &v.count,
                                                     &v.adjustRange, &v.adjustColors);
            break;
        }
        EXPECT_EQ(dialog->exec() == QDialog::Accepted, c.accepted);
        EXPECT_TRUE(ran);
        c.check(v);
    }
}
