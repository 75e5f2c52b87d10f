#pragma once

#include <QDomDocument>
#include <QDomElement>
#include <QString>

// Small readers and writers of XML elements: view documents, selection criteria, settings.
// Booleans are stored as "T" and "F".

// Deepest nesting of elements taken from outside XML texts: Qt's DOM parser recurses once per
// level and runs out of stack some ten thousand levels down; real files nest a dozen deep.
constexpr int maxXmlNesting = 500;

// Whether no element of the XML text lies deeper than maxXmlNesting, walked once by a reader that
// does not recurse. A text that does not parse counts as bounded: its parser reports it. When it is
// too deep, message (when given) says so and line and column give where.
bool xmlNestingIsBounded(const QByteArray& text, QString* message = nullptr, int* line = nullptr,
                         int* column = nullptr);
bool xmlNestingIsBounded(const QString& text, QString* message = nullptr, int* line = nullptr, int* column = nullptr);
// Every outside XML text goes through one of these into a document: false (and the document empty)
// for a text nested too deep or one that does not parse, with the reason and place as setContent
// gives them.
bool setBoundedDomContent(QDomDocument& document, const QByteArray& text, bool namespaceProcessing = false,
                          QString* message = nullptr, int* line = nullptr, int* column = nullptr);
bool setBoundedDomContent(QDomDocument& document, const QString& text, bool namespaceProcessing = false,
                          QString* message = nullptr, int* line = nullptr, int* column = nullptr);

// Appends <tag>text</tag> to parent as its last child.
void appendDomTextChild(QDomDocument& document, QDomElement& parent, const QString& tag, const QString& text);
// The parsed document; an empty document when the file cannot be opened, is nested too deep or
// does not parse.
QDomDocument domDocumentFromFile(const QString& path);
// fallback when the attribute is absent, else whether its value is exactly "T".
bool extractAttrBool(const QDomElement& element, const QString& name, bool fallback);
// fallback when the attribute is absent or not a finite number.
double extractAttrDbl(const QDomElement& element, const QString& name, double fallback);
// fallback when absent; otherwise the value as a number truncated toward zero (0 for text).
int extractAttrInt(const QDomElement& element, const QString& name, int fallback);
// The attribute's value, also when empty; fallback when absent.
QString extractAttrStr(const QDomElement& element, const QString& name, const QString& fallback);
