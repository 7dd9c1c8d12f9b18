#pragma once

#include "support/testmain.h"

#include <QString>
#include <optional>

namespace talvora::test {

// The offscreen platform with the screens of a clinic's monitors instead of its one 800 × 800 screen:
// `screens` is a JSON list of {"name", "x", "y", "width", "height", "logicalDpi"}, side by side. Sets the
// platform for the application about to be made; the configuration file goes once the application has read it.
class OffscreenScreens
{
public:
    explicit OffscreenScreens(const char *screens);
    ~OffscreenScreens();
    OffscreenScreens(const OffscreenScreens &) = delete;
    OffscreenScreens &operator=(const OffscreenScreens &) = delete;

private:
    QString m_file;
};

} // namespace talvora::test

// TALVORA_TEST_MAIN for a test whose windows need screens of given sizes.
#define TALVORA_TEST_MAIN_ON_SCREENS(TestClass, screens)                                  \
    int main(int argc, char **argv)                                                      \
    {                                                                                    \
        std::optional<talvora::test::OffscreenScreens> config(std::in_place, screens);    \
        QApplication app(argc, argv);                                                    \
        config.reset();                                                                  \
        app.setAttribute(Qt::AA_Use96Dpi, true);                                         \
        talvora::test::TestRun run;                                                      \
        TestClass tc;                                                                    \
        QTEST_SET_MAIN_SOURCE_PATH                                                       \
        return QTest::qExec(&tc, argc, argv);                                            \
    }
