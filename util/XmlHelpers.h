#pragma once

#include <QDomDocument>
#include <QDomElement>
#include <QString>

// Small readers and writers of XML elements: view documents, selection criteria, settings.
// Booleans are stored as "T" and "F".

// Appends <tag>text</tag> to parent as its last child.
void appendDomTextChild(QDomDocument& document, QDomElement& parent, const QString& tag, const QString& text);
// The parsed document; an empty document when the file cannot be opened or parsed.
QDomDocument domDocumentFromFile(const QString& path);
// fallback when the attribute is absent, else whether its value is exactly "T".
bool extractAttrBool(const QDomElement& element, const QString& name, bool fallback);
// fallback when the attribute is absent or not a finite number.
double extractAttrDbl(const QDomElement& element, const QString& name, double fallback);
// fallback when absent; otherwise the value as a number truncated toward zero (0 for text).
int extractAttrInt(const QDomElement& element, const QString& name, int fallback);
// The attribute's value, also when empty; fallback when absent.
QString extractAttrStr(const QDomElement& element, const QString& name, const QString& fallback);
