// The standard dialog controls on their Qt widgets: labels, check boxes,
// radio buttons, group boxes, combo and list boxes, up-down arrows and page
// controls with their tab sheets. Texts are code-page texts, as everywhere
// in the engines; the widgets show them in Unicode.
#pragma once

#include "platform/gui/Canvas.h"
#include "platform/gui/Controls.h"

#include <functional>
#include <string>
#include <vector>

namespace gui {

class TGraphic;

enum TAlignment { taLeftJustify, taRightJustify, taCenter };

// A caption on the form's background.
class TLabel : public TWinControl {
public:
    TLabel();
    RTL_DECLARE_CLASS;
    // "&" marks the accelerator character and is not shown; "&&" shows one.
    std::string GetCaption() const { return caption_; }
    void SetCaption(const std::string& Value);
    TAlignment GetAlignment() const { return alignment_; }
    void SetAlignment(TAlignment Value);
    // Long captions break into lines at blanks and at CR or LF.
    void SetWordWrap(bool Value);
    // The caption shows the parent's font until this one is changed.
    TFont Font;

private:
    std::string caption_;
    TAlignment alignment_ = taLeftJustify;
};

// What check boxes and radio buttons share: a caption beside a mark, on
// the side Alignment gives (taLeftJustify: the caption after the mark).
class TButtonControl : public TWinControl {
public:
    std::string GetCaption() const;
    void SetCaption(const std::string& Value);
    TAlignment GetAlignment() const { return alignment_; }
    void SetAlignment(TAlignment Value);
    // The user clicked the control.
    std::function<void(TButtonControl&)> OnClick;

protected:
    TButtonControl(std::unique_ptr<QWidget> Widget);

private:
    TAlignment alignment_ = taLeftJustify;
};

// A box of two states, or three with AllowGrayed (grayed: no common value).
enum TCheckBoxState { cbUnchecked, cbChecked, cbGrayed };
class TCheckBox : public TButtonControl {
public:
    TCheckBox();
    RTL_DECLARE_CLASS;
    bool GetChecked() const { return GetState() == cbChecked; }
    void SetChecked(bool Value) { SetState(Value ? cbChecked : cbUnchecked); }
    TCheckBoxState GetState() const;
    void SetState(TCheckBoxState Value);
    bool GetAllowGrayed() const;
    void SetAllowGrayed(bool Value);
};

// One of the radio buttons of its parent: checking one unchecks the others.
class TRadioButton : public TButtonControl {
public:
    TRadioButton();
    RTL_DECLARE_CLASS;
    bool GetChecked() const;
    void SetChecked(bool Value);
};

// A framed group with a caption; controls placed in it are its children.
class TGroupBox : public TWinControl {
public:
    TGroupBox();
    RTL_DECLARE_CLASS;
    std::string GetCaption() const;
    void SetCaption(const std::string& Value);
};

// A list of strings, each with a number of its caller's (its object).
class TStringItems {
public:
    virtual ~TStringItems() = default;
    virtual int32_t GetCount() const = 0;
    virtual std::string GetString(int32_t Index) const = 0;
    virtual int32_t GetObject(int32_t Index) const = 0;
    virtual void Add(const std::string& Text, int32_t Object = 0) = 0;
    virtual void Insert(int32_t Index, const std::string& Text, int32_t Object = 0) = 0;
    virtual void Clear() = 0;
    int32_t IndexOf(const std::string& Text) const;
    std::vector<std::string> Strings() const;
};

enum TComboBoxStyle { csDropDown, csDropDownList };

// A drop-down list, with an edit line in the csDropDown style.
class TComboBox : public TWinControl {
public:
    TComboBox();
    ~TComboBox() override;
    RTL_DECLARE_CLASS;
    TStringItems& Items();
    const TStringItems& Items() const;
    int32_t GetItemIndex() const;
    void SetItemIndex(int32_t Value);
    std::string GetText() const;
    void SetText(const std::string& Value);
    TComboBoxStyle GetStyle() const;
    void SetStyle(TComboBoxStyle Value);
    // Shows Picture before the entry's text (the entry must exist).
    void SetItemPicture(int32_t Index, const TGraphic& Picture);
    // Suspends repainting while the list is refilled.
    void BeginUpdate();
    void EndUpdate();
    // The user picked an entry; the edit line's text changed.
    std::function<void(TComboBox&)> OnClick;
    std::function<void(TComboBox&)> OnChange;
    // A typed character after the box's own checks; set to 0, it is dropped.
    std::function<void(TComboBox&, char16_t&)> OnKeyPress;
    // The box lost the keyboard focus.
    std::function<void(TComboBox&)> OnExit;
    // Whether typing completes the text from the list's entries (on at first).
    void SetAutoComplete(bool Value);
    // Owner-drawn entries: when set, it paints every entry of the list and
    // the chosen one in the closed box (Selected: shown highlighted).
    std::function<void(TComboBox&, int32_t Index, TCanvas& Canvas, const TRect& Rect,
                       bool Selected)>
        OnDrawItem;
    // The height of the entries of an owner-drawn list, in pixels.
    void SetItemHeight(int32_t Value);
    // How many entries the open list shows at once.
    void SetDropDownCount(int32_t Value);

protected:
    // A typed character; set to 0, it is dropped.
    virtual void KeyPress(char16_t& /*Key*/) {}

private:
    friend class ComboWidget;
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

// A text box of several lines with a vertical scroll bar.
class TMemo : public TWinControl {
public:
    TMemo();
    RTL_DECLARE_CLASS;
    std::string GetText() const;
    void SetText(const std::string& Value);
    // The text changed, by the user or by SetText.
    std::function<void(TMemo&)> OnChange;
};

// A list of strings with one selected.
class TListBox : public TWinControl {
public:
    TListBox();
    ~TListBox() override;
    RTL_DECLARE_CLASS;
    TStringItems& Items();
    const TStringItems& Items() const;
    int32_t GetItemIndex() const;
    void SetItemIndex(int32_t Value);
    std::function<void(TListBox&)> OnClick;
    // A double click on an entry.
    std::function<void(TListBox&)> OnDblClick;
    // Owner-drawn entries: when set, it paints every entry (Selected:
    // shown highlighted).
    std::function<void(TListBox&, int32_t Index, TCanvas& Canvas, const TRect& Rect, bool Selected)>
        OnDrawItem;
    // The height of every entry, in pixels (0: the font's).
    void SetItemHeight(int32_t Value);

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

// Two arrow buttons; each click reports btNext (up) or btPrev (down).
enum TUDBtnType { btNext, btPrev };
class TUpDown : public TWinControl {
public:
    TUpDown();
    RTL_DECLARE_CLASS;
    std::function<void(TUpDown&, TUDBtnType)> OnClick;
    // Pressing an arrow: the control to focus first, when it can be.
    std::function<void(TUpDown&)> OnArrowPressed;
};

class TPageControl;

// A page of a page control; controls placed on it are its children.
class TTabSheet : public TWinControl {
public:
    RTL_DECLARE_CLASS;
    std::string GetCaption() const { return caption_; }
    void SetCaption(const std::string& Value);
    TPageControl& PageControl() const { return *pageControl_; }
    // The page control, so that texts on the page follow the form's code
    // page like every other control's.
    TControl* GetParent() const override;
    bool GetTabVisible() const;
    void SetTabVisible(bool Value);

private:
    friend class TPageControl;
    explicit TTabSheet(TPageControl& Owner);
    TPageControl* pageControl_;
    std::string caption_;
};

// Pages behind tabs, one active.
class TPageControl : public TWinControl {
public:
    TPageControl();
    ~TPageControl() override;
    RTL_DECLARE_CLASS;
    TTabSheet& AddPage(const std::string& Caption);
    int32_t PageCount() const { return static_cast<int32_t>(pages_.size()); }
    TTabSheet& Pages(int32_t Index) const { return *pages_.at(Index); }
    TTabSheet* GetActivePage() const;
    void SetActivePage(TTabSheet* Page);
    int32_t IndexOfPage(const TTabSheet& Page) const;
    // Another page became the active one.
    std::function<void(TPageControl&)> OnChange;

private:
    friend class TTabSheet;
    std::vector<std::unique_ptr<TTabSheet>> pages_;
};

} // namespace gui
