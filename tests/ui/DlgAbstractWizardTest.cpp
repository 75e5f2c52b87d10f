/*
 * Clicks a wizard through its pages and checks which buttons are enabled, which one is the default
 * and which page widgets still exist. TestWizard supplies plain labels as pages and logs their
 * creation, so a page that was hidden and kept can be told from one that was destroyed and built
 * again. In the tests a DialogTestWindow is declared before the wizard, so the main window
 * services are installed while the wizard lives and removed after it. The last test runs the
 * wizard modally, with its clicks queued beforehand under the dialog's name.
 */
#include "ui/DlgAbstractWizard.h"

#include "DialogTestWindow.h"

#include <QLabel>
#include <QPointer>
#include <QPushButton>

#include <gtest/gtest.h>

namespace {

// Pages are labels naming their index; every page created is kept track of.
class TestWizard : public DlgAbstractWizard
{
public:
    TestWizard(int pages, int width = 600, int height = 400) : DlgAbstractWizard(nullptr, width, height)
    {
        // Builds page 0 through createPage(). The call belongs in this constructor, because during
        // the base constructor the override and the lists it fills are not yet there.
        setNumPages(pages);
    }
    QString dialogName() const override { return QStringLiteral("TestWizard"); }
    QWidget* createPage(int index) override
    {
        auto* page = new QLabel(QStringLiteral("Page %1").arg(index), this);
        // Ends 50 pixels above the bottom edge, clear of the button row, which starts 36 pixels
        // above it.
        page->setGeometry(10, 10, width() - 20, height() - 60);
        created << index;
        pages << page;
        return page;
    }
    QWidget* shownPage() const { return pageStack.last(); }
    int stackSize() const { return pageStack.size(); }

    QList<int> created;
    // Indexed by order of creation, not by page number: once page 3 has been built twice, pages[4]
    // is its second widget. An entry turns null when its page is deleted.
    QList<QPointer<QWidget>> pages;
};

struct Buttons
{
    bool back;
    bool next;
    bool finish;
    bool nextDefault;
    bool finishDefault;
};

void expectButtons(const TestWizard& wizard, const Buttons& expected, const char* where)
{
    SCOPED_TRACE(where);
    EXPECT_EQ(wizard.backButton->isEnabled(), expected.back);
    EXPECT_EQ(wizard.nextButton->isEnabled(), expected.next);
    EXPECT_EQ(wizard.finishButton->isEnabled(), expected.finish);
    EXPECT_EQ(wizard.nextButton->isDefault(), expected.nextDefault);
    EXPECT_EQ(wizard.finishButton->isDefault(), expected.finishDefault);
}

} // namespace

TEST(DlgAbstractWizard, ButtonsFollowThePagesForwardAndBack)
{
    DialogTestWindow window;
    TestWizard wizard(4);
    EXPECT_EQ(wizard.created, QList<int>({0}));
    expectButtons(wizard, {false, true, false, true, false}, "page 0");

    wizard.nextButton->click();
    wizard.nextButton->click();
    ASSERT_EQ(wizard.stackSize(), 3);
    expectButtons(wizard, {true, true, false, true, false}, "page 2");
    EXPECT_FALSE(wizard.pages[1]->isVisibleTo(&wizard));
    EXPECT_TRUE(wizard.pages[2]->isVisibleTo(&wizard));

    wizard.nextButton->click();
    EXPECT_EQ(wizard.created, QList<int>({0, 1, 2, 3}));
    expectButtons(wizard, {true, false, true, false, true}, "page 3");

    const QPointer<QWidget> page3 = wizard.pages[3];
    wizard.backButton->click();
    // No events are processed after the click, so Back must delete the page it leaves at once and
    // not by a deferred delete.
    EXPECT_TRUE(page3.isNull());
    // Page 2 is the widget built on the way forward, shown again and not recreated.
    EXPECT_EQ(wizard.shownPage(), wizard.pages[2].data());
    EXPECT_TRUE(wizard.pages[2]->isVisibleTo(&wizard));
    expectButtons(wizard, {true, true, false, true, false}, "back on page 2");

    wizard.nextButton->click();
    EXPECT_EQ(wizard.created, QList<int>({0, 1, 2, 3, 3}));
    EXPECT_FALSE(wizard.pages[4].isNull());
    expectButtons(wizard, {true, false, true, false, true}, "page 3 anew");

    // Back to the first page takes every later page off.
    for (int i = 0; i < 3; ++i)
        wizard.backButton->click();
    EXPECT_EQ(wizard.stackSize(), 1);
    EXPECT_TRUE(wizard.pages[1].isNull());
    EXPECT_TRUE(wizard.pages[2].isNull());
    expectButtons(wizard, {false, true, false, true, false}, "page 0 again");
}

TEST(DlgAbstractWizard, OnePageFinishesAtOnce)
{
    DialogTestWindow window;
    TestWizard wizard(1);
    expectButtons(wizard, {false, false, true, false, true}, "the one page");
}

TEST(DlgAbstractWizard, ForwardButtonOfTheShownPage)
{
    DialogTestWindow window;
    TestWizard wizard(2);
    // The same call acts on Next while a later page exists and on Finish on the last page. Back is
    // left alone.
    wizard.setButtonEnabled(false);
    EXPECT_FALSE(wizard.nextButton->isEnabled());
    wizard.setButtonEnabled(true);
    wizard.nextButton->click();
    wizard.setButtonEnabled(false);
    EXPECT_FALSE(wizard.finishButton->isEnabled());
    EXPECT_TRUE(wizard.backButton->isEnabled());
}

TEST(DlgAbstractWizard, ButtonRowAlongTheBottomEdge)
{
    DialogTestWindow window;
    TestWizard wizard(4, 794, 512);
    // The four right-hand buttons are 75 wide at a step of 85, counted from the right edge: 794 -
    // 10 - 75 = 709 for Cancel, then 624, 539 and 454.
    const struct
    {
        const char* name;
        const char* text;
        int left;
        bool autoDefault;
    } cases[] = {{"helpButton", "Help", 10, false},
                 {"backButton", "< Back", 454, false},
                 {"nextButton", "Next >", 539, true},
                 {"finishButton", "Finish", 624, true},
                 {"cancelButton", "Cancel", 709, false}};
    EXPECT_EQ(wizard.size(), QSize(794, 512));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto* button = wizard.findChild<QPushButton*>(QLatin1String(c.name));
        ASSERT_NE(button, nullptr);
        EXPECT_EQ(button->text(), QLatin1String(c.text));
        EXPECT_EQ(button->geometry(), QRect(c.left, 512 - 36, 75, 26));
        EXPECT_EQ(button->autoDefault(), c.autoDefault);
    }
}

TEST(DlgAbstractWizard, FinishAcceptsAndCancelRejects)
{
    for (const char* button : {"finishButton", "cancelButton"}) {
        DialogTestWindow window;
        window.dialogScripts["TestWizard"] << [button](QDialog& form) {
            // With two pages Finish is enabled on the second one, so the script has to move there
            // first.
            ScriptedWindow::clickButton(form, "nextButton");
            ScriptedWindow::clickButton(form, button);
            return false;
        };
        TestWizard wizard(2);
        const bool finish = QLatin1String(button) == QLatin1String("finishButton");
        EXPECT_EQ(wizard.exec(), finish ? QDialog::Accepted : QDialog::Rejected) << button;
    }
}
