/*
 * Runs the table inside a dock: it fills cells with texts, colours and tool tips, fits columns and
 * rows, searches, follows links and opens menus. The dock supplies the row identifiers and decides
 * what is a link. After new texts or a new dock width, updateColumnWidths measures the cells, sets
 * the widths and then derives the row heights from them, and the delegate paints wrapped texts
 * into that room. These steps share caches of text widths and line counts, kept because measuring
 * is costly. A cell's colour also carries state: setContent paints links in linkColor, and a click
 * follows only cells of that colour.
 */
#include "app/RDockWidgetTable.h"

#include "app/RCanvas.h"
#include "app/RDockWidget.h"
#include "app/RDockWidgetTitleBar.h"
#include "app/RMainWindow.h"
#include "collection/QELQualityFlagSet.h"
#include "collection/QELVariable.h"
#include "collops/RCollection.h"
#include "datawindows/RVarIdentifier.h"
#include "ui/RSearchBox.h"
#include "util/AppStatus.h"
#include "util/Formatting.h"
#include "util/QEL.h"

#include <QApplication>
#include <QBrush>
#include <QFontMetrics>
#include <QFontMetricsF>
#include <QHeaderView>
#include <QMouseEvent>
#include <QPainter>
#include <QResizeEvent>
#include <QStyle>
#include <QStyledItemDelegate>
#include <QTextLayout>
#include <QTextOption>

#include <algorithm>
#include <cmath>

namespace {

// The menus of the dock tables and the popup contexts they report.
constexpr int stationDockMenu = 60;
constexpr int sampleVariableMenu = 70;
constexpr int sampleValueMenu = 71;
constexpr int sampleInfoMenu = 72;
constexpr int isoDockMenu = 80;

int popupContextOf(RMainWindow::DockWinID id)
{
    switch (id) {
    case RMainWindow::CurrStationDock:
        return 2;
    case RMainWindow::IsoValuesDock:
        return 4;
    default:
        return 3;
    }
}

int varKindOf(RMainWindow::DockWinID id)
{
    switch (id) {
    case RMainWindow::CurrStationDock:
        return RVarIdentifier::MetaVar;
    case RMainWindow::IsoValuesDock:
        return RVarIdentifier::IsoVar;
    default:
        return RVarIdentifier::DataVar;
    }
}

// Between a cell's edges and its text, as the style draws item texts.
int textMargin(const QWidget* widget)
{
    const QStyle* style = widget ? widget->style() : QApplication::style();
    // Painting and line counting share this margin, and columnWidthHint adds up the same one. If
    // they differed, a text counted as one line could wrap when painted, in a row too low for it.
    return style->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, widget) + 1;
}

// Used both to count lines and to paint them, so that a text breaks at the same places in both.
QTextOption wrappingOption(Qt::Alignment alignment)
{
    QTextOption option(alignment);
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    return option;
}

// Gives each line the full width and goes on until no text is left for another. The result is at
// least 1, so callers can subtract the first line without going below zero.
int wrappedLineCount(const QFont& font, const QString& text, qreal width)
{
    QTextLayout layout(text, font);
    layout.setTextOption(wrappingOption(Qt::AlignLeft));
    layout.beginLayout();
    int lines = 0;
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(width);
        ++lines;
    }
    layout.endLayout();
    return std::max(lines, 1);
}

// Draws a text longer than its cell on as many lines as it takes, broken between words and, in a
// word longer than a line, anywhere: a dock's labels and values are read whole, not cut.
class WrappingDelegate : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        QStyleOptionViewItem item = option;
        // The copy is filled with the cell's text, font and colours for measuring. The base class
        // gets the untouched option below and fills its own.
        initStyleOption(&item, index);
        const QWidget* widget = item.widget;
        const QStyle* style = widget ? widget->style() : QApplication::style();
        const int margin = textMargin(widget);
        const QRect textRect = style->subElementRect(QStyle::SE_ItemViewItemText, &item, widget).adjusted(margin, 0, -margin, 0);
        if (item.text.isEmpty() || QFontMetricsF(item.font).horizontalAdvance(item.text) <= textRect.width()) {
            QStyledItemDelegate::paint(painter, option, index);
            return;
        }
        const QString text = item.text;
        // With the text taken out, the style still draws the background and the selection, and the
        // wrapped text goes on top. Left in, the text would be drawn twice.
        item.text.clear();
        style->drawControl(QStyle::CE_ItemViewItem, &item, painter, widget);
        const QPalette::ColorGroup group = !(item.state & QStyle::State_Enabled) ? QPalette::Disabled
            : item.state & QStyle::State_Active                                  ? QPalette::Normal
                                                                                 : QPalette::Inactive;
        painter->save();
        painter->setFont(item.font);
        // initStyleOption has put the cell's foreground into the palette's Text role, so link and
        // quality colours also hold for wrapped texts. In a selected row the highlight colour
        // replaces them.
        painter->setPen(item.palette.color(group, item.state & QStyle::State_Selected ? QPalette::HighlightedText
                                                                                       : QPalette::Text));
        painter->drawText(QRectF(textRect), text, wrappingOption(item.displayAlignment));
        painter->restore();
    }
};

} // namespace

RDockWidgetTable::RDockWidgetTable(RDockWidget* dock) : QTableWidget(dock), dock(dock)
{
    // itemEntered comes without a pressed button only while the mouse is tracked, and
    // setCurrentVar depends on that signal.
    setMouseTracking(true);
    setFocusPolicy(Qt::StrongFocus);
    setAlternatingRowColors(true);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setShowGrid(false);
    // Texts longer than their column take more lines, which the delegate draws and the row
    // heights make room for; nothing is elided.
    setWordWrap(false);
    setTextElideMode(Qt::ElideNone);
    // A view does not own its delegate; the parent passed here is what deletes it.
    setItemDelegate(new WrappingDelegate(this));
    horizontalHeader()->hide();
    verticalHeader()->hide();
    // With the style's own minimum the header would widen narrow columns, and updateColumnWidths
    // would then find widths other than those it had set at each call.
    horizontalHeader()->setMinimumSectionSize(0);
    verticalHeader()->setMinimumSectionSize(0);

    setContextMenuPolicy(Qt::CustomContextMenu);
    connect(this, &QWidget::customContextMenuRequested, this, &RDockWidgetTable::openContextMenu);
    connect(this, &QTableWidget::itemEntered, this, &RDockWidgetTable::setCurrentVar);
    connect(this, &QTableWidget::itemClicked, this, &RDockWidgetTable::followLink);
    // The dock's title bar has to exist before the table is made; otherwise the search signals
    // stay unconnected.
    if (RSearchBox* box = dock && dock->titleBarWidget() ? dock->titleBarWidget()->searchBox() : nullptr) {
        connect(box, &RSearchBox::searchTextChanged, this, &RDockWidgetTable::performSearch);
        connect(box, &RSearchBox::nextMatchClicked, this, &RDockWidgetTable::findNextMatch);
        connect(box, &RSearchBox::previousMatchClicked, this, &RDockWidgetTable::findPreviousMatch);
    }
}

// Keeps the model silent while many cells are filled, so the view does not react to each one.
// Signals about inserted or removed rows would be lost as well, so rows and columns must not
// change within a batch.
RDockWidgetTable::RefillBatch::RefillBatch(RDockWidgetTable* table)
    : table(table), wasBlocked(table->model()->blockSignals(true))
{
}

RDockWidgetTable::RefillBatch::~RefillBatch()
{
    QAbstractItemModel* model = table->model();
    model->blockSignals(wasBlocked);
    // A batch inside another finds the signals already blocked and leaves the announcement to the
    // outer one. An empty table has no corner cells to name.
    if (wasBlocked || table->rowCount() == 0 || table->columnCount() == 0)
        return;
    emit model->dataChanged(model->index(0, 0), model->index(table->rowCount() - 1, table->columnCount() - 1));
}

// followLink knows a link by exactly this colour, so a cell that is no link must not be painted
// with it.
QColor RDockWidgetTable::linkColor()
{
    return QColor(50, 50, 255);
}

QColor RDockWidgetTable::infoColor()
{
    return QColor(125, 125, 200);
}

// The variable's own flag is first mapped to a generic one, so variables with different flag
// schemes share these colours. Black stands for other generic flags and for a missing variable.
QColor RDockWidgetTable::genericColor(QELVariable* var, char flag)
{
    if (!var)
        return QColor(Qt::black);
    switch (var->qfSet().genericQfVal(flag)) {
    case '0':
        return QColor(Qt::darkGreen);
    case '4':
        return QColor(160, 0, 0);
    case '8':
        return QColor(Qt::red);
    default:
        return QColor(Qt::black);
    }
}

// Null for a negative index, for one beyond the table and for a cell without an item, so callers
// need to test only the pointer.
QTableWidgetItem* RDockWidgetTable::cell(int row, int column)
{
    return row >= 0 && column >= 0 ? item(row, column) : nullptr;
}

void RDockWidgetTable::setContent(int row, const QString& text)
{
    QTableWidgetItem* value = cell(row, 1);
    if (!value)
        return;
    // The text goes in before containsLink is asked, because that call gets only the row and
    // column and not the new text.
    value->setText(text);
    value->setForeground(dock->containsLink(row, 1) ? linkColor() : QColor(Qt::black));
    QString tip = dock->nameAt(row) + QStringLiteral(": ") + text;
    if (text.isEmpty())
        tip += QStringLiteral("no value");
    value->setToolTip(tip);
    if (QTableWidgetItem* label = cell(row, 0))
        label->setToolTip(tip);
}

void RDockWidgetTable::setContent(int row, const QString& text, QELVariable* var)
{
    QTableWidgetItem* value = cell(row, 1);
    if (!value)
        return;
    value->setText(text);
    value->setForeground(dock->containsLink(row, 1) ? linkColor() : QColor(Qt::black));
    QString tip = var ? toQString(var->fullLabel()) : dock->nameAt(row);
    const QString comment = var ? var->commentLabel() : QString();
    // A label "Depth" with comment "below surface" and text "12" gives "Depth - below surface"
    // and, after a blank line, the value; without a comment the tip is "Depth: 12".
    if (!comment.isEmpty())
        tip += QStringLiteral(" - ") + toQString(comment) + QStringLiteral("\n\nValue:\t") + text;
    else
        tip += QStringLiteral(": ") + text;
    value->setToolTip(tip);
    if (QTableWidgetItem* label = cell(row, 0))
        label->setToolTip(tip);
}

// Does nothing unless the value, flag and info cells all exist, so it suits only a table with four
// columns whose cells have been made.
void RDockWidgetTable::setContent(int row, const QString& value, char flag, const QString& info, QELVariable* var)
{
    QTableWidgetItem* valueItem = cell(row, 1);
    QTableWidgetItem* flagItem = cell(row, 2);
    QTableWidgetItem* infoItem = cell(row, 3);
    if (!valueItem || !flagItem || !infoItem)
        return;
    if (flag == 0)
        flag = ' ';
    // A derived value's flag reads in the scheme the exports write it in.
    const RCollection* collection = dock ? dock->collection() : nullptr;
    // A blank or missing flag is not translated, and neither is a flag without a variable; such a
    // flag is shown as it came.
    const bool translated = collection && var && flag != QEL::missINT8 && flag != ' ';
    const char shown = translated ? collection->shownQfValue(var, flag) : flag;
    valueItem->setText(value);
    flagItem->setText(QString(QLatin1Char(shown)));

    QString tip = var ? toQString(var->fullLabel()) : dock->nameAt(row);
    const QString comment = var ? var->commentLabel() : QString();
    if (!comment.isEmpty()) {
        const int d = comment.indexOf(QLatin1String("Descr:"));
        if (comment.contains(QLatin1String("Codes:")) && d >= 0) {
            // A comment "Codes: 1=a | Descr: text" becomes the line "Codes: 1=a" followed by the
            // line "Descr: text". The arg call with two arguments fills both places in one pass,
            // so a "%2" within the codes is left alone.
            QString codes = comment.left(d);
            codes.remove(QLatin1String(" | "));
            tip += QStringLiteral("\n\n%1\n%2").arg(codes, toQString(comment.mid(d)));
        } else {
            tip += QStringLiteral(" - ") + toQString(comment);
        }
    }
    tip += QStringLiteral("\n\nValue:\t");
    // Either an empty value or a missing flag counts as no data. The black then also clears a
    // colour left from the station or sample shown before.
    if (!value.isEmpty() && flag != QEL::missINT8) {
        tip += value;
        const QColor quality = genericColor(var, flag);
        // The link colour wins over the quality colour, since followLink relies on it; the quality
        // can still be seen on the flag cell.
        valueItem->setForeground(dock->containsLink(row, 1) ? linkColor() : quality);
        flagItem->setForeground(quality);
    } else {
        tip += QStringLiteral("no data");
        valueItem->setForeground(QColor(Qt::black));
        flagItem->setForeground(QColor(Qt::black));
    }
    // The description has to come from the scheme of the character shown: a translated flag is
    // looked up in the collection's shown set, another in the variable's own.
    const QString description
        = translated ? collection->shownQfSet(var).qfDescription(shown) : var ? var->qfSet().qfDescription(flag) : QString();
    tip += QStringLiteral("\nQF:\t%1 (%2)").arg(QString(QLatin1Char(shown)), description);

    // The cell itself shows just a circled i, so the info text is kept in its tool tip, which is
    // set before containsLink is asked about the cell.
    infoItem->setToolTip(info);
    if (!info.isEmpty()) {
        infoItem->setText(QString(QChar(0x24D8)));
        infoItem->setForeground(dock->containsLink(row, 3) ? linkColor() : infoColor());
        tip += QStringLiteral("\nINFO:\t%1").arg(info);
    } else {
        infoItem->setText(QString());
    }
    valueItem->setToolTip(tip);
    if (QTableWidgetItem* label = cell(row, 0))
        label->setToolTip(tip);
}

// Shares the dock width W among the columns, with s taken off for the scroll bar whether it shows
// or not. The hints are the widths the texts would like; a hint of 1 or less means there is
// nothing to measure, and a share of B stands in.
QList<int> RDockWidgetTable::fittedColumnWidths(int kind, int W, int s, int hint1, int hint2, int hint0)
{
    const int A = W - s - 2;
    const int B = std::max(A, 175);
    QList<int> widths {0, 0, 0, 0};
    if (kind == RMainWindow::CurrStationDock) {
        const int h = hint1 <= 1 ? B * 63 / 100 : hint1;
        // A long value is cut before the labels are: two labels cut alike read the same.
        const int labels = std::min(std::max(hint0, 0), A / 2);
        // With W 300 and s 16, A is 282. Hints of 150 for values and 100 for labels give 150 and
        // 131. A value hint of 400 is cut to 181, the smallest of 400, 211 and 181, which leaves
        // the labels their 100.
        widths[1] = std::max(std::min({h, A * 75 / 100, A - labels - 1}), 0);
        widths[0] = A - widths[1] - 1;
    } else if (kind == RMainWindow::IsoValuesDock) {
        const int h = hint1 <= 1 ? B * 27 / 100 : hint1;
        widths[1] = h;
        widths[0] = A - h - 1;
    } else {
        // The values take what their longest needs, within a fifth and a half of the dock: the
        // rest goes to the labels, which are the longer texts.
        widths[1] = hint1 <= 1 ? B * 31 / 100 : std::max(B / 5, std::min(B / 2, hint1));
        widths[2] = hint2 <= 1 ? B * 7 / 100 : hint2;
        widths[3] = int(widths[2] * 1.5);
        // With W 300, s 16 and hints of 200 and 20, the values are cut to 141, flag and info take
        // 20 and 30, and the labels get the remaining 90. A value hint of 30 would be raised to
        // 56.
        widths[0] = W - s - 3 - widths[1] - widths[2] - widths[3];
    }
    return widths;
}

// Has to run after the texts or the dock width change. Row heights depend on the column widths, so
// they are fitted last, and also when the widths stayed the same because the texts may be new. The
// result speaks of the widths only; changed heights reach the dock through updateMinMaxSizes.
bool RDockWidgetTable::updateColumnWidths(int dockWidth)
{
    const int kind = dock->dockID();
    const bool sample = kind == RMainWindow::CurrSampleDock;
    const int s = style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, this);
    const int hint2 = sample ? columnWidthHint(2) : 0;
    const int hint0 = kind == RMainWindow::CurrStationDock ? columnWidthHint(0) : 0;
    const QList<int> w = fittedColumnWidths(kind, dockWidth, s, columnWidthHint(1), hint2, hint0);
    // The sample dock's fourth width is worked out from the third, so comparing three is enough
    // there.
    const int compared = sample ? 3 : 2;
    bool same = true;
    for (int c = 0; c < compared; ++c)
        same = same && columnWidth(c) == w[c];
    if (!same)
        for (int c = 0; c < columnCount() && c < w.size(); ++c)
            setColumnWidth(c, w[c]);
    // New texts or new widths: the rows take the lines their texts need.
    if (fitRowHeights())
        dock->updateMinMaxSizes();
    return !same;
}

int RDockWidgetTable::linesOfCell(int row, int column) const
{
    const QTableWidgetItem* it = item(row, column);
    const QString text = it ? it->text() : QString();
    if (text.isEmpty())
        return 1;
    // The text is not empty here, so the item exists. A cell's font may carry only some
    // attributes, such as bold, and resolve takes the rest from the table's font.
    const QVariant fontData = it->data(Qt::FontRole);
    const QFont cellFont = fontData.isValid() ? qvariant_cast<QFont>(fontData).resolve(font()) : font();
    return linesOfText(cellFont, QFontMetricsF(cellFont), textWidths[cellFont.key()], text,
                       columnWidth(column) - 2 * textMargin(this));
}

int RDockWidgetTable::linesOfText(const QFont& font, const QFontMetricsF& metrics, QHash<QString, int>& widths,
                                  const QString& text, int room) const
{
    // Without room the answer is one line; breaking anywhere would otherwise put about one
    // character on each line and make the row enormous.
    if (text.isEmpty() || room <= 0 || textWidth(metrics, widths, text) <= room)
        return 1;
    // Long texts come back station after station in columns of the same width.
    const auto found = wrappedLines.constFind(text);
    // An entry counts only for the same room and font. A text kept for a room of 120 and asked for
    // with 90 is laid out again, and the new count replaces the old one.
    if (found != wrappedLines.constEnd() && found->first == room && found->second.first == font)
        return found->second.second;
    // Emptying the cache at this size bounds its memory and costs no more than measuring again.
    if (wrappedLines.size() >= 4096)
        wrappedLines.clear();
    const int lines = wrappedLineCount(font, text, room);
    wrappedLines.insert(text, {room, {font, lines}});
    return lines;
}

// Gives each row the height of its cell with the most lines and tells whether a height changed.
// Until lineRowHeight is positive the rows are left alone.
bool RDockWidgetTable::fitRowHeights()
{
    if (lineRowHeight <= 0)
        return false;
    const int spacing = QFontMetrics(font()).lineSpacing();
    const int margins = 2 * textMargin(this);
    QVector<int> rooms;
    for (int c = 0; c < columnCount(); ++c)
        rooms << columnWidth(c) - margins;
    // The font of the cell before, its metrics and widths: most cells share the table's.
    QFont metricsFont = font();
    QFontMetricsF metrics(metricsFont);
    QHash<QString, int>* widths = &textWidths[metricsFont.key()];
    bool changed = false;
    for (int r = 0; r < rowCount(); ++r) {
        int lines = 1;
        for (int c = 0; c < columnCount(); ++c) {
            const QTableWidgetItem* it = item(r, c);
            if (!it)
                continue;
            const QString text = it->text();
            if (text.isEmpty())
                continue;
            const QVariant fontData = it->data(Qt::FontRole);
            const QFont cellFont = fontData.isValid() ? qvariant_cast<QFont>(fontData).resolve(font()) : font();
            if (cellFont != metricsFont) {
                metricsFont = cellFont;
                metrics = QFontMetricsF(metricsFont);
                // The widths must change along with the metrics: within one font's cache only the
                // text is the key, so widths of two fonts would get mixed up.
                widths = &textWidths[metricsFont.key()];
            }
            lines = std::max(lines, linesOfText(metricsFont, metrics, *widths, text, rooms.at(c)));
        }
        // The first line is already in lineRowHeight: with 20 for it and a spacing of 15, three
        // lines give 20 + 2 * 15 = 50.
        const int height = lineRowHeight + (lines - 1) * spacing;
        if (rowHeight(r) != height) {
            setRowHeight(r, height);
            changed = true;
        }
    }
    return changed;
}

// A plain text cell's hint is its text's advance and the style's margins, which the delegate
// reaches only through a style option and a text layout per cell: most of a dock's refill when
// it went through sizeHintForColumn. Cells with anything else ask the delegate.
int RDockWidgetTable::columnWidthHint(int column) const
{
    const QStyleOptionViewItem option = viewOptions();
    const int margins = 2 * (style()->pixelMetric(QStyle::PM_FocusFrameHMargin, &option, this) + 1);
    QFont metricsFont = option.font;
    QFontMetricsF metrics(metricsFont);
    QHash<QString, int>* widths = &textWidths[metricsFont.key()];
    int hint = 0;
    for (int r = 0; r < rowCount(); ++r) {
        if (isRowHidden(r))
            continue;
        const QTableWidgetItem* it = item(r, column);
        const QVariant display = it ? it->data(Qt::DisplayRole) : QVariant();
        const bool extras = !it || it->data(Qt::DecorationRole).isValid() || it->data(Qt::CheckStateRole).isValid()
            || it->data(Qt::SizeHintRole).isValid();
        // A cell without a text to show asks for nothing.
        if (!extras && display.isNull())
            continue;
        const QString text = display.toString();
        // Line breaks split a text and tabs depend on tab stops, so the plain advance would be
        // wrong for them. Values that are not strings are formatted by the delegate, so it
        // measures them too.
        if (extras || display.type() != QVariant::String || text.contains(QLatin1Char('\n'))
            || text.contains(QLatin1Char('\t')) || text.contains(QChar::LineSeparator)) {
            const QModelIndex index = model()->index(r, column);
            hint = std::max(hint, itemDelegate(index)->sizeHint(option, index).width());
            continue;
        }
        const QVariant fontData = it->data(Qt::FontRole);
        const QFont font = fontData.isValid() ? qvariant_cast<QFont>(fontData).resolve(option.font) : option.font;
        if (font != metricsFont) {
            metricsFont = font;
            metrics = QFontMetricsF(metricsFont);
            widths = &textWidths[metricsFont.key()];
        }
        hint = std::max(hint, textWidth(metrics, *widths, text) + margins);
    }
    // The grid line takes one pixel of the column, which QTableView's own hint adds as well.
    return showGrid() ? hint + 1 : hint;
}

// Shaping a text is the cost of its advance; flags, names and many values come back station after
// station, so the widths of the last texts are kept for each font.
int RDockWidgetTable::textWidth(const QFontMetricsF& metrics, QHash<QString, int>& widths, const QString& text)
{
    const auto found = widths.constFind(text);
    if (found != widths.constEnd())
        return *found;
    if (widths.size() >= 4096)
        widths.clear();
    // Rounded up, so an advance of 57.2 asks for 58 and fits the column made for it. Against a
    // room in whole pixels this also decides as the delegate does with the unrounded advance.
    const int width = int(std::ceil(metrics.horizontalAdvance(text)));
    widths.insert(text, width);
    return width;
}

// Selects the whole row after scrolling to the cell; a negative row only clears the selection.
void RDockWidgetTable::setCurrentItem(int row, int column)
{
    clearSelection();
    if (row < 0)
        return;
    if (QTableWidgetItem* it = cell(row, column))
        scrollToItem(it);
    selectRow(row);
}

// Both lists get one entry for each row, with an empty text where no item exists, so their
// positions match the row numbers.
QStringList RDockWidgetTable::getColumnContents(int column, QList<int>* linkFlags) const
{
    QStringList texts;
    if (linkFlags)
        linkFlags->clear();
    for (int r = 0; r < rowCount(); ++r) {
        const QTableWidgetItem* it = item(r, column);
        texts << (it ? it->text() : QString());
        if (linkFlags)
            *linkFlags << (dock->containsLink(r, column) ? 1 : 0);
    }
    return texts;
}

// Collects the matches in two parallel lists, one for rows and one for columns, and shows the
// first. An empty text clears the selection and sets the match count to zero.
void RDockWidgetTable::performSearch(const QString& text)
{
    rows.clear();
    columns.clear();
    current = -1;
    if (text.isEmpty()) {
        clearSelection();
    } else {
        for (int r = 0; r < rowCount(); ++r)
            for (int c = 0; c < columnCount(); ++c) {
                const QTableWidgetItem* it = item(r, c);
                if (it && it->text().contains(text, Qt::CaseInsensitive)) {
                    rows << r;
                    columns << c;
                    // A row counts once, at its first matching column, so the match count is a
                    // count of rows.
                    break;
                }
            }
    }
    if (RSearchBox* box = dock->titleBarWidget() ? dock->titleBarWidget()->searchBox() : nullptr)
        box->setMatchCount(rows.size());
    if (!rows.isEmpty()) {
        current = 0;
        showMatch();
    }
}

void RDockWidgetTable::showMatch()
{
    if (current < 0 || current >= rows.size())
        return;
    setCurrentItem(rows.at(current), columns.at(current));
}

void RDockWidgetTable::findNextMatch()
{
    if (rows.isEmpty())
        return;
    // Wraps around: with three matches the index goes 0, 1, 2 and back to 0.
    current = current + 1 == rows.size() ? 0 : current + 1;
    showMatch();
    setFocus(Qt::OtherFocusReason);
}

void RDockWidgetTable::findPreviousMatch()
{
    if (rows.isEmpty())
        return;
    // From index 0 with three matches this gives 3 - 1 = 2, the last one, and from 2 it gives 1.
    current = (current > 0 ? current : rows.size()) - 1;
    showMatch();
    setFocus(Qt::OtherFocusReason);
}

// A row of -1, as for a pointer below the last row, makes an identifier with no valid variable
// current instead of keeping the earlier one. The popup context is returned even without a main
// window.
int RDockWidgetTable::makeRowCurrent(int row)
{
    const RMainWindow::DockWinID id = dock->dockID();
    const int context = popupContextOf(id);
    RMainWindow* w = dock->mainWindow();
    if (!w)
        return context;
    w->setCurrentVariable(RVarIdentifier(dock->varIdByRow(row), varKindOf(id)));
    return context;
}

void RDockWidgetTable::setCurrentVar(QTableWidgetItem* item)
{
    const int context = makeRowCurrent(item ? item->row() : -1);
    if (RMainWindow* w = dock->mainWindow()) {
        w->setPopupContext(context);
        w->setSBsampleFilterPane(context, -1);
    }
}

void RDockWidgetTable::openContextMenu(const QPoint& pos)
{
    // A scroll area reports the position in viewport coordinates, which rowAt and columnAt expect.
    // For the same reason the menu's place is mapped from the viewport and not from the table.
    const int row = rowAt(pos.y());
    const int column = columnAt(pos.x());
    // The row under the pointer becomes current before the menu opens, so that the menu's actions
    // meet the right variable.
    const int context = makeRowCurrent(row);
    RMainWindow* w = dock->mainWindow();
    if (!w)
        return;
    int slot = stationDockMenu;
    if (dock->dockID() == RMainWindow::IsoValuesDock)
        slot = isoDockMenu;
    else if (dock->dockID() == RMainWindow::CurrSampleDock)
        slot = column == 1 || column == 2 ? sampleValueMenu : column == 3 ? sampleInfoMenu : sampleVariableMenu;
    w->execPopup(w->menu(slot), viewport()->mapToGlobal(pos), context);
}

// itemClicked does not say which button was used, so it is noted here and on release. This comes
// before the base class call, which can emit the click from within.
void RDockWidgetTable::mousePressEvent(QMouseEvent* event)
{
    rightButton = event->button() == Qt::RightButton;
    QTableWidget::mousePressEvent(event);
}

void RDockWidgetTable::mouseReleaseEvent(QMouseEvent* event)
{
    rightButton = event->button() == Qt::RightButton;
    QTableWidget::mouseReleaseEvent(event);
}

void RDockWidgetTable::followLink(QTableWidgetItem* item)
{
    if (rightButton || !item)
        return;
    // The colour set by setContent is the test here, so a text that is no link does nothing when
    // clicked.
    if (item->foreground().color() == linkColor())
        dock->followLinkAt(item->row(), item->column());
}

void RDockWidgetTable::enterEvent(QEvent* event)
{
    // Focus follows the pointer only while the application is ready; in another state it stays
    // where it is.
    if (*AppStatus::instance() == AppStatus::Ready)
        setFocus(Qt::MouseFocusReason);
    if (RMainWindow* w = dock->mainWindow())
        if (RCanvas* canvas = w->canvasWidget())
            canvas->pointerLeftForDock();
    QTableWidget::enterEvent(event);
}

void RDockWidgetTable::resizeEvent(QResizeEvent* event)
{
    // Takes the dock's width and not the viewport's, which changes as the scroll bar comes and
    // goes and would make the columns jump. The fit comes first so that the base class works with
    // the new widths.
    updateColumnWidths(dock->width());
    QTableWidget::resizeEvent(event);
    if (RMainWindow* w = dock->mainWindow())
        if (RCanvas* canvas = w->canvasWidget())
            canvas->setAllowDraggingFlag();
}
