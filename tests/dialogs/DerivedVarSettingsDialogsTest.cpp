/*
 * Drives the carbonate settings dialog and the aggregated variable dialog through their own
 * widgets, and checks what they show and what they write back. A test fills a Carbon or a
 * Definition and hands it, with a function of steps, to runCarbon or runAggregate, which queue the
 * steps as a script in the ScriptedWindow and run the dialog on pointers to the fields. The steps
 * thus run inside exec(), and the result code and the fields are checked once it has returned. The
 * scripted window is installed as main window first, and the answers to nested dialogs are queued
 * with answerAdd before the run that opens them.
 */
#include "ScriptedWindow.h"
#include "Shots.h"
#include "TestCollections.h"
#include "collops/RCollection.h"
#include "derived/RDrvdVarSet.h"
#include "derived/RDrvdVariable.h"
#include "dialogs/variables/DlgAggregatedVar.h"
#include "dialogs/variables/DlgCarbonProperties.h"
#include "ui/DlgSelectItem.h"
#include "util/CNVINFO.h"
#include "util/XChoice.h"

#include <QComboBox>
#include <QGroupBox>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSpinBox>
#include <QTableWidget>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>

namespace {

using V = QELVariable;
using D = DRVDVART::VarType;

// Finds a widget by type and object name at any depth below the form. A miss is recorded as a
// failure naming the widget, but the expectation does not end the test, so null is returned in
// that case.
template<typename W> W* child(QDialog& form, const char* name)
{
    W* w = form.findChild<W*>(QLatin1String(name));
    EXPECT_NE(w, nullptr) << name;
    return w;
}

void grab(QDialog& form, const QString& name)
{
    // Showing the form first lets Qt apply its layout and final size before the picture is taken.
    form.show();
    saveShot(form, QStringLiteral("%1.png").arg(name));
}

// The eight values of the carbonate settings.
struct Carbon
{
    QEL::CO2EquConstants constants = QEL::co2BestPractices2007;
    OCSInputType pair = OCSAlkDic;
    // A pressure or temperature holds either a plain number or one of the XCHOICE markers, which
    // stand for the fixed entries of its box. XCHOICE1 selects entry 1, for instance, while a
    // number such as 1500 goes to the last entry as text.
    double inP = XCHOICE0;
    double inT = XCHOICE0;
    double outP = XCHOICE0;
    double outT = XCHOICE0;
    QEL::pH_Scale inScale = QEL::pHTotal;
    QEL::pH_Scale outScale = QEL::pHTotal;
};

// Runs the dialog with the steps as the user's answer; the steps end it by its buttons.
int runCarbon(ScriptedWindow& window, D kind, Carbon& v, const std::function<void(QDialog&)>& steps)
{
    // Capturing the steps by reference is enough, because the script runs inside exec() below,
    // while the caller's function object still exists.
    window.dialogScripts["DlgCarbonProperties"] << [&steps](QDialog& form) {
        steps(form);
        return false;
    };
    // The dialog gets the addresses of the fields, so OK changes v itself. A test that needs the
    // earlier values has to copy them before the run.
    DlgCarbonProperties dialog(nullptr, "Settings - pH", nullptr, kind, &v.constants, &v.pair, &v.inP, &v.inT, &v.outP,
                               &v.outT, &v.inScale, &v.outScale);
    // The result is 1 when the dialog was accepted and 0 when it was rejected, which is what the
    // tests compare with.
    return dialog.exec();
}

// Presses the button instead of calling accept(), so that the dialog's own reading and checking of
// its boxes takes place.
void clickOK(QDialog& form)
{
    child<QPushButton>(form, "pbOK")->click();
}

} // namespace

TEST(CarbonSettingsDialog, ShowsAndReturnsTheGivenValues)
{
    ScriptedWindow window;
    ScriptedWindow::AsMainWindow installed(&window);
    // Nearly every value differs from its default in Carbon, so a box that ignored its argument
    // would show up. The input side takes typed numbers and the output side takes markers, which
    // covers both forms of a pressure or temperature.
    Carbon v;
    v.constants = QEL::co2DOE1994;
    v.pair = OCSDicPh;
    v.inP = 1500;
    v.inT = 12.25;
    v.outP = XCHOICE1;
    v.outT = XCHOICE1;
    v.inScale = QEL::pHFree;
    v.outScale = QEL::pHSeawater;
    // Collected inside the script and compared after the run, because the boxes exist only as long
    // as the dialog does.
    QStringList shown;
    ASSERT_EQ(
        runCarbon(window, D::PH_ANYP, v,
                  [&shown](QDialog& form) {
                      for (const char* name : {"cbConstants", "cbInputVars", "cbPressIn", "cbTempIn", "cbInpPHS",
                                               "cbPress", "cbTemp", "cbPHS"}) {
                          auto* box = child<QComboBox>(form, name);
                          // Records text and index together, as in "cbPressIn=1500/2". This tells
                          // a number held by the editable entry from one of the fixed entries
                          // before it.
                          shown << QStringLiteral("%1=%2/%3").arg(name, box->currentText()).arg(box->currentIndex());
                      }
                      EXPECT_EQ(form.windowTitle(), "Settings - pH");
                      // isHidden() is asked rather than isVisible(), since a child of a form that
                      // is not on screen is never visible, even if nobody has hidden it.
                      EXPECT_FALSE(child<QGroupBox>(form, "gbOutput")->isHidden());
                      EXPECT_FALSE(child<QComboBox>(form, "cbInpPHS")->isHidden());
                      EXPECT_FALSE(child<QComboBox>(form, "cbPHS")->isHidden());
                      grab(form, "carbon-ph-anyp");
                      clickOK(form);
                  }),
        1);
    EXPECT_EQ(shown,
              QStringList({"cbConstants=DOE Handbook 1994/1", "cbInputVars=DIC,pH/4", "cbPressIn=1500/2",
                           "cbTempIn=12.25/3", "cbInpPHS=Free/2", "cbPress=Select pressure variable/1",
                           "cbTemp=Potential temperature/1", "cbPHS=SWS/1"}));
    // Pressing OK without touching anything must be a round trip: numbers stay numbers and markers
    // stay markers, not the texts or indexes shown for them.
    EXPECT_EQ(v.constants, QEL::co2DOE1994);
    EXPECT_EQ(v.pair, OCSDicPh);
    EXPECT_EQ(v.inP, 1500);
    EXPECT_EQ(v.inT, 12.25);
    EXPECT_EQ(v.outP, XCHOICE1);
    EXPECT_EQ(v.outT, XCHOICE1);
    EXPECT_EQ(v.inScale, QEL::pHFree);
    EXPECT_EQ(v.outScale, QEL::pHSeawater);
}

TEST(CarbonSettingsDialog, OpeningChoices)
{
    ScriptedWindow window;
    ScriptedWindow::AsMainWindow installed(&window);
    // Each case changes one field of a default Carbon, names the box that shows it, and gives the
    // text expected on opening and the value expected after a plain OK.
    struct
    {
        const char* what;
        D kind;
        Carbon given;
        const char* box;
        QString text;
        double returned; // of that box's value
    } cases[] = {
        {"potential temperature", D::PH_TCO2TALK,
         [] {
             Carbon c;
             c.outT = XCHOICE1;
             return c;
         }(),
         "cbTemp", "Potential temperature", XCHOICE1},
        {"temperature variable", D::CO2_ANYP,
         [] {
             Carbon c;
             c.outT = XCHOICE2;
             return c;
         }(),
         "cbTemp", "Select temperature variable", XCHOICE2},
        {"a typed output pressure", D::PH_TCO2TALK,
         [] {
             Carbon c;
             // The box shows six significant digits, and OK reads the number from that text.
             // 1234.56789 is shown as "1234.57" and comes back as 1234.57, so even an untouched
             // dialog can round a value.
             c.outP = 1234.56789;
             return c;
         }(),
         "cbPress", "1234.57", 1234.57},
        {"unknown constants", D::PH_TCO2TALK,
         [] {
             Carbon c;
             // A set of constants the dialog does not know opens on the Best Practices entry, and
             // OK then writes that entry's value over the one given.
             c.constants = QEL::co2Set2;
             return c;
         }(),
         "cbConstants", "Best Practices Handbook 2007", QEL::co2BestPractices2007},
    };
    for (auto& k : cases) {
        // The dialog writes into its argument, so each run works on a copy and the case stays as
        // it was set up.
        Carbon v = k.given;
        QString text;
        ASSERT_EQ(runCarbon(window, k.kind, v,
                            [&](QDialog& form) {
                                text = child<QComboBox>(form, k.box)->currentText();
                                clickOK(form);
                            }),
                  1)
            << k.what;
        EXPECT_EQ(text, k.text) << k.what;
        // QByteArray compares the characters of the names, where comparing two char pointers would
        // compare addresses. The constants are turned into a double so that one column of the
        // table serves all three boxes.
        const double back = QByteArray(k.box) == "cbTemp" ? v.outT
            : QByteArray(k.box) == "cbPress"              ? v.outP
                                                          : double(v.constants);
        EXPECT_DOUBLE_EQ(back, k.returned) << k.what;
    }
}

// The rows shown follow the input pair and the kind; a hidden input pressure taken from a
// variable goes back to in situ.
TEST(CarbonSettingsDialog, RowsFollowPairAndKind)
{
    ScriptedWindow window;
    ScriptedWindow::AsMainWindow installed(&window);
    // Starts from a pair with pH, for which the input pressure and the input pH scale both matter,
    // and with both input conditions taken from variables. The markers must be gone at the end,
    // once the rows that hold them are hidden.
    Carbon v;
    v.pair = OCSAlkPh;
    v.inP = XCHOICE1;
    v.inT = XCHOICE2;
    ASSERT_EQ(runCarbon(window, D::CO2_ANYP, v,
                        [](QDialog& form) {
                            auto* pairs = child<QComboBox>(form, "cbInputVars");
                            EXPECT_FALSE(child<QComboBox>(form, "cbPressIn")->isHidden());
                            EXPECT_FALSE(child<QComboBox>(form, "cbInpPHS")->isHidden());
                            // The output pH scale belongs to the pH kinds only.
                            EXPECT_TRUE(child<QComboBox>(form, "cbPHS")->isHidden());
                            // The pair is looked up by its text because the list of pairs depends
                            // on the kind, so a fixed index would mean different pairs for
                            // different kinds.
                            pairs->setCurrentIndex(pairs->findText("ALK,DIC"));
                            EXPECT_TRUE(child<QComboBox>(form, "cbPressIn")->isHidden());
                            EXPECT_TRUE(child<QLabel>(form, "tlInpTemp")->isHidden());
                            EXPECT_TRUE(child<QComboBox>(form, "cbInpPHS")->isHidden());
                            // fCO2 depends on pressure and temperature but not on a pH scale, so
                            // this pair brings back the input pressure and leaves the scale
                            // hidden.
                            pairs->setCurrentIndex(pairs->findText("ALK,fCO2"));
                            EXPECT_FALSE(child<QComboBox>(form, "cbPressIn")->isHidden());
                            EXPECT_TRUE(child<QComboBox>(form, "cbInpPHS")->isHidden());
                            // Returns to a pair without input conditions, so that OK is pressed
                            // while the rows are hidden and the reset of their values can be
                            // checked below.
                            pairs->setCurrentIndex(pairs->findText("ALK,DIC"));
                            clickOK(form);
                        }),
              1);
    EXPECT_EQ(v.pair, OCSAlkDic);
    EXPECT_EQ(v.inP, XCHOICE0);
    EXPECT_EQ(v.inT, XCHOICE0);

    // These kinds have no output conditions: the whole output group is hidden, and an output
    // pressure given as XCHOICE1 must come back as XCHOICE0.
    for (D kind : {D::TCO2_ANYP, D::TALK_ANYP, D::FCO2_PCO2, D::PCO2_FCO2}) {
        Carbon c;
        // Gives each kind a pair it can start from: a conversion between fCO2 and pCO2 has the
        // other quantity as its single input, while the two remaining kinds accept fCO2 with pH.
        c.pair = kind == D::FCO2_PCO2 ? OCSPco2 : kind == D::PCO2_FCO2 ? OCSFco2 : OCSFco2Ph;
        c.outP = XCHOICE1;
        QStringList pairs;
        ASSERT_EQ(runCarbon(window, kind, c,
                            [&](QDialog& form) {
                                EXPECT_TRUE(child<QGroupBox>(form, "gbOutput")->isHidden()) << int(kind);
                                auto* box = child<QComboBox>(form, "cbInputVars");
                                for (int i = 0; i < box->count(); ++i)
                                    pairs << box->itemText(i);
                                if (kind == D::TCO2_ANYP)
                                    grab(form, "carbon-tco2-anyp");
                                clickOK(form);
                            }),
                  1);
        EXPECT_EQ(c.outP, XCHOICE0) << int(kind);
        if (kind == D::FCO2_PCO2) {
            EXPECT_EQ(pairs, QStringList {"pCO2"});
        } else if (kind == D::TALK_ANYP) {
            // The quantity being computed cannot be an input as well, so none of the pairs offered
            // for alkalinity contains ALK.
            EXPECT_EQ(pairs, QStringList({"DIC,pH", "DIC,fCO2", "DIC,pCO2", "fCO2,pH", "pCO2,pH"}));
        }
    }
}

// What is typed into a pressure or temperature box is read from its text; a text that is no
// number keeps the dialog open with a warning.
TEST(CarbonSettingsDialog, TypedValues)
{
    ScriptedWindow window;
    ScriptedWindow::AsMainWindow installed(&window);
    Carbon v;
    v.pair = OCSDicFco2;
    ASSERT_EQ(runCarbon(window, D::PCO2_ANYP, v,
                        [](QDialog& form) {
                            auto* pressure = child<QComboBox>(form, "cbPressIn");
                            // Entry 2 of a pressure box and entry 3 of a temperature box are the
                            // ones that take a number. setEditText() then changes only the line
                            // edit and leaves the entry's stored text alone, so the dialog has to
                            // read the edit text to see 250.5.
                            pressure->setCurrentIndex(2);
                            pressure->setEditText("250.5");
                            auto* temperature = child<QComboBox>(form, "cbTemp");
                            temperature->setCurrentIndex(3);
                            // The blanks around the number are deliberate input: " 4 " must be
                            // read as 4.0.
                            temperature->setEditText(" 4 ");
                            // Typing replaces no entry and adds none.
                            EXPECT_EQ(pressure->count(), 3);
                            clickOK(form);
                        }),
              1);
    EXPECT_EQ(v.inP, 250.5);
    EXPECT_EQ(v.outT, 4.0);
    EXPECT_EQ(v.inT, XCHOICE0);

    // Takes over the accepted values, so the run that is cancelled has known numbers to leave
    // unchanged.
    Carbon refused = v;
    bool stayedOpen = false;
    ASSERT_EQ(runCarbon(window, D::PCO2_ANYP, refused,
                        [&stayedOpen](QDialog& form) {
                            bool finished = false;
                            // The signal is emitted during the click itself if OK closes the
                            // dialog, so the flag is already correct on the next line.
                            QObject::connect(&form, &QDialog::finished, [&finished] { finished = true; });
                            child<QComboBox>(form, "cbPress")->setEditText("abc");
                            clickOK(form);
                            // Must be read before Cancel is pressed, because cancelling emits
                            // finished as well and would set the flag. Cancel also has to be
                            // pressed in this script, while the local flag the connection refers
                            // to still exists.
                            stayedOpen = !finished;
                            child<QPushButton>(form, "pbCancel")->click();
                        }),
              0);
    EXPECT_TRUE(stayedOpen);
    // Comparing the whole list also proves that the warning came up just once and that the
    // accepted run before it raised none.
    EXPECT_EQ(window.boxes,
              QStringList {"Carbon Parameter Settings: Please enter the pressure or temperature as a number. (2)"});
    // Cancel wrote nothing.
    EXPECT_EQ(refused.outP, v.outP);
    EXPECT_EQ(refused.inP, 250.5);
}

namespace {

// Four stored variables and one derived one (32000).
struct SourceCollection
{
    SourceCollection() : collection(dir.filePath(QStringLiteral("sources.qel")))
    {
        auto* storage = new testcoll::FakeStorage(testcoll::stationMetaVars(),
                                                  {{"Depth", "m", V::BASIC, 1, V::FLOAT},
                                                   {"Oxygen", "umol/kg", V::BASIC, 1, V::FLOAT},
                                                   {"Oxygen CTD", "ml/l", V::BASIC, 2, V::FLOAT},
                                                   {"Oxygen Winkler", "umol/kg", V::BASIC, 3, V::FLOAT}});
        storage->markOpen();
        collection.setCollection(storage);
        collection.allocMembers();
        QEL::Status status = QEL::NoErr;
        QString message;
        // The derived variable is an expression of stored variable 1 with 4 digits, a number no
        // stored variable has, so the digits in the dialog show where they came from.
        set.appendVar(new RDrvdVariable(status, message, &collection, "Oxygen Sum", "umol/kg", D::EXPRESSION, 4, {1},
                                        {}, {}, {QString(), "x1"}, nullptr),
                      QEL::missINT32);
        collection.setDerivedVarSet(&set);
    }
    // The set is declared after the collection and is therefore destroyed before it. Detaching it
    // here keeps the collection from holding a pointer to a destroyed set during its own
    // destruction.
    ~SourceCollection() { collection.setDerivedVarSet(nullptr); }

    // Declared first because the collection's constructor argument is a path inside it, and so
    // that the directory is removed only after the collection has gone.
    QTemporaryDir dir;
    RCollection collection;
    RDrvdVarSet set;
};

// The definition the dialog edits, with its lists running parallel to ids. For n sources, iParams
// holds n conversion codes followed by the mode, and fParams holds n factors followed by n
// offsets. With three sources, the second one has its factor at fParams[1] and its offset at
// fParams[4].
struct Definition
{
    QString name;
    QString units;
    int decimals = 0;
    QVector<int> ids;
    QVector<int> iParams;
    QVector<double> fParams;
};

// Looks up the code of a conversion by its place in the table, so the tests need not assume that
// codes equal indexes or have fixed values.
int code(int index)
{
    return aggregatedVarConversionInfos.at(index).code;
}

// Works like runCarbon, on the fields of d. The limit is -1 where the list of sources may be
// edited and 1 where the dialog is held to a single source.
int runAggregate(ScriptedWindow& window, SourceCollection& data, Definition& d, int limit,
                 const std::function<void(QDialog&)>& steps)
{
    window.dialogScripts["DlgAggregatedVar"] << [&steps](QDialog& form) {
        steps(form);
        return false;
    };
    DlgAggregatedVar dialog(nullptr, "Aggregated Variable", &data.collection, &d.name, &d.units, &d.decimals, &d.ids,
                            &d.iParams, &d.fParams, limit);
    return dialog.exec();
}

// Joins variable and conversion of each table row, as in "Oxygen [umol/kg] | " plus the
// conversion's label. Outer blanks of the variable's cell are trimmed, so its padding does not
// matter to the comparison.
QStringList rows(QDialog& form)
{
    auto* table = child<QTableWidget>(form, "tblInpVars");
    QStringList texts;
    for (int row = 0; row < table->rowCount(); ++row)
        texts << table->item(row, 0)->text().trimmed() + " | " + table->item(row, 1)->text();
    return texts;
}

// The choice of a variable: the row among the offered ones (their texts go to offered when
// given); then the conversion of that index of the list.
void answerAdd(ScriptedWindow& window, int row, int conversion, QStringList* offered = nullptr)
{
    // Row and pointer are captured by value, as this script runs long after answerAdd has
    // returned. The list that offered points to must live until the run is over.
    window.dialogScripts["DlgSelectItem"] << [row, offered](QDialog& form) {
        auto* list = form.findChild<QListWidget*>();
        if (offered) {
            EXPECT_EQ(form.windowTitle(), "Aggregated Variable: Add Variable");
            for (int i = 0; i < list->count(); ++i)
                *offered << list->item(i)->text();
        }
        static_cast<DlgSelectItem&>(form).setCurrentRow(row);
        ScriptedWindow::clickButton(form, "OK");
        return false;
    };
    // Adding a variable opens a second dialog, Qt's own input dialog, for the conversion. Every
    // press of pbAdd therefore uses up one script of each kind, in the order they were queued.
    window.standardScripts << [conversion](QDialog& form) {
        auto& input = static_cast<QInputDialog&>(form);
        // The index is turned into the text of the offered item, because the input dialog is set
        // by text.
        input.setTextValue(input.comboBoxItems().at(conversion));
        input.accept();
    };
}

} // namespace

TEST(AggregatedVarDialog, WritesBackWhatItShows)
{
    ScriptedWindow window;
    ScriptedWindow::AsMainWindow installed(&window);
    SourceCollection data;
    // The first, second and last entries of the conversion table, so both of its ends are covered.
    const int c0 = code(0), c1 = code(1), c2 = code(aggregatedVarConversionInfos.size() - 1);
    // Three codes and then mode 2, which the dialog shows as "Median"; three factors and then
    // three offsets. "Oxygen CTD" (id 2) thus has the factor 44.66 and the offset 0.5.
    Definition d {"Oxygen (all)", "umol/kg", 2, {1, 2, 3}, {c0, c1, c2, 2}, {1.0, 44.66, 1.0, 0.0, 0.5, -0.25}};
    const Definition given = d;
    QStringList shown;
    QString mode;
    ASSERT_EQ(runAggregate(window, data, d, -1,
                           [&](QDialog& form) {
                               shown = rows(form);
                               mode = child<QComboBox>(form, "cbMode")->currentText();
                               EXPECT_EQ(form.windowTitle(), "Aggregated Variable");
                               grab(form, "aggregated");
                               child<QPushButton>(form, "okButton")->click();
                           }),
              1);
    EXPECT_EQ(mode, "Median");
    EXPECT_EQ(shown,
              QStringList({"Oxygen [umol/kg] | " + DlgAggregatedVar::conversionLabel(c0),
                           "Oxygen CTD [ml/l] | " + DlgAggregatedVar::conversionLabel(c1),
                           "Oxygen Winkler [umol/kg] | " + DlgAggregatedVar::conversionLabel(c2)}));
    EXPECT_EQ(d.ids, given.ids);
    EXPECT_EQ(d.iParams, given.iParams);
    EXPECT_EQ(d.fParams, given.fParams);
    EXPECT_EQ(d.name, given.name);
    // A code that is not in the table gives an empty label.
    EXPECT_EQ(DlgAggregatedVar::conversionLabel(-12345), QString());
}

// Moving an entry takes its conversion, factor and offset along; the buttons stop at the ends.
TEST(AggregatedVarDialog, OrderingMovesWholeEntries)
{
    ScriptedWindow window;
    ScriptedWindow::AsMainWindow installed(&window);
    SourceCollection data;
    const int c0 = code(0), c1 = code(1);
    // Each factor equals the id of its source and each offset is ten times that, and only source 2
    // uses c1, so a value left behind by a move is seen at once. Moving row 2 up gives ids 1, 3, 2
    // with factors 1, 3, 2 and offsets 10, 30, 20.
    Definition d {"O", "umol/kg", 2, {1, 2, 3}, {c0, c1, c0, 1}, {1.0, 2.0, 3.0, 10.0, 20.0, 30.0}};
    struct
    {
        const char* what;
        int row;
        const char* button;
        QVector<int> ids;
        QVector<double> fParams;
    } cases[] = {
        {"up", 2, "upButton", {1, 3, 2}, {1.0, 3.0, 2.0, 10.0, 30.0, 20.0}},
        {"down", 0, "downButton", {2, 1, 3}, {2.0, 1.0, 3.0, 20.0, 10.0, 30.0}},
        {"top", 2, "topButton", {3, 1, 2}, {3.0, 1.0, 2.0, 30.0, 10.0, 20.0}},
        {"bottom", 0, "bottomButton", {2, 3, 1}, {2.0, 3.0, 1.0, 20.0, 30.0, 10.0}},
    };
    for (const auto& k : cases) {
        Definition run = d;
        ASSERT_EQ(runAggregate(window, data, run, -1,
                               [&k](QDialog& form) {
                                   auto* table = child<QTableWidget>(form, "tblInpVars");
                                   // Nothing is selected when the dialog opens, so there is
                                   // nothing to delete yet.
                                   EXPECT_FALSE(child<QPushButton>(form, "pbDelete")->isEnabled());
                                   // Selects the first and then the last row to check the limits
                                   // of the move buttons, before the row of the case is selected
                                   // and moved.
                                   table->selectRow(0);
                                   EXPECT_FALSE(child<QPushButton>(form, "upButton")->isEnabled());
                                   EXPECT_FALSE(child<QPushButton>(form, "topButton")->isEnabled());
                                   EXPECT_TRUE(child<QPushButton>(form, "downButton")->isEnabled());
                                   table->selectRow(2);
                                   EXPECT_FALSE(child<QPushButton>(form, "downButton")->isEnabled());
                                   EXPECT_FALSE(child<QPushButton>(form, "bottomButton")->isEnabled());
                                   table->selectRow(k.row);
                                   child<QPushButton>(form, k.button)->click();
                                   child<QPushButton>(form, "okButton")->click();
                               }),
                  1)
            << k.what;
        EXPECT_EQ(run.ids, k.ids) << k.what;
        EXPECT_EQ(run.fParams, k.fParams) << k.what;
        // Builds the expected codes from the new order of the ids. The mode is not part of any
        // entry and must stay last: after "up" the list is c0, c0, c1, 1.
        QVector<int> codes;
        for (int id : k.ids)
            codes << (id == 2 ? c1 : c0);
        codes << 1;
        EXPECT_EQ(run.iParams, codes) << k.what;
    }
}

TEST(AggregatedVarDialog, AddDeleteAndEmptyList)
{
    ScriptedWindow window;
    ScriptedWindow::AsMainWindow installed(&window);
    SourceCollection data;
    // The first variable fills the empty label and units and always the digits.
    Definition d {"", "", 7, {}, {}, {}};
    QStringList offered;
    // Both answers are queued before the run, for the two presses of pbAdd below. Row 4 is the
    // derived variable, listed after the four stored ones, and row 1 is "Oxygen".
    answerAdd(window, 4, 0, &offered);
    answerAdd(window, 1, 0);
    ASSERT_EQ(runAggregate(window, data, d, -1,
                           [](QDialog& form) {
                               child<QPushButton>(form, "pbAdd")->click();
                               EXPECT_EQ(child<QLineEdit>(form, "leLabel")->text(), "Aggregated Oxygen Sum");
                               EXPECT_EQ(child<QLineEdit>(form, "leUnits")->text(), "umol/kg");
                               EXPECT_EQ(child<QSpinBox>(form, "sbDigits")->value(), 4);
                               child<QPushButton>(form, "pbAdd")->click();
                               EXPECT_EQ(rows(form).size(), 2);
                               child<QPushButton>(form, "okButton")->click();
                           }),
              1);
    EXPECT_EQ(offered.size(), 5);
    EXPECT_TRUE(offered.at(4).endsWith("Oxygen Sum [umol/kg]")) << offered.at(4).toStdString();
    EXPECT_EQ(d.ids, QVector<int>({32000, 1}));
    // The second variable has 1 digit, yet the result keeps the 4 digits of the first: only the
    // variable that starts the list sets them.
    EXPECT_EQ(d.decimals, 4);
    const CNVINFO& first = aggregatedVarConversionInfos.at(0);
    // Both sources use the first conversion and take its factor and offset from the table, again
    // with all factors before all offsets.
    EXPECT_EQ(d.fParams, QVector<double>({first.factor, first.factor, first.offset, first.offset}));

    // Set label and units stay; the digits follow the variable.
    Definition named {"Mine", "ml/l", 7, {}, {}, {}};
    answerAdd(window, 2, 0);
    ASSERT_EQ(runAggregate(window, data, named, -1,
                           [](QDialog& form) {
                               child<QPushButton>(form, "pbAdd")->click();
                               child<QPushButton>(form, "okButton")->click();
                           }),
              1);
    EXPECT_EQ(named.name, "Mine");
    EXPECT_EQ(named.units, "ml/l");
    // The 2 digits of "Oxygen CTD" have replaced the 7 given, although label and units were kept.
    EXPECT_EQ(named.decimals, 2);

    // Deleting the only row leaves nothing to deliver: OK acts as Cancel.
    Definition one {"O", "u", 1, {1}, {code(0), 0}, {1.0, 0.0}};
    const Definition before = one;
    EXPECT_EQ(runAggregate(window, data, one, -1,
                           [](QDialog& form) {
                               // The row has to be selected first, since pbDelete is disabled
                               // without a selection.
                               child<QTableWidget>(form, "tblInpVars")->selectRow(0);
                               child<QPushButton>(form, "pbDelete")->click();
                               EXPECT_EQ(rows(form), QStringList());
                               child<QPushButton>(form, "okButton")->click();
                           }),
              0);
    // The definition still holds its source, so a caller that sees the result 0 can go on using
    // the old one.
    EXPECT_EQ(one.ids, before.ids);
    EXPECT_EQ(one.fParams, before.fParams);
}

// A converted variable keeps its one source: only its conversion and labels are offered, and the
// mode is written all the same.
TEST(AggregatedVarDialog, SingleSourceHidesTheListControls)
{
    ScriptedWindow window;
    ScriptedWindow::AsMainWindow installed(&window);
    SourceCollection data;
    Definition d {"Converted", "umol/kg", 2, {2}, {code(0), 1}, {1.0, 0.0}};
    ASSERT_EQ(
        runAggregate(
            window, data, d, 1,
            [](QDialog& form) {
                // With a limit of 1 there is nothing to add, remove or reorder, so these buttons
                // are hidden, not just disabled.
                for (const char* name : {"pbAdd", "pbDelete", "topButton", "upButton", "downButton", "bottomButton"})
                    EXPECT_TRUE(child<QPushButton>(form, name)->isHidden()) << name;
                EXPECT_TRUE(child<QComboBox>(form, "cbMode")->isHidden());
                EXPECT_FALSE(child<QPushButton>(form, "pbConversion")->isHidden());
                grab(form, "converted");
                child<QPushButton>(form, "okButton")->click();
            }),
        1);
    // The mode 1 follows the single code even though its box was hidden, so the layout of iParams
    // is the same as for a list of several sources.
    EXPECT_EQ(d.iParams, QVector<int>({code(0), 1}));
    EXPECT_EQ(d.ids, QVector<int>({2}));
}
