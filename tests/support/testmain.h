#pragma once

#include <QApplication>
#include <QTest>

namespace talvora::test {

// What every test executable does around its test class: an offscreen application in Portuguese, its own
// empty program folder, the seams answering from queues, and its PostgreSQL database dropped at the end.
class TestRun
{
public:
    TestRun();
    ~TestRun();
    TestRun(const TestRun &) = delete;
    TestRun &operator=(const TestRun &) = delete;

    QString programFolder() const;

private:
    struct Private;
    Private *d;
};

} // namespace talvora::test

#define TALVORA_TEST_MAIN(TestClass)                 \
    int main(int argc, char **argv)                  \
    {                                                \
        qputenv("QT_QPA_PLATFORM", "offscreen");     \
        QApplication app(argc, argv);                \
        app.setAttribute(Qt::AA_Use96Dpi, true);     \
        talvora::test::TestRun run;                  \
        TestClass tc;                                \
        QTEST_SET_MAIN_SOURCE_PATH                   \
        return QTest::qExec(&tc, argc, argv);        \
    }
