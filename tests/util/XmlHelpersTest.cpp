#include "util/XmlHelpers.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

TEST(XmlHelpers, Attributes)
{
    QDomDocument document;
    QDomElement e = document.createElement(QStringLiteral("view"));
    struct
    {
        const char* value;
        bool asBool;
        double asDouble;
        int asInt;
    } cases[] = {
        {"T", true, -7, 0},    {"t", false, -7, 0},      {"true", false, -7, 0},    {"1", false, 1, 1},
        {"", false, -7, 0},    {"2.9", false, 2.9, 2},   {"-2.9", false, -2.9, -2}, {"abc", false, -7, 0},
        {"inf", false, -7, 0}, {"1e12", false, 1e12, 0},
    };
    for (const auto& c : cases) {
        e.setAttribute(QStringLiteral("a"), QString::fromLatin1(c.value));
        EXPECT_EQ(extractAttrBool(e, QStringLiteral("a"), true), c.asBool) << c.value;
        EXPECT_EQ(extractAttrDbl(e, QStringLiteral("a"), -7), c.asDouble) << c.value;
        EXPECT_EQ(extractAttrInt(e, QStringLiteral("a"), -7), c.asInt) << c.value;
        EXPECT_EQ(extractAttrStr(e, QStringLiteral("a"), QStringLiteral("x")), QString::fromLatin1(c.value));
    }
    EXPECT_TRUE(extractAttrBool(e, QStringLiteral("absent"), true));
    EXPECT_EQ(extractAttrDbl(e, QStringLiteral("absent"), 4.5), 4.5);
    EXPECT_EQ(extractAttrInt(e, QStringLiteral("absent"), 9), 9);
    EXPECT_EQ(extractAttrStr(e, QStringLiteral("absent"), QStringLiteral("x")), "x");
}

TEST(XmlHelpers, DocumentsAndTextChildren)
{
    QDomDocument document;
    QDomElement root = document.createElement(QStringLiteral("root"));
    document.appendChild(root);
    appendDomTextChild(document, root, QStringLiteral("first"), QStringLiteral("a<b"));
    appendDomTextChild(document, root, QStringLiteral("second"), QStringLiteral("2"));
    EXPECT_EQ(root.lastChild().toElement().tagName(), "second");
    EXPECT_EQ(root.firstChildElement(QStringLiteral("first")).text(), "a<b");

    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("doc.xml"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(document.toByteArray());
    file.close();
    EXPECT_EQ(domDocumentFromFile(path).documentElement().firstChildElement(QStringLiteral("first")).text(), "a<b");

    EXPECT_TRUE(domDocumentFromFile(dir.filePath(QStringLiteral("missing.xml"))).isNull());
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write("<root><open></root>");
    file.close();
    EXPECT_TRUE(domDocumentFromFile(path).documentElement().isNull());
}

// Outside XML nested deeper than the DOM parser's stack allows is refused before it parses, with
// the place; shallower texts, good or bad, are left to the parser.
TEST(XmlHelpers, NestingBeyondTheLimitIsRefusedBeforeTheDocumentIsBuilt)
{
    const auto nested = [](int levels, bool closed) {
        QByteArray text = "<?xml version=\"1.0\"?>\n";
        for (int i = 0; i < levels; ++i)
            text += "<a>";
        if (closed)
            for (int i = 0; i < levels; ++i)
                text += "</a>";
        return text;
    };
    const struct
    {
        const char* what;
        QByteArray text;
        bool bounded;
        bool parsed;
    } cases[] = {
        {"at the limit", nested(maxXmlNesting, true), true, true},
        {"one beyond", nested(maxXmlNesting + 1, true), false, false},
        {"far beyond, closed", nested(100000, true), false, false},
        {"far beyond, never closed", nested(100000, false), false, false},
        {"deep after siblings", "<r>" + QByteArray("<b/>").repeated(2000) + nested(30000, false).mid(22), false, false},
        {"beyond, after a byte the stream reader cannot decode",
         nested(10, false) + "\xff\xfe" + QByteArray("<a>").repeated(30000), false, false},
        {"comments, character data, instructions and quoted '>' add no depth",
         "<r>" + QByteArray("<!-- <a> --><![CDATA[<a>]]><?pi <a>?><b x='>' y=\"/>\"/>").repeated(2000) + "</r>", true,
         true},
        {"self-closing and closed elements add no depth", "<r>" + QByteArray("<a/><b></b>").repeated(5000) + "</r>",
         true, true},
        {"shallow, not closed", "<r><open></r>", true, false},
        {"not XML", "plain text", true, false},
        {"empty", QByteArray(), true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        QString message;
        int line = 0, column = 0;
        EXPECT_EQ(xmlNestingIsBounded(c.text, &message, &line, &column), c.bounded);
        EXPECT_EQ(xmlNestingIsBounded(QString::fromUtf8(c.text)), c.bounded);
        if (!c.bounded) {
            EXPECT_EQ(message, QStringLiteral("elements nested deeper than %1 levels").arg(maxXmlNesting));
            EXPECT_GT(line, 0);
            EXPECT_GT(column, 0);
        }
        QDomDocument document;
        message.clear();
        EXPECT_EQ(setBoundedDomContent(document, c.text, false, &message, &line, &column), c.parsed);
        EXPECT_EQ(document.documentElement().isNull(), !c.parsed);
        EXPECT_EQ(message.isEmpty(), c.parsed) << message.toStdString();
        EXPECT_EQ(setBoundedDomContent(document, QString::fromUtf8(c.text)), c.parsed);

        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("deep.xml"));
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(c.text);
        file.close();
        EXPECT_EQ(domDocumentFromFile(path).documentElement().isNull(), !c.parsed);
    }
}
