#include "ui/DlgSelectItem.h"
#include "ui/DlgSelectItems.h"
#include "ui/DlgSelectRadioButton.h"
#include "ui/RSearchBox.h"

#include "DialogTestWindow.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

#include <gtest/gtest.h>

namespace {

QListWidget* list(QDialog& dialog)
{
    return dialog.findChild<QListWidget*>(QStringLiteral("listWidget"));
}

QPushButton* button(QDialog& dialog, const char* name)
{
    return dialog.findChild<QPushButton*>(QLatin1String(name));
}

void typeSearch(QDialog& dialog, const QString& text)
{
    dialog.findChild<RSearchBox*>(QStringLiteral("searchBox"))
        ->findChild<QLineEdit*>(QStringLiteral("lineEdit"))
        ->setText(text);
}

void clickRow(QDialog& dialog, int row, bool twice = false)
{
    dialog.show();
    QListWidget* items = list(dialog);
    const QPoint at = items->visualItemRect(items->item(row)).center();
    // A double click comes after the press and release of its first click.
    QTest::mouseClick(items->viewport(), Qt::LeftButton, Qt::NoModifier, at);
    if (twice)
        QTest::mouseDClick(items->viewport(), Qt::LeftButton, Qt::NoModifier, at);
}

// The image the search box's indicator shows, by resource name.
QString indicator(QDialog& dialog)
{
    auto* shown = dialog.findChild<RSearchBox*>(QStringLiteral("searchBox"))
                      ->findChild<QPushButton*>(QStringLiteral("pushButton"));
    const QImage image = shown->icon().pixmap(QSize(16, 16)).toImage().convertToFormat(QImage::Format_ARGB32);
    for (const char* name : {":/black_magnifying_glass.png", ":/black_x.png", ":/red_x.png"}) {
        if (image == QPixmap(QLatin1String(name)).toImage().convertToFormat(QImage::Format_ARGB32))
            return QLatin1String(name);
    }
    return QString();
}

QStringList names(int n)
{
    QStringList texts;
    for (int i = 0; i < n; ++i)
        texts << QStringLiteral("Template %1").arg(i);
    return texts;
}

} // namespace

TEST(DlgSelectItem, FormAsBuilt)
{
    DialogTestWindow window;
    window.main.setGeometry(100, 100, 800, 600);
    int index = 1;
    DlgSelectItem dialog(window.mainWidget(), "Select a Meta Variable", "Variables", {"a", "b"}, &index, 440, 520);
    EXPECT_EQ(dialog.objectName(), "DlgSelectItem");
    EXPECT_EQ(dialog.windowTitle(), "Select a Meta Variable");
    EXPECT_EQ(dialog.geometry(), QRect(280, 140, 440, 520));
    EXPECT_EQ(dialog.findChild<QLabel*>("txtLabel")->text(), "Variables");
    EXPECT_EQ(list(dialog)->font().family(), "MS Shell Dlg 2");
    EXPECT_EQ(list(dialog)->font().pointSize(), 8);
    EXPECT_TRUE(button(dialog, "okButton")->isDefault());
    EXPECT_FALSE(button(dialog, "cancelButton")->autoDefault());
    EXPECT_EQ(list(dialog)->currentRow(), 1);
    EXPECT_TRUE(button(dialog, "okButton")->isEnabled());
}

TEST(DlgSelectItem, WithoutPresetOkWaitsForARow)
{
    DialogTestWindow window;
    const struct
    {
        const char* what;
        std::function<void(QDialog&)> choose;
        int row;
    } cases[] = {
        {"clicked", [](QDialog& d) { clickRow(d, 2); }, 2},
        {"found", [](QDialog& d) { typeSearch(d, "CAB"); }, 1},
    };
    for (const auto& c : cases) {
        int index = -1;
        DlgSelectItem dialog(window.mainWidget(), "t", "l", {"Abc", "cab", "a b"}, &index, 300, 300);
        EXPECT_EQ(list(dialog)->currentRow(), -1) << c.what;
        EXPECT_FALSE(button(dialog, "okButton")->isEnabled()) << c.what;
        c.choose(dialog);
        EXPECT_EQ(list(dialog)->currentRow(), c.row) << c.what;
        EXPECT_TRUE(button(dialog, "okButton")->isEnabled()) << c.what;
    }
}

TEST(DlgSelectItem, DoubleClickAcceptsAndCancelKeepsThePreset)
{
    DialogTestWindow window;
    {
        window.dialogScripts["DlgSelectItem"] << [](QDialog& d) {
            clickRow(d, 1, true);
            return false;
        };
        int index = -1;
        DlgSelectItem dialog(window.mainWidget(), "t", "l", {"x", "y", "z"}, &index, 300, 300);
        EXPECT_EQ(dialog.exec(), QDialog::Accepted);
        EXPECT_EQ(index, 1);
    }
    {
        window.dialogScripts["DlgSelectItem"] << [](QDialog& d) {
            clickRow(d, 0);
            ScriptedWindow::clickButton(d, "cancelButton");
            return true;
        };
        int index = 2;
        DlgSelectItem dialog(window.mainWidget(), "t", "l", {"x", "y", "z"}, &index, 300, 300);
        EXPECT_EQ(dialog.exec(), QDialog::Rejected);
        EXPECT_EQ(index, 2);
    }
    // An accept without a current row rejects and writes -1.
    int index = -1;
    DlgSelectItem dialog(window.mainWidget(), "t", "l", {"x"}, &index, 300, 300);
    index = 5;
    dialog.accept();
    EXPECT_EQ(dialog.result(), QDialog::Rejected);
    EXPECT_EQ(index, -1);
}

TEST(DlgSelectItem, SearchIgnoresCaseAndClearingReturnsToThePreset)
{
    DialogTestWindow window;
    int index = 2;
    DlgSelectItem dialog(window.mainWidget(), "t", "l", {"Abc", "cab", "a b"}, &index, 300, 300);
    typeSearch(dialog, "ab");
    EXPECT_EQ(indicator(dialog), ":/black_x.png");
    EXPECT_EQ(list(dialog)->currentRow(), 0);
    dialog.findNextMatch();
    EXPECT_EQ(list(dialog)->currentRow(), 1);
    dialog.findNextMatch();
    EXPECT_EQ(list(dialog)->currentRow(), 0);
    EXPECT_FALSE(dialog.findChild<QPushButton*>("pbNext")->isHidden());

    // Without a match the current row stays.
    typeSearch(dialog, "abq");
    EXPECT_EQ(indicator(dialog), ":/red_x.png");
    EXPECT_EQ(list(dialog)->currentRow(), 0);
    EXPECT_TRUE(dialog.findChild<QPushButton*>("pbNext")->isHidden());

    typeSearch(dialog, "");
    EXPECT_EQ(indicator(dialog), ":/black_magnifying_glass.png");
    EXPECT_EQ(list(dialog)->currentRow(), 2);
    EXPECT_EQ(index, 2);
}

TEST(DlgSelectItem, MatchesWrapAroundBothWays)
{
    DialogTestWindow window;
    int index = -1;
    DlgSelectItem dialog(window.mainWidget(), "t", "l", {"x1", "y", "x2", "x3"}, &index, 300, 300);
    typeSearch(dialog, "X");
    const struct
    {
        bool next;
        int row;
    } steps[] = {{true, 2}, {true, 3}, {true, 0}, {false, 3}, {false, 2}, {false, 0}, {false, 3}};
    int step = 0;
    for (const auto& s : steps) {
        // The arrows of the search box, as the user clicks them.
        dialog.findChild<QPushButton*>(s.next ? "pbNext" : "pbPrevious")->click();
        EXPECT_EQ(list(dialog)->currentRow(), s.row) << "step " << step++;
    }
    // A click on the list ends the search.
    clickRow(dialog, 1);
    EXPECT_TRUE(dialog.findChild<RSearchBox*>("searchBox")->searchText().isEmpty());
    EXPECT_EQ(list(dialog)->currentRow(), 1);
    dialog.findNextMatch();
    EXPECT_EQ(list(dialog)->currentRow(), 1);
}

TEST(DlgSelectCollectionTemplate, CheckBoxFollowsTheRowsAndTheFlagFollowsTheBox)
{
    DialogTestWindow window;
    window.dialogScripts["DlgSelectCollectionTemplate"] << [](QDialog& d) {
        auto* box = d.findChild<QCheckBox*>("mMoreQueriesCheckBox");
        list(d)->setCurrentRow(3);
        box->setChecked(true);
        list(d)->setCurrentRow(1);
        EXPECT_TRUE(box->isChecked());
        EXPECT_FALSE(box->isEnabled());
        list(d)->setCurrentRow(3);
        EXPECT_FALSE(box->isChecked());
        EXPECT_TRUE(box->isEnabled());
        list(d)->setCurrentRow(0);
        EXPECT_TRUE(box->isChecked());
        EXPECT_TRUE(box->isEnabled());
        box->setChecked(false);
        ScriptedWindow::clickButton(d, "okButton");
        return true;
    };
    int index = 5;
    bool customize = false;
    DlgSelectCollectionTemplate dialog(window.mainWidget(), names(20), &index, &customize);
    EXPECT_EQ(dialog.windowTitle(), "Creating collection...");
    EXPECT_EQ(dialog.findChild<QLabel*>("txtLabel")->text(), "Definition of collection variables");
    auto* box = dialog.findChild<QCheckBox*>("mMoreQueriesCheckBox");
    ASSERT_TRUE(box);
    EXPECT_EQ(box->text(), "&Customized collection creation");
    EXPECT_FALSE(box->isChecked());
    EXPECT_EQ(dialog.exec(), QDialog::Accepted);
    EXPECT_EQ(index, 0);
    EXPECT_FALSE(customize);
    EXPECT_EQ(customize, box->isChecked());
}

TEST(DlgSelectCollectionTemplate, PresetRowIsNotCheckedAgainstTheRule)
{
    DialogTestWindow window;
    for (bool preset : {false, true}) {
        int index = 1;
        bool customize = preset;
        DlgSelectCollectionTemplate dialog(window.mainWidget(), names(5), &index, &customize);
        auto* box = dialog.findChild<QCheckBox*>("mMoreQueriesCheckBox");
        EXPECT_EQ(box->isChecked(), preset);
        EXPECT_TRUE(box->isEnabled());
        EXPECT_EQ(customize, preset);
    }
}

TEST(DlgSelectItems, PreselectionCountsSelectAllAndInvert)
{
    DialogTestWindow window;
    QList<int> chosen = {7, 3, 99};
    DlgSelectItems dialog(window.mainWidget(), "Variables", {"three", "five", "seven"}, {3, 5, 7}, &chosen, -1);
    auto* count = dialog.findChild<QLabel*>("textLabel1");
    EXPECT_EQ(dialog.objectName(), "DlgSelectItems");
    EXPECT_EQ(dialog.size(), QSize(480, 560));
    EXPECT_EQ(dialog.windowTitle(), "Variables");
    EXPECT_EQ(dialog.findChild<QLabel*>("tlSubtitle")->text(), "Select one or more items");
    EXPECT_TRUE(dialog.findChild<RSearchBox*>("searchBox")->isHidden());
    EXPECT_EQ(list(dialog)->selectionMode(), QAbstractItemView::ExtendedSelection);
    EXPECT_EQ(list(dialog)->font().family(), "MS Shell Dlg 2");
    EXPECT_TRUE(list(dialog)->item(0)->isSelected());
    EXPECT_FALSE(list(dialog)->item(1)->isSelected());
    EXPECT_TRUE(list(dialog)->item(2)->isSelected());
    EXPECT_EQ(count->text(), "2 of 3 items selected");
    EXPECT_EQ(chosen, QList<int>({3, 7}));

    ScriptedWindow::clickButton(dialog, "Select All");
    EXPECT_EQ(count->text(), "All 3 items selected");
    EXPECT_EQ(chosen, QList<int>({3, 5, 7}));
    ScriptedWindow::clickButton(dialog, "Invert Selection");
    EXPECT_EQ(count->text(), "0 of 3 items selected");
    EXPECT_EQ(chosen, QList<int>());
    // Every change of the selection rewrites the caller's list.
    list(dialog)->item(1)->setSelected(true);
    EXPECT_EQ(chosen, QList<int>({5}));
    EXPECT_EQ(count->text(), "1 of 3 items selected");
}

TEST(DlgSelectItems, SingleModeHidesTheSelectionButtonsAndGivesOneId)
{
    DialogTestWindow window;
    window.dialogScripts["DlgSelectItems"] << [](QDialog& d) {
        clickRow(d, 0);
        ScriptedWindow::clickButton(d, "PushButton1");
        return true;
    };
    QList<int> chosen = {7, 3};
    DlgSelectItems dialog(window.mainWidget(), "One", {"three", "five", "seven"}, {3, 5, 7}, &chosen, 0);
    EXPECT_EQ(dialog.findChild<QLabel*>("tlSubtitle")->text(), "Select an item");
    EXPECT_TRUE(button(dialog, "PushButton4")->isHidden());
    EXPECT_TRUE(button(dialog, "PushButton3")->isHidden());
    EXPECT_EQ(list(dialog)->selectionMode(), QAbstractItemView::SingleSelection);
    EXPECT_EQ(chosen, QList<int>({7}));
    EXPECT_EQ(dialog.exec(), QDialog::Accepted);
    EXPECT_EQ(chosen, QList<int>({3}));
}

TEST(DlgSelectRadioButton, PresetClampedAndChoiceWrittenOnAccept)
{
    DialogTestWindow window;
    const struct
    {
        int preset;
        int checked;
    } cases[] = {{9, 2}, {-4, 0}, {1, 1}};
    for (const auto& c : cases) {
        int index = c.preset;
        DlgSelectRadioButton dialog(window.mainWidget(), "Longitudes", {"a", "b", "c"}, &index, 300, 200);
        EXPECT_EQ(dialog.selectedIdx(), c.checked) << c.preset;
        EXPECT_EQ(dialog.findChildren<QRadioButton*>().size(), 3);
        EXPECT_TRUE(dialog.findChildren<QRadioButton*>().at(c.checked)->isChecked()) << c.preset;
        EXPECT_EQ(index, c.preset);
    }
    for (bool accept : {true, false}) {
        window.dialogScripts["DlgSelectRadioButton"] << [accept](QDialog& d) {
            d.findChildren<QRadioButton*>().at(1)->click();
            ScriptedWindow::clickButton(d, accept ? "okButton" : "cancelButton");
            return true;
        };
        int index = 0;
        DlgSelectRadioButton dialog(window.mainWidget(), "t", {"a", "b", "c"}, &index, 300, 200);
        EXPECT_EQ(dialog.windowTitle(), "t");
        EXPECT_EQ(dialog.exec(), accept ? QDialog::Accepted : QDialog::Rejected);
        EXPECT_EQ(index, accept ? 1 : 0);
        EXPECT_TRUE(dialog.findChildren<QRadioButton*>().isEmpty());
    }
}

TEST(ChoiceDialogs, ItemIdFindsTheFirstRowContainingTheText)
{
    QListWidget items;
    items.addItems({"Depth [m]", "Temperature [deg C]", "temp2"});
    QListWidget empty;
    const struct
    {
        const char* text;
        QListWidget* list;
        Qt::CaseSensitivity sensitivity;
        int row;
    } cases[] = {
        {"TEMP", &items, Qt::CaseInsensitive, 1}, {"TEMP", &items, Qt::CaseSensitive, -1},
        {"temp", &items, Qt::CaseSensitive, 2},   {"", &items, Qt::CaseSensitive, 0},
        {"", &empty, Qt::CaseSensitive, -1},      {"x", nullptr, Qt::CaseSensitive, -1},
    };
    for (const auto& c : cases)
        EXPECT_EQ(itemID(QLatin1String(c.text), c.list, c.sensitivity), c.row) << c.text;
}

TEST(ChoiceDialogs, WindowQuestionsAnswerOnlyWhenAccepted)
{
    DialogTestWindow window;
    for (bool accept : {true, false}) {
        window.dialogScripts["DlgSelectItem"] << [accept](QDialog& d) {
            list(d)->setCurrentRow(2);
            ScriptedWindow::clickButton(d, accept ? "okButton" : "cancelButton");
            return true;
        };
        int index = 0;
        EXPECT_EQ(selectItemDlg(window.mainWidget(), "t", "l", {"a", "b", "c"}, &index, 300, 300), accept);
        EXPECT_EQ(index, accept ? 2 : 0);

        window.dialogScripts["DlgSelectItems"] << [accept](QDialog& d) {
            ScriptedWindow::clickButton(d, "PushButton4");
            ScriptedWindow::clickButton(d, accept ? "PushButton1" : "PushButton2");
            return true;
        };
        QList<int> chosen = {5};
        EXPECT_EQ(selectItemsDlg(window.mainWidget(), "t", {"a", "b"}, {4, 5}, &chosen, -1), accept);
        EXPECT_EQ(chosen, accept ? QList<int>({4, 5}) : QList<int>({5}));
    }
    // In batch mode nothing is shown and nothing accepted.
    window.batch = true;
    int index = 1;
    EXPECT_FALSE(selectItemDlg(window.mainWidget(), "t", "l", {"a", "b"}, &index, 300, 300));
    EXPECT_EQ(index, 1);
}
