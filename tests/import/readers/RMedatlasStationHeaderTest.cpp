/*
 * Checks RMedatlasStationHeader, which reads the header block of one station from an open text
 * file. The fixture writes a text, loads its first line and calls readFrom, which passes over
 * lines that are no header, fills the public fields and stops on the first record line. Tests then
 * compare those fields and, in places, the file's current line. The header object is shared by the
 * reads within a test, so a later read also shows that nothing remains from an earlier one.
 */
#include "import/readers/RMedatlasStationHeader.h"

#include "util/QEL.h"
#include "util/RMessageList.h"
#include "util/RTextFile.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "MedatlasFixtures.h"
#include "TestFiles.h"

namespace {

using namespace medatlas;

class MedatlasHeader : public ::testing::Test
{
protected:
    // Reads the first header of text with the cruise id; the file stays open for looking at.
    bool read(const QString& text, const QString& cruiseId = "FI35201003017")
    {
        // Each call writes the same file name again, so just the last text can be looked at.
        path = dir.filePath("h.txt");
        EXPECT_TRUE(writeFile(path, text.toUtf8()));
        file = std::make_unique<RTextFile>(path);
        EXPECT_TRUE(file->open());
        // readFrom starts from the file's current line, so a line has to be loaded before the
        // call.
        file->readLine();
        return header.readFrom(*file, cruiseId, &messages);
    }
    // The record always has three values, whatever the parameters are, since the header reader
    // does not parse it. Its text serves as a mark that tests look for in the current line and use
    // to cut a block.
    Station station(const QList<Parameter>& parameters = profileParameters()) const
    {
        Station s;
        s.parameters = parameters;
        s.records = QStringList {"5.0 4.605 34.282 111"};
        return s;
    }

    // Members are destroyed in reverse order, so the open file goes before the folder that holds
    // it.
    QTemporaryDir dir;
    QString path;
    std::unique_ptr<RTextFile> file;
    RMedatlasStationHeader header;
    RMessageList messages;
};

TEST_F(MedatlasHeader, TypeCodeAndRecordCountGiveTheStationType)
{
    // H10 and H13 give C whatever the count. For H09 the count decides: up to 250 records give B,
    // 251 give C. The code is compared with its case, so h10 is unknown and falls back to B, as an
    // empty code does.
    const struct
    {
        const char* code;
        int records;
        const char* type;
    } cases[] = {{"H10", 5, "C"},   {"H13", 5, "C"}, {"H09", 5, "B"}, {"H09", 251, "C"},
                 {"H09", 250, "B"}, {"h10", 5, "B"}, {"", 5, "B"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.code) + " " + std::to_string(c.records));
        Station s = station();
        s.typeCode = c.code;
        // Just the announced number changes. The block still holds one record line, which is
        // enough because the header takes the number from its own field.
        s.recordCount = c.records;
        ASSERT_TRUE(read(stationBlock("FI35201003017", s)));
        EXPECT_EQ(header.stationType, c.type);
        EXPECT_EQ(header.recordCount, c.records);
    }
}

TEST_F(MedatlasHeader, FixedColumnsOfTheFirstLines)
{
    // The two lines in front do not start a station header and have to be passed over.
    ASSERT_TRUE(read("not a header line\nnor this\n" + stationBlock("FI35201003017", station())));
    EXPECT_EQ(header.stationLabel, "00001");
    EXPECT_EQ(header.dateText, "01012000");
    EXPECT_EQ(header.timeText, "1200");
    // The hemisphere letter stands first in the file, as in N55 16.62, and is moved behind the
    // minutes.
    EXPECT_EQ(header.latitudeText, "55 16.62 N");
    EXPECT_EQ(header.longitudeText, "042 28.20 W");
    EXPECT_EQ(header.bottomDepthText, "4000");
    EXPECT_EQ(header.parameterCount, 3);
    EXPECT_EQ(header.parameterCodes, QStringList({"PRES", "TEMP", "PSAL"}));
    EXPECT_EQ(header.parameterNames, QStringList({"SEA PRESSURE", "SEA TEMPERATURE", "PRACTICAL SALINITY"}));
    EXPECT_EQ(header.parameterUnits, QStringList({"decibar", "Celsius degree", "P.S.U."}));
    EXPECT_EQ(header.defaultValues, (std::vector<double> {-999.9, 99.999, 99.999}));
    // The first record line is the current line afterwards.
    EXPECT_EQ(file->currentLine(), "5.0 4.605 34.282 111");

    // A 7-character cruise id and a 12-character station field keep its last 5 characters.
    Station s = station();
    s.stationNumber = "12345";
    ASSERT_TRUE(read(stationBlock("ABCDEFG", s), "ABCDEFG"));
    EXPECT_EQ(header.stationLabel, "12345");

    // Short lines give empty fields.
    const QString shortLines = "*FI35\n*DATE=01012000\n*NB PARAMETERS=01\n*TEMP\n*\n1.0 1\n-9 9\n";
    ASSERT_TRUE(read(shortLines));
    EXPECT_EQ(header.stationLabel, "");
    EXPECT_EQ(header.stationType, "B");
    EXPECT_EQ(header.dateText, "01012000");
    EXPECT_EQ(header.timeText, "");
    EXPECT_EQ(header.bottomDepthText, "");
    // A header that was read but names no count has 0, while a cleared one has -1.
    EXPECT_EQ(header.recordCount, 0);
    EXPECT_EQ(header.parameterCodes, QStringList({"TEMP"}));
    EXPECT_EQ(header.parameterNames, QStringList({""}));
    EXPECT_EQ(header.parameterUnits, QStringList({""}));
    EXPECT_EQ(header.defaultValues, (std::vector<double> {QEL::missDOUBLE}));
}

TEST_F(MedatlasHeader, UnitsMarkersAndRepeatedNames)
{
    // The last field is the missing-value marker. An empty one and the word "nothing" give no
    // number and become missDOUBLE, while the blank before -9.5 does no harm.
    const QList<Parameter> parameters = {
        {"TEMP", "TEMP", "(degrees Celsius)", ""},
        {"PSAL", "PSAL", "((P.S.U.))", "nothing"},
        {"TEMP", "TEMP", "degrees", "99.9"},
        {"DOX1", "OXYGEN", "(ml/l", " -9.5"},
    };
    ASSERT_TRUE(read(stationBlock("FI35201003017", station(parameters))));
    // A name that occurs more than once is numbered from its first occurrence on, and a unique one
    // stays as it is. The codes are not numbered, so they can repeat.
    EXPECT_EQ(header.parameterNames, QStringList({"TEMP_1", "PSAL", "TEMP_2", "OXYGEN"}));
    EXPECT_EQ(header.parameterCodes, QStringList({"TEMP", "PSAL", "TEMP", "DOX1"}));
    // One pair of parentheses goes.
    EXPECT_EQ(header.parameterUnits, QStringList({"degrees Celsius", "(P.S.U.)", "degrees", "(ml/l"}));
    EXPECT_EQ(header.defaultValues, (std::vector<double> {QEL::missDOUBLE, QEL::missDOUBLE, 99.9, -9.5}));

    // Called directly on a list set by hand, to show that each name has its own counter: the
    // second B gets 2 although three names were numbered before it.
    header.parameterNames = QStringList({"A", "B", "A", "A", "B", "C"});
    header.ensureUniqueVarNames();
    EXPECT_EQ(header.parameterNames, QStringList({"A_1", "B_1", "A_2", "A_3", "B_2", "C"}));
}

TEST_F(MedatlasHeader, KeyValueLinesReferencesAndSemanticHeader)
{
    Station s = station();
    s.typeCode = "H72";
    // The first line has two keys, and everything after its first equals sign is the value. The
    // later EDMO_CODE line has no equals sign and must not replace that value.
    s.extraHeaderLines = QStringList {
        "*EDMO_CODE=486 LOCAL_CDI_ID=not this",
        "*LOCAL_CDI_ID= FI35_00001_H10 ",
        "*SENSOR DEPTH=1234567 (metre)",
        "*DURATION=60    (day)   QC=0",
        "*EDMO_CODE without equals sign",
        "*SDN_parameter_mapping",
        "*<subject>SDN:LOCAL:TEMP</subject><object>SDN:P01::TEMPPR01</object><units>SDN:P06::UPAA</units>",
        "*<subject>SDN:LOCAL:PSAL</subject><object>SDN:P01::PSLTZZ01</object><units>SDN:P06::UUUU</units>",
        "*<sdn_reference xlink:href=\"http://a/1\" xlink:role=\"isDescribedBy\" xlink:type=\"SDN:L23::CDI\"/>",
        "*<sdn_reference xlink:href=\"http://b/2\" xlink:role=\"isObservedBy\"/>",
        "* T 12 metres",
        "*SURFACE SAMPLES=",
    };
    ASSERT_TRUE(read(stationBlock("FI35201003017", s)));
    EXPECT_EQ(header.edmoCode, "486 LOCAL_CDI_ID=not this");
    EXPECT_EQ(header.localCdiId, "FI35_00001_H10");
    // The depth field is cut to five characters, 1234567 to 12345, and the text of the "* T" line
    // is appended to it.
    EXPECT_EQ(header.sensorDepthText, "12345 T 12 metres");
    EXPECT_EQ(header.durationText, "60");
    ASSERT_EQ(header.semanticHeader.count(), 2);
    EXPECT_EQ(header.semanticHeader.indexOf("psal", Qt::CaseInsensitive), 1);
    // Object and units codes are each preceded by a blank, so the string starts with one.
    EXPECT_EQ(header.semanticHeader.codesStringFor(0), " SDN:P01::TEMPPR01 SDN:P06::UPAA");
    // The line that ended the mapping is read as a header line too.
    ASSERT_EQ(header.references.size(), 2);
    EXPECT_EQ(header.references[0].href, "http://a/1");
    EXPECT_EQ(header.references[1].role, "isObservedBy");
    EXPECT_EQ(file->currentLine(), "5.0 4.605 34.282 111");

    // Deep copies: clearing the original leaves the copy whole.
    const RMedatlasStationHeader copy = header;
    header.clear();
    EXPECT_EQ(header.semanticHeader.count(), 0);
    EXPECT_TRUE(header.references.isEmpty());
    EXPECT_EQ(header.recordCount, -1);
    EXPECT_EQ(copy.semanticHeader.count(), 2);
    EXPECT_EQ(copy.references.size(), 2);

    // "* T" lines count only for H72.
    s.typeCode = "H10";
    // The same lines are read with another type code, into the header that was cleared above.
    ASSERT_TRUE(read(stationBlock("FI35201003017", s)));
    EXPECT_EQ(header.sensorDepthText, "12345");
}

TEST_F(MedatlasHeader, EndOfFileGivesFalseAndAClearedHeader)
{
    const QString block = stationBlock("FI35201003017", station());
    const struct
    {
        const char* what;
        QString text;
    } cases[] = {
        {"no header line", "1 2 3\n4 5 6\n"},
        {"empty", ""},
        {"cut in the parameters", block.left(block.indexOf("*TEMP"))},
        {"cut before the records", block.left(block.indexOf("5.0 4.605"))},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_FALSE(read(c.text));
        // A cleared header is expected just where no header line was found. The cut blocks have
        // filled some fields by then, so these are not checked.
        if (std::string(c.what) == "no header line" || std::string(c.what) == "empty") {
            EXPECT_EQ(header.recordCount, -1);
            EXPECT_EQ(header.stationLabel, "");
        }
        // Codes, names and markers are used by common index, so they must be equally long even
        // when the header breaks off.
        EXPECT_EQ(header.parameterCodes.size(), header.parameterNames.size());
        EXPECT_EQ(header.parameterCodes.size(), int(header.defaultValues.size()));
    }
}

} // namespace
