#pragma once

#include <QFont>
#include <QPolygon>
#include <QSizeF>
#include <QString>
#include <QStringList>

#include <vector>

class QFontMetrics;
class QPainter;

// The measured geometry of one label in pixels relative to its anchor (y grows downward).
struct DRAWLABELINFO
{
    // Closed box outline: x0, x1, x1, x0, x0 and y0, y0, y0 - h, y0 - h, y0.
    double boxX[5] = {0, 0, 0, 0, 0};
    double boxY[5] = {0, 0, 0, 0, 0};
    // Width of the text plus 1.5 widths of the letter "I".
    double labelWidth = 0;
    // 1.3 font heights.
    double boxHeight = 0;
    // Box offsets from the alignment, as fractions of labelWidth and boxHeight.
    double offsetX = 0;
    double offsetY = 0;
    double fontHeight = 0;
    // Where the next character is drawn, and the text's baseline.
    double textX = 0;
    double baseY = 0;
    double spare = 0;
    // Added to every character's vertical shift, in box heights.
    double shiftY = 0;
    // The box outline rounded toward zero.
    QPolygon boxPolygon;
    // Advance width of every character drawn, in drawing order.
    std::vector<double> charWidths;
};

// The single renderer of label texts with the label markup: "~^" and "~_" raise or lower the next
// character, "~$" makes the following letters symbol-font letters (drawn as their Unicode
// characters), "~#" ends them, "~%" is the per-mille sign, and "&#ddd;" or "&#xhh;" give a
// character by its code.
class RTextRenderer
{
public:
    enum PaperFormat : int { A4 = 0, Letter = 1 };

    // Long side first, in cm.
    static const double cmPaperSizes[2][2];
    static constexpr int maxfontweights = 4;
    // Font weights of the indexes 0 light, 1 normal, 2 medium, 3 bold.
    static const int fontWeights[maxfontweights];
    static const QStringList fontWeightNames;

    // Created on first use (the application object must exist) and kept until the program ends.
    static RTextRenderer* instance();

    // The first installed family with "Arial" in its name, else the first installed one, else empty.
    static QString dfltSystemFontFamily();
    // Scales label sizes with the screen: (screen height + 1) * 0.025 over the line height of the
    // application font at 12 points, within 0.9 .. 1.5.
    static double dfltFontScaleFactor();
    static double fontPixHeight(const QFontMetrics& metrics);

    // An empty family is ignored.
    void setNormalName(const QString& family);
    QString normalName() const { return normalFont.family(); }
    // Indexes outside 0..3 are ignored.
    void setWeight(int index);
    int weight() const { return weightIndex; }
    void setItalic(bool on);
    void setUnderline(bool on);
    void setStrikeOut(bool on);
    bool isItalic() const { return italic; }
    bool doUnderline() const { return underline; }
    bool doStrikeOut() const { return strikeOut; }
    // Factors of 0 or less are ignored.
    void setScaleFactor(double factor);
    double scaleFactor() const { return factor; }
    void setPaperFormat(PaperFormat format) { paperFormat = format; }
    // Long and short side of the paper in cm.
    QSizeF cmPaperSize() const;

    // The font at size points times the scale factor (0.8 of that while printing or exporting
    // graphics, and 1.15 more for the symbol font) becomes the painter's font.
    void setFont(QPainter* painter, bool symbol, double size);
    // Measures (draw 0) or draws (draw not 0) a label at size points. The drawing pass must follow
    // the measuring pass on the same record with the same text and size; it runs once, since it
    // moves textX. The painter is translated to the anchor; without one nothing is drawn.
    void scanString(QPainter* painter, const QString& text, double size, DRAWLABELINFO* info, int draw);
    // One character of scanString (one code point, two UTF-16 units beyond U+FFFF), shifted by
    // shift box heights. Measuring stores its advance at index; drawing draws it and, with advance
    // set, moves textX by the advance stored there.
    void charOut(QPainter* painter, const QString& character, double shift, int draw, bool advance, int index,
                 DRAWLABELINFO* info);
    // "Times", "Courier" or "Arial" after the family, with "-Bold", "-Italic" or "-BoldItalic".
    QString getPSFontName() const;

private:
    RTextRenderer();

    double labelPointSize(double size) const;
    // Makes the normal font at the point size the font that characters are measured and drawn in.
    void setLabelFont(QPainter* painter, double pointSize);
    // Sets the flag and, when it changes, the property of both fonts.
    void applyToFonts(bool& flag, void (QFont::*setter)(bool), bool on);

    double factor = 1;
    int weightIndex = -1;
    bool italic = false;
    bool underline = false;
    bool strikeOut = false;
    QFont normalFont;
    QFont symbolFont;
    PaperFormat paperFormat = A4;
    // Without a "Symbol" family symbol letters take the normal font.
    bool hasSymbolFamily = false;
    // The font of the characters that scanString puts out.
    QFont labelFont;

    static RTextRenderer* pInst;
};
