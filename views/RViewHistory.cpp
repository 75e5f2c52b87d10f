#include "views/RViewHistory.h"

#include <QXmlStreamReader>

namespace {

// Markup-sensitive characters as references; in attributes also the quote and the white space
// that a reader would otherwise normalise.
void appendEscaped(QByteArray& out, const QString& text, bool attribute)
{
    const QByteArray utf8 = text.toUtf8();
    for (char c : utf8) {
        switch (c) {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case '"': out += attribute ? "&quot;" : "\""; break;
        case '\n': out += attribute ? "&#xa;" : "\n"; break;
        case '\r': out += "&#xd;"; break;
        case '\t': out += attribute ? "&#x9;" : "\t"; break;
        default: out += c;
        }
    }
}

// The document as compact XML, without the indentation and text streams of QDomDocument::toByteArray,
// which take about twice as long as building the document.
void appendNode(QByteArray& out, const QDomNode& node)
{
    switch (node.nodeType()) {
    case QDomNode::ElementNode: {
        const QDomElement element = node.toElement();
        out += '<';
        out += element.tagName().toUtf8();
        const QDomNamedNodeMap attributes = element.attributes();
        for (int i = 0; i < attributes.count(); ++i) {
            const QDomAttr attribute = attributes.item(i).toAttr();
            out += ' ';
            out += attribute.name().toUtf8();
            out += "=\"";
            appendEscaped(out, attribute.value(), true);
            out += '"';
        }
        if (!element.hasChildNodes()) {
            out += "/>";
            return;
        }
        out += '>';
        for (QDomNode child = element.firstChild(); !child.isNull(); child = child.nextSibling())
            appendNode(out, child);
        out += "</";
        out += element.tagName().toUtf8();
        out += '>';
        return;
    }
    case QDomNode::TextNode:
        appendEscaped(out, node.nodeValue(), false);
        return;
    case QDomNode::CDATASectionNode:
        out += "<![CDATA[" + node.nodeValue().toUtf8() + "]]>";
        return;
    case QDomNode::CommentNode: {
        // Comments are never read back; a double hyphen or a closing one would end the parse.
        QByteArray text = node.nodeValue().toUtf8();
        while (text.contains("--"))
            text.replace("--", "- -");
        if (text.endsWith('-'))
            text += ' ';
        out += "<!--" + text + "-->";
        return;
    }
    case QDomNode::ProcessingInstructionNode: {
        const QDomProcessingInstruction pi = node.toProcessingInstruction();
        // The XML declaration is written as UTF-8, which the bytes are.
        if (pi.target() == QLatin1String("xml"))
            out += "<?xml version=\"1.0\" encoding=\"UTF-8\"?>";
        else
            out += "<?" + pi.target().toUtf8() + ' ' + pi.data().toUtf8() + "?>";
        return;
    }
    default:
        for (QDomNode child = node.firstChild(); !child.isNull(); child = child.nextSibling())
            appendNode(out, child);
    }
}

} // namespace

RViewHistory::RViewHistory(const SnapshotCallback& snapshot, bool lost) : snapshotCb(snapshot), stepsLost(lost)
{
    retrieveViewSnapshot();
}

void RViewHistory::addUndoStep(const QString& memo)
{
    if (current.isEmpty())
        return;
    if (undoSteps.size() >= maxUndoSteps) {
        undoSteps.removeFirst();
        stepsLost = true;
    }
    // The current snapshot is replaced below, so the step may share it.
    undoSteps.append(qMakePair(memo, current));
    redoSteps.clear();
    retrieveViewSnapshot();
    setupUndoRedoMenus();
}

void RViewHistory::undo(int n)
{
    move(n, undoSteps, redoSteps);
    setupUndoRedoMenus();
}

void RViewHistory::redo(int n)
{
    move(n, redoSteps, undoSteps);
    setupUndoRedoMenus();
}

void RViewHistory::move(int n, StepList& source, StepList& target)
{
    if (n < 1 || source.size() < n)
        return;
    // A step moved across holds the state on the other side of its change: the document of the
    // step taken before it, or the current one for the first.
    QList<QByteArray> documents {current};
    QStringList memos;
    QByteArray last;
    for (int i = 0; i < n; ++i) {
        const Step step = source.takeLast();
        memos.append(step.first);
        if (i < n - 1)
            documents.append(step.second);
        last = step.second;
    }
    for (int i = 0; i < n; ++i)
        target.append(qMakePair(memos.at(i), documents.at(i)));
    current = last;
}

void RViewHistory::setMenuSetupCb(const MenuSetupCallback& callback)
{
    menuSetupCb = callback;
    setupUndoRedoMenus();
}

void RViewHistory::setupUndoRedoMenus() const
{
    if (menuSetupCb)
        menuSetupCb(memosFrom(redoSteps), memosFrom(undoSteps));
}

QStringList RViewHistory::memosFrom(const StepList& steps)
{
    QStringList memos;
    memos.reserve(steps.size());
    for (const Step& step : steps)
        memos.append(step.first);
    return memos;
}

QDomDocument RViewHistory::getViewSnapshot() const
{
    return unpacked(current);
}

QByteArray RViewHistory::packed(const QDomDocument& document)
{
    if (document.isNull())
        return QByteArray();
    QByteArray text;
    text.reserve(1 << 20);
    appendNode(text, document);
    // The fastest level: a view's text, long runs of alike elements, still shrinks about fivefold,
    // and higher levels cost more time per step than they save in memory.
    QByteArray kept = qCompress(text, 1);
    // qCompress leaves the capacity of its worst case, about the text's size, behind the data.
    kept.squeeze();
    return kept;
}

QDomDocument RViewHistory::unpacked(const QByteArray& bytes)
{
    QDomDocument document;
    if (bytes.isEmpty())
        return document;
    // The stream reader builds the document in about half the time of the default parser.
    QXmlStreamReader reader(qUncompress(bytes));
    document.setContent(&reader, false);
    return document;
}

void RViewHistory::retrieveViewSnapshot()
{
    current = snapshotCb ? packed(snapshotCb()) : QByteArray();
}
