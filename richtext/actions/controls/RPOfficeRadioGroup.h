// A group box that lays out a grid of picture radio buttons, one per item,
// column by column, and behaves as one radio group: one selected index,
// arrow keys that move through the grid with wrap, one click event.
#pragma once

#include "richtext/actions/controls/RPOfficeRadioButton.h"

#include <memory>
#include <vector>

namespace richtext {

class TOfficeGroupItems;

// One choice of the group; a change reaches its button at once.
class TOfficeGroupItem {
public:
    gui::TColor GetFillColor() const { return fillColor_; }
    void SetFillColor(gui::TColor Value);
    int32_t GetImageIndex() const { return imageIndex_; }
    void SetImageIndex(int32_t Value);
    bool GetEnabled() const { return enabled_; }
    void SetEnabled(bool Value);
    const std::string& GetHint() const { return hint_; }
    void SetHint(const std::string& Value);
    const std::string& GetCaption() const { return caption_; }
    void SetCaption(const std::string& Value);
    int32_t HelpContext = 0;

private:
    friend class TOfficeGroupItems;
    void Changed();
    TOfficeGroupItems* owner_ = nullptr;
    gui::TColor fillColor_ = gui::clWindow;
    int32_t imageIndex_ = -1;
    bool enabled_ = true;
    std::string hint_;
    std::string caption_ = "Item";
};

class TRPOfficeRadioGroup;

class TOfficeGroupItems {
public:
    explicit TOfficeGroupItems(TRPOfficeRadioGroup& Group) : group_(Group) {}
    int32_t Count() const { return static_cast<int32_t>(items_.size()); }
    TOfficeGroupItem& operator[](int32_t Index) const { return *items_.at(Index); }
    TOfficeGroupItem& Add();
    void Delete(int32_t Index);
    void Clear();
    int32_t IndexOf(const TOfficeGroupItem& Item) const;

private:
    friend class TOfficeGroupItem;
    std::vector<std::unique_ptr<TOfficeGroupItem>> items_;
    TRPOfficeRadioGroup& group_;
};

class TOfficeGroupButton;

class TRPOfficeRadioGroup : public gui::TCustomControl {
public:
    TRPOfficeRadioGroup();
    ~TRPOfficeRadioGroup() override;

    std::string GetCaption() const { return caption_; }
    void SetCaption(const std::string& Value);
    TOfficeGroupItems& Items() { return items_; }

    int32_t GetItemIndex() const { return itemIndex_; }
    // Clamped to -1 .. items - 1; a change checks the new button and fires
    // OnClick.
    void SetItemIndex(int32_t Value);
    int32_t GetColumns() const { return columns_; }
    // Clamped to 1 .. 16.
    void SetColumns(int32_t Value);
    int32_t GetMargin() const { return margin_; }
    void SetMargin(int32_t Value);

    // Handed to every button; call UpdateButtons after changing them.
    const gui::TCustomImageList* Images = nullptr;
    gui::TColor SelColor = gui::clHighlight;
    int32_t SelWidth = 2;
    int32_t TextAreaHeight = 30;
    bool Disabled3D = true;
    TORBTextPosition TextPosition = orbtpBottom;
    bool Square = false;
    bool UseXPThemes = true;
    gui::TFont Font;
    bool RightToLeft = false;
    std::function<void(TRPOfficeRadioGroup&, int32_t ItemIndex, gui::TCanvas&, const gui::TRect&,
                       bool& DoDefault)>
        OnCustomDraw;
    std::function<void(TRPOfficeRadioGroup&)> OnDblClickItem;

    int32_t ButtonCount() const { return static_cast<int32_t>(buttons_.size()); }
    TRPOfficeRadioButton& Button(int32_t Index) const;
    int32_t Rows() const;
    // The button an arrow key moves to from button From, or -1 when none
    // can take the focus.
    int32_t NextButton(int32_t From, uint16_t Key) const;
    // Brings the buttons in step with the items and the shared properties.
    void UpdateButtons();
    void SetEnabled(bool Value) override;

protected:
    void Paint(gui::TCanvas& Canvas, const gui::TRect& ClipRect) override;
    void Resize() override;
    void FocusIn(gui::TWinControl* Previous) override;

private:
    friend class TOfficeGroupItems;
    friend class TOfficeGroupItem;
    friend class TOfficeGroupButton;
    void ItemChanged(int32_t Index);
    void CopyItem(int32_t Index);
    void LayOut();
    void ButtonChecked(const TOfficeGroupButton& Button);
    void ButtonKey(const TOfficeGroupButton& Button, uint16_t& Key);
    int32_t IndexOf(const TOfficeGroupButton& Button) const;

    std::string caption_;
    TOfficeGroupItems items_{*this};
    std::vector<std::unique_ptr<TOfficeGroupButton>> buttons_;
    int32_t itemIndex_ = -1;
    int32_t columns_ = 1;
    int32_t margin_ = 10;
    bool updating_ = false;
};

} // namespace richtext
