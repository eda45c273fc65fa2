#include "core/skd_funcs.h"

#include <gtest/gtest.h>

#include <string>

#include "core/code_page.h"
#include "platform/testing/scripted_toolkit.h"
#include "test_support.h"

namespace marlin {
namespace {

using namespace SKDFuncs;

// A text and what the function under test makes of it.
struct TextCase {
    const char* text;
    const char* expected;
};

TEST(DateTimeTexts, ServiceTextToLocal) {
    const TextCase cases[] = {
        {"Wed Aug 27 13:08:45 +0000 2008", "27/08/2008 13:08:45"},
        // The whole year is read: a tweet from 2030 on is not taken for one from 1930.
        {"Tue Jan 01 00:00:00 +0000 2030", "01/01/2030 00:00:00"},
        {"Wed Aug 27 13:08:45 0000 2108", "27/08/2108 13:08:45"},
        // Fields run over as a date built from them does.
        {"Sat Feb 30 23:59:59 +0000 2008", "01/03/2008 23:59:59"},
        {"", ""},
    };
    for (const TextCase& c : cases) EXPECT_EQ(ToLocalDateTime(c.text), c.expected) << c.text;
}

TEST(DateTimeTexts, OtherFormsToLocal) {
    const TextCase cases[] = {
        {"27-Aug-2008 13:08:45", "27/08/2008 13:08:45"},
        {"27-08-2008", "27/08/2008 00:00:00"},
        {"27/08/2008 13:08:45", "27/08/2008 13:08:45"},
        {"27/08/08 13:08:45", "27/08/08 13:08:45"},  // left as it stands
    };
    for (const TextCase& c : cases) EXPECT_EQ(ToLocalDateTime(c.text), c.expected) << c.text;
}

TEST(DateTimeTexts, TextsThatAreNotDatesRaise) {
    for (const char* text : {"Wed Foo 27 13:08:45 +0000 2008", "Wed Aug 2x 13:08:45 +0000 2008", "Wed Aug 27",
                             "27-Foo-2008 13:08:45"})
        EXPECT_THROW(ToLocalDateTime(text), ConversionError) << text;
    EXPECT_THROW(ToServiceDateTime("99/99/2008 13:08:45"), ConversionError);
}

TEST(DateTimeTexts, LocalToServiceAndSPSS) {
    EXPECT_EQ(ToServiceDateTime("27/08/2008 13:08:45"), "Wed Aug 27 13:08:45 0000 2008");
    EXPECT_EQ(ToServiceDateTime("Sun Jan 05 07:00:09 +0000 2031"), "Sun Jan 05 07:00:09 0000 2031");
    EXPECT_EQ(ToSPSSDateTime("Wed Aug 27 13:08:45 +0000 2008"), "27-Aug-2008 13:08:45");
    EXPECT_EQ(ToSPSSDateTime("05/12/2019 00:00:00"), "05-Dec-2019 00:00:00");
    EXPECT_EQ(ToServiceDateTime("27/08/2008"), "");
    EXPECT_EQ(ToSPSSDateTime("12/05/2019"), "");
}

TEST(DateTimeTexts, ReadDateInTheLocalConventions) {
    EXPECT_EQ(ToDate("01/02/2030"), (DateValue{2030, 2, 1, 0, 0, 0}));
    EXPECT_EQ(ToDate("1/2/29 7:05 pm"), (DateValue{2029, 2, 1, 19, 5, 0}));
    EXPECT_EQ(ToDate("1/2/30"), (DateValue{1930, 2, 1, 0, 0, 0}));
    EXPECT_EQ(ToDate("27-August-2008 13:08"), (DateValue{2008, 8, 27, 13, 8, 0}));
    EXPECT_FALSE(ReadDate("29/02/2007").has_value());
    EXPECT_FALSE(ReadDate("27/08/2008 25:00:00").has_value());
    EXPECT_FALSE(ReadDate("hello").has_value());
}

TEST(DateNames, DaysAndMonths) {
    EXPECT_EQ(DayName("27/08/2008", true), "Wed");
    EXPECT_EQ(DayName("31/08/2008 10:00:00", false), "Sunday");
    EXPECT_EQ(DayName("not a date", true), "");
    std::string month = "8";
    EXPECT_EQ(MonthName(month, true), "Aug");
    EXPECT_EQ(month, "08");
    EXPECT_EQ(MonthName("12", false), "December");
    EXPECT_EQ(MonthName("13", false), "");
    EXPECT_EQ(MonthNumber("Jan"), "01");
    EXPECT_EQ(MonthNumber("Dec"), "12");
    EXPECT_EQ(MonthNumber("dec"), "");
}

TEST(PadNumberTest, PadsOnlyPlainNumbers) {
    std::string text = " 42 ";
    EXPECT_EQ(PadNumber(text, 6), "    42");
    EXPECT_EQ(text, "42");
    EXPECT_EQ(PadNumber("0", 3), "  0");
    EXPECT_EQ(PadNumber("-5", 6), "-5");
    EXPECT_EQ(PadNumber("007", 6), "007");
    EXPECT_EQ(PadNumber("word", 6), "word");
    EXPECT_EQ(PadNumber("1234567", 6), "1234567");
}

TEST(UrlEncodeTest, EncodesAllButLettersAndDigits) {
    EXPECT_EQ(UrlEncode("a b#c"), "a%20b%23c");
    EXPECT_EQ(UrlEncode("-._~"), "%2D%2E%5F%7E");
    // Non-ASCII characters go as their UTF-8 bytes, which is what the service reads.
    EXPECT_EQ(UrlEncode("caf\xC3\xA9 \xE2\x82\xAC"), "caf%C3%A9%20%E2%82%AC");
}

TEST(Placeholders, TableRows) {
    const TextCase cases[] = {
        {"\\u0000", ""},
        {"\\u00e9", "\xC3\xA9"},
        {"\\u0080", "\xE2\x82\xAC"},  // the Western code page's euro sign
        {"\\u2014", "[-]"},
        {"\\u201C", "\""},
        {"\\u2665", "[<3]"},
        {"\\u2764", "[<3]"},
        {"\\u0410", "[cyr]"},
        {"\\u0e01", "[th]"},
        {"\\u27bf", "[?]"},
        {"\\u27c0", ""},
        {"\\u7fff", ""},
        // From 8000 up, surrogate halves among them, the character shows as unknown.
        {"\\u8000", "[?]"},
        {"\\ud83d", "[?]"},
        {"\\uffff", "[?]"},
        {"\\u12zz", ""},
    };
    for (const TextCase& c : cases) EXPECT_EQ(UnicodePlaceholder(c.text), c.expected) << c.text;
}

TEST(ReplaceEscapesTest, CleansServiceTexts) {
    const TextCase cases[] = {
        {"Caf\\u00e9 \\u2026 \\u2764 \\u0627", "Caf\xC3\xA9 [...] [<3] [ar]"},
        {"AT&amp;T", "AT&T"},
        {"https:\\/\\/t.co\\/x", "https://t.co/x"},
        {"hi \\ud83d\\ude00!", "hi [?][?]!"},
        {"\\u27c0gone\\u0000", "gone"},
        {"\\u2026a\\u2026b\\u00e9\\u2026", "[...]a[...]b\xC3\xA9[...]"},
        {"short \\u12", "short u12"},
    };
    for (const TextCase& c : cases) EXPECT_EQ(ReplaceEscapes(c.text), c.expected) << c.text;
}

// A TAB, CR or LF in a cell would shift the columns of a saved table or split its row.
TEST(ReplaceEscapesTest, EveryControlCharacterBecomesOneBlank) {
    const TextCase cases[] = {
        {"a\\u0009b", "a b"},
        {"\\u000d\\u000a", "  "},
        {"x\\u0001\\u001Fy\\u007f", "x  y "},
        {"a\tb\r\nc\x01\x1f\x7f", "a b  c   "},      // sent raw
        {"a\\nb\\r\\tc", "a b  c"},                  // each escape one blank
        {"\\u0020\\u0000\\u0080", " \xE2\x82\xAC"},  // blank, nothing, the euro sign
        {"caf\xC3\xA9", "caf\xC3\xA9"},              // UTF-8 bytes are not control codes
        // Longer texts: a code at either end of a stretch of sixteen bytes, none missed.
        {"0123456789abcde\tf0123456789abcde\x7f", "0123456789abcde f0123456789abcde "},
        {"\x01\xFF\x80\xC3\xA9 long enough to pass sixteen\x1f",
         " \xFF\x80\xC3\xA9 long enough to pass sixteen "},
    };
    for (const TextCase& c : cases) EXPECT_EQ(ReplaceEscapes(c.text), c.expected) << c.text;
    EXPECT_EQ(UnicodePlaceholder("\\u0009"), " ");
    EXPECT_EQ(BlankControlCharacters("\t1\n2\x7f"), " 1 2 ");
}

// What one escape yields is never read as part of another.
TEST(ReplaceEscapesTest, DecodesEachEscapeOnce) {
    const TextCase cases[] = {
        {R"(that\ndata)", "that data"},
        {R"(C:\\temp\\)", R"(C:\temp\)"},
        {R"(\\u0041 \u005Cu0041)", R"(\u0041 \u0041)"},
        {R"(say \"hi\" \/ \hi\)", R"(say "hi" / hi)"},  // a lone backslash is the reader's
        {R"(\u0026amp; end\)", "& end"},
    };
    for (const TextCase& c : cases) EXPECT_EQ(ReplaceEscapes(c.text), c.expected) << c.text;
}

TEST(ReplaceEscapesTest, YieldsOncePerCode) {
    const struct {
        std::string text;
        int yields;
    } cases[] = {
        {R"(\u2026 \u2026 \u00e9)", 2},
        // Past the first few codes of a text, codes seen before still count once.
        {R"(\u00e1\u00e2\u00e3\u00e4\u00e5\u00e6\u00e7\u00e8\u00e9\u00ea\u00e1\u00ea\u00eb)", 11},
    };
    for (const auto& c : cases) {
        testing::ScriptedToolkit toolkit;
        ReplaceEscapes(c.text, toolkit.Yielder());
        EXPECT_EQ(toolkit.doEventsCount, c.yields) << c.text;
    }
}

TEST(Numbers, LeadingNumberAndRounding) {
    EXPECT_EQ(LeadingNumber("123,\"x\""), 123);
    EXPECT_EQ(LeadingNumber(" -12.5e1x"), -125);
    EXPECT_EQ(LeadingNumber("null"), 0);
    EXPECT_EQ(RoundHalfEven(5.5), 6);
    EXPECT_EQ(RoundHalfEven(4.5), 4);
    EXPECT_EQ(RoundHalfEven(-3.5), -4);
    EXPECT_EQ(RoundHalfEven(1e12), 2147483647);
}

TEST(FileExistsTest, FilesOnly) {
    testing::TempFolder folder;
    testing::WriteFileBytes(folder / "prefs", "x");
    EXPECT_TRUE(FileExists((folder / "prefs").string()));
    EXPECT_FALSE(FileExists(folder.path().string()));
    EXPECT_FALSE(FileExists((folder / "missing").string()));
}

TEST(CodePageTest, Windows1252AtTheFileBoundary) {
    EXPECT_EQ(CodePage::ToWindows1252("caf\xC3\xA9 \xE2\x82\xAC"), "caf\xE9 \x80");
    EXPECT_EQ(CodePage::ToWindows1252("\xE6\x97\xA5 \xF0\x9F\x98\x80"), "? ?");  // not in the code page
    EXPECT_EQ(CodePage::ToWindows1252("bad \xC3 byte"), "bad ? byte");
    EXPECT_EQ(CodePage::FromWindows1252("caf\xE9 \x80\x96"), "caf\xC3\xA9 \xE2\x82\xAC\xE2\x80\x93");
    std::string every;
    for (int b = 1; b < 256; ++b) every += static_cast<char>(b);
    EXPECT_EQ(CodePage::ToWindows1252(CodePage::FromWindows1252(every)), every);
    for (std::size_t at = 0; at <= 17; ++at)  // a character at each place of the words read at once
        EXPECT_EQ(CodePage::FromWindows1252(std::string(at, 'a') + "\xE9" + std::string(17 - at, 'b')),
                  std::string(at, 'a') + "\xC3\xA9" + std::string(17 - at, 'b'));
}

}  // namespace
}  // namespace marlin
