// Text helpers for item texts, which are either one-byte text in a code page
// or UTF-16 units held two bytes each in a byte string (item option 0x08):
// character access and editing, measuring and fitting on a canvas, caret
// positions and drawing of right-to-left text, code-page conversions ("?"
// for what does not convert), charsets and keyboard languages, byte-order
// marks, HTML escaping, the display form of a text and the line-wrap search
// with the Unicode line-breaking classes.
#pragma once

#include "platform/gui/Canvas.h"
#include "platform/gui/Types.h"
#include "richtext/model/RPClasses.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace richtext {

class TCustomRPFontInfo;

// The item option bit of UTF-16 text.
constexpr uint8_t rpioUnicode = 0x08;
inline bool RPIsUnicodeText(uint8_t ItemOptions) {
    return (ItemOptions & rpioUnicode) != 0;
}

// Raises ERichPaneError "Can't perform Unicode operation".
[[noreturn]] void RPRaiseUnicodeError();
// The same for an odd byte length of UTF-16 text.
void RPCheckUnicodeLength(int64_t ByteLength);

// ---- item text access (positions are 1-based characters) ----
int32_t RPTextLength(std::string_view Text, uint8_t ItemOptions);
std::string RPCopyChars(std::string_view Text, int32_t Position, int32_t Count,
                        uint8_t ItemOptions);
void RPDeleteChars(std::string& Text, int32_t Position, int32_t Count, uint8_t ItemOptions);
void RPInsertChars(std::string_view Piece, std::string& Text, int32_t Position,
                   uint8_t ItemOptions);
bool RPIsSpaceAt(std::string_view Text, int32_t Position, uint8_t ItemOptions);
std::u16string RPRawToWideString(std::string_view Text); // odd length: ERichPaneError
std::string RPWideStringToRaw(std::u16string_view Text);
const char16_t* RPFindWideChar(const char16_t* Buffer, char16_t Ch, int32_t Count);
void RPSwapBytes(char16_t* Buffer, int32_t Count);
// Steps over U+FEFF; steps over U+FFFE and byte-swaps the rest.
void RPSkipUnicodeBOM(char16_t*& Buffer, int32_t& Count);

// ---- measuring on a canvas with its font ----
// Zero-width characters get no width.
inline bool RPIsZeroWidthChar(char16_t Ch) {
    return Ch == 0x200B || Ch == 0x200D || Ch == 0x2060;
}
int32_t RPTextWidth(std::string_view Text, gui::TCanvas& Canvas, uint8_t ItemOptions);
gui::TSize RPGetUnicodeTextExtent(gui::TCanvas& Canvas, std::u16string_view Text);
// How many characters fit MaxExtent, with the extent of the first i + 1
// characters in Extents[i] (characters are bytes for one-byte text).
gui::TSize RPGetTextFitPtr(gui::TCanvas& Canvas, std::string_view Text, uint8_t ItemOptions,
                           std::vector<int32_t>* Extents, int32_t& Fit, int32_t MaxExtent);
void RPGetTextFit(gui::TCanvas& Canvas, std::string_view Text, int32_t MaxExtent,
                  uint8_t ItemOptions, int32_t& Fit, std::vector<int32_t>& Extents);

// ---- right-to-left text ----
// The caret x of every character boundary (n + 1 entries); False when the
// placement's width is more than a pixel off ExpectedWidth.
bool RPGetCaretPositions(gui::TCanvas& Canvas, std::string_view Text,
                         std::vector<int32_t>& Positions, int32_t ExpectedWidth,
                         uint8_t ItemOptions);
bool RPGetCharRangeBounds(gui::TCanvas& Canvas, std::string_view Text, int32_t Position,
                          int32_t Count, int32_t ExpectedWidth, uint8_t ItemOptions, int32_t& Left,
                          int32_t& Right);
// Draws characters First..Last (1-based) where they stand in the visual
// order, each visual run clipped to its own cells.
bool RPDrawBiDiTextRange(int32_t X, int32_t Y, int32_t Width, bool Draw, int32_t First,
                         int32_t Last, uint8_t ItemOptions, gui::TCanvas& Canvas,
                         std::string_view Text, int32_t Height);

// ---- code pages and languages ----
// Code page 0 is the system's ANSI code page, 1 its OEM and 2 its Macintosh
// code page.
int32_t RPCharsetToCodePage(gui::TFontCharset Charset);
int32_t RPResolveCodePage(int32_t CodePage);
uint16_t RPCharsetToLanguage(gui::TFontCharset Charset);
uint32_t RPMakeLocale(uint16_t LanguageId);
// One-byte text to UTF-16 bytes and back; bytes and characters that do not
// convert become "?".
std::string RPAnsiToUnicode(int32_t CodePage, std::string_view Text);
std::string RPAnsiToUTF8(int32_t CodePage, std::string_view Text);
std::string RPUnicodeToAnsi(int32_t CodePage, std::string_view Text);
bool RPUnicodeFitsCodePage(std::string_view Text, int32_t CodePage);
// The ANSI code page and the language id of a locale (0 when unknown), and
// of the keyboard's input locale.
int32_t RPLanguageCodePage(uint16_t LanguageId);
int32_t RPGetKeyboardCodePage();
uint16_t RPGetKeyboardLanguage();
std::string RPKeyboardAnsiToUnicode(std::string_view Text);
// 3 empty, 0 odd size, 1 UTF-16 (byte-order mark, or a zero byte among the
// first 500 after two), 2 one-byte text, 4 unreadable.
int32_t RPGetFileTextType(const std::string& FileName);

// ---- HTML ----
// One-byte HTML of UTF-16 text: ASCII as is (escaped unless RawCode),
// U+00A0 as "&nbsp;", anything else as a numeric reference (a surrogate
// pair as one reference of its code point).
std::string RPUnicodeToHTMLEntities(std::string_view Text, bool RawCode);
// UTF-8 HTML of UTF-16 text.
std::string RPUnicodeToHTML(std::string_view Text, bool Plain);
std::string RPCharToHTMLEntity(char16_t Ch);

// ---- display form ----
// All caps (one character for one), soft hyphens shown or made zero-width,
// zero-width characters dropped on request.
std::string RPPrepareDrawText(std::string_view Text, const TCustomRPFontInfo& Style,
                              uint8_t ItemOptions, bool AtLineEnd, bool ShowSpecialChars,
                              bool DropZeroWidth);

// ---- line wrapping ----
enum TRPLineBreakClass : uint8_t {
    rplbOP,
    rplbCL,
    rplbQU,
    rplbGL,
    rplbNS,
    rplbEX,
    rplbSY,
    rplbIS,
    rplbPR,
    rplbPO,
    rplbNU,
    rplbAL,
    rplbID,
    rplbIN,
    rplbHY,
    rplbBA,
    rplbBB,
    rplbB2,
    rplbZW,
    rplbCM
};
TRPLineBreakClass RPGetLineBreakClass(char16_t Ch);
// The 1-based position after which the text may wrap when the unit at
// Index (1-based) no longer fits; 0 when there is none.
int32_t RPFindUnicodeWrapPos(std::u16string_view Text, int32_t Index, bool Space);

} // namespace richtext
