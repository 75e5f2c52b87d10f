#include "util/TextRecords.h"

#include "util/System.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>

#include <gtest/gtest.h>

TEST(TextRecords, LogLines)
{
    const QString line = logMessage(QStringLiteral("IMPORT"), QStringLiteral("source: a.txt"), QString());
    const QStringList fields = line.split(QLatin1Char('\t'));
    ASSERT_EQ(fields.size(), 4);
    EXPECT_TRUE(
        QRegularExpression(QStringLiteral("^\\d{4}-\\d\\d-\\d\\dT\\d\\d:\\d\\d:\\d\\d$")).match(fields[0]).hasMatch())
        << fields[0].toStdString();
    EXPECT_EQ(fields[1], userName() + "@" + hostName());
    EXPECT_EQ(fields[2], "IMPORT");
    EXPECT_EQ(fields[3], "source: a.txt");

    // Tabs and line breaks inside fields cannot forge records.
    const QString forged = logMessage(QStringLiteral("EXPORT\tX"), QStringLiteral("a\tb\nc\r"), QStringLiteral("me\n"));
    EXPECT_EQ(forged.count(QLatin1Char('\t')), 3);
    EXPECT_FALSE(forged.contains(QLatin1Char('\n')));
    EXPECT_TRUE(forged.endsWith("\tEXPORT X\ta b c "));
    EXPECT_TRUE(forged.contains("\tme @"));
}

// The messages of a list are each text's message, its tabs and breaks made blanks as well.
TEST(TextRecords, LogLinesOfAList)
{
    const QStringList texts = {"T @ Depth = {0.5:0} -> 4", "a\tb\nc\r", "", "\x01\x0b\x0e", QString("\u00b0C\t")};
    const QStringList messages = logMessages(QStringLiteral("EDITFLAGS"), texts, QStringLiteral("me"));
    ASSERT_EQ(messages.size(), texts.size());
    // Without the time, which a second's turn between the two calls may change.
    const auto untimed = [](const QString& message) { return message.mid(message.indexOf(QLatin1Char('\t'))); };
    for (int i = 0; i < texts.size(); ++i)
        EXPECT_EQ(untimed(messages[i]), untimed(logMessage(QStringLiteral("EDITFLAGS"), texts[i], QStringLiteral("me"))))
            << i;
    EXPECT_TRUE(messages[1].endsWith("\tEDITFLAGS\ta b c "));
    EXPECT_TRUE(logMessages(QStringLiteral("X"), {}, QString()).isEmpty());
}

// Lists that come again, as a bulk edit gives them station after station, still get their own category, user
// and texts in every message.
TEST(TextRecords, LogLinesOfListsThatComeAgain)
{
    const auto untimed = [](const QString& message) { return message.mid(message.indexOf(QLatin1Char('\t'))); };
    struct
    {
        QString category;
        QStringList texts;
        QString user;
    } calls[] = {
        {"EDITFLAGS", {"T = {10:0} -> 4", "T = {20:0} -> 4"}, "me"},
        {"EDITFLAGS", {"T = {10:0} -> 4", "T = {20:0} -> 4"}, "me"},
        {"EDITFLAGS", {"T = {10:0} -> 4", "T = {20:0} -> 4"}, "you"},
        {"EDITDATA", {"T = {10:0} -> 4", "T = {20:0} -> 4"}, "you"},
        {"EDITDATA", {"T = {10:0} -> 4", "T = {20:1} -> 4"}, "you"},
        {"EDITDATA", {"T = {10:0} -> 4"}, "you"},
        {"EDITDATA", {"T = {10:0} -> 4", "a\tb"}, "you"},
        {"EDITDATA", {"T = {10:0} -> 4", "a\tb"}, "you"},
        {"EDITFLAGS", {"T = {10:0} -> 4", "T = {20:0} -> 4"}, "me"},
    };
    int call = 0;
    for (const auto& c : calls) {
        const QStringList messages = logMessages(c.category, c.texts, c.user);
        ASSERT_EQ(messages.size(), c.texts.size()) << call;
        for (int i = 0; i < c.texts.size(); ++i)
            EXPECT_EQ(untimed(messages[i]), untimed(logMessage(c.category, c.texts[i], c.user))) << call << " " << i;
        ++call;
    }
}

TEST(TextRecords, JsonFragments)
{
    const double d[] = {1.5, 1234567.0, 0.1};
    const int i[] = {1, 2, 3};
    struct
    {
        QString actual;
        const char* expected;
    } cases[] = {
        {jsonStrEntry(QStringLiteral("k"), QStringLiteral("v")), "\"k\":\"v\""},
        {jsonStrEntry(QStringLiteral("k"), QStringLiteral("say \"x\"\\\n")), "\"k\":\"say \\\"x\\\"\\\\\\n\""},
        {jsonMsgEntry(QStringLiteral("a\x01")), "\"msg\":\"a\\u0001\""},
        {jsonArrayFromDoubleVals(d, 3), "[1.5,1.23457e+06,0.1]"},
        {jsonArrayFromDoubleList({}), "[]"},
        {jsonArrayFromIntVals(i, 3, 1), "[2,3,4]"},
        {jsonArrayFromIntVals(i, 0, 1), "[]"},
        {jsonArrayFromStrList({"a", "b\"c"}), "[\"a\",\"b\\\"c\"]"},
        {jsonIntArrayEntry(QStringLiteral("ids"), {5}, -1), "\"ids\":[4]"},
        {jsonDoubleArrayEntry(QStringLiteral("v"), {2.0}), "\"v\":[2]"},
        {jsonStrArrayEntry(QStringLiteral("s"), {}), "\"s\":[]"},
        {jsonPolygon(QStringLiteral("p1"), {1, 2}, {3, 4}), "{\"id\":\"p1\",\"x_coords\":[1,2],\"y_coords\":[3,4]}"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.actual, QString::fromLatin1(c.expected));

    // Escaped fragments stay valid JSON.
    const QString object = "{" + jsonStrEntry(QStringLiteral("k\"1"), QStringLiteral("a\tb\\")) + "}";
    const QJsonDocument parsed = QJsonDocument::fromJson(object.toUtf8());
    ASSERT_TRUE(parsed.isObject());
    EXPECT_EQ(parsed.object().value(QStringLiteral("k\"1")).toString(), "a\tb\\");

    QString list;
    jsonAppendToArray(list, QString());
    EXPECT_EQ(list, "");
    jsonAppendToArray(list, QStringLiteral("1"));
    jsonAppendToArray(list, QString());
    jsonAppendToArray(list, QStringLiteral("2"));
    EXPECT_EQ(list, "1,2");
}

TEST(TextRecords, IntListFromJsonArray)
{
    struct
    {
        const char* json;
        int offset, minValue, maxValue;
        bool ok;
        QList<int> values;
        const char* messages;
    } cases[] = {
        {"[]", 0, 0, -1, true, {}, ""},
        {"[1,2,3]", -1, 1, 3, true, {0, 1, 2}, ""},
        {"[4,\"x\",5]", 0, 0, -1, false, {4}, "\"msg\":\"Invalid id=-1.\""},
        {"[4,2.5]", 0, 0, -1, false, {4}, "\"msg\":\"Invalid id=-1.\""},
        {"[1,9]", 0, 0, 5, false, {1}, "\"msg\":\"Invalid id=9.\""},
    };
    for (const auto& c : cases) {
        QList<int> values {99};
        QString messages;
        const QJsonArray array = QJsonDocument::fromJson(c.json).array();
        EXPECT_EQ(intListFromJsonArray(array, values, c.offset, c.minValue, c.maxValue, QStringLiteral("id"), messages),
                  c.ok)
            << c.json;
        EXPECT_EQ(values, c.values) << c.json;
        EXPECT_EQ(messages, QString::fromLatin1(c.messages)) << c.json;
    }
}

TEST(TextRecords, MediaTypes)
{
    struct
    {
        const char* extension;
        const char* type;
    } cases[] = {{"css", "text/css"},
                 {"htm", "text/html"},
                 {"txt", "text/plain"},
                 {"jpeg", "image/jpeg"},
                 {"tif", "image/tiff"},
                 {"tiff", "image/tiff"},
                 {"pdf", "application/pdf"},
                 {"JPG", "application/JPG"},
                 {"js", "application/javascript"},
                 {"", ""}};
    for (const auto& c : cases)
        EXPECT_EQ(mediaTypeFromFileExt(QString::fromLatin1(c.extension)), QString::fromLatin1(c.type)) << c.extension;
    EXPECT_EQ(mediaTypeFromFilePath(QStringLiteral("/a.b/photo.JPG")), "image/jpeg");
    EXPECT_EQ(mediaTypeFromFilePath(QStringLiteral("/a.b/README")), "");
    EXPECT_EQ(filePathToLocalUrl(QStringLiteral("/tmp/my file#1.txt")), "file:///tmp/my%20file%231.txt");
}

TEST(TextRecords, VocabularyAndLinks)
{
    const QString root = QStringLiteral("https://vocab.example.org/collection/");
    EXPECT_TRUE(containsVocabCode(QStringLiteral("x SDN:P01::PSALPR01")));
    EXPECT_FALSE(containsVocabCode(QStringLiteral("SDN:P01:PSAL")));
    EXPECT_EQ(vocabURLsFromCodes(QStringLiteral("SDN:P01::PSALPR01 SDN:P06::UPAA"), root),
              (QStringList {root + "P01/current/PSALPR01/", root + "P06/current/UPAA/"}));
    EXPECT_EQ(vocabURLsFromCodes(QStringLiteral("SDN:L22:: and"), root), QStringList());
    EXPECT_EQ(codeFromRdfResource(root + "P01/current/PSALPR01/"), "SDN:P01::PSALPR01");
    EXPECT_EQ(codeFromRdfResource(QStringLiteral("a//b/")), "");

    struct
    {
        const char* key;
        const char* value;
        bool link;
    } cases[] = {{"DOI", "x", true},          {"doi", "", false},          {"local_CDI_id", "42", true},
                 {"edmo_code", "1", true},    {"edmo", "1", false},        {"ref", "see HTTPS://x", true},
                 {"ref", "doi:10.1/2", true}, {"ref", "plain text", false}, {"ref", "12.5", false},
                 {"ref", "dx.DOI.org/1", true}, {"ref", "FTP:x", true},       {"ref", "a: b. c", false}};
    for (const auto& c : cases)
        EXPECT_EQ(containsURL(QString::fromLatin1(c.key), QString::fromLatin1(c.value)), c.link) << c.key << c.value;
    EXPECT_TRUE(containsDateKeyWords(QStringLiteral("Time [days SINCE 1950-01-01]")));
    EXPECT_FALSE(containsDateKeyWords(QStringLiteral("Time_since")));
}
