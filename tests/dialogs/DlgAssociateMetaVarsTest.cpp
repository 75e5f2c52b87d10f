#include "dialogs/import/DlgAssociateMetaVars.h"

#include "dialogs/import/DlgImportOptions.h"

#include <QInputDialog>
#include <QLineEdit>
#include <QPushButton>

#include <functional>

#include "ImportAssociation.h"

using namespace association;

namespace {

// A target with the primary-variable range and bottom depth, and a file whose accession number
// and primary-variable maximum are not offered.
struct Meta : Target
{
    Meta() : Target(0)
    {
        for (QELVariable* v : RMetaVarInfoSet::primaryVarMinMaxVars())
            info->appendMetaVar(v);
        info->appendMetaVar(RMetaVarInfoSet::bottomDepthVar());
        sources << importVar("Cruise", "", V::METACRUISE, V::TEXT)
                << importVar("Accession Number", "", V::METAACCESSIONNUMBER, V::UNSIGNED_INTEGER)
                << importVar("Station", "", V::METASTATION, V::TEXT) << importVar("LATITUDE", "DEG MIN")
                << importVar("Time", "days since 1950-01-01 00:00:00")
                << importVar("PrimaryVarMax", "", V::METAPRIMVARMAX) << importVar("Depth", "m")
                << importVar("Factor", "");
        reader = std::make_unique<RFileReader>(importer.get(), dir.filePath("cast.txt"), QString());
    }
    int run(const std::function<void(QDialog&)>& steps)
    {
        window.dialogScripts["DlgAssociateMetaVars"] << [&](QDialog& form) {
            steps(form);
            return false;
        };
        DlgAssociateMetaVars dialog(&window, importer.get(), reader.get(), &sources, info.get(), &metaClones, &metaMap);
        return dialog.exec();
    }
    // The connector of the meta variable named so; null without one.
    RVarConnector* of(const QString& name) const
    {
        return metaMap.value(info->metaVars().indexOfName(name, Qt::CaseSensitive));
    }
    int conversionQuestions() const { return int(window.asked.count("QInputDialog: Conversion")); }
    std::unique_ptr<RFileReader> reader;
};

// The row whose label (after marker and number) starts so.
int rowOf(QDialog& form, const char* list, const QString& label)
{
    const QStringList texts = rows(form, list);
    for (int i = 0; i < texts.size(); ++i) {
        const int colon = texts.at(i).indexOf(": ");
        if ((colon >= 0 ? texts.at(i).mid(colon + 2) : texts.at(i).mid(2)).startsWith(label))
            return i;
    }
    ADD_FAILURE() << label.toStdString();
    return -1;
}

QString markers(QDialog& form, const char* list)
{
    QString result;
    for (const QString& row : rows(form, list))
        result += row.at(0);
    return result;
}

const QStringList dateAndTime = {"Year", "Month", "Day", "Hour", "Minute", "Second"};

} // namespace

TEST(DlgAssociateMetaVars, RowsLeaveOutRangesAndKeepFilePositions)
{
    Meta m;
    EXPECT_EQ(m.run([&](QDialog& form) {
        EXPECT_EQ(form.windowTitle(), "Meta Variable Association");
        EXPECT_EQ(form.size(), QSize(700, 400));
        EXPECT_EQ(rows(form, "targetList"),
                  QStringList({"* Cruise", "* Station", "  Type", "  Longitude [degrees_east]",
                               "* Latitude [degrees_north]", "  Year", "  Month", "  Day", "  Hour", "  Minute",
                               "  Second", "  Bot. Depth [m]"}));
        EXPECT_EQ(rows(form, "sourceList"),
                  QStringList({"*    1: Cruise", "*    3: Station", "*    4: LATITUDE [DEG MIN]",
                               "     5: Time [days since 1950-01-01 00:00:00]", "     7: Depth [m]", "     8: Factor"}));
        EXPECT_EQ(text(form, "sourceCountLabel"), "3 of 6 variables used");
        EXPECT_EQ(text(form, "targetCountLabel"), "3 of 12 variables associated");
        // Longitude is neither fed nor given a default.
        EXPECT_FALSE(enabled(form, "okButton"));
        // Source row 0 is current and shows the cruise.
        EXPECT_EQ(current(form, "targetList"), 0);
        EXPECT_EQ(buttonStates(form), "0001");
        click(form, "cancelButton");
    }),
              QDialog::Rejected);
    EXPECT_EQ(m.metaClones.size(), 6);
    EXPECT_EQ(m.of("Latitude")->conversionType(), CnvLatitudeDegMin);
}

TEST(DlgAssociateMetaVars, RelativeTimeFeedsSixPartsWithoutAQuestion)
{
    Meta m;
    m.run([&](QDialog& form) {
        select(form, "sourceList", rowOf(form, "sourceList", "Time"));
        EXPECT_EQ(markers(form, "targetList"), "**  *       ");
        select(form, "targetList", rowOf(form, "targetList", "Year"));
        EXPECT_EQ(buttonStates(form), "1110");
        click(form, "convertButton");
        EXPECT_EQ(markers(form, "targetList"), "**  ******* ");
        EXPECT_EQ(buttonStates(form), "0001");
        for (const QString& part : dateAndTime) {
            const RVarConnector* c = m.of(part);
            ASSERT_TRUE(c) << part.toStdString();
            EXPECT_EQ(c->conversionType(), CnvDaysSince);
            EXPECT_EQ(c->referenceDateTime().year, 1950);
            EXPECT_EQ(c->importVariable(), m.metaClones.at(3));
        }
        // Undo from another target clears all six.
        select(form, "targetList", rowOf(form, "targetList", "Second"));
        click(form, "undoButton");
        EXPECT_EQ(markers(form, "targetList"), "**  *       ");
        click(form, "cancelButton");
    });
    EXPECT_EQ(m.conversionQuestions(), 0);
}

TEST(DlgAssociateMetaVars, DegreeMinuteLatitudeTakesItsConversionUnasked)
{
    Meta m;
    m.run([&](QDialog& form) {
        select(form, "sourceList", rowOf(form, "sourceList", "LATITUDE"));
        click(form, "undoButton");
        EXPECT_FALSE(m.of("Latitude"));
        select(form, "targetList", rowOf(form, "targetList", "Latitude"));
        EXPECT_EQ(buttonStates(form), "1110");
        click(form, "convertButton");
        click(form, "cancelButton");
    });
    EXPECT_EQ(m.conversionQuestions(), 0);
    ASSERT_TRUE(m.of("Latitude"));
    EXPECT_EQ(m.of("Latitude")->conversionType(), CnvLatitudeDegMin);
}

TEST(DlgAssociateMetaVars, TextsTakeNoConversion)
{
    Meta m;
    m.run([&](QDialog& form) {
        select(form, "sourceList", rowOf(form, "sourceList", "Depth"));
        for (const char* name : {"Cruise", "Station"}) {
            // Freed of their sources, cruise and station still take no conversion.
            select(form, "targetList", rowOf(form, "targetList", "Type"));
            select(form, "targetList", rowOf(form, "targetList", name));
            click(form, "undoButton");
            select(form, "sourceList", rowOf(form, "sourceList", "Depth"));
            EXPECT_EQ(buttonStates(form), "1000") << name;
        }
        select(form, "targetList", rowOf(form, "targetList", "Type"));
        EXPECT_EQ(buttonStates(form), "1010");
        select(form, "targetList", rowOf(form, "targetList", "Bot. Depth"));
        EXPECT_EQ(buttonStates(form), "1110");
        // The source selection keeps Set Default off.
        select(form, "sourceList", rowOf(form, "sourceList", "Factor"));
        EXPECT_EQ(buttonStates(form), "1100");
        click(form, "cancelButton");
    });
}

TEST(DlgAssociateMetaVars, DefaultsKeepTheSourceOrStandAlone)
{
    Meta m;
    QStringList seen;
    for (const QString& answer : {"12.5", "7", "2001"})
        m.window.dialogScripts["TextQuery"] << [&seen, answer](QDialog& form) {
            auto* edit = form.findChild<QLineEdit*>();
            seen << form.windowTitle() + " | " + form.findChild<QLabel*>()->text() + " | " + edit->text();
            edit->setText(answer);
            return true;
        };
    // A date-time column the automatic association spreads over six parts with one connector.
    m.sources << importVar("yyyy-mm-ddThh:mm:ss", "", V::BASIC, V::TEXT);
    EXPECT_EQ(m.run([&](QDialog& form) {
        EXPECT_EQ(markers(form, "targetList"), "**  ******* ");
        select(form, "targetList", rowOf(form, "targetList", "Latitude"));
        click(form, "setDefaultButton");
        EXPECT_EQ(rows(form, "targetList").at(4).at(0), '*');
        select(form, "targetList", rowOf(form, "targetList", "Longitude"));
        EXPECT_FALSE(enabled(form, "okButton"));
        click(form, "setDefaultButton");
        EXPECT_EQ(rows(form, "targetList").at(3).at(0), '+');
        EXPECT_EQ(text(form, "targetCountLabel"), "9 of 12 variables associated");
        EXPECT_TRUE(enabled(form, "okButton"));
        // Year shares the time column's connector with five more parts; only year takes the default.
        select(form, "targetList", rowOf(form, "targetList", "Year"));
        click(form, "setDefaultButton");
        click(form, "okButton");
    }),
              QDialog::Accepted);
    EXPECT_EQ(seen, QStringList({"Default Settings | Enter default latitude [N]: | 0",
                                 "Default Settings | Enter default longitude [E]: | 0",
                                 "Default Settings | Enter default year (yyyy): | "
                                     + QString::number(QDate::currentDate().year())}));
    EXPECT_EQ(m.of("Latitude")->importVariable(), m.metaClones.at(2));
    EXPECT_EQ(m.of("Latitude")->defaultText(), "12.5");
    EXPECT_FALSE(m.of("Longitude")->importVariable());
    EXPECT_EQ(m.of("Longitude")->defaultValue(), 7.0);
    EXPECT_EQ(m.of("Year")->defaultText(), "2001");
    for (const QString& part : dateAndTime) {
        EXPECT_EQ(m.of(part)->importVariable(), m.metaClones.at(6)) << part.toStdString();
        EXPECT_EQ(m.of(part)->conversionType(), CnvIsoDateTime);
        if (part != "Year") {
            EXPECT_NE(m.of(part), m.of("Year"));
            EXPECT_TRUE(m.of(part)->defaultText().isEmpty());
        }
    }
}

TEST(DlgAssociateMetaVars, CancelledLinearConversionStartsTheNextChoiceAtTheTop)
{
    Meta m;
    QStringList presets;
    QStringList titles;
    const auto choose = [&](const QString& name) {
        m.window.standardScripts << [&presets, name](QDialog& dialog) {
            auto* input = qobject_cast<QInputDialog*>(&dialog);
            ASSERT_TRUE(input);
            presets << input->textValue();
            input->setTextValue(name);
            input->accept();
        };
    };
    const auto linear = [&](bool confirm) {
        m.window.dialogScripts["DlgLinearConversion"] << [&titles, confirm](QDialog& form) {
            titles << form.windowTitle();
            child<QLineEdit>(form, "factorEdit")->setText("0.5");
            click(form, confirm ? "okButton" : "cancelButton");
            return false;
        };
    };
    choose("General Linear Transformation");
    linear(true);
    choose("General Linear Transformation");
    linear(false);
    choose("Identity Transformation");
    m.run([&](QDialog& form) {
        const int factor = rowOf(form, "sourceList", "Factor");
        const int bottom = rowOf(form, "targetList", "Bot. Depth");
        select(form, "sourceList", factor);
        select(form, "targetList", bottom);
        click(form, "convertButton");
        ASSERT_TRUE(m.of("Bot. Depth"));
        EXPECT_EQ(m.of("Bot. Depth")->factor(), 0.5);
        EXPECT_EQ(m.of("Bot. Depth")->conversionType(), CnvGeneralLinear);
        click(form, "undoButton");
        click(form, "convertButton");
        EXPECT_FALSE(m.of("Bot. Depth"));
        click(form, "convertButton");
        EXPECT_EQ(m.of("Bot. Depth")->conversionType(), CnvIdentity);
        click(form, "cancelButton");
    });
    EXPECT_EQ(presets, QStringList({"Identity Transformation", "General Linear Transformation",
                                    "Identity Transformation"}));
    EXPECT_EQ(titles, QStringList({"Conversion Factor -> Bot. Depth [m]", "Conversion Factor -> Bot. Depth [m]"}));
}

TEST(DlgAssociateMetaVars, BrowseFileShowsTheFileRead)
{
    Meta m;
    m.run([&](QDialog& form) {
        click(form, "browseButton");
        click(form, "cancelButton");
    });
    EXPECT_EQ(m.window.viewed, QStringList({m.dir.filePath("cast.txt")}));
}

// Both dialogs own nothing: what they make is in the caller's map at once, what they remove is
// gone. Run in the sanitizer preset, a lost, doubly deleted or stale connector shows.
TEST(ImportAssociationOwnership, ButtonSequencesOverBothDialogs)
{
    // A associate, C convert, D set default, U undo, X undo all; then O(K) or C(ancel).
    const struct
    {
        const char* steps;
        bool ok;
    } sequences[] = {
        {"", true},         {"A", true},       {"AC", false},     {"CU", true},    {"DDU", true},
        {"ADUX", false},    {"UDAC", true},    {"XACDU", true},   {"CDUAX", false}, {"DUXDA", true},
        {"AAUUCCDD", true}, {"XXDD", false},   {"UCUCUC", true},
    };
    // The pairs each step works on: the first free source and a target for it.
    const auto pick = [](QDialog& form, char step, bool meta) {
        const QStringList sources = rows(form, "sourceList");
        const QStringList targets = rows(form, "targetList");
        auto first = [](const QStringList& texts, QChar marker, int from) {
            for (int i = from; i < texts.size(); ++i)
                if (texts.at(i).at(0) == marker)
                    return i;
            return -1;
        };
        if (step == 'U') {
            select(form, "sourceList", std::max(0, first(sources, '*', 0)));
            return;
        }
        if (step == 'D') {
            // A fed meta target shares its connector with the other time parts.
            select(form, "targetList", meta ? 6 : std::max(0, first(targets, ' ', 0)));
            return;
        }
        select(form, "sourceList", std::max(0, first(sources, ' ', 0)));
        select(form, "targetList", std::max(0, first(targets, ' ', meta ? 3 : 0)));
    };
    const auto play = [&](QDialog& form, const char* steps, bool ok, bool meta) {
        for (const char* s = steps; *s; ++s) {
            pick(form, *s, meta);
            const char* button = *s == 'A'   ? "associateButton"
                : *s == 'C'                  ? "convertButton"
                : *s == 'D'                  ? "setDefaultButton"
                : *s == 'U'                  ? "undoButton"
                                             : "undoAllButton";
            if (QAbstractButton* b = form.findChild<QAbstractButton*>(button))
                if (b->isEnabled())
                    b->click();
        }
        form.findChild<QAbstractButton*>(ok ? "okButton" : "cancelButton")->click();
    };
    const auto answerAll = [](ScriptedWindow& window) {
        for (int i = 0; i < 10; ++i) {
            window.standardScripts << [i](QDialog& dialog) {
                auto* input = qobject_cast<QInputDialog*>(&dialog);
                if (input) {
                    input->setTextValue(input->comboBoxItems().value(i % 2 ? 1 : input->comboBoxItems().size() - 1));
                    input->accept();
                }
            };
            window.dialogScripts["DlgLinearConversion"] << [i](QDialog& form) {
                form.findChild<QAbstractButton*>(i % 3 ? "okButton" : "cancelButton")->click();
                return false;
            };
            window.dialogScripts["TextQuery"] << [i](QDialog& form) {
                form.findChild<QLineEdit*>()->setText(i % 2 ? QString("4") : QString());
                return i % 4 != 3;
            };
        }
    };
    for (const auto& s : sequences) {
        SCOPED_TRACE(s.steps);
        Meta m;
        answerAll(m.window);
        m.run([&](QDialog& form) { play(form, s.steps, s.ok, true); });
        m.window.dialogScripts["DlgImportOptions"] << [&](QDialog& form) {
            play(form, s.steps, s.ok, false);
            return false;
        };
        DlgImportOptions options(&m.window, m.importer.get(), &m.sources, m.info.get(), &m.metaMap, &m.dataClones,
                                 &m.dataMap, nullptr, false);
        options.exec();
        // Every connector the maps hold points to a live clone of its list.
        for (const RVarConnector* c : qAsConst(m.metaMap))
            EXPECT_TRUE(!c->importVariable() || m.metaClones.contains(c->importVariable()));
        for (const RVarConnector* c : qAsConst(m.dataMap))
            EXPECT_TRUE(!c->importVariable() || m.dataClones.contains(c->importVariable()));
    }
}
