#include "drawing/DrawingFixtures.h"
#include "drawing/LabelFonts.h"
#include "drawing/PostscriptBody.h"
#include "drawing/RecordingDevice.h"
#include "gobjects/RAnnotation.h"
#include "maps/RGeographicMap.h"

#include <QPainter>

#include <gtest/gtest.h>

TEST(RAnnotation, DrawsItsLabelAtItsProjectedPosition)
{
    labelRenderer();
    auto window = fortyWindow();
    RAnnotation note(window.get(), QStringLiteral("Max (5)"), 5, 2.5, 10, 0, RTextAlign(), 1, -1, -1, lwNone,
                     lsSolid, atUser, true, false, false);
    PostscriptBody document;
    EXPECT_EQ(note.draw(nullptr, &document.ps, window.get()), QEL::NoErr);
    // The plot area's PostScript system, from the page offsets (4, 15) cm of a portrait page.
    EXPECT_EQ(document.body().toStdString(),
              "%<Annotation>\ngsave\n0 1000 10 6 0 500 5 18 UsrSys\n/lorg 0 def   10.0 SetMyFont\n/fill? false def\n"
              "/stroke? false def\n0 setgray\n(Max \\(5\\))\n0 500 250 rotatedText\ngrestore\n%</Annotation>\n\n");

    RecordingDevice device(fortyWidth, fortyHeight);
    QPainter painter(&device);
    note.draw(&painter, nullptr, window.get());
    painter.end();
    ASSERT_FALSE(device.itemsOf(DrawnItem::Text).empty());
    // The label's box about the anchor pixel (280, 620), with a millimetre around it.
    EXPECT_TRUE(note.boundingRect.contains(QPoint(280, 620)));
    EXPECT_GT(note.boundingRect.width(), 8);
    for (const DrawnItem& text : device.itemsOf(DrawnItem::Text))
        EXPECT_TRUE(note.boundingRect.contains(text.geometry.first().toPoint()));
}

TEST(RAnnotation, LongitudesComeWithinHalfACircleOfTheMap)
{
    labelRenderer();
    RGeographicMap map(160, 200, -10, 10);
    const QImage canvas(fortyWidth, fortyHeight, QImage::Format_ARGB32);
    RWindow window(nullptr, &map, 20, 2, 10, 3, const_cast<QImage*>(&canvas));
    RAnnotation note(&window, QStringLiteral("here"), -170, 0, 10, 0, RTextAlign(), 1, -1, -1, lwNone, lsSolid,
                     atUser, true, true, false);
    PostscriptBody document;
    note.draw(nullptr, &document.ps, &window);
    const QByteArray body = document.body();
    // -170 is drawn at 190: 30 degrees of 50 PostScript units from the west edge.
    EXPECT_TRUE(body.contains("(here)\n0 1500 500 rotatedText\n")) << body.toStdString();
    // A clipped annotation writes the clip path first.
    EXPECT_TRUE(body.startsWith("%<Annotation>\ngsave\n%<ClipPath>\n")) << body.toStdString();
    EXPECT_EQ(note.x, -170);
}
