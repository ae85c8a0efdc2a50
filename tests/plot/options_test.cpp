// The table of style options as the picture API offers it: options set by name as the command
// line sets them, and the nearest name for a slip of the fingers.
#include "wireplot/plot/options.h"
#include "wireplot/plot/picture.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

namespace plot = wireplot::plot;

// Checks the style options by their text names: setting them on a TStyle, the entries
// StyleOptions() lists, and the name NearestName offers for a misspelt one. Values and switches go
// through the same SetOption, as text or as a bool, and a refusal has to arrive as plot::EInput.
// The second test walks the whole table, so an option added to it is held to the same rules
// without a new case here.
TEST(StyleOptions, SetByNameAsTheCommandLineSetsThem) {
    plot::TStyle Style;
    plot::SetOption(Style, "colour", "none");
    plot::SetOption(Style, "layout", "four");
    plot::SetOption(Style, "lines", "all");
    // The switch called light lands in Lit; the field Light holds the direction of the light.
    plot::SetOption(Style, "light", false);
    plot::SetOption(Style, "hidden", true);
    plot::SetOption(Style, "contours", "7");
    EXPECT_EQ(Style.Colour, plot::TColour::None);
    EXPECT_EQ(Style.Layout, plot::TLayout::Four);
    EXPECT_EQ(Style.Lines, plot::TLines::All);
    EXPECT_EQ(Style.Lit, false);
    EXPECT_EQ(Style.Hidden, true);
    EXPECT_EQ(Style.Contours, 7);
    plot::SetOption(Style, "view", "10,20,30");
    // An assertion, because the next line dereferences View; the third number of the text is the
    // distance.
    ASSERT_TRUE(Style.View);
    EXPECT_EQ(Style.View->Distance, 30.0);

    struct TCase {
        std::string_view Name, Text, Says;
    };
    for (const TCase& C : std::vector<TCase>{
             {"colour", "red",
              "colour \"red\" is not known: the colourings are \"height\" and "
              "\"none\""},
             {"colour_map", "x", "no style option is called \"colour_map\""},
             {"hidden", "yes", "hidden is a switch: it takes no value"},
             {"view", "1", "view \"1\" is not AZ,EL or AZ,EL,DIST in numbers"},
         }) {
        try {
            plot::SetOption(Style, C.Name, C.Text);
            ADD_FAILURE() << C.Name << " " << C.Text;
        } catch (const plot::EInput& Error) {
            // The string_view on the right makes this a comparison of texts, not of pointers.
            EXPECT_EQ(Error.what(), C.Says);
        }
    }
    // The reverse of the "hidden" row above: an option that takes a value is refused when it is
    // only switched on.
    EXPECT_THROW(plot::SetOption(Style, "title", true), plot::EInput);
}

TEST(StyleOptions, EachSwitchTurnsAndEachValueOptionSets) {
    for (const plot::TStyleOption& Option : plot::StyleOptions()) {
        SCOPED_TRACE(std::string(Option.Name));
        // Addresses are compared, so the lookup must return the table's own entry and not a copy;
        // a second entry of the same name would fail here too.
        EXPECT_EQ(plot::FindStyleOption(Option.Name), &Option);
        // Comparing two conditions for equality tests both directions: a value option has no Turn,
        // and an option without Turn takes a value.
        EXPECT_EQ(Option.Kind == plot::TOptionKind::Value, Option.Turn == nullptr);
        EXPECT_EQ(Option.Kind == plot::TOptionKind::Switch, Option.Set == nullptr);
        EXPECT_EQ(Option.Kind == plot::TOptionKind::Value, Option.Off.empty());
        EXPECT_FALSE(Option.Help.empty());
        EXPECT_FALSE(Option.PythonType.empty());
    }
}

TEST(StyleOptions, TheNearestNameIsASlipOfTheFingersNeverAGuess) {
    const std::vector<std::string_view> Names = {"colour",    "contours", "view", "hidden",
                                                 "antialias", "cmap",     "title"};
    struct TCase {
        std::string_view Given, Meant;
    };
    // An empty Meant stands for no suggestion. "antialiasing" is still taken for "antialias" with
    // three letters too many, while "x" is too far from each name in the list.
    for (const TCase& C : std::vector<TCase>{{"colur", "colour"},
                                             {"color", "colour"},
                                             {"contuors", "contours"},
                                             {"vew", "view"},
                                             {"antialiasing", "antialias"},
                                             {"antialais", "antialias"},
                                             {"cmp", "cmap"},
                                             {"zzz", ""},
                                             {"", ""},
                                             {"x", ""}}) {
        EXPECT_EQ(plot::NearestName(C.Given, Names), C.Meant) << C.Given;
    }
}
