// The Insert Hyperlink action and the link services the chat window uses
// on its editor: link styles made from plain ones and back, setting and
// removing a link on the selection, typed addresses made links, plain text
// after a link, and opening a clicked link (web and mail addresses only).
#pragma once

#include "platform/gui/Colors.h"
#include "platform/gui/Font.h"
#include "platform/rtl/BitSet.h"
#include "richtext/actions/framework/RPATextStyles.h"

#include <functional>
#include <string>

namespace richtext {

class TRichPaneEdit;

enum TRPHyperlinkProperty {
    rphlBold,
    rphlItalic,
    rphlUnderline,
    rphlStrikeout,
    rphlColor,
    rphlBackColor,
    rphlHoverColor,
    rphlHoverBackColor,
    rphlCursor,
    rphlJump
};
using TRPHyperlinkProperties = rtl::TSet<TRPHyperlinkProperty, 16>;

using TRPHyperlinkFormEvent = std::function<void(
    TrvAction& Sender, bool InsertNew, std::string& Text, std::string& Target, bool& Proceed)>;
using TRPApplyHyperlinkToItemEvent =
    std::function<void(TrvAction& Sender, TCustomRichPaneEdit& Editor, TCustomRPData& RPData,
                       int32_t ItemNo, const std::string& Target)>;
using TRPGetHyperlinkTargetFromItem =
    std::function<void(TrvAction& Sender, TCustomRichPaneEdit& Editor, TCustomRPData& RPData,
                       int32_t ItemNo, std::string& Target)>;

class TrvActionInsertHyperlink : public TrvActionTextStyles {
public:
    TrvActionInsertHyperlink();
    RTL_DECLARE_CLASS;

    gui::TColor Color = gui::clBlue;
    gui::TColor HoverColor = gui::clBlue;
    gui::TColor BackColor = gui::clNone;
    gui::TColor HoverBackColor = gui::clNone;
    gui::TFontStyles Style{gui::fsUnderline};
    int16_t Cursor = 101;
    TRPHyperlinkProperties ValidProperties{rphlUnderline,  rphlColor,          rphlBackColor,
                                           rphlHoverColor, rphlHoverBackColor, rphlCursor,
                                           rphlJump};
    bool SetToPictures = true;
    std::string SpaceFiller = " ";
    TRPHyperlinkFormEvent OnHyperlinkForm;
    TRPApplyHyperlinkToItemEvent OnApplyHyperlinkToItem;
    TRPGetHyperlinkTargetFromItem OnGetHyperlinkTargetFromItem;

    void ExecuteTarget(gui::TWinControl* Target) override;
    // Also off while the tags are no texts, with a multi-cell selection or
    // a table among the selected items.
    void UpdateTarget(gui::TWinControl* Target) override;
    // UserData 1 makes Info a link style, 0 plain (colours and font styles
    // of text style 0); other values change nothing.
    void ApplyConversion(TCustomRichPaneEdit& Editor, TFontInfo& Info, int32_t StyleNo,
                         int32_t UserData) override;

    // The link (plain) form of text style StyleNo; -1 is the current style.
    int32_t FindLinkTextStyle(TCustomRichPaneEdit& Editor, int32_t StyleNo);
    int32_t FindNonLinkTextStyle(TCustomRichPaneEdit& Editor, int32_t StyleNo);
    // Selects the link at the caret when nothing is selected; answers
    // whether a selection exists, with the target its items share.
    bool GetSelectedLinkTarget(TCustomRichPaneEdit& Editor, std::string& Target);
    // The hyperlink dialog (or OnHyperlinkForm); False when cancelled.
    bool EditLink(bool InsertNew, std::string& Text, std::string& Target);
    // Sets the link on the selection, or removes it for an empty Target,
    // as one undo step.
    void ApplyLink(TCustomRichPaneEdit& Editor, const std::string& Target);
    // CR and LF removed, blanks replaced by SpaceFiller unless it holds one.
    std::string LinkTargetToText(const std::string& Target) const;

    // For the editor's Space and Enter: the address just typed before the
    // caret becomes a link.
    void MarkTypedAddress(TRichPaneEdit& Edit);
    // At the end of a link, what is typed next is plain.
    void EndLinkAtCaret(TRichPaneEdit& Edit);
    // A clicked link: "#name" goes to a checkpoint; http, https, ftp,
    // mailto and news addresses go to the desktop; anything else is
    // refused with a message.
    void OpenLinkTarget(TRichPaneEdit& Edit, int32_t JumpId);

private:
    // The style of Info converted as UserData says, found or appended.
    int32_t FindConvertedStyle(TCustomRichPaneEdit& Editor, int32_t StyleNo, int32_t UserData);
    bool SelectLinkAtCaret(TCustomRichPaneEdit& Editor);
    bool IsLinkItem(TCustomRichPaneEdit& Editor, int32_t ItemNo) const;
    // The target a non-text item gives through OnGetHyperlinkTargetFromItem.
    std::string TargetFromItem(TCustomRichPaneEdit& Editor, int32_t ItemNo);
};

// Puts the caret at the item that carries the checkpoint Name (searched
// through table cells too); False when none does.
bool RPAGoToCheckpoint(TCustomRichPaneEdit& Edit, const std::string& Name);

// Whether OpenLinkTarget hands Target to the desktop, and the address it
// hands: "www." and "ftp." names become http and ftp addresses.
bool RPAOpenableLinkAddress(const std::string& Target, std::string& Address);

} // namespace richtext
