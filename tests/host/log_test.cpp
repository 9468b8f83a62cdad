// The diagnostic log: one stderr line per call, with area and level.
#include <gtest/gtest.h>

#include <string>

#include "host/base/log.h"

namespace {

std::string Capture(void (*write)())
{
    testing::internal::CaptureStderr();
    testing::internal::CaptureStdout();
    write();
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    return testing::internal::GetCapturedStderr();
}

TEST(Log, OneLinePerCallWithAreaAndLevel)
{
    EXPECT_EQ(Capture([] { ov::Log(ov::LogLevel::Warning, "pack", "entry %d of %s", 3, "P000.DAT"); }),
              "pack: warning: entry 3 of P000.DAT\n");
    // Line breaks at the ends are dropped, inner ones stay on the line.
    EXPECT_EQ(Capture([] { OV_LOG_ERROR("map", "\ntwo\nparts\n"); }), "map: error: two parts\n");
    // A message longer than the line buffer arrives whole.
    std::string long_text(2000, 'x');
    testing::internal::CaptureStderr();
    ov::Log(ov::LogLevel::Info, "ui", "%s", long_text.c_str());
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "ui: info: " + long_text + "\n");
}

TEST(Log, FreeTextGivesOneLineForEachNonEmptyLine)
{
    EXPECT_EQ(Capture([] { ov::LogText(ov::LogLevel::Debug, "mem", "\n\nblock list\r\nfree 12\n-"); }),
              "mem: debug: block list\nmem: debug: free 12\nmem: debug: -\n");
    EXPECT_EQ(Capture([] { ov::LogText(ov::LogLevel::Debug, "mem", nullptr); }), "");
}

} // namespace
