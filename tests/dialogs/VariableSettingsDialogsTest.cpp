/*
 * Drives three settings dialogs the way a user would and checks what they hand back: the result
 * code, the caller's variables, the message boxes and the settings file on disk. Widgets are found
 * by object name. For a modal run, a script is queued in a ScriptedWindow under the dialog's name
 * before exec(); it fills in fields and clicks a button, and the test then compares the outcome.
 * Other checks read a dialog that was only constructed, or call accept() directly with a null
 * window. Collections and reference sets live in temporary directories of their own, so table
 * cases do not see each other's files.
 */
#include "ScriptedWindow.h"
#include "Shots.h"
#include "TestCollections.h"
#include "TestFiles.h"
#include "collops/RCollection.h"
#include "collops/RCoverageChecker.h"
#include "datawindows/RField.h"
#include "dialogs/variables/DlgGoodCovCriteria.h"
#include "dialogs/variables/DlgRefDataSelect.h"
#include "dialogs/variables/DlgTimeVarSettings.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {

using V = QELVariable;

// Gives null when the form has no push button of that object name. Callers use the result at once,
// so the names in the tests have to match those in the form.
QPushButton* button(QDialog& form, const char* name)
{
    return form.findChild<QPushButton*>(name);
}

QLineEdit* edit(QDialog& form, const char* name)
{
    return form.findChild<QLineEdit*>(name);
}

QSpinBox* spin(QDialog& form, const char* name)
{
    return form.findChild<QSpinBox*>(name);
}

// A QELCF5 collection on disk with depth as its primary variable, opened in the mode.
struct CoverageCollection
{
    // Only creates the file; open() gives access to it. A failure is recorded with EXPECT because
    // the fatal ASSERT macros cannot be used in a constructor.
    CoverageCollection()
    {
        path = dir.filePath(QStringLiteral("coverage.qel"));
        EXPECT_EQ(testcoll::createCollection(path, QELCF5, testcoll::makeVars(testcoll::stationMetaVars()),
                                             testcoll::makeVars({{"Depth", "m", V::BASIC, 1, V::FLOAT},
                                                                 {"Temperature", "degC", V::BASIC, 3, V::FLOAT}})),
                  QEL::NoErr);
    }
    // Each call makes a new object on the same path, so what it reports comes from disk and not
    // from an earlier object. A mode other than ReadWrite is expected to answer CollReadOnly,
    // which counts as success here.
    std::unique_ptr<RCollection> open(QEL::AccessMode mode)
    {
        auto collection = std::make_unique<RCollection>(path);
        EXPECT_EQ(collection->open(mode), mode == QEL::ReadWrite ? QEL::NoErr : QEL::CollReadOnly);
        return collection;
    }
    // Removes the directory when the struct is destroyed. Tests declare their collections after
    // the struct, so these are destroyed first, while their files still exist.
    QTemporaryDir dir;
    QString path;
};

// The members stand in the argument order of setVals() and vals(), so {4, 20, 175, 0.5, 700} in a
// table means at least 4 values, 20 percent, a gap of 175, a slope of 0.5 and a limit of 700.
struct CriteriaValues
{
    int minVals, minPerc;
    double gapAtMin, gapSlope, gapUpperLimit;
    // Compares the doubles exactly. A value that was rounded on its way through an edit field or
    // the settings file therefore counts as different.
    bool operator==(const CriteriaValues& o) const
    {
        return minVals == o.minVals && minPerc == o.minPerc && gapAtMin == o.gapAtMin && gapSlope == o.gapSlope
            && gapUpperLimit == o.gapUpperLimit;
    }
};

CriteriaValues valuesOf(const RCoverageChecker* checker)
{
    // Starts from zeros, because vals() hands its results back through these members.
    CriteriaValues v {};
    checker->vals(v.minVals, v.minPerc, v.gapAtMin, v.gapSlope, v.gapUpperLimit);
    return v;
}

// Lets a failed EXPECT_EQ print the five numbers instead of raw bytes. It has to be in the
// namespace of the type, where GoogleTest finds it by argument-dependent lookup.
std::ostream& operator<<(std::ostream& out, const CriteriaValues& v)
{
    return out << v.minVals << " " << v.minPerc << " " << v.gapAtMin << " " << v.gapSlope << " " << v.gapUpperLimit;
}

} // namespace

TEST(DlgGoodCovCriteria, ShowsTheCriteriaAndWrapsTheSpinBoxes)
{
    CoverageCollection files;
    auto collection = files.open(QEL::ReadWrite);
    RCoverageChecker* checker = collection->coverageChecker();
    // Puts both spin boxes at an end of their range: 999 stepped up has to give 0, and 0 % stepped
    // down has to give 100. The last number has more digits than its field shows, 1234.57.
    checker->setVals(999, 0, 175, 0.5, 1234.5678);
    ScriptedWindow window;
    // Declared after the window and so destroyed before it; the window it points to outlives it.
    ScriptedWindow::AsMainWindow installed(&window);
    DlgGoodCovCriteria dialog(&window, checker, collection.get());
    // The dialog has not been shown yet, so isVisible() would be false for each child.
    // isVisibleTo() tells whether the button would appear together with the dialog.
    EXPECT_TRUE(dialog.findChild<QPushButton*>("helpButton")->isVisibleTo(&dialog));
    EXPECT_EQ(dialog.windowTitle(), "Good Coverage Criteria");
    EXPECT_EQ(dialog.size(), QSize(743, 344));
    EXPECT_EQ(edit(dialog, "gapAtMinEdit")->text(), "175");
    EXPECT_EQ(edit(dialog, "gapSlopeEdit")->text(), "0.5");
    EXPECT_EQ(edit(dialog, "gapUpperLimitEdit")->text(), "1234.57");
    EXPECT_EQ(dialog.findChild<QLabel*>("primaryVarLabel")->text(), "with Z=Depth [m]");
    // text() includes the suffix of the spin box, value() further down is the bare number.
    EXPECT_EQ(spin(dialog, "minPercSpinBox")->text(), "0 %");
    spin(dialog, "minValsSpinBox")->stepUp();
    spin(dialog, "minPercSpinBox")->stepDown();
    EXPECT_EQ(spin(dialog, "minValsSpinBox")->value(), 0);
    EXPECT_EQ(spin(dialog, "minPercSpinBox")->value(), 100);
    dialog.show();
    saveShot(dialog, "DlgGoodCovCriteria.png");
}

// OK gives 1 only when a number really differs from the checker's, not when merely the text does:
// "175.0" for 175 ends with 0. Text that is no number keeps the old value and does not stop the
// other fields, so "abc" beside a slope of 0.25 and a count of 7 stores {7, 20, 175, 0.25, 700}.
TEST(DlgGoodCovCriteria, OkStoresWhatChanged)
{
    // What a new collection starts with. The default button sets 60 percent where this has 20,
    // which is why pressing it counts as a change.
    const CriteriaValues builtIn = {4, 20, 175, 0.5, 700};
    const struct
    {
        const char* what;
        std::function<void(QDialog&)> edits;
        int result;
        CriteriaValues stored;
    } cases[] = {
        {"default settings", [](QDialog& d) { button(d, "defaultButton")->click(); }, 1, {4, 60, 175, 0.5, 700}},
        {"an exponent", [](QDialog& d) { edit(d, "gapUpperLimitEdit")->setText("1e3"); }, 1, {4, 20, 175, 0.5, 1000}},
        {"no number beside a change",
         [](QDialog& d) {
             edit(d, "gapUpperLimitEdit")->setText("abc");
             // The blanks around the number must not keep it from being read.
             edit(d, "gapSlopeEdit")->setText(" 0.25 ");
             spin(d, "minValsSpinBox")->setValue(7);
         },
         1,
         {7, 20, 175, 0.25, 700}},
        {"the same number written otherwise", [](QDialog& d) { edit(d, "gapAtMinEdit")->setText("175.0"); }, 0,
         builtIn},
        {"only text that is no number", [](QDialog& d) { edit(d, "gapAtMinEdit")->setText("1,5"); }, 0, builtIn},
        {"untouched", [](QDialog&) {}, 0, builtIn},
    };
    for (const auto& k : cases) {
        CoverageCollection files;
        auto collection = files.open(QEL::ReadWrite);
        RCoverageChecker* checker = collection->coverageChecker();
        // Cases that expect no change prove something only if the start is as assumed, so a
        // mismatch ends the whole test.
        ASSERT_EQ(valuesOf(checker), builtIn);
        const QString settings = collection->settingsFilePath();
        ASSERT_FALSE(settings.isEmpty());
        const QByteArray before = fileBytesOrMissing(settings);
        ScriptedWindow window;
        ScriptedWindow::AsMainWindow installed(&window);
        // The captured references stay valid because exec() runs the script within the same pass
        // of the loop. The false returned here is not the dialog's result: that comes from the OK
        // click and is 1 in the cases with a change.
        window.dialogScripts["DlgGoodCovCriteria"] << [&](QDialog& form) {
            k.edits(form);
            button(form, "okButton")->click();
            return false;
        };
        DlgGoodCovCriteria dialog(&window, checker, collection.get());
        EXPECT_EQ(dialog.exec(), k.result) << k.what;
        EXPECT_EQ(valuesOf(checker), k.stored) << k.what;
        // Destroys the collection before the file is read, so anything written on closing is part
        // of the comparison, and the reopened one below has to read from disk.
        collection.reset();
        const QByteArray after = fileBytesOrMissing(settings);
        // With result 0 the file has to be the same byte for byte, or still be absent if it was
        // before; there is nothing new to read back.
        if (k.result == 0) {
            EXPECT_EQ(after, before) << k.what;
            continue;
        }
        // What the next run reads.
        auto reopened = files.open(QEL::ReadWrite);
        EXPECT_EQ(valuesOf(reopened->coverageChecker()), k.stored) << k.what;
    }
}

TEST(DlgGoodCovCriteria, DefaultSettingsWriteTheGroup)
{
    CoverageCollection files;
    auto collection = files.open(QEL::ReadWrite);
    const QString settings = collection->settingsFilePath();
    // Runs without a window: dfltSettings() and accept() are called directly and the outcome is
    // taken from result(), as exec() is never entered.
    DlgGoodCovCriteria dialog(nullptr, collection->coverageChecker(), collection.get());
    dialog.dfltSettings();
    dialog.accept();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    // The collection is still open, so the text found here was written by accept() and not on
    // closing.
    const QString text = QString::fromUtf8(fileBytes(settings));
    // The line ends belong to the searched text; without them "# Values = 4" would also match a
    // value of 40.
    for (const char* line : {"# Values = 4\n", "% Values = 60\n", "Gap@minPrimVar = 175\n", "Gap Slope = 0.5\n",
                             "Gap Upper Limit = 700\n"})
        EXPECT_TRUE(text.contains(QLatin1String(line))) << line << " in " << text.toStdString();
    EXPECT_TRUE(text.contains("Good Coverage")) << text.toStdString();
}

TEST(DlgGoodCovCriteria, AReadOnlyRunLeavesTheSettingsFileAlone)
{
    CoverageCollection files;
    auto writer = files.open(QEL::ReadWrite);
    // None of these equal the built-in criteria, so the reader can have them only from the
    // settings file.
    writer->coverageChecker()->setVals(5, 30, 100, 0.2, 500);
    writer->coverageChecker()->write();
    const QString settings = writer->settingsFilePath();
    writer.reset();
    auto reader = files.open(QEL::ReadOnly);
    // If the two runs used different files, the unchanged bytes checked at the end would say
    // nothing.
    ASSERT_EQ(reader->settingsFilePath(), settings);
    const QByteArray before = fileBytesOrMissing(settings);
    DlgGoodCovCriteria dialog(nullptr, reader->coverageChecker(), reader.get());
    spin(dialog, "minValsSpinBox")->setValue(9);
    dialog.accept();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    // In effect for this run, not written by the dialog.
    EXPECT_EQ(valuesOf(reader->coverageChecker()), (CriteriaValues {9, 30, 100, 0.2, 500}));
    EXPECT_EQ(fileBytesOrMissing(settings), before);
}

namespace {

// A reference data set in folder: the descriptive file with its first line, and layouts by base
// name with their titles (x, y, title; an empty title is a layout nobody lists).
void writeLayout(const QString& folder, const QString& base, const QString& x, const QString& y, const QString& z)
{
    RField field(1, x, y, z, false, false, false, false);
    // The path is plain concatenation, so folder has to end with a slash. A failed assertion
    // leaves only this helper, and the caller carries on.
    ASSERT_EQ(field.writeLayout(folder + base, 0, 10, 1, 0, 0, 20, 1, 0), 0);
}

// With layouts, the folder holds three of them, of which the one with the empty title has to stay
// out of the list, so the dialog should offer two. Without layouts it holds just the descriptive
// file.
struct ReferenceSet
{
    explicit ReferenceSet(const QByteArray& firstLine, bool withLayouts = true)
    {
        folder = dir.filePath("reference/woa/");
        // The folder and its parents have to exist before the files are written into it.
        QDir().mkpath(folder);
        descriptive = folder + "ExportID.txt";
        writeFile(descriptive, firstLine + "\nmore text\n");
        if (!withLayouts)
            return;
        writeLayout(folder, "temp", "Depth [m]", "Latitude", "Temperature [degC]");
        writeLayout(folder, "untitled", "Depth [m]", "Latitude", "");
        writeLayout(folder, "salt", "Longitude", "Latitude", "Salinity");
    }
    QTemporaryDir dir;
    QString folder, descriptive;
};

QListWidget* listOf(QDialog& form)
{
    return form.findChild<QListWidget*>("listWidget");
}

} // namespace

TEST(DlgRefDataSelect, ListsTheTitledLayoutsAndReturnsTheOneChosen)
{
    ReferenceSet set("World Ocean Atlas");
    ScriptedWindow window;
    ScriptedWindow::AsMainWindow installed(&window);
    RField field;
    QString name, path;
    DlgRefDataSelect dialog(&window, set.descriptive, &field, &name, &path);
    EXPECT_EQ(dialog.windowTitle(), "Select Reference Data from World Ocean Atlas set");
    EXPECT_EQ(name, "World Ocean Atlas");
    const QStringList names = dialog.layoutNames();
    ASSERT_EQ(names.size(), 2);
    // The order of the layouts is left open: the names are compared as a set, and the later
    // expectations are derived from names[0] and names[1].
    EXPECT_EQ(QSet<QString>(names.begin(), names.end()), (QSet<QString> {"temp", "salt"}));
    // The constructor has already loaded the first layout into the caller's field, before anything
    // is chosen.
    EXPECT_EQ(edit(dialog, "zEdit")->text(), field.zLabel);
    EXPECT_EQ(edit(dialog, "zEdit")->text(), names[0] == "temp" ? "Temperature [degC]" : "Salinity");

    window.dialogScripts["DlgRefDataSelect"] << [](QDialog& form) {
        QListWidget* list = listOf(form);
        // The key press moves the list from its first row to the second, so OK has to return
        // names[1] and the field has to follow the selection.
        list->setFocus();
        QTest::keyClick(list, Qt::Key_Down);
        button(form, "okButton")->click();
        return false;
    };
    dialog.show();
    saveShot(dialog, "DlgRefDataSelect.png");
    EXPECT_EQ(dialog.exec(), 1);
    EXPECT_EQ(path, set.folder + names[1]);
    // The field and the titles shown are those of the layout returned.
    const bool salt = names[1] == "salt";
    EXPECT_EQ(field.zLabel, salt ? "Salinity" : "Temperature [degC]");
    EXPECT_EQ(field.xLabel, salt ? "Longitude" : "Depth [m]");
    EXPECT_EQ(field.yLabel, "Latitude");
    EXPECT_EQ(edit(dialog, "xEdit")->text(), field.xLabel);
    EXPECT_EQ(edit(dialog, "zEdit")->text(), field.zLabel);
}

// The set's name is written while the dialog is built, so Cancel does not take it back, whereas
// the path is written only on OK. An empty first line still replaces "before" with an empty name
// and shortens the title.
TEST(DlgRefDataSelect, KeepsThePlainTitleAndTheNameWhenCancelled)
{
    const struct
    {
        const char* what;
        QByteArray firstLine;
        const char* title;
    } cases[] = {
        {"named", "Climatology", "Select Reference Data from Climatology set"},
        {"an empty first line", "", "Select Reference Data"},
    };
    for (const auto& k : cases) {
        ReferenceSet set(k.firstLine);
        ScriptedWindow window;
        ScriptedWindow::AsMainWindow installed(&window);
        window.dialogScripts["DlgRefDataSelect"] << [](QDialog& form) {
            button(form, "cancelButton")->click();
            return false;
        };
        RField field;
        QString name = "before", path = "before";
        DlgRefDataSelect dialog(&window, set.descriptive, &field, &name, &path);
        EXPECT_EQ(dialog.windowTitle(), k.title) << k.what;
        EXPECT_EQ(dialog.exec(), 0) << k.what;
        EXPECT_EQ(name, QString::fromUtf8(k.firstLine)) << k.what;
        EXPECT_EQ(path, "before") << k.what;
    }
}

TEST(DlgRefDataSelect, WarnsAndRejectsWithoutLayouts)
{
    const struct
    {
        const char* what;
        bool withLayouts;
        bool untitledOnly;
    } cases[] = {{"an empty folder", false, false}, {"untitled layouts only", false, true}};
    for (const auto& k : cases) {
        ReferenceSet set("Empty", k.withLayouts);
        if (k.untitledOnly)
            writeLayout(set.folder, "untitled", "x", "y", "");
        ScriptedWindow window;
        ScriptedWindow::AsMainWindow installed(&window);
        // Prepares an answer for the dialog, yet its name must not turn up in asked: exec() has to
        // end with 0 after the warning, before the form is put up for an answer.
        window.acceptedDialogs << "DlgRefDataSelect";
        RField field;
        QString path;
        // The name is an optional output; this call passes none.
        DlgRefDataSelect dialog(&window, set.descriptive, &field, nullptr, &path);
        EXPECT_EQ(dialog.exec(), 0) << k.what;
        EXPECT_FALSE(window.asked.contains("DlgRefDataSelect")) << k.what;
        EXPECT_EQ(window.boxes, QStringList {"Select Reference Data: No reference data files found! (2)"}) << k.what;
        EXPECT_TRUE(path.isEmpty()) << k.what;
    }
    // A descriptive file that cannot be read still has its folder searched.
    ReferenceSet set("Named");
    RField field;
    QString name = "kept";
    // Unlike an empty first line, an unreadable file leaves the caller's name as it was. The
    // folder comes from the path alone, so its two titled layouts are still found.
    DlgRefDataSelect dialog(nullptr, set.folder + "missing.txt", &field, &name, nullptr);
    EXPECT_EQ(dialog.windowTitle(), "Select Reference Data");
    EXPECT_EQ(name, "kept");
    EXPECT_EQ(dialog.layoutNames().size(), 2);
}

TEST(DlgTimeVarSettings, ShowsThePresets)
{
    // The fields pad with zeros, so year 0 reads "0000" and month 1 reads "01".
    int unit = 0, year = 0, month = 1, day = 1;
    DlgTimeVarSettings dialog(nullptr, &unit, &year, &month, &day);
    EXPECT_EQ(dialog.windowTitle(), "Time Variable Settings");
    EXPECT_EQ(dialog.size(), QSize(390, 92));
    EXPECT_EQ(dialog.findChild<QComboBox*>("unitComboBox")->currentText(), "years");
    EXPECT_EQ(edit(dialog, "yearEdit")->text(), "0000");
    EXPECT_EQ(edit(dialog, "monthEdit")->text(), "01");
    EXPECT_EQ(edit(dialog, "dayEdit")->text(), "01");
    dialog.show();
    saveShot(dialog, "DlgTimeVarSettings.png");
}

// A field that cannot be read falls back to the caller's value, and the date put together this way
// is then checked as a whole. Day "x" with 2005 and 06 gives 2005-06-03, because the caller's day
// is 3. When the date is refused none of the four values is written, not even the unit, which
// stays 0 although 1 was chosen.
TEST(DlgTimeVarSettings, OkStoresAValidOrigin)
{
    const struct
    {
        const char* what;
        int unitIndex;
        const char *year, *month, *day;
        int result;
        // In the order unit, year, month, day.
        int stored[4];
        bool refused;
    } cases[] = {
        {"days since 1970-01-01", 1, "1970", "1", "01", 1, {1, 1970, 1, 1}, false},
        {"a day that is no number keeps the day", 2, "2005", "06", "x", 1, {2, 2005, 6, 3}, false},
        {"an empty year keeps the year", 0, "", "12", "31", 1, {0, 1999, 12, 31}, false},
        {"month 13", 1, "2000", "13", "01", 0, {0, 1999, 2, 3}, true},
        {"day 0", 1, "2000", "01", "0", 0, {0, 1999, 2, 3}, true},
        {"29 February of a common year", 1, "2001", "02", "29", 0, {0, 1999, 2, 3}, true},
        {"29 February of a leap year", 1, "2000", "02", "29", 1, {1, 2000, 2, 29}, false},
        {"31 April", 1, "2000", "4", "31", 0, {0, 1999, 2, 3}, true},
        {"1900 was no leap year", 1, "1900", "02", "29", 0, {0, 1999, 2, 3}, true},
    };
    for (const auto& k : cases) {
        ScriptedWindow window;
        ScriptedWindow::AsMainWindow installed(&window);
        bool stillOpen = false;
        window.dialogScripts["DlgTimeVarSettings"] << [&](QDialog& form) {
            form.findChild<QComboBox*>("unitComboBox")->setCurrentIndex(k.unitIndex);
            edit(form, "yearEdit")->setText(k.year);
            edit(form, "monthEdit")->setText(k.month);
            edit(form, "dayEdit")->setText(k.day);
            // Needed for the check after the click: a form that was never shown is not visible
            // either way, and stillOpen could not tell a refusal from a closed dialog.
            form.show();
            button(form, "okButton")->click();
            stillOpen = form.isVisible();
            return false;
        };
        // The values that survive a refusal or an unreadable field. They are set anew for each
        // case, since an accepted dialog overwrites them.
        int unit = 0, year = 1999, month = 2, day = 3;
        DlgTimeVarSettings dialog(&window, &unit, &year, &month, &day);
        // A refused OK leaves the form open; the script then ends and exec() returns 0, just as
        // for Cancel.
        EXPECT_EQ(dialog.exec(), k.result) << k.what;
        EXPECT_EQ(stillOpen, k.refused) << k.what;
        EXPECT_EQ(unit, k.stored[0]) << k.what;
        EXPECT_EQ(year, k.stored[1]) << k.what;
        EXPECT_EQ(month, k.stored[2]) << k.what;
        EXPECT_EQ(day, k.stored[3]) << k.what;
        EXPECT_EQ(window.boxes, k.refused ? QStringList {"Time Variable Settings: The origin is not a valid date. (2)"}
                                          : QStringList())
            << k.what;
    }

    // Cancel leaves all four.
    ScriptedWindow window;
    ScriptedWindow::AsMainWindow installed(&window);
    window.dialogScripts["DlgTimeVarSettings"] << [](QDialog& form) {
        edit(form, "yearEdit")->setText("2020");
        button(form, "cancelButton")->click();
        return false;
    };
    int unit = 2, year = 1, month = 2, day = 3;
    DlgTimeVarSettings dialog(&window, &unit, &year, &month, &day);
    EXPECT_EQ(dialog.exec(), 0);
    EXPECT_EQ((std::vector<int> {unit, year, month, day}), (std::vector<int> {2, 1, 2, 3}));
}
