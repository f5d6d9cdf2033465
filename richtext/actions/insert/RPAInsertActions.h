// The insertion commands besides links: a picture from a file (with its
// file name kept when asked), a horizontal line, and a symbol chosen in the
// symbol dialog, inserted in a style of its font and character set made
// from the current style. All are off while a cell selection spans cells.
#pragma once

#include "platform/gui/Colors.h"
#include "platform/gui/Font.h"
#include "richtext/actions/file/RPAFileIOActions.h"
#include "richtext/model/RPTypes.h"

#include <string>

namespace richtext {

class TrvActionInsertPicture : public TrvActionCustomIO {
public:
    TrvActionInsertPicture();
    RTL_DECLARE_CLASS;

    // Empty: every picture format.
    std::string Filter;
    TRPVAlign VAlign = rpvaBaseline;
    std::string DefaultExt = "bmp";
    bool StoreFileName = false;
    bool StoreFileNameInItemName = false;

    void UpdateTarget(gui::TWinControl* Target) override;
    void ExecuteTarget(gui::TWinControl* Target) override;
    // Inserts the picture of the file at the caret; a file that holds no
    // picture is reported and inserts nothing.
    bool InsertPictureFile(TCustomRichPaneEdit& Editor, const std::string& FileName);
};

class TrvActionInsertHLine : public TrvAction {
public:
    TrvActionInsertHLine();
    RTL_DECLARE_CLASS;

    gui::TColor Color = gui::clWindowText;
    int32_t Width = 1;

    void UpdateTarget(gui::TWinControl* Target) override;
    void ExecuteTarget(gui::TWinControl* Target) override;
};

enum TRPInsertSymbolType { rpisBoth, rpisUnicode, rpisSingleByte };

class TrvActionInsertSymbol : public TrvAction {
public:
    TrvActionInsertSymbol();
    RTL_DECLARE_CLASS;

    TRPInsertSymbolType SymbolType = rpisBoth;
    bool AlwaysInsertUnicode = false;
    bool DisplayUnicodeBlocks = true;

    void UpdateTarget(gui::TWinControl* Target) override;
    void ExecuteTarget(gui::TWinControl* Target) override;
    // Inserts the character at the caret in a style of FontName and
    // Charset (1: Unicode) made from the current one.
    void InsertSymbol(TCustomRichPaneEdit& Editor, uint16_t Code, const std::string& FontName,
                      gui::TFontCharset Charset);

private:
    uint16_t lastCode_ = 0;
    std::string lastFontName_ = "Symbol";
    gui::TFontCharset lastCharset_ = gui::SYMBOL_CHARSET;
    bool hasLast_ = false;
};

} // namespace richtext
