#include <QApplication>

#include <gtest/gtest.h>

int main(int argc, char** argv)
{
    // The window needs no real screen; its GL widget just fails to get a context.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
