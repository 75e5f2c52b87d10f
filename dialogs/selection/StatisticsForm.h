#pragma once

#include <QString>

class QDialog;
class QGridLayout;
class QGroupBox;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class QPushButton;
class QWidget;
class RMainWindowServices;

// The pieces the window and map statistics dialogs share: the "Summary" group (headings over the
// visible-data and all-data columns, one row of fields per variable), named groups, buttons and
// labels, the closing row of Help, Clipboard Copy and Close, the plot pages and the copy.
class StatisticsSummaryGrid
{
public:
    struct Row
    {
        QLineEdit* label;
        QLineEdit* mean;
        QLineEdit* sdev;
        QLineEdit* count;
        QLineEdit* minimum;
        QLineEdit* maximum;
    };

    // The group box "groupBox2"; without an all-data heading the visible one spans every column.
    StatisticsSummaryGrid(QWidget* parent, const QString& visibleHeading, const QString& allHeading);
    // The next row; its fields are named prefix + "Label", "Mean", "SDev", "nPts", "Min", "Max" and
    // its signs "TextLabel3" to "TextLabel6" with the suffix ("", "_2", "_3").
    Row addRow(const QString& prefix, const QString& suffix);

    QGroupBox* box;

private:
    QGridLayout* grid;
    int rows = 2;
};

QGroupBox* statisticsGroup(QWidget* parent, const char* name, const QString& title);
QPushButton* statisticsButton(QWidget* parent, const char* name, const QString& text);
QLabel* statisticsLabel(QWidget* parent, const char* name, const QString& text);

struct StatisticsButtonRow
{
    QHBoxLayout* layout;
    QPushButton* help;
    QPushButton* copy;
    QPushButton* close;
};
// "Help" ("helpButton") at the left, then "Clipboard Copy" and "Close", the default button.
StatisticsButtonRow statisticsButtonRow(QDialog* dialog, const char* copyName, const char* closeName);

// Runs the modal page of a histogram (kind 0), a 2-D histogram (1) or a misfit field (2) over the
// dialog; the data stay the caller's.
void runStatisticsPage(QWidget* dialog, RMainWindowServices* mainWindow, const QString& title, int kind, void* data);
// Puts the report on the cleared clipboard and confirms it with the message.
void copyStatisticsReport(RMainWindowServices* mainWindow, const QString& report, const QString& message);
