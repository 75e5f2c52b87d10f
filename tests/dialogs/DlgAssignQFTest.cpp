#include "Shots.h"
#include "dialogs/variables/DlgAssignQF.h"
#include "ScriptedWindow.h"

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>

QT_BEGIN_NAMESPACE
inline void PrintTo(const QString& text, std::ostream* os)
{
    *os << '"' << text.toStdString() << '"';
}
QT_END_NAMESPACE

namespace {

QListWidget* flagList(QDialog& form)
{
    return form.findChild<QListWidget*>(QStringLiteral("lwFlags"));
}

QComboBox* box(QDialog& form, const char* name)
{
    return form.findChild<QComboBox*>(QLatin1String(name));
}

QPushButton* okButton(QDialog& form)
{
    return form.findChild<QPushButton*>(QStringLiteral("okButton"));
}

void clickRow(QDialog& form, int row, bool twice = false)
{
    QListWidget* list = flagList(form);
    const QPoint at = list->visualItemRect(list->item(row)).center();
    // A double click comes after the press and release of its first click.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, at);
    if (twice)
        QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, at);
}

} // namespace

TEST(DlgAssignQF, TheFormAndWhatItReturns)
{
    const QELQualityFlagSet scheme(QELQualityFlagSet::SEADATANET);
    const int good = scheme.indexOf('1');
    const int bad = scheme.indexOf('4');
    ASSERT_GE(good, 0);
    ASSERT_GE(bad, 0);
    struct
    {
        const char* what;
        bool showCondition;
        int preset;
        std::function<void(QDialog&)> steps;
        bool accepted;
        int newFlag, condition, compare;
    } cases[] = {
        {"the preset clicked again is no choice", true, good,
         [&](QDialog& form) {
             EXPECT_EQ(flagList(form)->currentRow(), good);
             EXPECT_FALSE(okButton(form)->isEnabled());
             clickRow(form, good);
             EXPECT_FALSE(okButton(form)->isEnabled());
             okButton(form)->click();
             EXPECT_TRUE(form.isVisible());
             clickRow(form, bad);
             EXPECT_TRUE(okButton(form)->isEnabled());
             okButton(form)->click();
         },
         true, bad, 0, 0},
        {"a double click accepts at once", true, -1, [&](QDialog& form) { clickRow(form, bad, true); }, true, bad, 0,
         0},
        {"the hidden condition is still written", false, good,
         [&](QDialog& form) {
             EXPECT_FALSE(box(form, "cbLogic")->isVisible());
             EXPECT_FALSE(box(form, "cbValue")->isVisible());
             EXPECT_FALSE(form.findChild<QLabel*>("tlSmplSpec")->isVisible());
             clickRow(form, bad);
             okButton(form)->click();
         },
         true, bad, 0, 0},
        {"the comparison flag comes with its condition", true, -1,
         [&](QDialog& form) {
             QComboBox* logic = box(form, "cbLogic");
             QComboBox* value = box(form, "cbValue");
             EXPECT_FALSE(value->isVisible());
             logic->setCurrentIndex(1);
             EXPECT_TRUE(value->isVisible());
             value->setCurrentIndex(bad);
             logic->setCurrentIndex(0);
             EXPECT_FALSE(value->isVisible());
             logic->setCurrentIndex(2);
             EXPECT_TRUE(value->isVisible());
             clickRow(form, good);
             okButton(form)->click();
         },
         true, good, 2, bad},
        {"an equal condition hidden again keeps its flag index", true, -1,
         [&](QDialog& form) {
             box(form, "cbLogic")->setCurrentIndex(1);
             box(form, "cbValue")->setCurrentIndex(bad);
             box(form, "cbLogic")->setCurrentIndex(0);
             clickRow(form, good);
             okButton(form)->click();
         },
         true, good, 0, bad},
        {"cancel leaves the results", true, good,
         [&](QDialog& form) {
             clickRow(form, bad);
             ScriptedWindow::clickButton(form, "cancelButton");
         },
         false, 7, 8, 9},
    };
    for (const auto& c : cases) {
        ScriptedWindow window;
        ScriptedWindow::AsMainWindow installed(&window);
        window.dialogScripts["DlgAssignQF"] << [&](QDialog& form) {
            form.show();
            QApplication::processEvents();
            EXPECT_EQ(form.windowTitle(), "Assign Quality Flags");
            EXPECT_EQ(form.findChild<QLabel*>("tlVarName")->text(), "Temperature [degC]");
            EXPECT_EQ(flagList(form)->count(), scheme.size());
            EXPECT_EQ(flagList(form)->item(bad)->text(), scheme.descriptions().at(bad));
            EXPECT_EQ(box(form, "cbValue")->itemText(bad), "4");
            EXPECT_EQ(box(form, "cbLogic")->itemText(2), "QF value not equal");
            c.steps(form);
            if (QString(c.what).startsWith("the comparison"))
                saveShot(form, "DlgAssignQF.png");
            EXPECT_FALSE(form.isVisible()) << c.what << ": ended by its own buttons";
            return false;
        };
        int newFlag = 7, condition = 8, compare = 9;
        EXPECT_EQ(window.assignQFDialog("Temperature [degC]", scheme, c.preset, &newFlag, &condition, &compare,
                                        c.showCondition),
                  c.accepted)
            << c.what;
        EXPECT_EQ(newFlag, c.newFlag) << c.what;
        EXPECT_EQ(condition, c.condition) << c.what;
        EXPECT_EQ(compare, c.compare) << c.what;
        if (c.accepted) {
            EXPECT_EQ(scheme.qfVal(newFlag), c.newFlag == bad ? '4' : '1') << c.what;
        }
    }
}

TEST(DlgAssignQF, WithoutAConditionResultOnlyTheFlagIsWritten)
{
    ScriptedWindow window;
    ScriptedWindow::AsMainWindow installed(&window);
    const QELQualityFlagSet scheme(QELQualityFlagSet::QEL);
    window.dialogScripts["DlgAssignQF"] << [](QDialog& form) {
        form.show();
        clickRow(form, 3, true);
        return false;
    };
    int newFlag = -1, compare = -1;
    DlgAssignQF dialog(nullptr, "Entire Station", scheme, -1, &newFlag, nullptr, &compare, false);
    EXPECT_EQ(dialog.exec(), QDialog::Accepted);
    EXPECT_EQ(newFlag, 3);
    EXPECT_EQ(compare, 0);
    // Batch runs are never asked.
    window.batch = true;
    newFlag = -1;
    EXPECT_FALSE(window.assignQFDialog("Entire Station", scheme, 2, &newFlag, nullptr, &compare, false));
    EXPECT_EQ(newFlag, -1);
}
