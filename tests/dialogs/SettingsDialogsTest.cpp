/*
 * Drives two settings dialogs without a user: a test builds the dialog on the stack, finds its
 * widgets by object name, sets or clicks them, then compares labels, results and the caller's
 * variables with literals. The history export dialog is given pointers to two locals, so its
 * outcome is read from those after the click. The version dialog takes its input by constructor
 * and is judged by its texts and its result code. Object names and visible texts are therefore
 * part of what is tested.
 */
#include "Shots.h"
#include "dialogs/settings/DlgCheckVersion.h"
#include "dialogs/settings/DlgHistoryExportProperties.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTemporaryDir>

#include <gtest/gtest.h>

// The history options open at the station set with an empty sub-string whatever the caller holds,
// and reach the caller only on OK, the sub-string as typed.
TEST(SettingsDialogs, HistoryExportOptionsOpenAtThePresetsAndAreWrittenBackOnOk)
{
    // Both values differ from the presets 0 and "", so a dialog that opened on the caller's values
    // would fail the checks below.
    int stationSet = 1;
    QString filter = "kept";
    {
        DlgHistoryExportProperties dialog(nullptr, "Export Station History", &stationSet, &filter);
        auto* set = dialog.findChild<QComboBox*>("cbStatSet");
        auto* text = dialog.findChild<QLineEdit*>("leSubString");
        ASSERT_TRUE(set && text);
        EXPECT_EQ(dialog.windowTitle(), "Export Station History");
        EXPECT_EQ(set->currentIndex(), 0);
        EXPECT_EQ(set->itemText(0), "Current station set");
        EXPECT_EQ(set->itemText(1), "Current station");
        EXPECT_EQ(text->text(), "");
        set->setCurrentIndex(1);
        text->setText("EDIT");
        dialog.findChild<QPushButton*>("pbCancel")->click();
        EXPECT_EQ(stationSet, 1);
        EXPECT_EQ(filter, "kept");
    }
    // The runs share the caller's variables: the second dialog opens while they still hold 1 and
    // "IMPORT", yet must show 0 and "". Three blanks must come back untrimmed, and the last run
    // must replace them with an empty text.
    const struct
    {
        int set;
        QString typed;
    } runs[] = {{1, "IMPORT"}, {0, "   "}, {0, ""}};
    for (const auto& r : runs) {
        DlgHistoryExportProperties dialog(nullptr, "Export Station History", &stationSet, &filter);
        EXPECT_EQ(dialog.findChild<QComboBox*>("cbStatSet")->currentIndex(), 0);
        EXPECT_EQ(dialog.findChild<QLineEdit*>("leSubString")->text(), "");
        dialog.findChild<QComboBox*>("cbStatSet")->setCurrentIndex(r.set);
        dialog.findChild<QLineEdit*>("leSubString")->setText(r.typed);
        if (r.set == 1)
            saveShot(dialog, "DlgHistoryExportProperties.png");
        dialog.findChild<QPushButton*>("pbOK")->click();
        EXPECT_EQ(stationSet, r.set);
        EXPECT_EQ(filter, r.typed);
    }
}

// A positive difference means a newer version, zero or a negative one means up to date, and
// unknownVersionDiff has a message of its own. The cases 1 and 0 pin the boundary; -2147483647
// must still count as an ordinary difference.
TEST(SettingsDialogs, UpdateCheckVerdictFollowsTheVersionDifference)
{
    const QString newer = "A newer QEL version is available for download.";
    const QString latest = "You already have the latest QEL version installed.";
    const struct
    {
        int diff;
        QString verdict;
    } cases[] = {{5, newer},
                 {1, newer},
                 {0, latest},
                 {-3, latest},
                 {-2147483647, latest},
                 {DlgCheckVersion::unknownVersionDiff, "The latest version could not be determined."}};
    for (const auto& c : cases) {
        DlgCheckVersion dialog(nullptr, "1.2.3", "<b>9.9.9</b>", c.diff);
        EXPECT_EQ(dialog.windowTitle(), "Check for Updates");
        EXPECT_EQ(dialog.findChild<QLabel*>("tlMsg")->text(), c.verdict) << c.diff;
    }
    // The organization domain is global to the application, so it is saved and put back. The
    // dialog must be constructed between the two calls, because the link checked below carries the
    // temporary domain.
    const QString site = QCoreApplication::organizationDomain();
    QCoreApplication::setOrganizationDomain("https://quelara.invalid/");
    DlgCheckVersion dialog(nullptr, "1.2.3", "<b>9.9.9</b>", 1);
    QCoreApplication::setOrganizationDomain(site);
    // A downloaded version text is shown as it came, never as markup.
    for (const char* name : {"verThis", "verLatest"})
        EXPECT_EQ(dialog.findChild<QLabel*>(name)->textFormat(), Qt::PlainText) << name;
    EXPECT_EQ(dialog.findChild<QLabel*>("verLatest")->text(), "<b>9.9.9</b>");
    EXPECT_EQ(dialog.findChild<QLabel*>("verThis")->text(), "1.2.3");
    EXPECT_EQ(dialog.findChild<QLabel*>("tlThis")->text(), "Your version is:");
    EXPECT_EQ(dialog.findChild<QLabel*>("tlLatest")->text(), "Latest version is:");
    auto* web = dialog.findChild<QLabel*>("tlWeb");
    EXPECT_TRUE(web->text().contains("href=\"https://quelara.invalid/en/software/download/\""));
    EXPECT_TRUE(web->text().contains(">Click here to go to the QEL website<"));
    auto* close = dialog.findChild<QPushButton*>("pbClose");
    ASSERT_TRUE(close);
    EXPECT_TRUE(close->isDefault());
    dialog.show();
    saveShot(dialog, "DlgCheckVersion.png");
    close->click();
    // Closing counts as accepting, not as Rejected.
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
}
