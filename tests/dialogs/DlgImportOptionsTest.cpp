/*
 * Drives the import options dialog over a prepared target and checks the connectors it leaves in
 * dataMap, the import mode and the flag for looking up existing stations. run hands the dialog the
 * fixture's own containers and plays the given steps on it, so the effects can be read both during
 * the steps and afterwards. Scripts for dialogs opened from it, such as the conversion question,
 * have to be queued before run. dataMap is keyed by target row, and its connectors point to the
 * variables in dataClones, which follow the rows of the source list.
 */
#include "dialogs/import/DlgImportOptions.h"

#include "dialogs/variables/DlgIdentifyVar.h"

#include <QCheckBox>
#include <QComboBox>
#include <QInputDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>

#include <functional>

#include "ImportAssociation.h"

using namespace association;

namespace {

// Five import variables, the third used by a meta connector, over a target of four data variables.
struct Options : Target
{
    explicit Options(int stations = 0, int action = RImporter::SpreadsheetAction) : Target(stations, action)
    {
        // Latitude is taken by the meta connector and left out of the source list, so later rows
        // move up: oxygen is source row 2 although it is at index 3 here, and the time is row 3.
        sources << importVar("Depth", "m") << importVar("Temperature", "degC") << importVar("Latitude", "degrees_north", V::METALATITUDE)
                << importVar("Oxygen", "ml/l") << importVar("time_ISO8601", "", V::BASIC, V::TEXT);
        metaMap.insert(4, new RVarConnector(sources.at(2), CnvIdentity, 1.0, 0.0, RDateTime(), QString()));
    }
    // The steps answer the dialog; without OK or Cancel it is rejected.
    int run(const std::function<void(QDialog&)>& steps, bool* flag = nullptr, bool sdn = false)
    {
        window.dialogScripts["DlgImportOptions"] << [&](QDialog& form) {
            steps(form);
            return false;
        };
        // A null flag is allowed and means that the caller has no station check to report back.
        DlgImportOptions dialog(&window, importer.get(), &sources, info.get(), &metaMap, &dataClones, &dataMap, flag,
                                sdn);
        return dialog.exec();
    }
    // The conversion question answered with the entry of that name.
    void chooseConversion(const QString& name, QString* asked = nullptr)
    {
        // Captured by value because the script runs after this function has returned. The asked
        // pointer is copied as well, so the string behind it must live until run is over.
        window.standardScripts << [=](QDialog& dialog) {
            auto* input = qobject_cast<QInputDialog*>(&dialog);
            ASSERT_TRUE(input);
            if (asked)
                *asked = input->labelText();
            input->setTextValue(name);
            input->accept();
        };
    }
    // For equal keys Qt returns the value inserted last first, so first() is the newest connector
    // of a target.
    QList<RVarConnector*> under(int key) const { return dataMap.values(key); }
};

QStringList comboItems(QDialog& form)
{
    QStringList items;
    auto* combo = child<QComboBox>(form, "modeCombo");
    for (int i = 0; i < combo->count(); ++i)
        items << combo->itemText(i);
    return items;
}

// The order matches the numeric values of the import modes, which is why tests compare the combo
// index with the mode. mid(0, 1) leaves the Add entry alone.
const QStringList allModes = {"Add / Replace Station Data", "Merge Data (selected variables)",
                              "Update Data (selected variables)"};

} // namespace

TEST(DlgImportOptions, RowsAutomaticAssociationAndUndoAll)
{
    Options o;
    bool flag = false;
    EXPECT_EQ(o.run(
                  [&](QDialog& form) {
                      EXPECT_EQ(form.windowTitle(), "Import Options");
                      EXPECT_EQ(form.size(), QSize(700, 620));
                      // Opening the dialog already pairs variables that match: depth, temperature
                      // and time. Oxygen finds no partner and salinity no source.
                      EXPECT_EQ(rows(form, "sourceList"),
                                QStringList({"*    1: Depth [m]", "*    2: Temperature [degC]", "     3: Oxygen [ml/l]",
                                             "*    4: time_ISO8601"}));
                      EXPECT_EQ(rows(form, "targetList"), QStringList({"* Depth [m]", "* Temperature [degC]",
                                                                       "  Salinity [psu]", "* time_ISO8601"}));
                      EXPECT_EQ(text(form, "sourceCountLabel"), "3 of 4 variables used");
                      EXPECT_EQ(text(form, "targetCountLabel"), "3 of 4 variables associated");
                      // Source row 0 is current and shows its target; nothing more can go there.
                      EXPECT_EQ(current(form, "sourceList"), 0);
                      EXPECT_EQ(current(form, "targetList"), 0);
                      // One digit per button: associate and convert, then set default, then undo.
                      // Here only undo is available, as the current pair is already connected.
                      EXPECT_EQ(buttonStates(form), "0001");
                      EXPECT_TRUE(enabled(form, "okButton"));

                      click(form, "undoAllButton");
                      for (const char* list : {"sourceList", "targetList"})
                          for (const QString& row : rows(form, list))
                              EXPECT_EQ(row.at(0), ' ') << row.toStdString();
                      EXPECT_EQ(text(form, "sourceCountLabel"), "0 of 4 variables used");
                      EXPECT_EQ(text(form, "targetCountLabel"), "0 of 4 variables associated");
                      EXPECT_FALSE(enabled(form, "okButton"));
                      // Undo all empties the map at once; it does not wait for OK.
                      EXPECT_TRUE(o.dataMap.isEmpty());

                      // Another target does not free OK; the primary one does.
                      select(form, "sourceList", 1);
                      select(form, "targetList", 1);
                      click(form, "associateButton");
                      EXPECT_FALSE(enabled(form, "okButton"));
                      select(form, "sourceList", 0);
                      select(form, "targetList", 0);
                      click(form, "associateButton");
                      EXPECT_TRUE(enabled(form, "okButton"));
                      click(form, "okButton");
                  },
                  &flag),
              QDialog::Accepted);
    // Four variables were offered but only two connected again, so time has a clone and no
    // connector.
    ASSERT_EQ(o.dataClones.size(), 4);
    EXPECT_EQ(o.dataMap.size(), 2);
    EXPECT_EQ(o.dataMap.value(0)->importVariable(), o.dataClones.at(0));
    EXPECT_EQ(o.dataMap.value(1)->importVariable(), o.dataClones.at(1));
    EXPECT_EQ(o.importer->importMode(), RImporter::ADD);
}

TEST(DlgImportOptions, EmptySourceListReadsAllOfNone)
{
    Options o;
    // The connectors go first because one of them points to a source variable that is deleted
    // next.
    RImporter::deleteTemplateConnectors(nullptr, &o.metaMap);
    qDeleteAll(o.sources);
    // qDeleteAll frees the objects but leaves their pointers in the list, so it has to be cleared
    // before the dialog reads it.
    o.sources.clear();
    o.run([&](QDialog& form) {
        // The label switches to its "All" form when used and total are equal, which is also true
        // of zero and zero.
        EXPECT_EQ(text(form, "sourceCountLabel"), "All 0 variables used");
        EXPECT_EQ(text(form, "targetCountLabel"), "0 of 4 variables associated");
        EXPECT_FALSE(enabled(form, "okButton"));
        EXPECT_EQ(current(form, "sourceList"), -1);
    });
}

TEST(DlgImportOptions, ModesFollowTheTargetAndTheVocabulary)
{
    const struct
    {
        int stations;
        bool sdn;
        // The mode the importer has before the dialog opens. One that the target does not offer
        // falls back to ADD: MERGE with no stations, or UPDATE with a vocabulary-coded import.
        RImporter::ImportMode held;
        QStringList items;
        RImporter::ImportMode stored;
    } cases[] = {
        {0, false, RImporter::ADD, allModes.mid(0, 1), RImporter::ADD},
        {0, false, RImporter::MERGE, allModes.mid(0, 1), RImporter::ADD},
        {2, true, RImporter::UPDATE, allModes.mid(0, 1), RImporter::ADD},
        {2, false, RImporter::UPDATE, allModes, RImporter::UPDATE},
    };
    for (const auto& c : cases) {
        // Puts both inputs into one number: two stations give 20, or 21 with the vocabulary.
        SCOPED_TRACE(c.stations * 10 + c.sdn);
        Options o(c.stations);
        o.importer->setImportMode(c.held);
        bool flag = false;
        o.run(
            [&](QDialog& form) {
                EXPECT_EQ(comboItems(form), c.items);
                EXPECT_EQ(child<QComboBox>(form, "modeCombo")->currentIndex(), int(c.stored));
                // Updating looks for the existing stations whatever the caller said.
                EXPECT_EQ(child<QCheckBox>(form, "checkStationsBox")->isChecked(), c.stored != RImporter::ADD);
                click(form, "okButton");
            },
            &flag, c.sdn);
        EXPECT_EQ(o.importer->importMode(), c.stored);
        EXPECT_EQ(flag, c.stored != RImporter::ADD);
    }

    Options o(2);
    bool flag = false;
    o.run(
        [&](QDialog& form) {
            auto* combo = child<QComboBox>(form, "modeCombo");
            auto* box = child<QCheckBox>(form, "checkStationsBox");
            EXPECT_FALSE(box->isChecked());
            EXPECT_TRUE(box->isEnabled());
            EXPECT_FALSE(enabled(form, "matchingCriteriaButton"));
            // Merging needs the existing stations, so the box is checked and locked. Going back to
            // Add unlocks it but leaves it checked, and OK therefore reports true although the
            // flag began as false.
            combo->setCurrentIndex(1);
            EXPECT_TRUE(box->isChecked());
            EXPECT_FALSE(box->isEnabled());
            EXPECT_TRUE(enabled(form, "matchingCriteriaButton"));
            combo->setCurrentIndex(0);
            EXPECT_TRUE(box->isChecked());
            EXPECT_TRUE(box->isEnabled());
            click(form, "okButton");
        },
        &flag);
    EXPECT_TRUE(flag);
    EXPECT_EQ(o.importer->importMode(), RImporter::ADD);
}

TEST(DlgImportOptions, MatchingButtonFollowsTheBoxUnlessVocabularyCoded)
{
    for (bool sdn : {false, true}) {
        SCOPED_TRACE(sdn);
        Options o;
        bool flag = true;
        o.run(
            [&](QDialog& form) {
                auto* box = child<QCheckBox>(form, "checkStationsBox");
                EXPECT_TRUE(box->isChecked());
                EXPECT_TRUE(enabled(form, "matchingCriteriaButton"));
                box->setChecked(false);
                EXPECT_FALSE(enabled(form, "matchingCriteriaButton"));
                box->setChecked(true);
                // With a vocabulary-coded import the button is enabled at the start, but checking
                // the box again does not bring it back.
                EXPECT_EQ(enabled(form, "matchingCriteriaButton"), !sdn);
                // Leaves the box different from the flag, so that the flag staying true shows
                // Cancel discarding the edit.
                box->setChecked(false);
                click(form, "cancelButton");
            },
            &flag, sdn);
        // Cancel leaves the flag and the mode alone.
        EXPECT_TRUE(flag);
    }
    // Without a flag nothing is checked, and OK writes nowhere.
    Options o;
    EXPECT_EQ(o.run([&](QDialog& form) {
        EXPECT_FALSE(child<QCheckBox>(form, "checkStationsBox")->isChecked());
        EXPECT_FALSE(enabled(form, "matchingCriteriaButton"));
        click(form, "okButton");
    }),
              QDialog::Accepted);
}

TEST(DlgImportOptions, MatchingCriteriaGetTheSampleMatcherOnlyForMergeAndUpdate)
{
    Options o(2);
    QList<int> pages;
    // One script per opening: the criteria dialog is opened once in Add mode and once in Merge
    // mode.
    for (int i = 0; i < 2; ++i)
        o.window.dialogScripts["DlgMatchingCriteria"] << [&](QDialog& form) {
            pages << child<QTabWidget>(form, "tabWidget")->count();
            return false;
        };
    // True, so the box starts checked and the criteria button can be clicked while the mode is
    // still Add.
    bool flag = true;
    o.run(
        [&](QDialog& form) {
            click(form, "matchingCriteriaButton");
            child<QComboBox>(form, "modeCombo")->setCurrentIndex(1);
            click(form, "matchingCriteriaButton");
            click(form, "okButton");
        },
        &flag);
    // One page in Add mode; merging adds a second page for matching samples.
    EXPECT_EQ(pages, QList<int>({1, 2}));
    EXPECT_EQ(o.importer->importMode(), RImporter::MERGE);
}

TEST(DlgImportOptions, PotentialTemperatureNeedsThreeKeyVariables)
{
    for (bool available : {true, false}) {
        SCOPED_TRACE(available);
        Options o;
        QStringList titles;
        // Three scripts are queued in both rounds, but the first "not available" answer ends the
        // conversion, so that round uses only one of them.
        for (int i = 0; i < 3; ++i)
            o.window.dialogScripts["DlgIdentifyVar"] << [&, available](QDialog& form) {
                titles << form.windowTitle();
                if (!available) {
                    click(form, "notAvailableButton");
                    return false;
                }
                // The cast gives access to the dialog's own row setter, which QDialog does not
                // have.
                static_cast<DlgIdentifyVar&>(form).setCurrentRow(0);
                click(form, "okButton");
                return false;
            };
        // Has to equal the text of the entry offered for this pair of variables.
        o.chooseConversion("Potential Temperature [degrees_C] >> in situ Temperature [degrees_C]");
        o.run([&](QDialog& form) {
            // A fed target shows its source: the target first.
            select(form, "targetList", 1);
            select(form, "sourceList", 2);
            EXPECT_EQ(buttonStates(form), "1100");
            click(form, "convertButton");
            click(form, "okButton");
        });
        QStringList expected;
        for (int i = 0; i < (available ? 3 : 1); ++i)
            expected << "Setting up Conversion";
        EXPECT_EQ(titles, expected);
        const QList<RVarConnector*> fed = o.under(1);
        // Temperature keeps its automatic connector and gains the converted one, which comes first
        // as the newest. When the conversion is given up only the automatic identity connector is
        // left.
        ASSERT_EQ(fed.size(), available ? 2 : 1);
        EXPECT_EQ(fed.first()->conversionType(), available ? CnvPotentialToInSituTemperature : CnvIdentity);
    }
}

TEST(DlgImportOptions, GeneralLinearTransformationAsksFactorAndOffset)
{
    const struct
    {
        bool confirmed;
        // Salinity has no source at the start, so the count is 1 when factor and offset are
        // confirmed and 0 when they are cancelled.
        int connectors;
    } cases[] = {{true, 1}, {false, 0}};
    for (const auto& c : cases) {
        Options o;
        QString asked;
        QString title;
        o.chooseConversion("General Linear Transformation", &asked);
        o.window.dialogScripts["DlgLinearConversion"] << [&](QDialog& form) {
            title = form.windowTitle();
            child<QLineEdit>(form, "factorEdit")->setText("2");
            child<QLineEdit>(form, "offsetEdit")->setText("5");
            click(form, c.confirmed ? "okButton" : "cancelButton");
            return false;
        };
        o.run([&](QDialog& form) {
            select(form, "sourceList", 2);
            // Salinity has no source to jump to, so source row 2 stays current and the order of
            // these two selections does no harm.
            select(form, "targetList", 2);
            click(form, "convertButton");
            click(form, "okButton");
        });
        EXPECT_EQ(asked, "Select suitable conversion for\n\n    Oxygen [ml/l] >> Salinity [psu]\n ");
        EXPECT_EQ(title, "Oxygen [ml/l] >> Salinity [psu]");
        ASSERT_EQ(o.under(2).size(), c.connectors);
        if (c.connectors) {
            const RVarConnector* made = o.under(2).first();
            EXPECT_EQ(made->conversionType(), CnvGeneralLinear);
            EXPECT_EQ(made->factor(), 2.0);
            EXPECT_EQ(made->offset(), 5.0);
            // Index 2 among the clones is oxygen, since latitude is not among them.
            EXPECT_EQ(made->importVariable(), o.dataClones.at(2));
        }
    }
}

TEST(DlgImportOptions, TwoSourcesOnOneTargetUndoTheLastOnly)
{
    Options o;
    o.run([&](QDialog& form) {
        select(form, "sourceList", 2);
        select(form, "targetList", 0);
        // Depth is fed by source 1 already; a target may take a second source.
        EXPECT_EQ(buttonStates(form), "1100");
        click(form, "associateButton");
        EXPECT_EQ(rows(form, "sourceList").at(2), "*    3: Oxygen [ml/l]");
        // Leaves depth and comes back to it, so that the list has to look up the source again. It
        // shows row 2, the one connected last, and not row 0.
        select(form, "targetList", 1);
        EXPECT_EQ(current(form, "sourceList"), 1);
        select(form, "targetList", 0);
        EXPECT_EQ(current(form, "sourceList"), 2);
        EXPECT_EQ(buttonStates(form), "0001");
        // Removes the current pair only. Depth keeps its star because its first source still feeds
        // it.
        click(form, "undoButton");
        // The earlier source shows at once.
        EXPECT_EQ(current(form, "sourceList"), 0);
        EXPECT_EQ(rows(form, "sourceList").at(2), "     3: Oxygen [ml/l]");
        EXPECT_EQ(rows(form, "targetList").at(0), "* Depth [m]");
        click(form, "okButton");
    });
    const QList<RVarConnector*> fed = o.under(0);
    // Checks the map as well as the display: the connector that is left is the automatic one from
    // depth.
    ASSERT_EQ(fed.size(), 1);
    EXPECT_EQ(fed.first()->importVariable(), o.dataClones.at(0));
}

TEST(DlgImportOptions, DefaultsReplaceTheOldAndKeepItOnCancel)
{
    Options o;
    struct Answer
    {
        QString text;
        bool confirm;
    };
    // Three rounds on salinity: 35 is confirmed, 36 is cancelled and an empty text is confirmed.
    const QList<Answer> answers = {{"35", true}, {"36", false}, {"", true}};
    QStringList seen;
    for (const Answer& a : answers)
        o.window.dialogScripts["TextQuery"] << [&seen, a](QDialog& form) {
            auto* edit = form.findChild<QLineEdit*>();
            seen << form.windowTitle() + " | " + form.findChild<QLabel*>()->text() + " | " + edit->text();
            edit->setText(a.text);
            // The returned value answers the query: true confirms the text, false cancels it.
            return a.confirm;
        };
    QStringList values;
    o.run([&](QDialog& form) {
        select(form, "targetList", 2);
        // The current source feeds depth already.
        EXPECT_EQ(buttonStates(form), "0010");
        for (int i = 0; i < answers.size(); ++i) {
            click(form, "setDefaultButton");
            const QList<RVarConnector*> fed = o.under(2);
            // A new default replaces the old connector, so the count stays at one however often it
            // is set.
            EXPECT_EQ(fed.size(), 1);
            values << (fed.isEmpty() ? QString() : QString::number(fed.first()->defaultValue()));
            values << rows(form, "targetList").at(2).left(1);
        }
        EXPECT_EQ(text(form, "targetCountLabel"), "All 4 variables associated");
        click(form, "okButton");
    });
    // The last entry of each line is the text the query opened with. The third round shows 35
    // again, so the cancelled 36 was not kept.
    EXPECT_EQ(seen, QStringList({"Import Settings... | Default Value Salinity [psu] | ",
                                 "Import Settings... | Default Value Salinity [psu] | 35",
                                 "Import Settings... | Default Value Salinity [psu] | 35"}));
    // Value and mark after each round. A plus marks a target filled by a default value; the empty
    // answer turns the value into -1e+10 and the mark into a star.
    EXPECT_EQ(values, QStringList({"35", "+", "35", "+", "-1e+10", "*"}));
    EXPECT_TRUE(o.under(2).first()->defaultText().isEmpty());
    // A default connector has no source variable, so code that walks the map must expect a null
    // here.
    EXPECT_FALSE(o.under(2).first()->importVariable());
}

TEST(DlgImportOptions, CollectionImportCopiesIsoTimesUnconverted)
{
    // The same ISO time pair is connected automatically in both cases, and only the action
    // differs. A spreadsheet import converts the text to a date and time, while a collection
    // import takes the value over as it is.
    const struct
    {
        int action;
        ConversionType conversion;
    } cases[] = {{RImporter::CollectionAction, CnvIdentity}, {RImporter::SpreadsheetAction, CnvIsoDateTime}};
    for (const auto& c : cases) {
        Options o(0, c.action);
        o.run([](QDialog& form) { click(form, "okButton"); });
        // Target row 3 is time_ISO8601, and OK is clicked without any selection, so this connector
        // comes from the automatic association.
        ASSERT_EQ(o.under(3).size(), 1);
        EXPECT_EQ(o.under(3).first()->conversionType(), c.conversion) << c.action;
        EXPECT_EQ(o.under(3).first()->factor(), 1.0);
        EXPECT_EQ(o.under(3).first()->offset(), 0.0);
    }
}
