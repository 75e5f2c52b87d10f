#include "app/BatchLanguage.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include <cstdio>

namespace {

using batch::chosenCommand;

// A line's command in a read-only collection without view (or none) and in a writable one with
// its view.
TEST(BatchLanguage, TheFirstKeywordWhoseConditionHoldsIsTheCommand)
{
    struct
    {
        const char* line;
        int readOnly, writable;
        int passedOver; // in the read-only state
        int argumentsAt; // in the writable state
    } cases[] = {
        {"", -1, -1, -1, -1},
        {"set_var A = 1", batch::SetVar, batch::SetVar, -1, 7},
        {"load_view $OneScatterWin$", -1, batch::LoadView, batch::LoadView, 9},
        // A view keyword before "set_var" in the table is passed over without a view.
        {"set_var X = load_view", batch::SetVar, batch::LoadView, batch::LoadView, 21},
        {"import_data f.txt, GTSPP", -1, batch::ImportData, batch::ImportData, 11},
        {"delete_collection c.qel", -1, batch::DeleteCollection, batch::DeleteCollection, 17},
        // Keywords inside the first quotes are not found; after them they are.
        {"create_annotation 0,1,2,0,0 \"quit\"", -1, batch::CreateAnnotation, batch::CreateAnnotation, 17},
        {"\"open_collection\" quit", batch::Quit, batch::Quit, -1, 22},
        {"\"unclosed quit", -1, -1, -1, -1},
        // "export_3d_data" holds no other keyword; "set_axis_range" is not "set_axis_full_ranges".
        {"export_3d_data 1", -1, batch::Export3dData, batch::Export3dData, 14},
        {"set_axis_range 1,x", -1, batch::SetAxisRange, batch::SetAxisRange, 14},
        {"  quit  ", batch::Quit, batch::Quit, -1, 6},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        const QString line = QString::fromUtf8(c.line);
        const batch::Choice readOnly = chosenCommand(line, false, false);
        EXPECT_EQ(readOnly.command, c.readOnly);
        EXPECT_EQ(readOnly.passedOver, c.passedOver);
        const batch::Choice writable = chosenCommand(line, true, true);
        EXPECT_EQ(writable.command, c.writable);
        EXPECT_EQ(writable.argumentsAt, c.argumentsAt);
        EXPECT_EQ(writable.passedOver, -1);
    }
}

TEST(BatchLanguage, LinesAreReadSubstitutedAndCutAsARunHasThem)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("run.cmd");
    {
        FILE* out = std::fopen(QFile::encodeName(path).constData(), "wb");
        ASSERT_NE(out, nullptr);
        const char text[] = "set_var A = x # y\r\nsave_view %A%.xview # %B%\nnul\0after\n\xe9t\xe9\nlast";
        std::fwrite(text, 1, sizeof text - 1, out);
        std::fclose(out);
    }
    FILE* in = std::fopen(QFile::encodeName(path).constData(), "rb");
    ASSERT_NE(in, nullptr);
    QStringList lines;
    QString line;
    while (batch::readLine(in, line))
        lines << line;
    std::fclose(in);
    EXPECT_EQ(lines, QStringList({"set_var A = x # y", "save_view %A%.xview # %B%", "nul", "\u00e9t\u00e9", "last"}));

    QHash<QString, QString> vars;
    QString first = lines[0];
    ASSERT_TRUE(batch::preparedLine(first, vars));
    QString key, value, why;
    ASSERT_TRUE(batch::variableAssignment(first.mid(7), key, value, why));
    EXPECT_EQ(key, "%A%");
    EXPECT_EQ(value, "x");
    vars.insert(key, value);
    QString second = lines[1];
    ASSERT_TRUE(batch::preparedLine(second, vars));
    EXPECT_EQ(second, "save_view x.xview ");

    // A name and a value are needed, and no value beyond the longest line.
    for (const char* arguments : {" = value", " NAME", ""})
        EXPECT_FALSE(batch::variableAssignment(QString::fromUtf8(arguments), key, value, why)) << arguments;
    EXPECT_FALSE(why.isEmpty());
    const QString longValue = QStringLiteral(" L = ") + QString(batch::maxLineLength + 1, QLatin1Char('v'));
    EXPECT_FALSE(batch::variableAssignment(longValue, key, value, why));

    // A substitution that grows beyond the longest line leaves the line as it was.
    vars.insert("%L%", QString(batch::maxLineLength / 2 + 1, QLatin1Char('v')));
    QString doubled = "%L%%L%";
    EXPECT_FALSE(batch::preparedLine(doubled, vars));
    EXPECT_EQ(doubled, "%L%%L%");
}

} // namespace
