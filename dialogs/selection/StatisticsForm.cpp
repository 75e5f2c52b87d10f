#include "dialogs/selection/StatisticsForm.h"

#include "ui/DlgCustomPage.h"
#include "util/host/RMainWindowServices.h"

#include <QClipboard>
#include <QDialog>
#include <QFontMetrics>
#include <QGridLayout>
#include <QGroupBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace {

enum Column { LabelColumn, Colon, Mean, PlusMinus, SDev, Count, Open, Minimum, Maximum, Close, ColumnCount };

QLineEdit* field(QWidget* parent, const QString& name, int characters)
{
    auto* edit = new QLineEdit(parent);
    edit->setObjectName(name);
    edit->setMinimumWidth(QFontMetrics(edit->font()).averageCharWidth() * characters + 12);
    return edit;
}

QLabel* sign(QWidget* parent, const QString& name, const QString& text)
{
    auto* label = new QLabel(text, parent);
    label->setObjectName(name);
    label->setAlignment(Qt::AlignCenter);
    return label;
}

} // namespace

StatisticsSummaryGrid::StatisticsSummaryGrid(QWidget* parent, const QString& visibleHeading, const QString& allHeading)
    : box(statisticsGroup(parent, "groupBox2", QStringLiteral("Summary"))), grid(new QGridLayout(box))
{
    grid->setHorizontalSpacing(4);
    const int visibleSpan = allHeading.isEmpty() ? Maximum - Mean + 1 : Count - Mean + 1;
    grid->addWidget(sign(box, QStringLiteral("TextLabel1_3"), visibleHeading), 0, Mean, 1, visibleSpan);
    if (!allHeading.isEmpty())
        grid->addWidget(sign(box, QStringLiteral("TextLabel2_3"), allHeading), 0, Minimum, 1, Maximum - Minimum + 1);
    const struct
    {
        const char* name;
        const char* text;
        int column;
    } headings[] = {{"TextLabel1", "Mean", Mean},
                    {"TextLabel2", "Stand. Dev.", SDev},
                    {"TextLabel2_4", "# Points", Count},
                    {"TextLabel1_2", "Minimum", Minimum},
                    {"TextLabel2_2", "Maximum", Maximum}};
    for (const auto& h : headings)
        grid->addWidget(sign(box, QLatin1String(h.name), QLatin1String(h.text)), 1, h.column);
    grid->setColumnStretch(LabelColumn, 2);
    for (int column : {Mean, SDev, Minimum, Maximum})
        grid->setColumnStretch(column, 1);
}

StatisticsSummaryGrid::Row StatisticsSummaryGrid::addRow(const QString& prefix, const QString& suffix)
{
    Row row;
    row.label = field(box, prefix + QStringLiteral("Label"), 24);
    row.mean = field(box, prefix + QStringLiteral("Mean"), 11);
    row.sdev = field(box, prefix + QStringLiteral("SDev"), 11);
    row.count = field(box, prefix + QStringLiteral("nPts"), 8);
    row.minimum = field(box, prefix + QStringLiteral("Min"), 11);
    row.maximum = field(box, prefix + QStringLiteral("Max"), 11);
    grid->addWidget(row.label, rows, LabelColumn);
    grid->addWidget(sign(box, QStringLiteral("TextLabel3") + suffix, QStringLiteral(":")), rows, Colon);
    grid->addWidget(row.mean, rows, Mean);
    grid->addWidget(sign(box, QStringLiteral("TextLabel4") + suffix, QStringLiteral("+-")), rows, PlusMinus);
    grid->addWidget(row.sdev, rows, SDev);
    grid->addWidget(row.count, rows, Count);
    grid->addWidget(sign(box, QStringLiteral("TextLabel5") + suffix, QStringLiteral("[")), rows, Open);
    grid->addWidget(row.minimum, rows, Minimum);
    grid->addWidget(row.maximum, rows, Maximum);
    grid->addWidget(sign(box, QStringLiteral("TextLabel6") + suffix, QStringLiteral("]")), rows, Close);
    ++rows;
    return row;
}

QGroupBox* statisticsGroup(QWidget* parent, const char* name, const QString& title)
{
    auto* group = new QGroupBox(title, parent);
    group->setObjectName(QLatin1String(name));
    return group;
}

QPushButton* statisticsButton(QWidget* parent, const char* name, const QString& text)
{
    auto* button = new QPushButton(text, parent);
    button->setObjectName(QLatin1String(name));
    button->setAutoDefault(false);
    return button;
}

QLabel* statisticsLabel(QWidget* parent, const char* name, const QString& text)
{
    auto* label = new QLabel(text, parent);
    label->setObjectName(QLatin1String(name));
    return label;
}

StatisticsButtonRow statisticsButtonRow(QDialog* dialog, const char* copyName, const char* closeName)
{
    StatisticsButtonRow row;
    row.layout = new QHBoxLayout;
    row.help = statisticsButton(dialog, "helpButton", QStringLiteral("Help"));
    row.copy = statisticsButton(dialog, copyName, QStringLiteral("Clipboard Copy"));
    row.close = statisticsButton(dialog, closeName, QStringLiteral("Close"));
    row.close->setAutoDefault(true);
    row.close->setDefault(true);
    row.layout->addWidget(row.help);
    row.layout->addStretch();
    row.layout->addWidget(row.copy);
    row.layout->addWidget(row.close);
    return row;
}

void runStatisticsPage(QWidget* dialog, RMainWindowServices* mainWindow, const QString& title, int kind, void* data)
{
    DlgCustomPage page(dialog, mainWindow, title, static_cast<RUserDrawnWidget::UDWType>(kind), data);
    page.run();
}

void copyStatisticsReport(RMainWindowServices* mainWindow, const QString& report, const QString& message)
{
    QClipboard* clipboard = QGuiApplication::clipboard();
    clipboard->clear();
    clipboard->setText(report);
    messageBox(mainWindow, QStringLiteral("Copying to Clipboard"), message, QString(),
               RMainWindowServices::Information);
}
