// The "Insert Symbol" dialog: a table of 28 characters a row of one font
// in one character set (codes 32 to 255), or of the Unicode set ("All" or
// one block of the Basic Multilingual Plane), with the chosen character
// enlarged over its cell and its code below.
#pragma once

#include "platform/gui/Font.h"
#include "platform/rtl/UnicodeBlocks.h"
#include "richtext/actions/dialogs/RPBaseForm.h"

#include <string>
#include <vector>

namespace richtext {

class TRPFontComboBox;
class TRPFontCharsetComboBox;
class TRPGrid;
class TZoomPanel;

class TfrmRPInsertSymbol : public TfrmRPBase {
public:
    TfrmRPInsertSymbol();

    static constexpr int32_t ColCount = 28;

    // "All" and the blocks the table offers, in code order.
    static const std::vector<rtl::TUnicodeBlock>& UnicodeBlocks();

    void Init(bool ShowUnicode, bool ShowSingleByte, bool DisplayUnicodeBlocks);
    void SetSymbol(uint16_t Code, const std::string& FontName, gui::TFontCharset Charset);
    void GetSymbol(uint16_t& Code, std::string& FontName, gui::TFontCharset& Charset) const;

    gui::TButton* GetOkButton() const override { return btnOk; }
    void Localize() override;
    void cmbFontClick();
    void cmbCharsetClick();
    void cmbBlockClick();
    void dgSelectCell();
    void dgEnter();
    void FormResize();
    // The code of cell (Col, Row).
    int32_t CellCode(int32_t Col, int32_t Row) const { return first_ + Row * ColCount + Col; }
    bool IsUnicode() const { return charset_ == gui::DEFAULT_CHARSET; }
    TZoomPanel& ZoomPanel() const { return *zoom_; }

    gui::TLabel* lblFont = nullptr;
    TRPFontComboBox* cmbFont = nullptr;
    gui::TLabel* lblCharset = nullptr;
    TRPFontCharsetComboBox* cmbCharset = nullptr;
    gui::TLabel* lblBlock = nullptr;
    gui::TComboBox* cmbBlock = nullptr;
    TRPGrid* dg = nullptr;
    gui::TLabel* Label1 = nullptr;
    gui::TButton* btnOk = nullptr;
    gui::TButton* btnCancel = nullptr;

private:
    void dgDrawCell(int32_t Col, int32_t Row, const gui::TRect& R, gui::TCanvas& Canvas);
    const rtl::TUnicodeBlock& SelectedBlock() const;

    std::string fontName_;
    gui::TFontCharset charset_ = gui::DEFAULT_CHARSET;
    int32_t first_ = 32;
    int32_t last_ = 65535;
    bool showBlocks_ = true;
    TZoomPanel* zoom_ = nullptr;
};

} // namespace richtext
