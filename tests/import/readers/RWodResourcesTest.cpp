/*
 * Checks the code lists and shared objects that the World Ocean Database readers draw on. The
 * first test feeds one list file to the integer and the text loader and looks names up in a list;
 * the second creates all resources from a temporary folder, inspects them and deletes them again.
 * The resources are static, so deletion has to bring back the empty state, including the variable
 * names kept in the netCDF reader and the cruise label option.
 */
#include "import/readers/RWodResources.h"

#include "collection/QELCollectionInfo.h"
#include "collection/QELQualityFlagSet.h"
#include "import/netcdf/RNcFileReader.h"
#include "util/RMemArea.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QTemporaryDir>

#include "TestFiles.h"

namespace {

// Every list of the run with one line that names its own file, so that each lands where it belongs.
const struct
{
    const char* file;
    // Holds the address of the static pointer, not the list itself, because the lists come and go
    // with creation and deletion; reading through it gives the pointer's current value.
    QHash<int, QString>** list;
} integerLists[] = {
    {"WOD_primary_investigator_list.txt", &RWodResources::piNames},
    {"WOD_v5_instrument_list.txt", &RWodResources::instrumentNames},
    {"WOD_v4_institute_list.txt", &RWodResources::instituteNames},
    {"WOD_project_list.txt", &RWodResources::projectNames},
    {"WOD_platform_list.txt", &RWodResources::platformNames},
    {"WOD_depth_fix_list.txt", &RWodResources::depthFixNames},
    {"WOD_method_list.txt", &RWodResources::methodNames},
};

} // namespace

TEST(RWodResources, CodeListLinesFollowTheTwoPartRule)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("list.txt");
    // A line counts when a tab splits it into exactly two parts. That drops the line with a third
    // column, the header and the empty line, but keeps "12" with an empty name.
    ASSERT_TRUE(writeFile(path, "1\tOne\n"
                                "2\tTwo\tthird column\n"
                                "header line\n"
                                "\n"
                                "5\tFirst five\n"
                                "12\t\n"
                                "AB\tLetters\n"
                                " 7\tBlank in front\n"
                                "5\tLater five\r\n"
                                "8x\tNot a number\n"));
    QHash<int, QString> integers;
    integers.insert(99, "stale");
    // The result is the number of entries, not of lines: five lines have a valid integer code, but
    // the later 5 replaces the earlier one. "AB" and "8x" are no integers, the blank before 7 is
    // tolerated, and the stale entry 99 is gone.
    EXPECT_EQ(RWodResources::loadWodCodeFile(path, &integers), 4);
    const QHash<int, QString> expectedIntegers{{1, "One"}, {5, "Later five"}, {12, ""}, {7, "Blank in front"}};
    EXPECT_EQ(integers, expectedIntegers);

    QHash<QString, QString> texts;
    // With text keys "AB" and "8x" count too, which makes six.
    EXPECT_EQ(RWodResources::loadWodStrCodeFile(path, &texts), 6);
    EXPECT_EQ(texts.value("AB"), "Letters");
    EXPECT_EQ(texts.value("8x"), "Not a number");
    // A text key keeps its leading blank, so a lookup of "7" would not find this entry.
    EXPECT_EQ(texts.value(" 7"), "Blank in front");
    EXPECT_TRUE(texts.contains("12"));

    // A file that cannot be read still empties the list, so no names of an earlier load remain.
    EXPECT_EQ(RWodResources::loadWodCodeFile(dir.filePath("absent.txt"), &integers), 0);
    EXPECT_TRUE(integers.isEmpty());
    // A code a list lacks shows as its number; an empty name stays empty.
    const QHash<int, QString> list{{12, ""}, {3, "Three"}};
    EXPECT_EQ(RWodResources::codeName(&list, 3), "Three");
    EXPECT_EQ(RWodResources::codeName(&list, 12), "");
    EXPECT_EQ(RWodResources::codeName(&list, 4), "4");
    EXPECT_EQ(RWodResources::codeName(static_cast<const QHash<int, QString>*>(nullptr), -5), "-5");
}

TEST(RWodResources, CreationLoadsEachListFromTheImportFolderAndDeletionFreesAll)
{
    QTemporaryDir dir;
    const QString include = dir.path() + "/";
    ASSERT_TRUE(QDir().mkpath(include + "import"));
    ASSERT_TRUE(writeFile(include + "import/WOD_country_list.txt", "US\tUNITED STATES\n"));
    // The method list is missing: it stays empty while the others load.
    for (const auto& l : integerLists)
        if (QString(l.file) != "WOD_method_list.txt") {
            // The file's own name is stored under code 1, so two lists loaded from each other's
            // files would show up.
            ASSERT_TRUE(writeFile(include + "import/" + l.file, QByteArray("1\t") + l.file + "\n"));
        }

    // The folder is passed with its closing slash, and the lists are looked for in "import" below
    // it. The second argument becomes shortCruiseLabels.
    RWodResources::createWodResources(include, false);
    ASSERT_TRUE(RWodResources::hasWodResources());
    EXPECT_FALSE(RWodResources::shortCruiseLabels);
    EXPECT_EQ(RWodResources::countryNames->value("US"), "UNITED STATES");
    for (const auto& l : integerLists) {
        ASSERT_NE(*l.list, nullptr) << l.file;
        // A missing file gives an empty list, not a null pointer, so lookups still work.
        if (QString(l.file) == "WOD_method_list.txt") {
            EXPECT_TRUE((*l.list)->isEmpty());
        } else {
            EXPECT_EQ((*l.list)->value(1), l.file);
        }
    }
    EXPECT_EQ(RWodResources::dWork->allocatedBytes(), 100000);
    EXPECT_EQ(RWodResources::iWork->directSlotCount(), 100);
    EXPECT_EQ(RWodResources::ociWod->dataVarCount(), 27);
    EXPECT_EQ(RWodResources::wodQfSet->setID(), QELQualityFlagSet::WOD);
    // The netCDF reader's names come with them: the format's own, then the template's.
    ASSERT_NE(RNcFileReader::ncMetaVarNames, nullptr);
    EXPECT_EQ(RNcFileReader::ncMetaVarNames->first(), "country");
    EXPECT_TRUE(RNcFileReader::ncMetaVarNames->contains("needs_z_fix"));
    EXPECT_EQ(RNcFileReader::ncDataVarNames->first(), "z");

    RWodResources::deleteWodResources();
    EXPECT_FALSE(RWodResources::hasWodResources());
    EXPECT_EQ(RWodResources::countryNames, nullptr);
    EXPECT_EQ(RWodResources::dWork, nullptr);
    for (const auto& l : integerLists)
        EXPECT_EQ(*l.list, nullptr) << l.file;
    EXPECT_EQ(RNcFileReader::ncMetaVarNames, nullptr);
    // Creation had set this to false; deletion returns it to true, so one run's choice does not
    // reach the next.
    EXPECT_TRUE(RWodResources::shortCruiseLabels);
}
