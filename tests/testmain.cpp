#include <gtest/gtest.h>

#include <QApplication>
#include <QTextCodec>

#include <clocale>

int main(int argc, char** argv)
{
    // Painting and widget code is tested headless.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // Text is UTF-8 and numbers use "." whatever the machine's locale says.
    QTextCodec::setCodecForLocale(QTextCodec::codecForName("UTF-8"));
    QApplication app(argc, argv);
    std::setlocale(LC_NUMERIC, "C");
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
