#include "SdnTestCollection.h"
#include "Shots.h"
#include "TestPaths.h"
#include "derived/RDrvdVariable.h"
#include "dialogs/settings/DlgSdnAggregationProperties.h"
#include "manager/P35Container.h"
#include "util/System.h"

#include <QCheckBox>
#include <QComboBox>
#include <QPushButton>
#include <QRadioButton>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <functional>

namespace {

using namespace sdnfixture;

const char* const vocabulary
    = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
      "<rdf:RDF xmlns:rdf=\"http://www.w3.org/1999/02/22-rdf-syntax-ns#\" "
      "xmlns:skos=\"http://www.w3.org/2004/02/skos/core#\" xmlns:owl=\"http://www.w3.org/2002/07/owl#\" "
      "xmlns:dc=\"http://purl.org/dc/terms/\">\n"
      " <skos:Collection rdf:about=\"http://vocab.nerc.ac.uk/collection/P35/current/\">\n"
      "  <owl:versionInfo>3</owl:versionInfo>\n"
      "  <skos:member><skos:Concept>\n"
      "   <skos:prefLabel>Temperature</skos:prefLabel><dc:identifier>SDN:P35::EPC00001</dc:identifier>\n"
      "   <skos:related rdf:resource=\"http://vocab.nerc.ac.uk/collection/P06/current/UPAA/\"/>\n"
      "   <skos:narrower rdf:resource=\"http://vocab.nerc.ac.uk/collection/P01/current/TEMPPR01/\"/>\n"
      "  </skos:Concept></skos:member>\n"
      "  <skos:member><skos:Concept>\n"
      "   <skos:prefLabel>Nitrate</skos:prefLabel><dc:identifier>SDN:P35::EPC00002</dc:identifier>\n"
      "   <skos:related rdf:resource=\"http://vocab.nerc.ac.uk/collection/P06/current/KGUM/\"/>\n"
      "   <skos:narrower rdf:resource=\"http://vocab.nerc.ac.uk/collection/P01/current/NTRAZZXX/\"/>\n"
      "  </skos:Concept></skos:member>\n"
      " </skos:Collection>\n</rdf:RDF>\n";

const char* const conversions = "P35 PARAMETER CODE\tFROM\tTO\tFACTOR\tOFFSET\n"
                                "ANY\tSDN:P06::UMLL\tSDN:P06::KGUM\t44.66\t0\n";

const char* const missingNitrate = "'Nitrate [umol/l]'  not used for  'SDN:P35::EPC00002 [umol/kg]'.\n"
                                   "\tConversion  'SDN:P06::UPOX'  >  'SDN:P06::KGUM'  not known.\n\n";

const char* const harmonization
    = "<?xml version=\"1.0\"?>\n<HarmonizationSettings>\n"
      " <Parameters>\n"
      "  <Entry code=\"SDN:P01::TEMPPR01\" descr=\"Temperature\"/>\n"
      "  <Entry code=\"SDN:P01::DOXYZZXX\" descr=\"Oxygen (old text)\"/>\n"
      "  <Group><Entry code=\"SDN:P01::DOXYZZXX\" descr=\"Dissolved oxygen\"/></Group>\n"
      "  <Entry code=\"SDN:P01::PSALST01\" descr=\"Salinity\"/>\n"
      " </Parameters>\n"
      " <UnitConversions>\n"
      "  <Entry param=\"SDN:P01::DOXYZZXX\" source=\"SDN:P06::UMLL\" target=\"SDN:P06::KGUM\" factor=\"44.66\"/>\n"
      "  <Entry param=\"SDN:P01::DOXYZZXX\" source=\"SDN:P06::UPOX\" target=\"SDN:P06::KGUM\" factor=\"0.975\"/>\n"
      "  <Entry param=\"ANY\" source=\"SDN:P06::UPAA\" target=\"SDN:P06::UPAA\" factor=\"abc\"/>\n"
      "  <Entry param=\"SDN:P01::PSALST01\" source=\"SDN:P06::UUUU\" target=\"SDN:P06::UUUU\" factor=\"1\"/>\n"
      " </UnitConversions>\n</HarmonizationSettings>\n";

class SdnCollectionExportsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The unit labels come from the installed settings, converted from the published P06 vocabulary.
        ASSERT_TRUE(QDir().mkpath(window.include + "import"));
        ASSERT_TRUE(QFile::copy(installDir() + "include/import/sdn_import_settings.xml",
                                window.include + "import/sdn_import_settings.xml"));
        writeFile(window.user + "import/P35_vocab.xml", vocabulary);
        writeFile(window.user + "import/sdn_unit_conversions.txt", conversions);
        writeFile(window.include + "import/sdn_harmonization_settings.xml", harmonization);
    }

    // Three temperatures of one code: 10 and 12 good, 50 bad; a nitrate without conversion.
    void openAggregationSource()
    {
        create(source,
               {{"Depth", "m", "SDN:P01::ADEPZZ01 SDN:P06::ULAA"},
                {"TempA", "degC", "SDN:P01::TEMPPR01 SDN:P06::UPAA"},
                {"TempB", "degC", "SDN:P01::TEMPPR01 SDN:P06::UPAA"},
                {"TempC", "degC", "SDN:P01::TEMPPR01 SDN:P06::UPAA"},
                {"Nitrate", "umol/l", "SDN:P01::NTRAZZXX SDN:P06::UPOX"}},
               {{"C1", {{5}, {10}, {12}, {50}, {3}}, {"1", "1", "1", "4", "1"}, 1}});
        open(window, source);
    }

    // The aggregated value and flag of the exported collection's second variable.
    static std::pair<double, char> aggregatedSample(const QString& path)
    {
        RCollection out(path);
        EXPECT_EQ(out.open(QEL::ReadOnly), QEL::CollReadOnly);
        EXPECT_EQ(out.dataVarCount(), 3);
        EXPECT_EQ(out.dataVar(1)->fullLabel(), "Temperature [degC]");
        EXPECT_EQ(out.dataVar(2)->nameLabel(), "Nitrate");
        RStation st(&out, 16);
        EXPECT_EQ(st.readData(0), QEL::NoErr);
        char flag = 0;
        const double value = st.value(out.dataVar(1), 0, &flag);
        return {value, flag};
    }

    QTemporaryDir dir;
    QString source = dir.filePath("src.qel");
    ManagerTestWindow window;
    RCollectionManager& manager = window.manager;
};

} // namespace

TEST_F(SdnCollectionExportsTest, AggregatedCollectionInBatchModeTakesTheBestValues)
{
    openAggregationSource();
    window.setBatchMode(true);
    const QString target = manager.exportAsP35AggregatedColl();
    EXPECT_EQ(target, dir.filePath("aggregated_src.qel"));
    EXPECT_TRUE(window.asked.isEmpty()) << window.asked.join(", ").toStdString();
    EXPECT_EQ(sdnVarCount(manager.collection()), 0);
    const auto [value, flag] = aggregatedSample(target);
    EXPECT_NEAR(value, 11.0, 1e-5);
    EXPECT_EQ(flag, '1');
    // No log in batch mode; the info file holds the messages and then the description.
    EXPECT_FALSE(QFileInfo::exists(RCollection(target).miscDir() + "missing_conversions.log"));
    const QString info = QString::fromUtf8(fileBytes(dir.filePath("aggregated_src.Data/info")));
    EXPECT_TRUE(info.startsWith(QString(missingNitrate)
                                + "\nP35 Aggregated QEL Collection\n\nAlgorithm:\tBestOf\n"
                                  "Per-Sample Infos:\tNo\n"))
        << info.toStdString();
    EXPECT_TRUE(info.endsWith("\nSDN:P35::EPC00001: Temperature [degC]\n"
                              "\tTempA [degC] Codes: SDN:P01::TEMPPR01 SDN:P06::UPAA\n"
                              "\tTempB [degC] Codes: SDN:P01::TEMPPR01 SDN:P06::UPAA\n"
                              "\tTempC [degC] Codes: SDN:P01::TEMPPR01 SDN:P06::UPAA\n\n"))
        << info.toStdString();
}

TEST_F(SdnCollectionExportsTest, AggregatedCollectionWithTheOptionsDialogKeepsTheLog)
{
    openAggregationSource();
    const QString target = dir.filePath("out/agg.qel");
    QDir().mkpath(dir.filePath("out"));
    window.fileAnswers = QStringList {target};
    window.dialogScripts["DlgSdnAggregationProperties"] << [](QDialog& d) {
        d.findChild<QRadioButton*>("rbUseAll")->setChecked(true);
        return ScriptedWindow::clickButton(d, "okButton");
    };
    EXPECT_EQ(manager.exportAsP35AggregatedColl(), target);
    EXPECT_EQ(window.asked, (QStringList {"DlgSdnAggregationProperties", "DlgMsgBoxWithDetails"}));
    EXPECT_EQ(sdnVarCount(manager.collection()), 0);
    const auto [value, flag] = aggregatedSample(target);
    EXPECT_NEAR(value, 12.0, 1e-5);
    EXPECT_EQ(flag, '4');
    // The log moved from the run's folder into the new collection's.
    EXPECT_FALSE(QFileInfo::exists(window.runTmp + "/missing_conversions.log"));
    EXPECT_EQ(QString::fromUtf8(fileBytes(RCollection(target).miscDir() + "missing_conversions.log")),
              QString(missingNitrate) + "\n");
    const QString info = QString::fromUtf8(fileBytes(dir.filePath("out/agg.Data/info")));
    EXPECT_TRUE(info.startsWith(QString(missingNitrate) + "\nP35 Aggregated QEL Collection\n\nAlgorithm:\tUseAll\n"))
        << info.toStdString();
}

TEST_F(SdnCollectionExportsTest, AggregationVariablesGoAfterCancelAndFailure)
{
    openAggregationSource();
    // The options dialog cancelled: nothing is asked further.
    window.dialogScripts["DlgSdnAggregationProperties"]
        << [](QDialog& d) { return ScriptedWindow::clickButton(d, "cancelButton"); };
    EXPECT_TRUE(manager.exportAsP35AggregatedColl().isEmpty());
    EXPECT_TRUE(window.fileDialogs.isEmpty());
    EXPECT_EQ(sdnVarCount(manager.collection()), 0);

    // The file dialog cancelled, then the open collection itself as target.
    window.acceptedDialogs << "DlgSdnAggregationProperties";
    window.fileAnswers = QStringList {QString(), source};
    EXPECT_TRUE(manager.exportAsP35AggregatedColl().isEmpty());
    EXPECT_EQ(sdnVarCount(manager.collection()), 0);
    EXPECT_TRUE(manager.exportAsP35AggregatedColl().isEmpty());
    EXPECT_EQ(window.fileDialogs.size(), 2);
    EXPECT_EQ(sdnVarCount(manager.collection()), 0);
    EXPECT_FALSE(QFileInfo::exists(dir.filePath("aggregated_src.qel")));
    // The log of the runs without a collection grows.
    const QString log = QString::fromUtf8(fileBytes(window.runTmp + "/missing_conversions.log"));
    EXPECT_EQ(log, QString(missingNitrate) + "\n" + missingNitrate + "\n");
}

TEST_F(SdnCollectionExportsTest, HarmonizedVariablesMergeOneParameterInItsPreferredUnit)
{
    // The primary variable and "Empty" hold no values.
    create(source,
           {{"Depth", "m", "SDN:P01::ADEPZZ01 SDN:P06::ULAA"},
            {"Oxy", "ml/l", "SDN:P01::DOXYZZXX SDN:P06::UMLL"},
            {"Oxygen2", "umol/l", "SDN:P01::DOXYZZXX SDN:P06::UPOX", QELQualityFlagSet::SEADATANET, 3},
            {"Temp", "degC", "SDN:P01::TEMPPR01 SDN:P06::UPAA"},
            {"Sal", "psu", "SDN:P01::PSALST01"},
            {"Empty", "ml/l", "SDN:P01::DOXYZZXX SDN:P06::UMLL"},
            {"Nitrate", "umol/l", "SDN:P01::NTRAZZXX SDN:P06::UPOX"}},
           {{"C1", {{}, {5}, {200}, {4}, {35}, {}, {1}}, {}, 1}});
    open(window, source);
    RCollection* coll = manager.collection();
    QELQualityFlagSet generic(QELQualityFlagSet::QEL);
    QList<int> ids;
    QString messages;
    QString description;
    ASSERT_EQ(manager.appendSdnHarmonizedVars(BestOf, 1, &generic, ids, messages, description), 1);
    ASSERT_EQ(ids.size(), 4);
    EXPECT_EQ(ids.mid(1), (QList<int> {3, 4, 6}));
    const RDrvdVariable* v = coll->derivedVar(ids.first());
    ASSERT_NE(v, nullptr);
    EXPECT_EQ(v->fullLabel(), "*Oxygen2 [umol/kg]");
    EXPECT_EQ(v->commentLabel(), "Codes: SDN:P01::DOXYZZXX SDN:P06::KGUM | Descr: Dissolved oxygen");
    EXPECT_EQ(v->inputVarIDs(), (QVector<int> {2, 1}));
    EXPECT_EQ(v->fParams(), (QVector<double> {0.975, 44.66, 0, 0}));
    EXPECT_EQ(v->iParams(), (QVector<int> {1, 1}));
    EXPECT_EQ(v->decimalCount(), 3);
    EXPECT_EQ(v->valueType(), QELVariable::FLOAT);
    EXPECT_EQ(v->qfSet().setID(), QELQualityFlagSet::SEADATANET);
    EXPECT_EQ(messages, "Conversion factor 'abc' of 'SDN:P06::UPAA' > 'SDN:P06::UPAA' is not a number.\n");
    const QString head = QStringLiteral("SDN Harmonized QEL Collection\n\nAlgorithm:\tBestOf\nPer-Sample Infos:\tYes\n"
                                        "Source:\t%1\nCreator:\t%2@%3\nCreateTime:\t")
                             .arg(coll->signature(true, true, true), userName(), hostName());
    EXPECT_TRUE(description.startsWith(head)) << description.toStdString();
    EXPECT_TRUE(description.endsWith("\n\nSDN Harmonized Variables:\n"
                                     "\nSDN:P01::DOXYZZXX SDN:P06::KGUM: *Oxygen2 [umol/kg]\n"
                                     "\tOxygen2 [umol/l] Codes: SDN:P01::DOXYZZXX SDN:P06::UPOX\n"
                                     "\tOxy [ml/l] Codes: SDN:P01::DOXYZZXX SDN:P06::UMLL\n"))
        << description.toStdString();
    coll->deleteDerivedVar(ids.first());

    // The export: the merged value is the mean of the two converted ones.
    window.setBatchMode(true);
    manager.exportAsSdnHarmonizedCollection();
    EXPECT_EQ(sdnVarCount(coll), 0);
    RCollection out(dir.filePath("harmonized_src.qel"));
    ASSERT_EQ(out.open(QEL::ReadOnly), QEL::CollReadOnly);
    QStringList labels;
    for (int k = 0; k < out.dataVarCount(); ++k)
        labels << out.dataVar(k)->nameLabel();
    EXPECT_EQ(labels, (QStringList {"*Oxygen2", "Temp", "Sal", "Nitrate"}));
    RStation st(&out, 16);
    ASSERT_EQ(st.readData(0), QEL::NoErr);
    EXPECT_NEAR(st.value(out.dataVar(0), 0), (5 * 44.66 + 200 * 0.975) / 2, 1e-3);
}

TEST_F(SdnCollectionExportsTest, HarmonizationWithoutGroupsTellsWhy)
{
    create(source, {{"Depth", "m", "SDN:P01::ADEPZZ01 SDN:P06::ULAA"}, {"Nitrate", "umol/l", "SDN:P01::NTRAZZXX"}},
           {{"C1", {{5}, {1}}, {}, 1}});
    open(window, source);
    manager.exportAsSdnHarmonizedCollection();
    EXPECT_EQ(window.boxes,
              (QStringList {"Export to SDN Harmonized Collection: Collection is not suitable for SDN "
                            "harmonization.\n\nNo output collection will be created. (1)"}));
    EXPECT_TRUE(window.fileDialogs.isEmpty());
    // Without a settings file there is nothing to harmonise, and the user learns which file is missing.
    QFile::remove(window.include + "import/sdn_harmonization_settings.xml");
    manager.exportAsSdnHarmonizedCollection();
    ASSERT_EQ(window.boxes.size(), 2);
    EXPECT_TRUE(window.boxes.last().contains("\"sdn_harmonization_settings.xml\" is missing"))
        << window.boxes.last().toStdString();
    EXPECT_TRUE(window.fileDialogs.isEmpty());
    EXPECT_EQ(sdnVarCount(manager.collection()), 0);
}

TEST_F(SdnCollectionExportsTest, AMissingVocabularyFileIsNamedWithItsFolderAndWhereItIsPublished)
{
    struct
    {
        const char* what;
        QString removed;
        std::function<void()> run;
        QString folder;
        const char* published;
    } cases[] = {
        {"P35 vocabulary", window.user + "import/P35_vocab.xml", [this] { manager.exportAsP35AggregatedColl(); },
         window.user + "import/", "https://vocab.nerc.ac.uk/collection/P35/current/"},
        {"harmonisation settings", window.include + "import/sdn_harmonization_settings.xml",
         [this] { manager.exportAsSdnHarmonizedCollection(); }, window.include + "import/",
         "https://vocab.nerc.ac.uk/collection/P01/current/"},
    };
    openAggregationSource();
    window.acceptedDialogs << "DlgSdnAggregationProperties";
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(QFile::remove(c.removed));
        window.boxes.clear();
        window.informativeTexts.clear();
        window.asked.clear();
        c.run();
        ASSERT_EQ(window.boxes.size(), 1);
        EXPECT_TRUE(window.boxes[0].contains(QFileInfo(c.removed).fileName() + "\" is missing"))
            << window.boxes[0].toStdString();
        EXPECT_TRUE(window.boxes[0].contains(QDir::toNativeSeparators(c.folder))) << window.boxes[0].toStdString();
        EXPECT_TRUE(window.informativeTexts[0].contains(c.published)) << window.informativeTexts[0].toStdString();
        // Nothing is asked and nothing made before the file is there.
        EXPECT_FALSE(window.asked.contains("DlgSdnAggregationProperties"));
        EXPECT_TRUE(window.fileDialogs.isEmpty());
        EXPECT_EQ(sdnVarCount(manager.collection()), 0);
    }
}

TEST_F(SdnCollectionExportsTest, OptionsDialogOpensAtItsPresetsAndWritesBackOnlyWhenAccepted)
{
    int algorithm = UseAll;
    int infos = 1;
    // Twice, the first run changed and accepted: the caller's values are never read.
    for (int run = 0; run < 2; ++run) {
        DlgSdnAggregationProperties dialog(nullptr, &algorithm, &infos);
        auto* bestOf = dialog.findChild<QRadioButton*>("rbBestOf");
        auto* useAll = dialog.findChild<QRadioButton*>("rbUseAll");
        auto* check = dialog.findChild<QCheckBox*>("cbCreateInfos");
        ASSERT_TRUE(bestOf && useAll && check);
        EXPECT_EQ(dialog.windowTitle(), "P35 Aggregation Properties");
        EXPECT_TRUE(bestOf->isChecked()) << run;
        EXPECT_FALSE(check->isChecked()) << run;
        if (run == 0)
            saveShot(dialog, "DlgSdnAggregationProperties.png");
        useAll->setChecked(true);
        EXPECT_FALSE(bestOf->isChecked());
        check->setChecked(true);
        dialog.findChild<QPushButton*>("okButton")->click();
        EXPECT_EQ(algorithm, UseAll);
        EXPECT_EQ(infos, 1);
    }
    {
        DlgSdnAggregationProperties dialog(nullptr, &algorithm, &infos);
        dialog.findChild<QPushButton*>("okButton")->click();
        EXPECT_EQ(algorithm, BestOf);
        EXPECT_EQ(infos, 0);
    }
    algorithm = UseAll;
    DlgSdnAggregationProperties dialog(nullptr, &algorithm, &infos);
    dialog.findChild<QCheckBox*>("cbCreateInfos")->setChecked(true);
    dialog.findChild<QPushButton*>("cancelButton")->click();
    EXPECT_EQ(algorithm, UseAll);
    EXPECT_EQ(infos, 0);
}
