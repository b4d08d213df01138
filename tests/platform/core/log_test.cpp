/*
 * Logs messages while a LogCapture is in scope and compares the captured text, to pin down how
 * placeholders are filled, left alone or escaped.
 */
#include "platform/core/log.h"

#include <gtest/gtest.h>

namespace zo {
namespace {

enum class Fruit { Apple, Pear };
std::string_view EnumName(Fruit f) { return f == Fruit::Apple ? "Apple" : "Pear"; }

struct Named {
    std::string ToString() const { return "named"; }
};

TEST(Log, FillsPlaceholdersWithTextForms) {
    LogCapture capture;
    // The last argument does not fit in 32 bits, so a narrowing conversion would show.
    Log::Info("{0} {1} {2} {3} {4} {5}", 42, true, false, Fruit::Pear, Named{}, std::int64_t{-9000000000});
    Log::Warning("{1}-{0}", "a", 1.5f);
    ASSERT_EQ(capture.lines.size(), 2u);
    EXPECT_EQ(capture.lines[0].message, "42 True False Pear named -9000000000");
    EXPECT_EQ(capture.lines[1].message, "1.5-a");
    EXPECT_EQ(capture.lines[1].level, LogLevel::Warning);
}

TEST(Log, TextWithoutArgumentsIsNeverAFormat) {
    LogCapture capture;
    Log::Error(std::string("FromJson: ") + "{0} {not a placeholder}");
    EXPECT_EQ(capture.Messages(), std::vector<std::string>{"FromJson: {0} {not a placeholder}"});
}

TEST(Log, UnknownPlaceholdersStayAsWritten) {
    LogCapture capture;
    // With one argument, {1} has nothing to take and stays, while doubled braces collapse to
    // single ones around a literal 0.
    Log::Info("{0} {1} {x} {{0}}", 1);
    EXPECT_EQ(capture.Messages()[0], "1 {1} {x} {0}");
}

}  // namespace
}  // namespace zo
