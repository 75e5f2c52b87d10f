#include "dialogs/selection/StdTableView.h"

#include "collection/QELVariable.h"
#include "collops/RStation.h"
#include "ui/ButtonRow.h"
#include "ui/ListFont.h"
#include "ui/RDialog.h"
#include "util/host/RMainWindowServices.h"

#include <QEvent>
#include <QFontMetrics>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

#include <vector>

namespace {

// The size of the form before the width rule.
constexpr int formWidth = 600;
constexpr int formHeight = 300;

// The row numbers' header. Qt measures a label for each of the first and last hundred rows; with
// digits of one width in the header's font, labels of as many digits measure alike, so one of each
// length is measured.
class RowNumberHeader : public QHeaderView
{
public:
    // As the table view makes its own.
    explicit RowNumberHeader(QWidget* parent) : QHeaderView(Qt::Vertical, parent)
    {
        setSectionsClickable(true);
        setHighlightSections(true);
    }

protected:
    QSize sectionSizeFromContents(int logicalIndex) const override
    {
        const QVariant label = model() ? model()->headerData(logicalIndex, orientation()) : QVariant();
        bool number = false;
        const int row = label.toInt(&number);
        if (!number || row < 0 || label.type() != QVariant::Int || !evenDigits())
            return QHeaderView::sectionSizeFromContents(logicalIndex);
        const int length = QString::number(row).size();
        if (length >= int(sizes.size()))
            sizes.resize(size_t(length) + 1);
        if (!sizes[size_t(length)].isValid())
            sizes[size_t(length)] = QHeaderView::sectionSizeFromContents(logicalIndex);
        return sizes[size_t(length)];
    }

private:
    // Whether the ten digits advance alike in the font the header measures with (bold, as Qt's
    // header does); a change of font or style measures anew.
    bool evenDigits() const
    {
        QFont measured = font();
        measured.setBold(true);
        if (measured != measuredFont || style() != measuredStyle) {
            measuredFont = measured;
            measuredStyle = style();
            sizes.clear();
            const QFontMetrics metrics(measured);
            const int advance = metrics.horizontalAdvance(QLatin1Char('0'));
            even = true;
            for (char digit = '1'; digit <= '9'; ++digit)
                even = even && metrics.horizontalAdvance(QLatin1Char(digit)) == advance;
        }
        return even;
    }

    mutable QFont measuredFont;
    mutable const QStyle* measuredStyle = nullptr;
    mutable bool even = false;
    mutable std::vector<QSize> sizes;
};

} // namespace

StdTableModel::StdTableModel(int rows, const QStringList& headers, QObject* parent)
    : QAbstractTableModel(parent), headers(headers), rows(std::max(rows, 0)), cells(this->rows * headers.size())
{
}

int StdTableModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : rows;
}

int StdTableModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : headers.size();
}

QVariant StdTableModel::data(const QModelIndex& index, int role) const
{
    if (role != Qt::DisplayRole || !index.isValid())
        return QVariant();
    return text(index.row(), index.column());
}

QVariant StdTableModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role != Qt::DisplayRole)
        return QVariant();
    if (orientation == Qt::Horizontal)
        return headers.value(section);
    return section + 1;
}

Qt::ItemFlags StdTableModel::flags(const QModelIndex& index) const
{
    return index.isValid() ? Qt::ItemIsSelectable | Qt::ItemIsEnabled : Qt::NoItemFlags;
}

void StdTableModel::setText(int row, int column, const QString& text)
{
    if (row >= 0 && row < rows && column >= 0 && column < headers.size())
        cells[row * headers.size() + column] = text;
}

QString StdTableModel::text(int row, int column) const
{
    if (row < 0 || row >= rows || column < 0 || column >= headers.size())
        return QString();
    return cells.at(row * headers.size() + column);
}

StdTableView::StdTableView(RDialog* dialog, int rows, const QStringList& headers) : QObject(dialog), dialog(dialog)
{
    dialog->setObjectName(QStringLiteral("DlgStdTableView"));
    dialog->resize(formWidth, formHeight);
    auto* layout = new QVBoxLayout(dialog);
    // The view first: the dialog deletes its children in order, the models after the view.
    table = new QTableView(dialog);
    table->setObjectName(QStringLiteral("table"));
    table->setFont(listFont());
    table->setTabKeyNavigation(false);
    table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table->setSelectionMode(QAbstractItemView::SingleSelection);
    table->setSelectionBehavior(QAbstractItemView::SelectRows);
    table->setVerticalHeader(new RowNumberHeader(table));
    layout->addWidget(table);
    const ButtonRow row = okCancelRow(dialog);
    ok = row.ok;
    ok->setObjectName(QStringLiteral("PB_OK"));
    cancel = row.cancel;
    cancel->setObjectName(QStringLiteral("PB_Cancel"));
    layout->addLayout(row.layout);
    QObject::connect(ok, &QPushButton::clicked, dialog, &QDialog::accept);
    QObject::connect(cancel, &QPushButton::clicked, dialog, &QDialog::reject);
    QObject::connect(table, &QTableView::doubleClicked, dialog, &QDialog::accept);
    QWidget::setTabOrder(table, ok);
    QWidget::setTabOrder(ok, cancel);

    model = new StdTableModel(rows, headers, dialog);
    table->setModel(model);
    // The view's own, made with the model and deleted with the view.
    selection = table->selectionModel();
    table->horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    table->horizontalHeader()->setStretchLastSection(true);
}

void StdTableView::writeStationCells(int row, int column, const RStation& station)
{
    model->setText(row, column, station.metaStringValue(static_cast<int>(QELVariable::CRUISEID)));
    model->setText(row, column + 1, station.metaName());
    model->setText(row, column + 2, station.metaStringDate(QEL::IsoDate));
    model->setText(row, column + 3, station.metaStringPosition(3));
}

void StdTableView::finish()
{
    const int rows = model->rowCount();
    if (rows > 0) {
        const QModelIndex last = model->index(rows - 1, 0);
        selection->setCurrentIndex(last, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
        table->scrollTo(last, QAbstractItemView::PositionAtCenter);
        dialog->installEventFilter(this);
    }
    // The table's frame too, so that the last column shows whole without a scroll bar.
    int width = table->verticalHeader()->sizeHint().width() + 2 * table->frameWidth();
    for (int c = 0; c < model->columnCount(); ++c)
        width += table->columnWidth(c);
    int left = 0;
    int right = 0;
    dialog->layout()->getContentsMargins(&left, nullptr, &right, nullptr);
    width += left + right;
    QWidget* parent = dialog->parentWidget();
    QWidget* main = parent ? parent->window() : nullptr;
    if (!main && dialog->appWin())
        main = dialog->appWin()->mainWidget();
    if (main && width < main->width())
        dialog->resize(width, dialog->height());
    else
        table->resizeColumnsToContents();
}

int StdTableView::currentRow() const
{
    const int row = selection->currentIndex().row();
    return row >= 0 && row < model->rowCount() ? row : -1;
}

bool StdTableView::takeChoice(const QVector<int>* candidates, int* result) const
{
    const int row = currentRow();
    if (row < 0 || !candidates || row >= candidates->size())
        return false;
    if (result)
        *result = candidates->at(row);
    return true;
}

bool StdTableView::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == dialog && event->type() == QEvent::Show) {
        table->scrollTo(selection->currentIndex(), QAbstractItemView::PositionAtCenter);
        dialog->removeEventFilter(this);
    }
    return QObject::eventFilter(watched, event);
}
