#include "util/XmlHelpers.h"

#include "util/Formatting.h"

#include <QFile>
#include <QXmlStreamReader>

#include <climits>
#include <cmath>

namespace {

QString tooDeepMessage()
{
    return QStringLiteral("elements nested deeper than %1 levels").arg(maxXmlNesting);
}

// The nesting of tags as a lexical scan sees it, whatever the encoding: the DOM parser reads on
// where the stream reader stops at content it cannot decode. Comments, processing instructions,
// sections of character data and declarations are passed over, quoted attribute values too.
ushort unitOf(char c)
{
    return uchar(c);
}

ushort unitOf(QChar c)
{
    return c.unicode();
}

template <typename Char>
bool tagsNestingIsBounded(const Char* text, int size, QString* message, int* line, int* column)
{
    const auto at = [&](int i, char c) { return i < size && unitOf(text[i]) == uchar(c); };
    const auto startsWith = [&](int i, const char* word) {
        for (int k = 0; word[k]; ++k)
            if (!at(i + k, word[k]))
                return false;
        return true;
    };
    const auto find = [&](int from, const char* word) {
        for (int i = from; i < size; ++i)
            if (startsWith(i, word))
                return i;
        return size;
    };
    int depth = 0;
    for (int i = 0; i < size; ++i) {
        if (!at(i, '<'))
            continue;
        const int start = i;
        if (startsWith(i, "<!--")) {
            i = find(i + 4, "-->") + 2;
        } else if (startsWith(i, "<![CDATA[")) {
            i = find(i + 9, "]]>") + 2;
        } else if (at(i + 1, '?')) {
            i = find(i + 2, "?>") + 1;
        } else if (at(i + 1, '!')) {
            // A declaration, with an internal subset in brackets.
            int brackets = 0;
            for (++i; i < size && !(at(i, '>') && brackets <= 0); ++i)
                brackets += at(i, '[') ? 1 : at(i, ']') ? -1 : 0;
        } else if (at(i + 1, '/')) {
            depth = qMax(0, depth - 1);
            i = find(i + 2, ">");
        } else {
            ushort quote = 0;
            for (++i; i < size && (quote != 0 || !at(i, '>')); ++i) {
                if (quote != 0) {
                    if (unitOf(text[i]) == quote)
                        quote = 0;
                } else if (at(i, '"') || at(i, '\'')) {
                    quote = unitOf(text[i]);
                }
            }
            if (!(i > 0 && at(i - 1, '/')) && ++depth > maxXmlNesting) {
                if (message)
                    *message = tooDeepMessage();
                int lines = 1, lastBreak = -1;
                for (int k = 0; k < start; ++k)
                    if (at(k, '\n')) {
                        ++lines;
                        lastBreak = k;
                    }
                if (line)
                    *line = lines;
                if (column)
                    *column = start - lastBreak;
                return false;
            }
        }
    }
    return true;
}

bool nestingIsBounded(QXmlStreamReader& reader, QString* message, int* line, int* column)
{
    int depth = 0;
    while (!reader.atEnd()) {
        const QXmlStreamReader::TokenType token = reader.readNext();
        if (token == QXmlStreamReader::StartElement) {
            if (++depth > maxXmlNesting) {
                if (message)
                    *message = tooDeepMessage();
                if (line)
                    *line = int(reader.lineNumber());
                if (column)
                    *column = int(reader.columnNumber());
                return false;
            }
        } else if (token == QXmlStreamReader::EndElement) {
            --depth;
        }
    }
    return true;
}

template <typename Text>
bool setBoundedContent(QDomDocument& document, const Text& text, bool namespaceProcessing, QString* message,
                       int* line, int* column)
{
    document = QDomDocument();
    if (!xmlNestingIsBounded(text, message, line, column))
        return false;
    if (document.setContent(text, namespaceProcessing, message, line, column))
        return true;
    document = QDomDocument();
    return false;
}

} // namespace

bool xmlNestingIsBounded(const QByteArray& text, QString* message, int* line, int* column)
{
    QXmlStreamReader reader(text);
    return nestingIsBounded(reader, message, line, column)
        && tagsNestingIsBounded(text.constData(), text.size(), message, line, column);
}

bool xmlNestingIsBounded(const QString& text, QString* message, int* line, int* column)
{
    QXmlStreamReader reader(text);
    return nestingIsBounded(reader, message, line, column)
        && tagsNestingIsBounded(text.constData(), text.size(), message, line, column);
}

bool setBoundedDomContent(QDomDocument& document, const QByteArray& text, bool namespaceProcessing, QString* message,
                          int* line, int* column)
{
    return setBoundedContent(document, text, namespaceProcessing, message, line, column);
}

bool setBoundedDomContent(QDomDocument& document, const QString& text, bool namespaceProcessing, QString* message,
                          int* line, int* column)
{
    return setBoundedContent(document, text, namespaceProcessing, message, line, column);
}

void appendDomTextChild(QDomDocument& document, QDomElement& parent, const QString& tag, const QString& text)
{
    QDomElement child = document.createElement(tag);
    child.appendChild(document.createTextNode(text));
    parent.appendChild(child);
}

QDomDocument domDocumentFromFile(const QString& path)
{
    QDomDocument document;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return document;
    setBoundedDomContent(document, file.readAll());
    return document;
}

bool extractAttrBool(const QDomElement& element, const QString& name, bool fallback)
{
    if (!element.hasAttribute(name))
        return fallback;
    return element.attribute(name) == QLatin1String("T");
}

double extractAttrDbl(const QDomElement& element, const QString& name, double fallback)
{
    if (!element.hasAttribute(name))
        return fallback;
    return toDouble(element.attribute(name), fallback);
}

int extractAttrInt(const QDomElement& element, const QString& name, int fallback)
{
    if (!element.hasAttribute(name))
        return fallback;
    const QString text = element.attribute(name);
    // Most values are plain integers, which read far faster as such and give the same number.
    bool isInt = false;
    const int i = text.toInt(&isInt, 10);
    if (isInt)
        return i;
    const double v = text.toDouble();
    // Values outside the int range cannot be truncated to an int; they read as 0 like text.
    if (!std::isfinite(v) || v <= INT_MIN - 1.0 || v >= INT_MAX + 1.0)
        return 0;
    return static_cast<int>(v);
}

QString extractAttrStr(const QDomElement& element, const QString& name, const QString& fallback)
{
    return element.hasAttribute(name) ? element.attribute(name) : fallback;
}
