#include "drawing/RPostscript.h"

#include "drawing/RTextRenderer.h"
#include "util/RSaveFile.h"
#include "util/TextFiles.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QLocale>

#include <QStringList>

#include <algorithm>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <locale.h>
#if defined(__APPLE__)
#include <xlocale.h>
#endif

const RPostscript::SpecialChar RPostscript::toPS[12] = {
    {0x00E4, "~\"a"},     {0x00C4, "~\"A"},     {0x00F6, "~\"o"},     {0x00D6, "~\"O"},
    {0x00FC, "~\"u"},     {0x00DC, "~\"U"},     {0x00DF, "\\337"},    {0x00B0, "\\312"},
    {0x2030, "\\275"},    {0x00B1, "~$\\261~#"}, {0x00A9, "~$\\323~#"}, {0x222B, "~$\\362~#"},
};

namespace {
// Gathered bytes reach the file in blocks of about this size.
constexpr size_t flushSize = 64 * 1024;

// PostScript numbers take a decimal point whatever numeric locale the process runs in.
class CNumbers
{
public:
    CNumbers() : previous(uselocale(cLocale())) { }
    ~CNumbers() { uselocale(previous); }
    CNumbers(const CNumbers&) = delete;
    CNumbers& operator=(const CNumbers&) = delete;

private:
    static locale_t cLocale()
    {
        static const locale_t c = newlocale(LC_NUMERIC_MASK, "C", locale_t(nullptr));
        return c;
    }
    locale_t previous;
};
} // namespace

QString RPostscript::sPSPreamble;
QString RPostscript::sNativePSFontName = QStringLiteral("Arial-Bold");
std::function<QDateTime()> RPostscript::clock = [] { return QDateTime::currentDateTime(); };

namespace {
QString number(double v)
{
    return QString::number(v, 'g', 6);
}

// Comment lines end at a line break, so texts inside them lose theirs.
QByteArray commentText(const QString& text)
{
    QString t = text;
    t.remove(QLatin1Char('\r'));
    t.remove(QLatin1Char('\n'));
    return t.toLatin1();
}

const char* specialReplacement(QChar c)
{
    for (const RPostscript::SpecialChar& s : RPostscript::toPS) {
        if (c.unicode() == s.character)
            return s.replacement;
    }
    return nullptr;
}
} // namespace

RPostscript::RPostscript() : psFontName(RTextRenderer::instance()->getPSFontName()) { }

RPostscript::~RPostscript()
{
    cleanup();
}

void RPostscript::cleanup()
{
    pending.clear();
    if (file)
        file->cancelWriting();
    file.reset();
}

void RPostscript::setClock(std::function<QDateTime()> c)
{
    clock = c ? std::move(c) : [] { return QDateTime::currentDateTime(); };
}

QString RPostscript::dateText()
{
    return QLocale::c().toString(clock(), QStringLiteral("MMM/dd/yyyy hh:mm:ss"));
}

void RPostscript::convertSpecialChars(QString& text)
{
    for (const SpecialChar& s : toPS)
        text.replace(QChar(s.character), QLatin1String(s.replacement));
}

QByteArray RPostscript::psString(const QString& text, bool convertSpecial)
{
    QByteArray out;
    out.reserve(text.size() + 8);
    for (const QChar c : text) {
        if (convertSpecial) {
            if (const char* replacement = specialReplacement(c)) {
                out.append(replacement);
                continue;
            }
        }
        const ushort u = c.unicode();
        if (u == '\\' || u == '(' || u == ')') {
            out.append('\\').append(char(u));
        } else if (u < 0x20 || u == 0x7F) {
            out.append('\\').append(char('0' + (u >> 6))).append(char('0' + ((u >> 3) & 7))).append(char('0' + (u & 7)));
        } else {
            out.append(u <= 0xFF ? char(u) : '?');
        }
    }
    return out;
}

QEL::Status RPostscript::fail(QEL::Status status)
{
    if (status != QEL::NoErr && file && failure.isEmpty())
        failure = file->failureReason();
    cleanup();
    return status;
}

QEL::Status RPostscript::openFile(const QString& path, bool portrait, const QRect& boundingBox, double fontFactor,
                                  bool eps, const QString& documentName)
{
    cleanup();
    failure.clear();
    if (sPSPreamble.isEmpty() || !QFileInfo(sPSPreamble).isFile())
        return QEL::PSPreambleNotFound;
    file = std::make_unique<RSaveFile>(path);
    if (!file->open(QIODevice::WriteOnly)) {
        const QEL::Status status = qFileError2qelStatus(file->error());
        return fail(status != QEL::NoErr ? status : QEL::FileOpenErr);
    }
    title = QString::fromLatin1(commentText(documentName.isEmpty() ? QFileInfo(path).fileName() : documentName));
    writeError = QEL::NoErr;
    const QEL::Status status = writeIntroduction(portrait, boundingBox, fontFactor, eps);
    return status != QEL::NoErr ? fail(status) : QEL::NoErr;
}

QEL::Status RPostscript::writeIntroduction(bool portrait, const QRect& bb, double fontFactor, bool eps)
{
    int x1, y1, x2, y2;
    bb.getCoords(&x1, &y1, &x2, &y2);
    const QByteArray header = QByteArray("%!PS-Adobe-3.0") + (eps ? " EPSF-3.0" : "") + "\n"
        + "%%Title: " + title.toLatin1() + "\n"
        + "%%Creator: " + commentText(QCoreApplication::applicationName()) + ", "
        + commentText(QCoreApplication::applicationVersion()) + "\n"
        + "%%CreationDate: " + dateText().toLatin1() + "\n"
        + "%%Pages: 1\n"
        + "%%DocumentFonts: " + commentText(psFontName) + " " + commentText(sNativePSFontName) + "\n"
        + "%%BoundingBox: " + QByteArray::number(x1) + " " + QByteArray::number(y2) + " " + QByteArray::number(x2)
        + " " + QByteArray::number(y1) + "\n"
        + "%%EndComments\n";
    QEL::Status status = write(header);
    if (status == QEL::NoErr)
        status = copyPrologue();
    if (status != QEL::NoErr)
        return status;
    const QByteArray setup = QByteArray("%%Page: 1 1\n")
        + "%%PageOrientation: " + (portrait ? "Portrait" : "Landscape") + "\n"
        + "%<Document=" + title.toLatin1() + ">\n"
        + "BeginPlot\n"
        + "/usrclip? false def /usrrot? " + (portrait ? "false" : "true") + " def \n"
        + "/scalefak " + number(scaleFactor).toLatin1() + " def /lenfak " + number(scaleFactor).toLatin1() + " def \n"
        + "/xOrigin 0 def /yOrigin 0 def /fontfak " + number(fontFactor).toLatin1() + " def \n"
        + "/dfltFont (" + psString(psFontName, false) + ") def\n"
        + "/nativeFont (" + psString(sNativePSFontName, false) + ") def\n";
    return write(setup);
}

QEL::Status RPostscript::copyPrologue()
{
    QFile prologue(sPSPreamble);
    if (!prologue.open(QIODevice::ReadOnly))
        return QEL::FileOpenErr;
    constexpr qint64 blockSize = 4096;
    for (;;) {
        const QByteArray block = prologue.read(blockSize);
        if (prologue.error() != QFileDevice::NoError)
            return QEL::FileReadErr;
        if (!block.isEmpty()) {
            const QEL::Status status = write(block);
            if (status != QEL::NoErr)
                return status;
        }
        if (block.size() < blockSize)
            return QEL::NoErr;
    }
}

QEL::Status RPostscript::close()
{
    if (!file)
        return QEL::FileWriteErr;
    QEL::Status status = write(QByteArray("%<Document=") + title.toLatin1() + ">\n\nshowpage\nEndPlot\n\n%%Trailer\n");
    if (status == QEL::NoErr)
        status = flush();
    if (writeError != QEL::NoErr)
        status = writeError;
    if (status == QEL::NoErr && !file->commit()) {
        status = qFileError2qelStatus(file->error());
        if (status == QEL::NoErr)
            status = QEL::FileWriteErr;
    }
    return fail(status);
}

QEL::Status RPostscript::write(const char* format, ...)
{
    // Most lines are short: they are formatted on the stack, the rare long one in a second pass.
    char line[256];
    const CNumbers numbers;
    va_list ap;
    va_start(ap, format);
    va_list again;
    va_copy(again, ap);
    const int size = std::vsnprintf(line, sizeof line, format, ap);
    va_end(ap);
    QEL::Status status = QEL::FileWriteErr;
    if (size > 0 && size < int(sizeof line)) {
        status = append(line, size);
    } else if (size > 0) {
        std::string text(size_t(size) + 1, '\0');
        std::vsnprintf(&text[0], text.size(), format, again);
        status = append(text.data(), size);
    }
    va_end(again);
    return status;
}

QEL::Status RPostscript::write(const QString& text)
{
    if (text.isEmpty())
        return QEL::FileWriteErr;
    return write(text.toLatin1());
}

QEL::Status RPostscript::write(const QByteArray& bytes)
{
    return append(bytes.constData(), bytes.size());
}

QEL::Status RPostscript::append(const char* bytes, int size)
{
    if (!file || size <= 0)
        return QEL::FileWriteErr;
    if (writeError != QEL::NoErr)
        return writeError;
    pending.append(bytes, size_t(size));
    return pending.size() >= flushSize ? flush() : QEL::NoErr;
}

QEL::Status RPostscript::flush()
{
    if (!file)
        return QEL::FileWriteErr;
    if (writeError != QEL::NoErr || pending.empty())
        return writeError;
    if (file->write(pending.data(), qint64(pending.size())) != qint64(pending.size())) {
        writeError = qFileError2qelStatus(file->error());
        if (writeError == QEL::NoErr)
            writeError = QEL::FileWriteErr;
    }
    pending.clear();
    return writeError;
}

QEL::Status RPostscript::writeC(const char* text)
{
    if (!text)
        return QEL::FileWriteErr;
    return append(text, int(std::strlen(text)));
}

QEL::Status RPostscript::writeln(const QString& text)
{
    return write(text + QLatin1Char('\n'));
}

QEL::Status RPostscript::writeln(const QByteArray& bytes)
{
    const QEL::Status status = bytes.isEmpty() ? QEL::NoErr : append(bytes.constData(), bytes.size());
    return status == QEL::NoErr ? append("\n", 1) : status;
}

QEL::Status RPostscript::objectBegin(const char* name, bool saveState)
{
    return objectBegin(QByteArray(name), saveState);
}

QEL::Status RPostscript::objectBegin(const QString& name, bool saveState)
{
    return objectBegin(commentText(name), saveState);
}

QEL::Status RPostscript::objectEnd(const char* name, bool restoreState)
{
    return objectEnd(QByteArray(name), restoreState);
}

QEL::Status RPostscript::objectEnd(const QString& name, bool restoreState)
{
    return objectEnd(commentText(name), restoreState);
}

QEL::Status RPostscript::objectBegin(const QByteArray& name, bool saveState)
{
    QEL::Status status = write(QByteArray("%<"));
    if (status == QEL::NoErr)
        status = write(name);
    if (status == QEL::NoErr)
        status = write(QByteArray(">\n"));
    if (status == QEL::NoErr && saveState)
        status = write(QByteArray("gsave\n"));
    return status;
}

QEL::Status RPostscript::objectEnd(const QByteArray& name, bool restoreState)
{
    QEL::Status status = restoreState ? write(QByteArray("grestore\n")) : QEL::NoErr;
    if (status == QEL::NoErr)
        status = write(QByteArray("%</"));
    if (status == QEL::NoErr)
        status = write(name);
    if (status == QEL::NoErr)
        status = write(QByteArray(">\n\n"));
    return status;
}

QEL::Status RPostscript::setColor(const QColor& colour)
{
    return setColor(colour.redF(), colour.greenF(), colour.blueF());
}

QEL::Status RPostscript::setColor(double r, double g, double b)
{
    if (r == g && g == b)
        return writeln(number(r) + QLatin1String(" setgray"));
    return writeln(QStringLiteral("%1 %2 %3 S").arg(number(r), number(g), number(b)));
}

QEL::Status RPostscript::setUsrSys(double xMin, double xMax, double xLength, double xOff, double yMin, double yMax,
                                   double yLength, double yOff)
{
    const QString values[8] = {number(xMin),    number(xMax), number(xLength), number(xOff + xOffset),
                               number(yMin),    number(yMax), number(yLength), number(yOff + yOffset)};
    QString line;
    for (const QString& v : values)
        line += v + QLatin1Char(' ');
    return writeln(line + QLatin1String("UsrSys"));
}

void RPostscript::bbFromScrBb(QRect& bb, const QRect& screen, double canvasHeight, double xPixelsPerCm,
                              double yPixelsPerCm, bool portrait) const
{
    int x1, x2, yLow, yHigh;
    paperBox(screen, canvasHeight, xPixelsPerCm, yPixelsPerCm, x1, x2, yLow, yHigh);
    if (portrait)
        bb.setCoords(std::max(x1, 0), std::min(yHigh, 835), std::min(x2, 590), std::max(yLow, 0));
    else
        bb.setCoords(std::max(kiyMax - yHigh, 0), std::min(x2, 835), std::min(kiyMax - yLow, 590), std::max(x1, 0));
}

void RPostscript::paperBox(const QRect& screen, double canvasHeight, double xPixelsPerCm, double yPixelsPerCm,
                           int& x1, int& x2, int& yLow, int& yHigh) const
{
    const double e = scaleFactor * ptPerCm;
    const int ox = int(xOffset * e);
    const int oy = int(yOffset * e);
    int sx1, sy1, sx2, sy2;
    screen.getCoords(&sx1, &sy1, &sx2, &sy2);
    x1 = int(sx1 * e / xPixelsPerCm) + ox;
    x2 = int(sx2 * e / xPixelsPerCm) + ox;
    yLow = int((canvasHeight - sy2) * e / yPixelsPerCm) + oy;
    yHigh = int((canvasHeight - sy1) * e / yPixelsPerCm) + oy;
}

void RPostscript::scale(QRect& bb, const QRect& screen, int canvasWidth, int canvasHeight, double xPixelsPerCm,
                        double yPixelsPerCm, bool portrait, bool fitToPage)
{
    const int o = portrait ? 0 : 1;
    const double base = adPSscfac[o];
    scaleFactor = base;
    xOffset = adPSxoff[o];
    yOffset = adPSyoff[o];
    if (!fitToPage) {
        const QSizeF paper = RTextRenderer::instance()->cmPaperSize();
        scaleFactor = base
            / std::max(canvasWidth / xPixelsPerCm / paper.width(), canvasHeight / yPixelsPerCm / paper.height());
    } else {
        // The rectangle as the base placement puts it on the unturned paper, not cut to the page:
        // a drawing larger than the page is fitted whole.
        int x1, x2, y2, y1;
        paperBox(screen, canvasHeight, xPixelsPerCm, yPixelsPerCm, x1, x2, y2, y1);
        const double w = x2 - x1;
        const double h = y1 - y2;
        // Printable area: x low, y high, x high, y low.
        const double area[2][4] = {{40, 800, 568, 40}, {40, 560, 800, 40}};
        const double aw = area[o][2] - area[o][0];
        const double ah = area[o][1] - area[o][3];
        // An empty rectangle cannot be fitted; it keeps the base placement.
        if (w > 0 && h > 0) {
            const double f = std::min(aw / w, ah / h);
            const double cx = (aw - w * f) / 2 + area[o][0];
            const double cy = (ah - h * f) / 2 + area[o][3];
            scaleFactor = f * base;
            xOffset += (cx / scaleFactor - x1 / base) / ptPerCm;
            yOffset += (cy / scaleFactor - y2 / base) / ptPerCm;
        }
    }
    bbFromScrBb(bb, screen, canvasHeight, xPixelsPerCm, yPixelsPerCm, portrait);
}

void RPostscript::collectionStampBox(QRect& boundingBox, bool portrait, const QStringList& lines,
                                     const QString& datePrefix, double fontFactor)
{
    // The stamp is drawn at the base scale from the paper's corner (as collectionStamp places
    // it); widths are bounded by one em per character and a label box of two ems around a text.
    const int o = portrait ? 0 : 1;
    const double m = adPSscfac[o];
    const double f = ptPerCm * m;
    const double x = portrait ? 18 : 25;
    const double y = portrait ? 1.75 : 1.4;
    const double small = 6.2 * fontFactor * m;
    const double large = 11.6 * fontFactor * m;
    int longest = 0;
    for (const QString& line : lines)
        longest = std::max(longest, int(line.size()));
    const int dateLength = int(datePrefix.size()) + 2 + 20;
    const double left = std::min(3.4 * f - 5 * large, x * ptPerCm - (dateLength + 2) * small);
    const double right = std::max(x * ptPerCm + 2 * small, 3.5 * f + (longest + 2) * small);
    const double low = (y + 0.08 - 0.23 * std::max<int>(int(lines.size()) - 1, 0)) * f - 3 * small;
    const double high = std::max((y + 0.08) * f + 3 * small, y * f + 3 * large);
    // Page points; landscape pages are turned as the prolog turns them.
    double px1 = left, px2 = right, py1 = low, py2 = high;
    if (!portrait) {
        px1 = kiyMax - high;
        px2 = kiyMax - low;
        py1 = left;
        py2 = right;
    }
    int x1, y1, x2, y2;
    boundingBox.getCoords(&x1, &y1, &x2, &y2);
    x1 = std::max(std::min(x1, int(std::floor(px1))), 0);
    x2 = std::min(std::max(x2, int(std::ceil(px2))), 590);
    y2 = std::max(std::min(y2, int(std::floor(py1))), 0);
    y1 = std::min(std::max(y1, int(std::ceil(py2))), 835);
    boundingBox.setCoords(x1, y1, x2, y2);
}

QEL::Status RPostscript::collectionStamp(bool portrait, const QString& firstLine, const QString& secondLine,
                                         const QString& thirdLine, const QString& datePrefix, const QColor& colour)
{
    const int o = portrait ? 0 : 1;
    const double m = adPSscfac[o];
    const double s = scaleFactor;
    const double x = portrait ? 18 : 25;
    const double y = portrait ? 1.75 : 1.4;
    const QByteArray rgb = (number(colour.redF()) + ' ' + number(colour.greenF()) + ' ' + number(colour.blueF())).toLatin1();
    auto textLine = [](const QString& text, const QByteArray& separator, double tx, double ty) {
        return "(" + psString(text, true) + ")" + separator + number(tx).toLatin1() + " " + number(ty).toLatin1()
            + " showstring";
    };

    QEL::Status status = objectBegin("CollectionStamp", true);
    auto next = [&status](auto&& step) {
        if (status == QEL::NoErr)
            status = step();
    };
    next([&] {
        return writeln(number(m / s).toLatin1()
                       + " magnify /fill? false def /stroke? false def /frame? false def\n"
                         "default_usrsys /lorg TA_RU def 6.2 dfltFont getfont very_thin_line");
    });
    next([&] { return setColor(colour); });
    next([&] { return writeln(textLine(datePrefix + QLatin1String("  ") + dateText(), " ", x / m, y + 0.08)); });
    next([&] {
        return writeln("11.6 dfltFont getfont " + rgb + " setTextFrameColor " + rgb + " setTextFillColor");
    });
    next([&] { return write(QByteArray("/fill? true def /stroke? true def 1 setgray\n")); });
    next([&] { return writeln(textLine(QStringLiteral("qel"), " ", 3.4, y)); });
    next([&] { return write(QByteArray("/fill? false def /stroke? false def\n6.2 dfltFont getfont /lorg TA_LU def\n")); });
    next([&] { return setColor(colour); });
    next([&] { return writeln(textLine(firstLine, "\n", 3.5, y + 0.08)); });
    next([&] { return writeln(textLine(secondLine, "\n", 3.5, y + 0.08 - 0.23)); });
    if (!thirdLine.isEmpty())
        next([&] { return writeln(textLine(thirdLine, "\n", 3.5, y + 0.08 - 0.46)); });
    next([&] { return writeln(number(s / m).toLatin1() + " magnify 12 SetMyFont /lorg 0 def 0 setgray"); });
    next([&] {
        return write(QByteArray("/fill? false def /stroke? false def\n0 0 0 setTextFrameColor 1 1 1 setTextFillColor\n"));
    });
    next([&] { return objectEnd("CollectionStamp", true); });
    return status;
}
