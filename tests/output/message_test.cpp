// Text from outside inside a message: one line of UTF-8 whatever bytes it holds.
#include "wireplot/output/message.h"

#include <gtest/gtest.h>

#include <string>

using namespace wireplot;

namespace {

TEST(Message, ControlCharactersAndStrayBytesAreShownAsHexOnOneLine) {
    const struct {
        std::string Text, Shown, Message;
    } Cases[] = {
        {"plain/name.png", "plain/name.png", "plain/name.png"},
        {"a\nb\r\tc", "a\\x0ab\\x0d\\x09c", "a\\x0ab\\x0d\\x09c"},
        {"\x1b[7mX\x7f", "\\x1b[7mX\\x7f", "\\x1b[7mX\\x7f"},
        {std::string("a\0b", 3), "a\\x00b", "a\\x00b"},
        {"caf\xc3\xa9 \xe2\x82\xac \xf0\x9f\x8c\x8a", "caf\xc3\xa9 \xe2\x82\xac \xf0\x9f\x8c\x8a",
         "caf\xc3\xa9 \xe2\x82\xac \xf0\x9f\x8c\x8a"},
        // Bytes that begin no character: stray, cut short, overlong, a surrogate.
        {"\xff\xfe", "\\xff\\xfe", "\\xff\\xfe"},
        {"x\xe2\x82", "x\\xe2\\x82", "x\\xe2\\x82"},
        {"\xc0\xaf", "\\xc0\\xaf", "\\xc0\\xaf"},
        {"\xed\xa0\x80", "\\xed\\xa0\\x80", "\\xed\\xa0\\x80"},
        // C1 controls, as a terminal takes them (NEL, CSI).
        {"a\xc2\x85z\xc2\x9b", "a\\xc2\\x85z\\xc2\\x9b", "a\\xc2\\x85z\\xc2\\x9b"},
        // A backslash is shown as one in a name, so that \x1b typed is not an escape shown.
        {"a\\x1b", "a\\x5cx1b", "a\\x1b"},
    };
    for (const auto& C : Cases) {
        EXPECT_EQ(output::ShownText(C.Text), C.Shown);
        EXPECT_EQ(output::OneLineMessage(C.Text), C.Message);
        // Text already shown passes a message unchanged.
        EXPECT_EQ(output::OneLineMessage(output::ShownText(C.Text)), C.Shown);
    }
}

TEST(Message, ALongNameIsCutAfterWholeCharacters) {
    EXPECT_EQ(output::ShownText(std::string(201, 'a')), std::string(200, 'a') + "...");
    EXPECT_EQ(output::ShownText(std::string(200, 'a')), std::string(200, 'a'));
    EXPECT_EQ(output::ShownText("\xc3\xa9\xc3\xa9\xc3\xa9", 2), "\xc3\xa9\xc3\xa9...");
    EXPECT_EQ(output::ShownText("\n\n\n", 2), "\\x0a\\x0a...");
    const std::string Long(5000, '\n');
    EXPECT_EQ(output::OneLineMessage(Long).size(), 5000u * 4);
}

} // namespace
