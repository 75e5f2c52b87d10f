#include "views/RViewDoc.h"

#include "collops/CollectionXml.h"
#include "collops/FilterTestCollection.h"

#include <gtest/gtest.h>

TEST(RViewDoc, ExtractVarIdListKeepsKnownIds)
{
    filtertest::Collection data;
    RCollection* collection = &data.collection;
    QDomDocument document;
    const auto parsed = [&document](const char* xml) {
        EXPECT_TRUE(document.setContent(QString(xml)));
        return document.documentElement();
    };
    struct
    {
        const char* element;
        QList<int> ids;
    } idLists[] = {
        {"<RequiredVars var_id=\"3\" var_ids=\"1,2\"/>", {3}},
        {"<RequiredVars var_id=\"9\"/>", {}},
        {"<RequiredVars var_id=\"x\"/>", {0}},
        {"<RequiredVars var_ids=\"\"/>", {}},
        {"<RequiredVars var_ids=\"0,0,4\"/>", {0, 0, 4}},
        {"<RequiredVars var_ids=\"2,x,5,9,-1\"/>", {2, 5}},
    };
    for (const auto& c : idLists)
        EXPECT_EQ(extractVarIdList(parsed(c.element), collection), c.ids) << c.element;
    EXPECT_EQ(extractVarIdList(parsed("<RequiredVars var_ids=\"1\"/>"), nullptr), QList<int>());
}
