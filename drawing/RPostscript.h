#pragma once

#include "util/QEL.h"

#include <QByteArray>
#include <QColor>
#include <QDateTime>
#include <QRect>
#include <QString>

#include <functional>
#include <memory>
#include <string>

class RSaveFile;

// Writes one PostScript or EPS document of one page: the header comments, the prolog file copied
// verbatim, the page set-up, the named objects the drawing operations write, and the page end.
// The document is written beside its target and replaces it only when it is closed without a
// write error, so a failed export leaves an earlier file in place. Output bytes are Latin-1.
// Writes gather in memory and reach the file in blocks, so a failed write may be reported by a
// later one; the first failure is kept.
class RPostscript
{
public:
    // Scale and page offsets in cm of portrait (first) and landscape (second) pages.
    static constexpr double adPSscfac[2] = {0.6, 0.9};
    static constexpr double adPSxoff[2] = {4, 2};
    static constexpr double adPSyoff[2] = {15, 2};
    // Landscape rotation constant in points: int(28.35 * 21.1).
    static constexpr int kiyMax = 598;
    // Points per cm.
    static constexpr double ptPerCm = 28.35;

    // Special characters of label texts with their replacements: octal escapes of the normal
    // font, or symbol-font escapes between "~$" and "~#".
    struct SpecialChar
    {
        ushort character;
        const char* replacement;
    };
    static const SpecialChar toPS[12];

    RPostscript();
    RPostscript(const RPostscript&) = delete;
    RPostscript& operator=(const RPostscript&) = delete;
    // Drops an open document without writing its end.
    ~RPostscript();
    void cleanup();

    // Opens a document at path and writes its introduction; 25 when the prolog file is missing
    // (nothing is created). boundingBox holds the lower-left corner in x1, y2 and the upper-right
    // one in x2, y1, in points. The title is documentName, else the file name of path (a document
    // written aside first is titled after its target).
    QEL::Status openFile(const QString& path, bool portrait, const QRect& boundingBox, double fontFactor, bool eps,
                         const QString& documentName = QString());
    // Writes the page end and puts the document in place; returns the first write error of the
    // document, which then leaves no file behind (9 when no document is open).
    QEL::Status close();
    bool isOpen() const { return file != nullptr; }
    // Why the last document could not be opened or written, in the user's words; empty when it was
    // or when the system gave no reason.
    const QString& failureReason() const { return failure; }

    // printf-style straight into the document's bytes; 9 for an empty result.
    QEL::Status write(const char* format, ...)
#ifdef __GNUC__
        __attribute__((format(printf, 2, 3)))
#endif
        ;
    // The text as Latin-1 bytes; 9 for an empty text or without a document.
    QEL::Status write(const QString& text);
    QEL::Status write(const QByteArray& bytes);
    QEL::Status writeC(const char* text);
    QEL::Status writeln(const QString& text);
    QEL::Status writeln(const QByteArray& bytes);

    // "%<name>" and, when asked, "gsave"; "grestore" when asked and "%</name>" with an empty line.
    QEL::Status objectBegin(const char* name, bool saveState);
    QEL::Status objectBegin(const QString& name, bool saveState);
    QEL::Status objectEnd(const char* name, bool restoreState);
    QEL::Status objectEnd(const QString& name, bool restoreState);

    // "g setgray" for greys, "r g b S" otherwise; components in 0..1.
    QEL::Status setColor(const QColor& colour);
    QEL::Status setColor(double red, double green, double blue);
    // Declares that x min..x max, y min..y max covers x length by y length cm at the offsets
    // (cm, relative to the page offsets).
    QEL::Status setUsrSys(double xMin, double xMax, double xLength, double xOffset, double yMin, double yMax,
                          double yLength, double yOffset);

    // Chooses scale and page offsets for a canvas of canvasWidth x canvasHeight pixels: the canvas
    // fits the paper, or with fitToPage the screen rectangle fills the printable area, centred;
    // boundingBox receives the screen rectangle's box in points.
    void scale(QRect& boundingBox, const QRect& screen, int canvasWidth, int canvasHeight, double xPixelsPerCm,
               double yPixelsPerCm, bool portrait, bool fitToPage);
    // The box in points of a rectangle of canvas pixels, capped to the printable page: the upper
    // coordinate in y1, the lower in y2.
    void bbFromScrBb(QRect& boundingBox, const QRect& screen, double canvasHeight, double xPixelsPerCm,
                     double yPixelsPerCm, bool portrait) const;

    // The stamp of the collection, view and section below the drawing, with the date.
    // collectionStampBox widens boundingBox (as scale gives it) by a box that holds the stamp of
    // these lines at a text factor of fontFactor, whatever the current scale.
    static void collectionStampBox(QRect& boundingBox, bool portrait, const QStringList& lines,
                                   const QString& datePrefix, double fontFactor);
    QEL::Status collectionStamp(bool portrait, const QString& firstLine, const QString& secondLine,
                                const QString& thirdLine, const QString& datePrefix, const QColor& colour);

    // Applies the special-character table in place.
    static void convertSpecialChars(QString& text);
    // The operand of a PostScript string "(...)" as Latin-1 bytes: backslash and parentheses
    // escaped, control characters as octal escapes, and with convertSpecial the special-character
    // table applied in the same pass (its escapes are written as they are).
    static QByteArray psString(const QString& text, bool convertSpecial);

    static QString preamble() { return sPSPreamble; }
    static void setPreamble(const QString& path) { sPSPreamble = path; }
    static QString nativeFontName() { return sNativePSFontName; }
    static void setNativeFontName(const QString& name) { sNativePSFontName = name; }
    // The clock of the creation date and the stamp; tests fix it.
    static void setClock(std::function<QDateTime()> clock);

    double pageScale() const { return scaleFactor; }
    double pageXOffset() const { return xOffset; }
    double pageYOffset() const { return yOffset; }

private:
    // The rectangle of canvas pixels in points of the unturned paper at the current placement,
    // uncapped: x from x1 to x2, y from yLow to yHigh.
    void paperBox(const QRect& screen, double canvasHeight, double xPixelsPerCm, double yPixelsPerCm, int& x1,
                  int& x2, int& yLow, int& yHigh) const;
    QEL::Status writeIntroduction(bool portrait, const QRect& boundingBox, double fontFactor, bool eps);
    QEL::Status copyPrologue();
    QEL::Status objectBegin(const QByteArray& name, bool saveState);
    QEL::Status objectEnd(const QByteArray& name, bool restoreState);
    QEL::Status append(const char* bytes, int size);
    // Hands the gathered bytes to the file.
    QEL::Status flush();
    // Drops the open document and returns the status.
    QEL::Status fail(QEL::Status status);
    static QString dateText();

    double scaleFactor = adPSscfac[0];
    double xOffset = adPSxoff[0];
    double yOffset = adPSyoff[0];
    QString psFontName;
    QString title;
    std::unique_ptr<RSaveFile> file;
    QString failure;
    std::string pending;
    // The first failed write of the open document.
    QEL::Status writeError = QEL::NoErr;

    static QString sPSPreamble;
    static QString sNativePSFontName;
    static std::function<QDateTime()> clock;
};
