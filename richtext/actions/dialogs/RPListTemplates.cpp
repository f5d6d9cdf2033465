/*
 * Builds the gallery's ready-made list styles by appending them to the collection it is given. A
 * style comes from AddStyle, its levels from AddPlainLevel or AddLevel, and each level then gets
 * its marker from SetBullet, SetNumber or SetPicture. Names follow the count of styles, so both
 * makers expect an empty collection, and the order of their blocks decides which style gets which
 * name.
 */
#include "richtext/actions/dialogs/RPListTemplates.h"

#include "platform/gui/Bitmap.h"
#include "richtext/model/RPStyleList.h"

#include <string>

namespace richtext {

using namespace gui;

namespace {

constexpr int32_t kLevels = 9;

// Font and character belong together, since the same code shows another shape in another font.
struct TMarker {
    const char* Font;
    const char* Char;
};
constexpr TMarker kWingdings(const char* Char) {
    return {"Wingdings", Char};
}
constexpr TMarker kSymbol(const char* Char) {
    return {"Symbol", Char};
}
constexpr TMarker kCourier = {"Courier New", "o"};

TRPListInfo& AddStyle(TRPListInfos& Lists, bool OneLevelPreview) {
    TRPListInfo& style = *Lists.Add();
    // Add has already counted the new style, so the first one is "1". The gallery's PreferredSlot
    // turns such a name back into a place.
    style.StyleName = std::to_string(Lists.Count());
    style.Standard = false;
    // True makes the gallery's picture repeat the first level; False lets it step through the
    // levels.
    style.OneLevelPreview = OneLevelPreview;
    return style;
}

TRPListLevel& AddLevel(TRPListInfo& Style, int32_t LeftIndent, int32_t FirstIndent,
                       int32_t MarkerIndent) {
    TRPListLevel& level = *Style.Levels.Add();
    level.LeftIndent = LeftIndent;
    level.FirstIndent = FirstIndent;
    level.MarkerIndent = MarkerIndent;
    return level;
}

TRPListLevel& AddPlainLevel(TRPListInfo& Style, int32_t K) {
    // The text stands 24 beyond the marker and each level moves 48 further: level 2 has its marker
    // at 96 and its text at 120.
    return AddLevel(Style, 24 + 48 * K, 0, 48 * K);
}

void SetBullet(TRPListLevel& Level, const TMarker& Marker) {
    Level.ListType = rplstBullet;
    Level.FormatString = Marker.Char;
    TRPMarkerFont& font = Level.GetFont();
    font.SetName(Marker.Font);
    // The test looks at the start of the name, so "Courier New" and "Courier" both get the ANSI
    // charset, and the other marker fonts the symbol one.
    font.SetCharset(std::string(Marker.Font).rfind("Courier", 0) == 0 ? ANSI_CHARSET
                                                                      : SYMBOL_CHARSET);
    font.SetHeight(-16);
}

void SetNumber(TRPListLevel& Level, TRPListType Type, const std::string& Format) {
    Level.ListType = Type;
    Level.FormatString = Format;
    Level.GetFont().SetHeight(-13);
}

std::string Part(int32_t K) {
    // Part(0) is "%0:s", the place for level 0's number, so K counts from 0 as the levels do.
    return "%" + std::to_string(K) + ":s";
}

// A picture bullet: a small shape of one colour on white.
std::unique_ptr<TBitmap> PictureBullet(int32_t Shape, TColor Color) {
    auto picture = std::make_unique<TBitmap>(11, 11);
    TCanvas& canvas = picture->Canvas();
    canvas.Brush.Style = bsSolid;
    canvas.Brush.Color = clWhite;
    canvas.FillRect({0, 0, 11, 11});
    canvas.Brush.Color = Color;
    canvas.Pen.Color = Color;
    // The remainder lets callers pass a level number: 0 is a rhombus, 1 a circle, 2 a square, and
    // 3 a rhombus again.
    switch (Shape % 3) {
    case 0:
        canvas.Polygon({{5, 0}, {10, 5}, {5, 10}, {0, 5}});
        break;
    case 1:
        canvas.Ellipse(1, 1, 10, 10);
        break;
    default:
        canvas.Rectangle(2, 2, 9, 9);
        break;
    }
    canvas.ReleasePainter();
    return picture;
}

void SetPicture(TRPListLevel& Level, int32_t Shape, TColor Color) {
    Level.ListType = rplstPicture;
    const std::unique_ptr<TBitmap> picture = PictureBullet(Shape, Color);
    Level.SetPicture(picture.get());
}

} // namespace

void RPAMakeBulletedTemplates(TRPListInfos& Lists) {
    const TMarker style1[kLevels] = {kWingdings("\x76"), kWingdings("\xD8"), kWingdings("\xA7"),
                                     kSymbol("\xB7"),    kSymbol("\xA8"),    kWingdings("\xD8"),
                                     kWingdings("\xA7"), kSymbol("\xB7"),    kSymbol("\xA8")};
    TRPListInfo& first = AddStyle(Lists, true);
    for (int32_t k = 0; k < kLevels; ++k)
        SetBullet(AddPlainLevel(first, k), style1[k]);
    TRPListInfo& second = AddStyle(Lists, true);
    const TMarker style2[3] = {kSymbol("\xB7"), kCourier, kWingdings("\xA7")};
    // Three markers repeat down the levels, so levels 0, 3 and 6 look the same.
    for (int32_t k = 0; k < kLevels; ++k)
        SetBullet(AddPlainLevel(second, k), style2[k % 3]);
    const char* firstMarkers[3] = {"\x71", "\xFC", "\xD8"};
    const TMarker deeper[3] = {kWingdings("\xA7"), kSymbol("\xB7"), kCourier};
    // Styles "3" to "5" have their own marker at level 0 and a shared cycle below it. The cycle is
    // counted from level 1, so level 4 repeats level 1.
    for (int32_t s = 0; s < 3; ++s) {
        TRPListInfo& style = AddStyle(Lists, true);
        SetBullet(AddPlainLevel(style, 0), kWingdings(firstMarkers[s]));
        for (int32_t k = 1; k < kLevels; ++k) {
            TMarker marker = deeper[(k - 1) % 3];
            // Level 6 falls on the Courier marker, as (6 - 1) % 3 is 2; only its font name
            // changes.
            if (s == 2 && k == 6) marker.Font = "Courier";
            SetBullet(AddPlainLevel(style, k), marker);
        }
        // The last of them may number its second level legal style.
        if (s == 2) style.Levels.GetItem(1)->Options.Include(rploLegalStyleNumbering);
    }
    TRPListInfo& sixth = AddStyle(Lists, true);
    // This style has three levels, one for each shape.
    for (int32_t k = 0; k < 3; ++k)
        SetPicture(AddPlainLevel(sixth, k), k, k == 0 ? 0x00C08000 : k == 1 ? clNavy : clMaroon);
    TRPListInfo& seventh = AddStyle(Lists, true);
    for (int32_t k = 0; k < 8; ++k) {
        // Levels 0 to 7 get steps 0, 1, 1, 2, 2, 3, 3, 4. Shapes repeat after three levels and
        // colours after two, so the same pair returns only after six.
        const int32_t step = (k + 1) / 2; // indents advance every second level
        SetPicture(AddLevel(seventh, 24 + 48 * step, 0, 48 * step), k, k % 2 ? clTeal : clPurple);
    }
}

void RPAMakeNumberedTemplates(TRPListInfos& Lists) {
    TRPListInfo& compound = AddStyle(Lists, false);
    std::string format;
    for (int32_t k = 0; k < kLevels; ++k) {
        // The string grows from level to level, so each shows the numbers above it too: level 2
        // has "%0:s.%1:s.%2:s.", as in 1.1.1.
        format += Part(k) + ".";
        SetNumber(AddPlainLevel(compound, k), rplstDecimal, format);
    }
    // The two styles differ only in indents: "2" sets the text beyond the marker, while "3" keeps
    // the left indent at the marker and moves the first line by 24.
    for (int32_t s = 0; s < 2; ++s) {
        TRPListInfo& style = AddStyle(Lists, true);
        for (int32_t k = 0; k < kLevels; ++k) {
            TRPListLevel& level =
                s == 0 ? AddPlainLevel(style, k) : AddLevel(style, 48 * k, 24, 48 * k);
            SetNumber(level, rplstDecimal, Part(k) + ".");
        }
    }
    TRPListInfo& fourth = AddStyle(Lists, false);
    const TRPListType cycle[3] = {rplstDecimal, rplstLowerAlpha, rplstLowerRoman};
    for (int32_t k = 0; k < kLevels; ++k) {
        // The types repeat every three levels and the brackets change every three, so no two of
        // the nine levels look alike.
        const std::string f = k < 3 ? Part(k) + ")" : k < 6 ? "(" + Part(k) + ")" : Part(k) + ".";
        SetNumber(AddPlainLevel(fourth, k), cycle[k % 3], f);
    }
    TRPListInfo& fifth = AddStyle(Lists, false);
    const TRPListType types5[kLevels] = {rplstUpperRoman, rplstUpperAlpha, rplstDecimal,
                                         rplstLowerAlpha, rplstDecimal,    rplstLowerAlpha,
                                         rplstLowerRoman, rplstLowerAlpha, rplstLowerRoman};
    for (int32_t k = 0; k < kLevels; ++k) {
        // Levels 0 to 2 end in a dot, level 3 in a bracket, and the deeper ones stand between
        // brackets.
        const std::string f = k < 3 ? Part(k) + "." : k == 3 ? Part(k) + ")" : "(" + Part(k) + ")";
        SetNumber(AddLevel(fifth, 48 * k, 24, 48 * k), types5[k], f);
    }
    TRPListInfo& sixth = AddStyle(Lists, true);
    for (int32_t k = 0; k < kLevels; ++k)
        SetNumber(AddPlainLevel(sixth, k), rplstLowerAlpha, Part(k) + ")");
    sixth.Levels.GetItem(1)->Options.Include(rploLegalStyleNumbering);
    TRPListInfo& seventh = AddStyle(Lists, true);
    // The same levels as style "2", with a bracket in place of the dot.
    for (int32_t k = 0; k < kLevels; ++k)
        SetNumber(AddPlainLevel(seventh, k), rplstDecimal, Part(k) + ")");
}

} // namespace richtext
