#include "drawing/RPostscript.h"
#include "LabelFonts.h"
#include "TestFiles.h"

#include <QCoreApplication>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cmath>

#include <csignal>
#include <sys/resource.h>

namespace {
const QDateTime fixedTime(QDate(2024, 3, 5), QTime(7, 8, 9));

// A writer with a small stand-in prolog, a fixed clock and the label font of the tests.
class PostscriptTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        labelRenderer()->setWeight(3);
        prologue = dir.filePath("prolog.ps");
        writeFile(prologue, "%prolog line 1\n%prolog line 2\n");
        RPostscript::setPreamble(prologue);
        RPostscript::setNativeFontName("Arial-Bold");
        RPostscript::setClock([] { return fixedTime; });
        appName = QCoreApplication::applicationName();
        appVersion = QCoreApplication::applicationVersion();
        QCoreApplication::setApplicationName("Quelara");
        QCoreApplication::setApplicationVersion("5.2.1");
    }
    void TearDown() override
    {
        RPostscript::setClock(nullptr);
        RPostscript::setPreamble(QString());
        QCoreApplication::setApplicationName(appName);
        QCoreApplication::setApplicationVersion(appVersion);
        labelRenderer();
    }

    QTemporaryDir dir;
    QString prologue;
    QString appName;
    QString appVersion;
};

const QRect box(QPoint(10, 700), QPoint(500, 20));

QByteArray introduction(const char* title, bool portrait, bool eps, const char* fontFactor)
{
    return QByteArray("%!PS-Adobe-3.0") + (eps ? " EPSF-3.0" : "") + "\n%%Title: " + title
        + "\n%%Creator: Quelara, 5.2.1\n%%CreationDate: Mar/05/2024 07:08:09\n%%Pages: 1\n"
          "%%DocumentFonts: Arial-Bold Arial-Bold\n%%BoundingBox: 10 20 500 700\n%%EndComments\n"
          "%prolog line 1\n%prolog line 2\n%%Page: 1 1\n%%PageOrientation: "
        + (portrait ? "Portrait" : "Landscape") + "\n%<Document=" + title + ">\nBeginPlot\n/usrclip? false def /usrrot? "
        + (portrait ? "false" : "true") + " def \n/scalefak 0.6 def /lenfak 0.6 def \n/xOrigin 0 def /yOrigin 0 def /fontfak "
        + fontFactor + " def \n/dfltFont (Arial-Bold) def\n/nativeFont (Arial-Bold) def\n";
}

const QByteArray trailer("%<Document=page.ps>\n\nshowpage\nEndPlot\n\n%%Trailer\n");
} // namespace

TEST_F(PostscriptTest, IntroductionAndTrailer)
{
    struct
    {
        bool portrait;
        bool eps;
        double fontFactor;
        const char* fontFactorText;
    } cases[] = {{true, false, 1, "1"}, {false, true, 1.25, "1.25"}};
    for (const auto& c : cases) {
        const QString path = dir.filePath("page.ps");
        RPostscript ps;
        ASSERT_EQ(ps.openFile(path, c.portrait, box, c.fontFactor, c.eps), QEL::NoErr);
        EXPECT_EQ(ps.close(), QEL::NoErr);
        EXPECT_EQ(fileBytes(path), introduction("page.ps", c.portrait, c.eps, c.fontFactorText) + trailer);
    }
}

TEST_F(PostscriptTest, MissingPrologueAndClosedWriter)
{
    const QString path = dir.filePath("none.ps");
    RPostscript ps;
    RPostscript::setPreamble(QString());
    EXPECT_EQ(ps.openFile(path, true, box, 1, false), QEL::PSPreambleNotFound);
    RPostscript::setPreamble(dir.filePath("missing.ps"));
    EXPECT_EQ(ps.openFile(path, true, box, 1, false), QEL::PSPreambleNotFound);
    EXPECT_FALSE(QFileInfo::exists(path));

    EXPECT_EQ(ps.write(QStringLiteral("x")), QEL::FileWriteErr);
    EXPECT_EQ(ps.writeC("x"), QEL::FileWriteErr);
    EXPECT_EQ(ps.close(), QEL::FileWriteErr);

    // A folder standing where the document goes: the opening fails and the folder stays.
    RPostscript::setPreamble(prologue);
    QDir(dir.path()).mkdir("taken.ps");
    EXPECT_NE(ps.openFile(dir.filePath("taken.ps"), true, box, 1, false), QEL::NoErr);
    EXPECT_TRUE(QFileInfo(dir.filePath("taken.ps")).isDir());
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList({"prolog.ps"}));
}

TEST_F(PostscriptTest, ObjectsColoursAndUserSystems)
{
    const QString path = dir.filePath("page.ps");
    RPostscript ps;
    ASSERT_EQ(ps.openFile(path, true, box, 1, false), QEL::NoErr);
    QByteArray expected = introduction("page.ps", true, false, "1");

    EXPECT_EQ(ps.objectBegin("", false), QEL::FileWriteErr);
    expected += "%<";
    EXPECT_EQ(ps.writeC("\n"), QEL::NoErr);
    expected += "\n";
    EXPECT_EQ(ps.objectBegin("Symbols", true), QEL::NoErr);
    EXPECT_EQ(ps.objectBegin(QStringLiteral("Inner\nshowpage"), false), QEL::NoErr);
    EXPECT_EQ(ps.objectEnd(QStringLiteral("Inner\nshowpage"), false), QEL::NoErr);
    EXPECT_EQ(ps.objectEnd("Symbols", true), QEL::NoErr);
    expected += "%<Symbols>\ngsave\n%<Innershowpage>\n%</Innershowpage>\n\ngrestore\n%</Symbols>\n\n";

    EXPECT_EQ(ps.setColor(0.5, 0.5, 0.5), QEL::NoErr);
    expected += "0.5 setgray\n";
    struct
    {
        QColor colour;
        const char* line;
    } colours[] = {{QColor(128, 128, 128), "0.501961 setgray\n"},
                   {QColor(255, 0, 0), "1 0 0 S\n"},
                   {QColor(0, 0, 0), "0 setgray\n"},
                   {QColor(51, 102, 255), "0.2 0.4 1 S\n"}};
    for (const auto& c : colours) {
        EXPECT_EQ(ps.setColor(c.colour), QEL::NoErr);
        expected += c.line;
    }
    EXPECT_EQ(ps.setUsrSys(0, 1234.5678, 10, 1, -1e-7, 2.5, 8.25, 0.5), QEL::NoErr);
    expected += "0 1234.57 10 5 -1e-07 2.5 8.25 15.5 UsrSys\n";
    EXPECT_EQ(ps.write("%d %s %.2f\n", 12, "np", 0.126), QEL::NoErr);
    expected += "12 np 0.13\n";
    EXPECT_EQ(ps.write(QString()), QEL::FileWriteErr);
    EXPECT_EQ(ps.writeln(QStringLiteral("caf\u00e9")), QEL::NoErr);
    expected += "caf\xe9\n";

    EXPECT_EQ(ps.close(), QEL::NoErr);
    EXPECT_EQ(fileBytes(path).toStdString(), (expected + trailer).toStdString());
}

TEST(RPostscript, SpecialCharactersAndStringOperands)
{
    struct
    {
        QString text;
        QString converted;
        QByteArray operand;
        QByteArray rawOperand;
    } cases[] = {
        {QStringLiteral("T [\u00b0C]"), QStringLiteral("T [\\312C]"), "T [\\312C]", "T [\xb0""C]"},
        {QStringLiteral("\u00e4\u00c4\u00f6\u00d6\u00fc\u00dc\u00df"), QStringLiteral("~\"a~\"A~\"o~\"O~\"u~\"U\\337"),
         "~\"a~\"A~\"o~\"O~\"u~\"U\\337", "\xe4\xc4\xf6\xd6\xfc\xdc\xdf"},
        {QStringLiteral("O~_2~% \u2030 \u00b1\u00a9\u222b"), QStringLiteral("O~_2~% \\275 ~$\\261~#~$\\323~#~$\\362~#"),
         "O~_2~% \\275 ~$\\261~#~$\\323~#~$\\362~#", "O~_2~% ? \xb1\xa9?"},
        {QStringLiteral("a) (b\\\u00b0"), QStringLiteral("a) (b\\\\312"), "a\\) \\(b\\\\\\312", "a\\) \\(b\\\\\xb0"},
        {QStringLiteral("x\r\n) showpage (\t\x7f"), QStringLiteral("x\r\n) showpage (\t\x7f"),
         "x\\015\\012\\) showpage \\(\\011\\177", "x\\015\\012\\) showpage \\(\\011\\177"},
    };
    for (const auto& c : cases) {
        QString text = c.text;
        RPostscript::convertSpecialChars(text);
        EXPECT_EQ(text, c.converted);
        EXPECT_EQ(RPostscript::psString(c.text, true), c.operand) << c.text.toStdString();
        EXPECT_EQ(RPostscript::psString(c.text, false), c.rawOperand) << c.text.toStdString();
    }
}

TEST(RPostscript, BoundingBoxesOfScreenRectangles)
{
    labelRenderer();
    RPostscript ps;
    EXPECT_EQ(ps.pageScale(), 0.6);
    struct
    {
        QRect screen;
        bool portrait;
        int x1, y1, x2, y2;
    } cases[] = {
        // e = 0.6 * 28.35 = 17.01 points per cm; offsets 68 and 255 points; 10 pixels per cm.
        {QRect(QPoint(0, 0), QPoint(100, 100)), true, 68, 425, 238, 255},
        {QRect(QPoint(0, 0), QPoint(400, 800)), true, 68, 425, 590, 0},
        {QRect(QPoint(0, 0), QPoint(100, 100)), false, 173, 238, 343, 68},
        {QRect(QPoint(-100, 300), QPoint(0, 400)), false, 598 + 85, 68, 590, 0},
    };
    for (const auto& c : cases) {
        QRect bb;
        ps.bbFromScrBb(bb, c.screen, 100, 10, 10, c.portrait);
        int x1, y1, x2, y2;
        bb.getCoords(&x1, &y1, &x2, &y2);
        EXPECT_EQ(x1, c.x1);
        EXPECT_EQ(y1, c.y1);
        EXPECT_EQ(x2, c.x2);
        EXPECT_EQ(y2, c.y2);
    }
    QRect bb;
    ps.bbFromScrBb(bb, QRect(QPoint(0, 0), QPoint(10, 10)), 10, 25, 25, true);
    EXPECT_EQ(bb.left(), 68);
}

TEST(RPostscript, PagePlacement)
{
    labelRenderer()->setPaperFormat(RTextRenderer::A4);
    RPostscript ps;
    const QRect screen(QPoint(0, 0), QPoint(100, 100));
    QRect bb;

    // Fitted: the 10 cm square fills the printable width 40..568 and is centred in height.
    ps.scale(bb, screen, 100, 100, 10, 10, true, true);
    EXPECT_NEAR(ps.pageScale(), 0.6 * 528.0 / 170, 1e-12);
    EXPECT_NEAR(ps.pageXOffset(), 4 + (40 / ps.pageScale() - 68 / 0.6) / 28.35, 1e-12);
    EXPECT_NEAR(ps.pageYOffset(), 15 + (156 / ps.pageScale() - 255 / 0.6) / 28.35, 1e-12);
    int x1, y1, x2, y2;
    bb.getCoords(&x1, &y1, &x2, &y2);
    EXPECT_EQ(x1, 40);
    EXPECT_EQ(x2, 568);
    EXPECT_EQ(y2, 156);
    EXPECT_EQ(y1, 684);

    // Unfitted: the canvas of 59.4 x 21 cm takes the paper's length at the base scale.
    ps.scale(bb, screen, 594, 210, 10, 10, false, false);
    EXPECT_NEAR(ps.pageScale(), 0.9 / 2, 1e-12);
    EXPECT_EQ(ps.pageXOffset(), 2);
    EXPECT_EQ(ps.pageYOffset(), 2);

    // An empty rectangle cannot be fitted and keeps the base placement.
    ps.scale(bb, QRect(QPoint(5, 5), QPoint(5, 5)), 100, 100, 10, 10, true, true);
    EXPECT_EQ(ps.pageScale(), 0.6);
    EXPECT_EQ(ps.pageXOffset(), 4);
}

// A rectangle that runs beyond the paper at the base placement is fitted whole: where the drawing
// puts its corners (points = (pixels / pixels per cm + offset) * 28.35 * scale on the unturned
// paper) is the box the writer declares, inside the printable area.
TEST(RPostscript, FittingARectangleLargerThanThePage)
{
    labelRenderer()->setPaperFormat(RTextRenderer::A4);
    const struct
    {
        QRect screen;
        bool portrait;
    } cases[] = {
        {QRect(QPoint(-40, -30), QPoint(320, 230)), false}, // 36 x 26 cm, beyond every edge
        {QRect(QPoint(200, 20), QPoint(330, 190)), false},  // reaching past the paper's far end
        {QRect(QPoint(-40, -30), QPoint(230, 320)), true},
        {QRect(QPoint(100, -50), QPoint(260, 180)), true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.portrait);
        RPostscript ps;
        QRect bb;
        const int canvasHeight = 210;
        ps.scale(bb, c.screen, 297, canvasHeight, 10, 10, c.portrait, true);
        const double e = ps.pageScale() * 28.35;
        const double left = (c.screen.left() / 10.0 + ps.pageXOffset()) * e;
        const double right = (c.screen.right() / 10.0 + ps.pageXOffset()) * e;
        const double low = ((canvasHeight - c.screen.bottom()) / 10.0 + ps.pageYOffset()) * e;
        const double high = ((canvasHeight - c.screen.top()) / 10.0 + ps.pageYOffset()) * e;
        // The printable area of the unturned paper: 40..568 x 40..800 points, turned 40..800 x 40..560.
        const double xHigh = c.portrait ? 568 : 800;
        const double yHigh = c.portrait ? 800 : 560;
        EXPECT_GE(left, 40 - 1);
        EXPECT_GE(low, 40 - 1);
        EXPECT_LE(right, xHigh + 1);
        EXPECT_LE(high, yHigh + 1);
        // Filling the area in one direction.
        EXPECT_TRUE(std::abs(right - left - (xHigh - 40)) < 2 || std::abs(high - low - (yHigh - 40)) < 2);
        int x1, y1, x2, y2;
        bb.getCoords(&x1, &y1, &x2, &y2);
        if (c.portrait) {
            EXPECT_NEAR(x1, left, 1.5);
            EXPECT_NEAR(x2, right, 1.5);
            EXPECT_NEAR(y2, low, 1.5);
            EXPECT_NEAR(y1, high, 1.5);
        } else {
            // Turned: the paper's x is the page's y, its y the page's 598 - x.
            EXPECT_NEAR(y2, left, 1.5);
            EXPECT_NEAR(y1, right, 1.5);
            EXPECT_NEAR(x1, RPostscript::kiyMax - high, 1.5);
            EXPECT_NEAR(x2, RPostscript::kiyMax - low, 1.5);
        }
    }
}

TEST_F(PostscriptTest, CollectionStamp)
{
    for (const QString& third : {QString(), QStringLiteral("Section: atlantic.sec")}) {
        const QString path = dir.filePath("page.ps");
        RPostscript ps;
        ASSERT_EQ(ps.openFile(path, true, box, 1, false), QEL::NoErr);
        QRect bb;
        ps.scale(bb, QRect(0, 0, 100, 100), 297, 210, 10, 10, true, false);
        EXPECT_EQ(ps.collectionStamp(true, QStringLiteral("Collection: /data/n\u00e4he (1).qel"),
                                     QStringLiteral("View: default"), third, QStringLiteral("Printed:"),
                                     QColor(0, 0, 255)),
                  QEL::NoErr);
        EXPECT_EQ(ps.close(), QEL::NoErr);
        QByteArray expected = introduction("page.ps", true, false, "1")
            + "%<CollectionStamp>\ngsave\n"
              "1 magnify /fill? false def /stroke? false def /frame? false def\n"
              "default_usrsys /lorg TA_RU def 6.2 dfltFont getfont very_thin_line\n"
              "0 0 1 S\n"
              "(Printed:  Mar/05/2024 07:08:09) 30 1.83 showstring\n"
              "11.6 dfltFont getfont 0 0 1 setTextFrameColor 0 0 1 setTextFillColor\n"
              "/fill? true def /stroke? true def 1 setgray\n"
              "(qel) 3.4 1.75 showstring\n"
              "/fill? false def /stroke? false def\n6.2 dfltFont getfont /lorg TA_LU def\n"
              "0 0 1 S\n"
              "(Collection: /data/n~\"ahe \\(1\\).qel)\n3.5 1.83 showstring\n"
              "(View: default)\n3.5 1.6 showstring\n";
        if (!third.isEmpty())
            expected += "(Section: atlantic.sec)\n3.5 1.37 showstring\n";
        expected += "1 magnify 12 SetMyFont /lorg 0 def 0 setgray\n"
                    "/fill? false def /stroke? false def\n0 0 0 setTextFrameColor 1 1 1 setTextFillColor\n"
                    "grestore\n%</CollectionStamp>\n\n";
        EXPECT_EQ(fileBytes(path), expected + trailer);
    }
}

TEST_F(PostscriptTest, FailedWritesLeaveNoDocument)
{
    const QString path = dir.filePath("page.ps");
    writeFile(path, "earlier document");

    // Files may not grow beyond 64 KiB for the duration; writes past that fail.
    rlimit old;
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &old), 0);
    const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit small = old;
    small.rlim_cur = 64 * 1024;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);

    RPostscript ps;
    QEL::Status status = ps.openFile(path, true, box, 1, false);
    const QByteArray line(99, 'x');
    QEL::Status firstError = QEL::NoErr;
    for (int i = 0; i < 2000 && status == QEL::NoErr; ++i)
        status = ps.writeln(line);
    firstError = status;
    // Once a write failed every later one reports the same failure.
    const QEL::Status later = ps.writeC("0 setgray\n");
    const QEL::Status closed = ps.close();

    setrlimit(RLIMIT_FSIZE, &old);
    std::signal(SIGXFSZ, oldHandler);

    EXPECT_EQ(firstError, QEL::FileWriteErr);
    EXPECT_EQ(later, QEL::FileWriteErr);
    EXPECT_EQ(closed, QEL::FileWriteErr);
    EXPECT_EQ(fileBytes(path), "earlier document");
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList({"page.ps", "prolog.ps"}));
}
