/*
 * Checks how a P35 vocabulary file becomes a set of aggregated parameters, and how these become
 * derived variables of a collection. skos() builds the XML, P35Container loads it, and
 * appendAggregatedVars() matches the P01 codes of the collection's variables with the contributors
 * of each parameter, using the P06Converter for factor and offset where the units differ. The call
 * returns the number of variables it made and reports the rest through its last three arguments:
 * the ID list, the messages and a description.
 */
#include "manager/P35Container.h"
#include "SdnTestCollection.h"
#include "TestPaths.h"
#include "derived/RDrvdVariable.h"
#include "import/readers/RSdnImportSettings.h"
#include "manager/P06Converter.h"
#include "util/System.h"

#include <QCoreApplication>
#include <QRegularExpression>

#include <gtest/gtest.h>

namespace {

using namespace sdnfixture;

// One parameter of the generated vocabulary. skos() writes no unit link for an empty unit and no
// "narrower" links for an empty contributor list.
struct Concept
{
    const char* id; // the EPC number
    const char* unit; // P06 code, empty: no "skos:related"
    std::vector<const char*> contributors; // P01 codes
    // The text is written as given, so that a test can tell "true" from "True" and "false"; null
    // leaves the element out.
    const char* deprecated = nullptr;
};

// The version is passed as a whole XML element, so that a test can drop it or fill it with text
// that is no number.
QByteArray skos(const std::vector<Concept>& concepts,
                const QByteArray& version = "<owl:versionInfo>42</owl:versionInfo>")
{
    QByteArray text
        = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
          "<rdf:RDF xmlns:rdf=\"http://www.w3.org/1999/02/22-rdf-syntax-ns#\" "
          "xmlns:skos=\"http://www.w3.org/2004/02/skos/core#\" xmlns:owl=\"http://www.w3.org/2002/07/owl#\" "
          "xmlns:dc=\"http://purl.org/dc/terms/\">\n"
          " <skos:Collection rdf:about=\"http://vocab.nerc.ac.uk/collection/P35/current/\">\n  "
        + version + "\n";
    for (const Concept& c : concepts) {
        text += "  <skos:member>\n   <skos:Concept rdf:about=\"http://vocab.nerc.ac.uk/collection/P35/current/EPC"
            + QByteArray(c.id) + "/\">\n";
        text += "    <skos:prefLabel xml:lang=\"en\">Parameter " + QByteArray(c.id) + "</skos:prefLabel>\n";
        text += "    <dc:identifier>SDN:P35::EPC" + QByteArray(c.id) + "</dc:identifier>\n";
        text += "    <skos:definition xml:lang=\"en\">Definition " + QByteArray(c.id) + "</skos:definition>\n";
        if (c.deprecated)
            text += "    <owl:deprecated>" + QByteArray(c.deprecated) + "</owl:deprecated>\n";
        // The second "skos:related" link points to P01, not P06, so a reader that took the last
        // link, or did not look at the collection in the address, would get the wrong unit.
        if (*c.unit)
            text += "    <skos:related rdf:resource=\"http://vocab.nerc.ac.uk/collection/P06/current/"
                + QByteArray(c.unit)
                + "/\"/>\n    <skos:related "
                  "rdf:resource=\"http://vocab.nerc.ac.uk/collection/P01/current/XXXXXXXX/\"/>\n";
        for (const char* p01 : c.contributors)
            text += "    <skos:narrower rdf:resource=\"http://vocab.nerc.ac.uk/collection/P01/current/"
                + QByteArray(p01) + "/\"/>\n";
        text += "   </skos:Concept>\n  </skos:member>\n";
    }
    return text + " </skos:Collection>\n</rdf:RDF>\n";
}

class P35ContainerTest : public ::testing::Test
{
protected:
    QString write(const QByteArray& bytes)
    {
        const QString path = dir.filePath(QStringLiteral("P35_%1.xml").arg(++files));
        writeFile(path, bytes);
        return path;
    }
    // The collection of the aggregation cases, opened in the manager.
    RCollection* openCollection(const std::vector<DataVar>& vars)
    {
        const QString path = dir.filePath(QStringLiteral("c%1.qel").arg(++files));
        // Seven lists of two values, in the order of codedVars. The shorter variable lists of the
        // last test are created with the same seven.
        create(path, vars, {{"C1", {{10, 20}, {5, 6}, {5.5, 6.5}, {4, 4}, {35, 35}, {1, 2}, {7, 7}}, {}, 2}});
        open(window, path);
        return window.manager.collection();
    }

    QTemporaryDir dir;
    int files = 0;
    ManagerTestWindow window;
};

// The position in this list is the variable ID that the aggregation test expects. IDs 1 and 2
// share a contributor code, 3 needs a conversion, 4 carries two codes of one parameter, 5 has a
// unit the table cannot convert for its parameter, and 6 has no codes at all.
const std::vector<DataVar> codedVars = {
    {"Depth", "m", "SDN:P01::ADEPZZ01 SDN:P06::ULAA"},
    {"Temp1", "degC", "SDN:P01::TEMPPR01 SDN:P06::UPAA", QELQualityFlagSet::SEADATANET, 3},
    {"Temp2", "degC", "SDN:P01::TEMPPR01 SDN:P06::UPAA"},
    {"Oxygen", "ml/l", "SDN:P01::DOXYZZXX SDN:P06::UMLL"},
    {"Salinity", "psu", "SDN:P01::PSALST01 | SDN:P01::PSALPR01 SDN:P06::UUUU"},
    {"Nitrate", "umol/l", "SDN:P01::NTRAZZXX SDN:P06::UPOX"},
    {"Other", "", ""},
};

} // namespace

TEST_F(P35ContainerTest, ConceptsLoadedAndVersion)
{
    // Two of the six are dropped: 00002, which is deprecated, and 00004, which has no unit. Only
    // the exact text "true" drops a concept, so 00003 with "True" stays, and 00005 stays although
    // it has no contributors.
    const QString path = write(skos({{"00001", "UPAA", {"TEMPPR01", "TEMPST01"}},
                                     {"00002", "UPAA", {"TEMPPR01"}, "true"},
                                     {"00003", "UUUU", {"PSALST01"}, "True"},
                                     {"00004", "", {"PSALST01"}},
                                     {"00005", "KGUM", {}},
                                     {"00007", "KGUM", {"DOXYZZXX"}, "false"}}));
    P35Container c(path, nullptr);
    EXPECT_EQ(c.size(), 4);
    // The key is the negated EPC number, so ascending keys run from the highest number to the
    // lowest.
    EXPECT_EQ(c.keys(), (QList<int> {-7, -5, -3, -1}));
    const P35Variable* first = c.variable(-1);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->varCode(), "SDN:P35::EPC00001");
    EXPECT_EQ(first->unitCode(), "SDN:P06::UPAA");
    EXPECT_EQ(first->nameLabel(), "Parameter 00001");
    EXPECT_EQ(first->description(), "Definition 00001");
    EXPECT_EQ(first->size(), 2);
    EXPECT_EQ(first->contributorCodeAt(1), "SDN:P01::TEMPST01");
    EXPECT_TRUE(first->contains("SDN:P01::TEMPPR01"));
    // Codes are compared whole; the first seven characters of a P01 code are no match.
    EXPECT_FALSE(first->contains("SDN:P01::TEMPPR0"));
    // Without import settings there is no label to look up, and the unit code itself is returned.
    EXPECT_EQ(first->unitLabel(nullptr), "SDN:P06::UPAA");
    EXPECT_EQ(c.variable(-5)->size(), 0);
    EXPECT_EQ(c.variable(-2), nullptr);
    // Loading replaces; an unreadable file empties.
    EXPECT_EQ(c.load(write(skos({{"00009", "UPAA", {"TEMPPR01"}}}))), 1);
    EXPECT_EQ(c.load(write("<rdf:RDF><skos:Collection>")), 0);
    EXPECT_EQ(c.load(dir.filePath("missing.xml")), 0);

    EXPECT_EQ(P35Container::versionFromFile(path), 42);
    // A missing version, one with a letter in it, a missing file and a version outside a
    // collection element all give -1.
    EXPECT_EQ(P35Container::versionFromFile(write(skos({}, ""))), -1);
    EXPECT_EQ(P35Container::versionFromFile(write(skos({}, "<owl:versionInfo>v42</owl:versionInfo>"))), -1);
    EXPECT_EQ(P35Container::versionFromFile(dir.filePath("missing.xml")), -1);
    EXPECT_EQ(P35Container::versionFromFile(write("<rdf:RDF><owl:versionInfo>42</owl:versionInfo></rdf:RDF>")), -1);
}

TEST_F(P35ContainerTest, AggregatedVariablesTheirSourcesAndTheIdOrder)
{
    RCollection* coll = openCollection(codedVars);
    ASSERT_NE(coll, nullptr);
    RSdnImportSettings settings;
    // The unit labels of the installed settings, converted from the published P06 vocabulary.
    ASSERT_TRUE(settings.load(installDir() + "include/import/sdn_import_settings.xml"));
    ASSERT_EQ(settings.label("SDN:P06::UPAA", QString()), "degC");
    // No variable carries the contributor of 00005, so four parameters lead to three derived
    // variables. 00007 lists the codes of both Oxygen and Nitrate, but only Oxygen's unit can be
    // converted.
    P35Container vocabulary(write(skos({{"00001", "UPAA", {"TEMPPR01"}},
                                        {"00007", "KGUM", {"DOXYZZXX", "NTRAZZXX"}},
                                        {"00003", "UUUU", {"PSALST01", "PSALPR01"}},
                                        {"00005", "KGUM", {"CPHLZZXX"}}})),
                            &settings);
    P06Converter table;
    table.append("ANY", "SDN:P06::UMLL", "SDN:P06::KGUM", 44.66, 0);
    // A row without a number is never used.
    table.append("SDN:P35::EPC00005", "SDN:P06::UPOX", "SDN:P06::KGUM", QEL::missDOUBLE, 0);
    QELQualityFlagSet generic(QELQualityFlagSet::QEL);
    // The old entry must be gone afterwards: the call replaces the list and does not add to it.
    QList<int> ids = {99};
    QString messages;
    QString description;
    const QString previousOrganization = QCoreApplication::organizationName();
    // The organization name ends up in the message as the contact. It is global to the process, so
    // it is put back right after the call, before an ASSERT can leave the test early.
    QCoreApplication::setOrganizationName("support@example.org");
    const int n
        = vocabulary.appendAggregatedVars(coll, table, &settings, &generic, BestOf, 0, ids, messages, description);
    QCoreApplication::setOrganizationName(previousOrganization);
    ASSERT_EQ(n, 3);
    ASSERT_EQ(ids.size(), 6);
    // The list starts with Depth (0), then come the three new variables, then the variables that
    // served as no source: Nitrate (5) and Other (6). The sources 1 to 4 are left out, as the
    // derived variables stand in for them.
    EXPECT_EQ(ids.at(0), 0);
    EXPECT_EQ(ids.mid(4), (QList<int> {5, 6}));

    // The new variables come in ascending EPC order. fParams holds the factors of all inputs first
    // and then their offsets, so two inputs with equal units give {1, 1, 0, 0} and Oxygen alone
    // gives {44.66, 0}.
    const struct
    {
        const char* name;
        const char* units;
        const char* comment;
        QVector<int> inputs;
        QVector<double> fParams;
        int decimals;
    } expected[] = {
        // Two variables of one code are both sources; equal units need no table row.
        {"Parameter 00001", "degC", "Codes: SDN:P35::EPC00001 SDN:P06::UPAA", {1, 2}, {1, 1, 0, 0}, 3},
        // A variable with two contributor codes of the parameter is one source.
        {"Parameter 00003", "Dmnless", "Codes: SDN:P35::EPC00003 SDN:P06::UUUU", {4}, {1, 0}, 2},
        {"Parameter 00007", "umol/kg", "Codes: SDN:P35::EPC00007 SDN:P06::KGUM", {3}, {44.66, 0}, 2},
    };
    for (int k = 0; k < 3; ++k) {
        SCOPED_TRACE(k);
        // Position 0 belongs to Depth, hence the shift by one.
        const RDrvdVariable* v = coll->derivedVar(ids.at(k + 1));
        ASSERT_NE(v, nullptr);
        EXPECT_EQ(v->drvdType(), DRVDVART::SDNAGGREGATEDVAR);
        EXPECT_EQ(v->nameLabel(), expected[k].name);
        // The label belongs to the parameter's unit in the settings, not to the source variable:
        // Salinity is in "psu", its aggregate in "Dmnless".
        EXPECT_EQ(v->unitLabel(), expected[k].units);
        EXPECT_EQ(v->commentLabel(), expected[k].comment);
        EXPECT_EQ(v->inputVarIDs(), expected[k].inputs);
        EXPECT_EQ(v->fParams(), expected[k].fParams);
        EXPECT_EQ(v->iParams(), (QVector<int> {1, 0}));
        EXPECT_EQ(v->decimalCount(), expected[k].decimals);
        EXPECT_EQ(v->valueType(), QELVariable::FLOAT);
        EXPECT_EQ(v->qfSet().setID(), QELQualityFlagSet::SEADATANET);
        // The derived variable holds the caller's pointer and no copy, so the flag set has to live
        // as long as the variable uses it.
        EXPECT_EQ(v->vPointer(0), &generic);
    }

    // A source that cannot be converted is skipped and reported, while its parameter is still
    // built from the others: EPC00007 keeps Oxygen and loses Nitrate.
    EXPECT_EQ(messages,
              "'Nitrate [umol/l]'  not used for  'SDN:P35::EPC00007 [umol/kg]'.\n"
              "\tConversion  'SDN:P06::UPOX'  >  'SDN:P06::KGUM'  not known.\n\n"
              "Please contact support@example.org and request inclusion of the missing conversions in the "
              "QEL conversion database.");
    // The fixed text ends just before the creation time, which differs from run to run; the
    // remainder is matched by pattern and by its ending.
    const QString head = QStringLiteral("P35 Aggregated QEL Collection\n\nAlgorithm:\tBestOf\nPer-Sample Infos:\tNo\n"
                                        "Source:\t%1\nCreator:\t%2@%3\nCreateTime:\t")
                             .arg(coll->signature(true, true, true), userName(), hostName());
    ASSERT_TRUE(description.startsWith(head)) << description.toStdString();
    const QString rest = description.mid(head.size());
    EXPECT_TRUE(QRegularExpression("^\\d{4}-\\d\\d-\\d\\dT\\d\\d:\\d\\d:\\d\\d\n\nP35 Aggregated Variables:\n")
                    .match(rest)
                    .hasMatch())
        << rest.toStdString();
    // The parameters are listed in key order, -7, -3, -1, which is the reverse of the order of the
    // new IDs.
    EXPECT_TRUE(rest.endsWith("\nSDN:P35::EPC00007: Parameter 00007 [umol/kg]\n"
                              "\tOxygen [ml/l] Codes: SDN:P01::DOXYZZXX SDN:P06::UMLL\n"
                              "\nSDN:P35::EPC00003: Parameter 00003 [Dmnless]\n"
                              "\tSalinity [psu] Codes: SDN:P01::PSALST01 | SDN:P01::PSALPR01 SDN:P06::UUUU\n"
                              "\nSDN:P35::EPC00001: Parameter 00001 [degC]\n"
                              "\tTemp1 [degC] Codes: SDN:P01::TEMPPR01 SDN:P06::UPAA\n"
                              "\tTemp2 [degC] Codes: SDN:P01::TEMPPR01 SDN:P06::UPAA\n"))
        << rest.toStdString();
}

TEST_F(P35ContainerTest, CollectionsAndVocabulariesThatGiveNothing)
{
    const QString vocabularyPath = write(skos({{"00001", "UPAA", {"TEMPPR01"}}}));
    // Each case stops the aggregation for its own reason. In the first the variables have P01
    // codes but no P06 unit codes, in the second the vocabulary is empty, and in the third the
    // degF source does not fit the degC parameter.
    const struct
    {
        std::vector<DataVar> vars;
        QString vocabulary;
        const char* messages;
    } cases[] = {
        {{{"Depth", "m", "SDN:P01::ADEPZZ01"}, {"Temp", "degC", "SDN:P01::TEMPPR01"}},
         vocabularyPath,
         "Collection is not suitable for SDN aggregation.\n\nNo output collection will be created."},
        {codedVars, dir.filePath("missing.xml"),
         "Could not find contributing variables for any P35 aggregated variable.\n\nNo output collection will be "
         "created."},
        // The only contributor needs a conversion the table lacks: the reason replaces the message.
        {{{"Depth", "m", "SDN:P01::ADEPZZ01 SDN:P06::ULAA"}, {"Temp", "degF", "SDN:P01::TEMPPR01 SDN:P06::UPFF"}},
         vocabularyPath,
         "Could not find contributing variables for any P35 aggregated variable.\n\nNo output collection will be "
         "created."},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.messages);
        RCollection* coll = openCollection(k.vars);
        ASSERT_NE(coll, nullptr);
        P35Container vocabulary(k.vocabulary, nullptr);
        QELQualityFlagSet generic(QELQualityFlagSet::QEL);
        QList<int> ids;
        // Old text must not survive: the call overwrites the messages even when it creates
        // nothing.
        QString messages = "old";
        QString description;
        // An empty converter still accepts equal units, so only a source whose unit differs from
        // the parameter's fails here.
        EXPECT_EQ(vocabulary.appendAggregatedVars(coll, P06Converter(), nullptr, &generic, UseAll, 1, ids, messages,
                                                  description),
                  0);
        EXPECT_EQ(messages, k.messages);
        EXPECT_TRUE(description.isEmpty());
        // A call that returns 0 must leave the collection as it was, without any aggregated
        // variable.
        EXPECT_EQ(sdnVarCount(coll), 0);
    }
}
