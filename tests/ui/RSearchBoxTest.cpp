#include "ui/RSearchBox.h"

#include "ui/ListFont.h"

#include <QFontInfo>
#include <QImage>
#include <QPixmap>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>

#include <gtest/gtest.h>

namespace {

QImage image(const QIcon& icon)
{
    return icon.pixmap(QSize(16, 16)).toImage().convertToFormat(QImage::Format_ARGB32);
}

QImage resourceImage(const QString& name)
{
    return QPixmap(name).toImage().convertToFormat(QImage::Format_ARGB32);
}

// What the box shows: the indicator's image and whether both arrows are there.
struct Display
{
    QString icon;
    bool arrows;
};

Display display(RSearchBox& box)
{
    auto* indicator = box.findChild<QPushButton*>(QStringLiteral("pushButton"));
    auto* previous = box.findChild<QPushButton*>(QStringLiteral("pbPrevious"));
    auto* next = box.findChild<QPushButton*>(QStringLiteral("pbNext"));
    Display shown {QStringLiteral("unknown"), !previous->isHidden()};
    EXPECT_EQ(previous->isHidden(), next->isHidden());
    for (const char* name : {":/black_magnifying_glass.png", ":/black_x.png", ":/red_x.png"}) {
        if (image(indicator->icon()) == resourceImage(QLatin1String(name)))
            shown.icon = QLatin1String(name);
    }
    return shown;
}

} // namespace

TEST(RSearchBox, ResourcesHoldFiveDistinctImages)
{
    const QStringList names = {":/black_magnifying_glass.png", ":/black_next.png", ":/black_previous.png",
                               ":/black_x.png", ":/red_x.png"};
    QList<QImage> images;
    for (const QString& name : names) {
        RSearchBox box; // registers the resources
        const QImage loaded = resourceImage(name);
        ASSERT_FALSE(loaded.isNull()) << qPrintable(name);
        EXPECT_FALSE(images.contains(loaded)) << qPrintable(name);
        images << loaded;
    }
}

TEST(RSearchBox, FormAndArrowIcons)
{
    RSearchBox box;
    EXPECT_EQ(box.objectName(), QStringLiteral("RSearchBox"));
    EXPECT_EQ(box.size(), QSize(299, 24));
    EXPECT_EQ(box.minimumSize(), QSize(185, 22));
    EXPECT_EQ(box.maximumHeight(), 46);
    auto* edit = box.findChild<QLineEdit*>(QStringLiteral("lineEdit"));
    ASSERT_NE(edit, nullptr);
    EXPECT_FALSE(edit->hasFrame());
    for (const char* name : {"pushButton", "pbPrevious", "pbNext"}) {
        auto* button = box.findChild<QPushButton*>(QLatin1String(name));
        ASSERT_NE(button, nullptr) << name;
        EXPECT_EQ(button->minimumSize(), QSize(24, 22)) << name;
        EXPECT_EQ(button->maximumSize(), QSize(24, 22)) << name;
        EXPECT_TRUE(button->text().isEmpty()) << name;
    }
    EXPECT_EQ(image(box.findChild<QPushButton*>(QStringLiteral("pbNext"))->icon()),
              resourceImage(QStringLiteral(":/black_next.png")));
    EXPECT_EQ(image(box.findChild<QPushButton*>(QStringLiteral("pbPrevious"))->icon()),
              resourceImage(QStringLiteral(":/black_previous.png")));
}

TEST(RSearchBox, MatchCountDisplay)
{
    const struct
    {
        const char* text;
        int count;
        const char* icon;
        bool arrows;
    } cases[] = {
        {"", 5, ":/black_magnifying_glass.png", false},
        {"", 0, ":/black_magnifying_glass.png", false},
        {"ab", 0, ":/red_x.png", false},
        {"ab", -3, ":/red_x.png", false},
        {"ab", 1, ":/black_x.png", false},
        {"ab", 2, ":/black_x.png", true},
        {"ab", 40, ":/black_x.png", true},
    };
    for (const auto& c : cases) {
        RSearchBox box;
        const Display fresh = display(box);
        EXPECT_EQ(fresh.icon, QStringLiteral(":/black_magnifying_glass.png"));
        EXPECT_FALSE(fresh.arrows);
        box.findChild<QLineEdit*>(QStringLiteral("lineEdit"))->setText(QLatin1String(c.text));
        // A text change alone leaves the display as it was.
        EXPECT_EQ(display(box).icon, fresh.icon) << c.text;
        box.setMatchCount(c.count);
        const Display shown = display(box);
        EXPECT_EQ(shown.icon, QLatin1String(c.icon)) << c.text << " " << c.count;
        EXPECT_EQ(shown.arrows, c.arrows) << c.text << " " << c.count;
    }
}

TEST(RSearchBox, SignalsOfTextAndButtons)
{
    RSearchBox box;
    QSignalSpy texts(&box, &RSearchBox::searchTextChanged);
    QSignalSpy nexts(&box, &RSearchBox::nextMatchClicked);
    QSignalSpy previouses(&box, &RSearchBox::previousMatchClicked);
    auto* indicator = box.findChild<QPushButton*>(QStringLiteral("pushButton"));

    indicator->click();
    EXPECT_EQ(texts.count(), 0);

    box.findChild<QLineEdit*>(QStringLiteral("lineEdit"))->setText(QStringLiteral("sal"));
    ASSERT_EQ(texts.count(), 1);
    EXPECT_EQ(texts.takeFirst().at(0).toString(), QStringLiteral("sal"));
    EXPECT_EQ(box.searchText(), QStringLiteral("sal"));

    box.setMatchCount(3);
    box.findChild<QPushButton*>(QStringLiteral("pbNext"))->click();
    box.findChild<QPushButton*>(QStringLiteral("pbPrevious"))->click();
    box.findChild<QPushButton*>(QStringLiteral("pbPrevious"))->click();
    EXPECT_EQ(nexts.count(), 1);
    EXPECT_EQ(previouses.count(), 2);
}

TEST(RSearchBox, ClearAndIndicatorGiveTheSameState)
{
    for (bool byButton : {false, true}) {
        RSearchBox box;
        QSignalSpy texts(&box, &RSearchBox::searchTextChanged);
        // An owner answers every text change with its count.
        QObject::connect(&box, &RSearchBox::searchTextChanged, [&box](const QString& text) {
            box.setMatchCount(text.isEmpty() ? 0 : 4);
        });
        box.findChild<QLineEdit*>(QStringLiteral("lineEdit"))->setText(QStringLiteral("t"));
        EXPECT_TRUE(display(box).arrows);
        if (byButton)
            box.findChild<QPushButton*>(QStringLiteral("pushButton"))->click();
        else
            box.clear();
        EXPECT_TRUE(box.searchText().isEmpty());
        ASSERT_EQ(texts.count(), 2) << byButton;
        EXPECT_EQ(texts.at(1).at(0).toString(), QString()) << byButton;
        const Display shown = display(box);
        EXPECT_EQ(shown.icon, QStringLiteral(":/black_magnifying_glass.png")) << byButton;
        EXPECT_FALSE(shown.arrows) << byButton;
    }
}

TEST(ListFont, FamilyAndSizeWithAnInstalledSubstitute)
{
    const QFont font = listFont();
    EXPECT_EQ(font.family(), QStringLiteral("MS Shell Dlg 2"));
    EXPECT_EQ(font.pointSize(), 8);
    // The family resolves to a real font, here or through its substitute.
    EXPECT_FALSE(QFontInfo(font).family().isEmpty());
    const QStringList substitutes = QFont::substitutes(QStringLiteral("MS Shell Dlg 2"));
    EXPECT_LE(substitutes.size(), 1);
    listFont();
    EXPECT_EQ(QFont::substitutes(QStringLiteral("MS Shell Dlg 2")), substitutes);
}
