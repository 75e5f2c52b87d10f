#include "drawing/RPostscript.h"
#include "Ghostscript.h"
#include "LabelFonts.h"
#include "TestFiles.h"

#include <QImage>
#include <QTemporaryDir>

#include <gtest/gtest.h>

TEST(PostscriptProlog, DefinesEveryNameTheOutputUses)
{
    // Procedures and variables of drawing output, with the line patterns, widths and symbols.
    const char* names[] = {
        "BeginPlot", "EndPlot", "UsrSys", "default_usrsys", "magnify", "np", "M", "L", "R", "Fill", "S",
        "setTextFillColor", "setTextFrameColor", "smul", "SetMyFont", "getfont", "showstring", "rotatedText",
        "clipRotatedText", "rotlabl", "arrow", "hlp-dev", "rxh-d", "ryh-d", "whitebox", "blackbox", "dotr", "square",
        "diam", "trianr", "utrianr", "starr", "xr", "plusr", "solid_line", "dashed_line", "dotted_line",
        "very_thin_line", "thin_line", "thin_medium_line", "medium_line", "medium_thick_line", "thick_line",
        "very_thick_line", "extra_thick_line", "j", "g", "G", "E", "xll", "xur", "yg", "TA_CC", "TA_LU", "TA_RU",
        "fill?", "stroke?", "frame?", "usrclip?", "usrrot?", "lorg", "labl", "scalefak", "lenfak", "fontfak",
        "xOrigin", "yOrigin", "dfltFont", "nativeFont", "red", "gre", "blu", "d", "xmin", "xmax", "ymin", "ymax",
    };
    QByteArray program = fileBytes(prologPath());
    ASSERT_FALSE(program.isEmpty()) << prologPath().toStdString();
    program += "\nBeginPlot\n[";
    for (const char* name : names)
        program += QByteArray(" /") + name;
    program += " ] { dup where { pop pop } { =only ( ) print } ifelse } forall\nEndPlot\n";
    QTemporaryDir dir;
    const QString path = dir.filePath("names.ps");
    ASSERT_TRUE(writeFile(path, program));
    QByteArray missing;
    ASSERT_TRUE(runGhostscript({"-dNODISPLAY", path}, &missing));
    EXPECT_EQ(missing, QByteArray()) << "undefined: " << missing.toStdString();
}

TEST(PostscriptProlog, DrawingRunsThroughGhostscript)
{
    labelRenderer();
    RPostscript::setPreamble(prologPath());
    QTemporaryDir dir;
    const QString path = dir.filePath("page.ps");
    RPostscript ps;
    QRect bb;
    ps.bbFromScrBb(bb, QRect(QPoint(0, 0), QPoint(400, 400)), 400, 40, 40, true);
    ASSERT_EQ(ps.openFile(path, true, bb, 1, false), QEL::NoErr);
    // User 0..1000 covers 10 cm from the page offsets (4, 15) cm; 17.01 points per cm.
    EXPECT_EQ(ps.setUsrSys(0, 1000, 10, 0, 0, 1000, 10, 0), QEL::NoErr);
    ps.objectBegin("Square", true);
    ps.setColor(QColor(255, 0, 0));
    ps.writeln(QByteArray("np 100 100 M 300 100 L 300 300 L 100 300 L 100 100 L Fill"));
    ps.objectEnd("Square", true);
    ps.writeln(QByteArray("/lorg 6 def 12.0 SetMyFont /fill? false def /stroke? false def 0 setgray"));
    ps.writeln("(" + RPostscript::psString(QStringLiteral("T~^2 ~$a~#b (x) \u00b0C \u00e4 \u00b1"), true)
               + ")\n30 500 400 rotatedText");
    ps.writeln(QByteArray("/fill? true def 0 0 1 S"));
    const char* symbols[] = {"dotr", "square", "diam", "trianr", "utrianr", "starr", "xr", "plusr"};
    int x = 100;
    for (const char* symbol : symbols) {
        ps.writeln(QByteArray::number(x) + " 800 10 " + symbol);
        x += 100;
    }
    ps.writeln(QByteArray("/fill? false def thin_line dashed_line 2 45 500 600 arrow solid_line"));
    ASSERT_EQ(ps.close(), QEL::NoErr);
    RPostscript::setPreamble(QString());

    const QString png = dir.filePath("page.png");
    ASSERT_TRUE(runGhostscript({"-sDEVICE=png16m", "-r72", "-sPAPERSIZE=a4", "-sOutputFile=" + png, path}));
    const QImage image(png);
    ASSERT_EQ(image.size(), QSize(595, 842));
    // The square spans 5..7 cm by 16..18 cm on the paper: points 85..119 by 272..306.
    struct
    {
        int x, y;
        QRgb colour;
    } pixels[] = {
        {102, 842 - 289, qRgb(255, 0, 0)}, {88, 842 - 275, qRgb(255, 0, 0)}, {116, 842 - 303, qRgb(255, 0, 0)},
        {80, 842 - 289, qRgb(255, 255, 255)}, {124, 842 - 289, qRgb(255, 255, 255)},
        {102, 842 - 267, qRgb(255, 255, 255)}, {102, 842 - 311, qRgb(255, 255, 255)}, {20, 20, qRgb(255, 255, 255)},
    };
    for (const auto& p : pixels)
        EXPECT_EQ(image.pixel(p.x, p.y), p.colour) << p.x << " " << p.y;
    // The symbols row at 23 cm and the label left ink.
    int blue = 0;
    for (int px = 70; px < 240; ++px)
        blue += image.pixel(px, 842 - 391) == qRgb(0, 0, 255) ? 1 : 0;
    EXPECT_GT(blue, 20);
}

TEST(PostscriptProlog, LabelTextsComeBackAsTheirLatin1Bytes)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("print.ps");
    const QByteArray operand = RPostscript::psString(QStringLiteral("a) (b\\\u00b0"), true);
    ASSERT_TRUE(writeFile(path, "(" + operand + ") print\n"));
    QByteArray printed;
    ASSERT_TRUE(runGhostscript({"-dNODISPLAY", path}, &printed));
    EXPECT_EQ(printed, QByteArray("a) (b\\\xca"));
}
