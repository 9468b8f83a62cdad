// The diagnostic log: one stderr line per call, with area and level.
#include <gtest/gtest.h>

#include <string>

#include "host/base/log.h"

namespace {

// Runs log calls with stderr captured and compares the whole text, prefix and line end included.
// Capture takes a plain function pointer, so only lambdas that capture nothing fit, and it also
// requires stdout to stay empty. The threshold is shared by the whole process, which is why the
// fixture sets it around each test that logs.
std::string Capture(void (*write)())
{
    testing::internal::CaptureStderr();
    testing::internal::CaptureStdout();
    write();
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    return testing::internal::GetCapturedStderr();
}

// The lines of every level are written while a test runs here; the threshold
// itself is tested below.
struct Log : ::testing::Test
{
    void SetUp() override { ov::SetLogThreshold(ov::LogLevel::Debug); }
    // Runs after a test that moved the threshold itself too, so Error does not carry over into the
    // next one.
    void TearDown() override { ov::SetLogThreshold(ov::LogLevel::Warning); }
};

TEST_F(Log, OneLinePerCallWithAreaAndLevel)
{
    EXPECT_EQ(Capture([] { ov::Log(ov::LogLevel::Warning, "pack", "entry %d of %s", 3, "P000.DAT"); }),
              "pack: warning: entry 3 of P000.DAT\n");
    // Line breaks at the ends are dropped, inner ones stay on the line.
    EXPECT_EQ(Capture([] { OV_LOG_ERROR("map", "\ntwo\nparts\n"); }), "map: error: two parts\n");
    // A message longer than the line buffer arrives whole.
    std::string long_text(2000, 'x');
    // The text is a local variable that a captureless lambda cannot reach, so stderr is captured
    // here directly.
    testing::internal::CaptureStderr();
    ov::Log(ov::LogLevel::Info, "ui", "%s", long_text.c_str());
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "ui: info: " + long_text + "\n");
}

TEST_F(Log, FreeTextGivesOneLineForEachNonEmptyLine)
{
    // Empty lines give no output, "\r\n" counts as one break, and the last piece gets a line end
    // although the text has none. Each line repeats the prefix.
    EXPECT_EQ(Capture([] { ov::LogText(ov::LogLevel::Debug, "mem", "\n\nblock list\r\nfree 12\n-"); }),
              "mem: debug: block list\nmem: debug: free 12\nmem: debug: -\n");
    EXPECT_EQ(Capture([] { ov::LogText(ov::LogLevel::Debug, "mem", nullptr); }), "");
}

TEST_F(Log, LinesBelowTheThresholdAreDropped)
{
    // A line at the threshold itself is kept: Warning passes here and is dropped once the
    // threshold is Error.
    ov::SetLogThreshold(ov::LogLevel::Warning);
    EXPECT_EQ(Capture([] {
                  OV_LOG_DEBUG("draw", "format %d", 1);
                  OV_LOG_INFO("draw", "format %d", 2);
                  ov::LogText(ov::LogLevel::Info, "trace", "free text");
                  OV_LOG_WARN("draw", "kept");
                  OV_LOG_ERROR("draw", "kept too");
              }),
              "draw: warning: kept\ndraw: error: kept too\n");
    ov::SetLogThreshold(ov::LogLevel::Error);
    EXPECT_EQ(Capture([] { OV_LOG_WARN("draw", "dropped"); }), "");
}

TEST(LogLevelName, NamesOfTheEnvironmentSetting)
{
    const struct
    {
        const char* name;
        bool known;
        ov::LogLevel level;
    } cases[] = {{"debug", true, ov::LogLevel::Debug},  {"INFO", true, ov::LogLevel::Info},
                 {"warning", true, ov::LogLevel::Warning}, {"error", true, ov::LogLevel::Error},
                 {"verbose", false, ov::LogLevel::Error}, {"", false, ov::LogLevel::Error},
                 {nullptr, false, ov::LogLevel::Error}};
    for (const auto& c : cases) {
        // Error is both the starting value and the level expected for unknown names, so those rows
        // check that a failed parse leaves the output alone. "INFO" shows that case does not
        // matter.
        ov::LogLevel level = ov::LogLevel::Error;
        EXPECT_EQ(ov::ParseLogLevel(c.name, &level), c.known) << (c.name ? c.name : "null");
        EXPECT_EQ(level, c.level) << (c.name ? c.name : "null");
    }
}

} // namespace
