// The link services the chat window calls from its editor's events:
// typed addresses, the style after a link, and opening a clicked link.
#include "platform/gui/MessageService.h"
#include "platform/gui/UrlOpener.h"
#include "platform/rtl/CodePage.h"
#include "platform/rtl/SysUtils.h"
#include "richtext/actions/insert/RPAInsertHyperlink.h"
#include "richtext/actions/lang/RPALanguages.h"
#include "richtext/actions/lang/RPAMessageNumbers.h"
#include "richtext/editor/RPEditRPData.h"
#include "richtext/editor/RichPaneEdit.h"
#include "richtext/model/RPItemTypes.h"
#include "richtext/table/RPTableCellEditor.h"
#include "richtext/table/RPTableInfo.h"
#include "richtext/table/RPTableItem.h"

#include <string_view>

namespace richtext {

namespace {

constexpr int MsgCannotNavigate = 354;

// The codes 145 to 148 are the curly quotes of the Windows Western code page. The cast matters
// where char is signed, as there 145 would read as -111 and fail the range test.
bool IsTypographicQuote(char C) {
    const auto code = static_cast<unsigned char>(C);
    return code >= 145 && code <= 148;
}
bool IsOpening(char C) {
    return std::string_view("\"'(<[{").find(C) != std::string_view::npos || IsTypographicQuote(C);
}
bool IsClosing(char C) {
    return std::string_view("\"'),:;>]}").find(C) != std::string_view::npos ||
           IsTypographicQuote(C);
}

void PlaceCaret(TRPEditRPData& Data, int32_t ItemNo, int32_t Offset) {
    Data.SetCaretAtItem(ItemNo, Offset);
    Data.SetSelectionBounds(ItemNo, Offset, ItemNo, Offset);
}

bool IsCheckpoint(const TCustomRPData& RPData, int32_t ItemNo, const std::string& Name) {
    const TRPCPInfo* checkpoint = RPData.GetItemCheckpoint(ItemNo);
    if (!checkpoint) return false;
    TRPTag tag;
    std::string name;
    bool raiseEvent = false;
    RPData.GetCheckpointProps(checkpoint, tag, name, raiseEvent);
    return name == Name;
}

// Calls Visit for each cell of the table item, row by row, until it
// answers True; answers whether one did.
template <class Visit> bool AnyCell(TCustomRPItemInfo& Table, Visit visit) {
    std::unique_ptr<TRPStoreSubRPData> store;
    for (TCustomRPData* cell = Table.GetSubRPData(store, rpdpFirst); cell;
         cell = Table.GetSubRPData(store, rpdpNext)) {
        // The cast holds because the callers pass only items whose style is rpsTable.
        const auto& place = static_cast<const TRPTableStoreSubRPData&>(*store);
        if (visit(*cell, place.Row, place.Col)) return true;
    }
    return false;
}

// Searches the items in document order and goes down into table cells, nested tables included,
// without opening a cell or moving the caret.
bool HoldsCheckpoint(TCustomRPData& RPData, const std::string& Name) {
    for (int32_t i = 0; i < RPData.GetItemCount(); ++i) {
        if (IsCheckpoint(RPData, i, Name)) return true;
        if (RPData.GetItemStyle(i) == rpsTable &&
            AnyCell(*RPData.GetItem(i), [&](TCustomRPData& Cell, int32_t, int32_t) {
                return HoldsCheckpoint(Cell, Name);
            }))
            return true;
    }
    return false;
}

void PlaceCaretAtItem(TCustomRPData& RPData, int32_t ItemNo) {
    auto* data = dynamic_cast<TCustomRPFormattedData*>(RPData.Edit());
    if (!data) return;
    const int32_t offset = data->GetItemStartOffset(ItemNo);
    if (auto* editData = dynamic_cast<TRPEditRPData*>(data))
        PlaceCaret(*editData, ItemNo, offset);
    else
        data->SetSelectionBounds(ItemNo, offset, ItemNo, offset);
    data->InvalidateControl();
}

bool GoToCheckpointIn(TCustomRPData& RPData, const std::string& Name) {
    for (int32_t i = 0; i < RPData.GetItemCount(); ++i) {
        if (IsCheckpoint(RPData, i, Name)) {
            PlaceCaretAtItem(RPData, i);
            return true;
        }
        if (RPData.GetItemStyle(i) != rpsTable) continue;
        auto& table = static_cast<TRPTableItemInfo&>(*RPData.GetItem(i));
        // The cell is opened in an editor where the document is edited,
        // so the caret can stand in it.
        if (AnyCell(table, [&](TCustomRPData& Cell, int32_t Row, int32_t Col) {
                // The test comes before EditCell so that cells without the checkpoint are not
                // opened on the way. Once open, the cell is searched again through its editor's
                // document, since that is where the caret can be put; if this very cell did not
                // open, the search goes through the stored cell instead.
                if (!HoldsCheckpoint(Cell, Name)) return false;
                table.EditCell(Row, Col);
                int32_t openRow = -1, openCol = -1;
                const bool opened =
                    table.GetOpenCellEditor(openRow, openCol) && openRow == Row && openCol == Col;
                return GoToCheckpointIn(opened ? table.InplaceEditor->GetDocument() : Cell, Name);
            }))
            return true;
    }
    return false;
}

void CannotNavigate(const std::string& Target) {
    gui::MessageService().MessageDlg(rtl::Format(RPAGetMessage(MsgCannotNavigate), {Target}),
                                     RPAGetMessage(MsgError), gui::mtWarning, gui::mbOK);
}

} // namespace

bool RPAGoToCheckpoint(TCustomRichPaneEdit& Edit, const std::string& Name) {
    return GoToCheckpointIn(Edit.RPData(), Name);
}

bool RPAOpenableLinkAddress(const std::string& Target, std::string& Address) {
    // A blank or control character refuses the whole target, wherever it stands; the unsigned cast
    // keeps bytes above 127 from counting as control characters.
    for (char c : Target)
        if (static_cast<unsigned char>(c) <= ' ' || c == 0x7F) return false;
    const std::string lower = rtl::LowerCase(Target);
    const auto startsWith = [&](std::string_view prefix) {
        return lower.size() > prefix.size() && lower.starts_with(prefix);
    };
    for (std::string_view scheme : {"http://", "https://", "ftp://", "mailto:", "news:"})
        if (startsWith(scheme)) {
            Address = Target;
            return true;
        }
    // Names typed without a scheme are taken as the addresses they stand for.
    if (startsWith("www.")) {
        Address = "http://" + Target;
        return true;
    }
    if (startsWith("ftp.")) {
        Address = "ftp://" + Target;
        return true;
    }
    return false;
}

void TrvActionInsertHyperlink::MarkTypedAddress(TRichPaneEdit& Edit) {
    if (!Edit.RPData().TagsArePChars()) return;
    TCustomRichPaneEdit& inner = Edit.GetInnermostEditor();
    TRPEditRPData& data = inner.EditData();
    const int32_t item = inner.GetCaretItemNo(), offset = inner.GetCaretOffset();
    if (inner.SelectionExists() || item < 0 || offset <= 1) return;
    const int32_t style = inner.GetItemStyle(item);
    if (style < 0 || inner.GetStyle()->GetTextStyles().GetItem(style)->Jump) return;
    const std::string text = data.GetItemAnsiText(item);
    const int32_t first = data.GetItemStartOffset(item);
    size_t end = std::min<size_t>(static_cast<size_t>(offset - first), text.size());
    const size_t blank = text.rfind(' ', end == 0 ? 0 : end - 1);
    // With no blank before the caret the word starts at the item's beginning. When the last
    // character is itself a blank, start equals end and nothing is linked.
    size_t start = blank == std::string::npos || blank >= end ? 0 : blank + 1;
    if (start < end && IsOpening(text[start])) ++start;
    bool droppedClosing = false;
    // The closing mark stays in the document as plain text; the flag lets the caret be moved back
    // behind it at the end.
    if (start < end && IsClosing(text[end - 1])) {
        --end;
        droppedClosing = true;
    }
    // What is left after the quotes and brackets may be nothing at all.
    if (start >= end) return;
    const std::string word = text.substr(start, end - start);
    const bool url = RPIsURL(word);
    if (!url && !RPIsEmail(word)) return;

    // Kept so that typing goes on in the style it had, not in the link style.
    const int32_t saved = inner.GetCurTextStyleNo();
    data.SetCaretAtItem(item, first + static_cast<int32_t>(end));
    data.SetSelectionBounds(item, first + static_cast<int32_t>(start), item,
                            first + static_cast<int32_t>(end));
    inner.ApplyTextStyle(FindLinkTextStyle(inner, -1));
    int32_t selFirst = 0, selFirstOffs = 0, selLast = 0, selLastOffs = 0;
    inner.GetSelectionBounds(selFirst, selFirstOffs, selLast, selLastOffs, true);
    // Styling part of an item may split it, so the old index no longer serves and the link is
    // found again from the selection. If the selection begins at the end of an item, the linked
    // text is the next one.
    int32_t link = selFirst;
    if (selFirstOffs >= data.GetItemEndOffset(link) && link < selLast) ++link;
    // A mail address is stored with "mailto:" in front, without which OpenLinkTarget would not
    // accept it on a click.
    inner.ChangeItemTag(link, TRPTag{0, LinkTargetToText(url ? word : "mailto:" + word)});
    PlaceCaret(data, link, data.GetItemEndOffset(link));
    if (droppedClosing) data.CaretRight(false, false);
    inner.SetCurTextStyle(saved);
    inner.Invalidate();
}

// Switches only when the caret stands at the end of a link and the current style is still that
// link's own. Inside a link, typing goes on as part of it, and a different current style is left
// alone.
void TrvActionInsertHyperlink::EndLinkAtCaret(TRichPaneEdit& Edit) {
    TCustomRichPaneEdit& inner = Edit.GetInnermostEditor();
    const int32_t item = inner.GetCaretItemNo();
    if (item < 0 || inner.SelectionExists()) return;
    const int32_t style = inner.GetItemStyle(item);
    if (style < 0 || style != inner.GetCurTextStyleNo() ||
        !inner.GetStyle()->GetTextStyles().GetItem(style)->Jump)
        return;
    if (inner.GetCaretOffset() >= inner.EditData().GetItemEndOffset(item))
        inner.SetCurTextStyle(FindNonLinkTextStyle(inner, -1));
}

// The JumpId is first turned into an item, whose tag holds the target. An empty target is ignored
// without a message, while a checkpoint that is not found, an address of another kind and a failed
// opening all end in the same warning.
void TrvActionInsertHyperlink::OpenLinkTarget(TRichPaneEdit& Edit, int32_t JumpId) {
    TCustomRPFormattedData* data = nullptr;
    int32_t itemNo = -1;
    if (!Edit.GetLinkLocation(JumpId, data, itemNo) || !data) return;
    const std::string target = data->GetItemTag(itemNo).Text;
    if (target.empty()) return;
    if (target[0] == '#') {
        if (!RPAGoToCheckpoint(Edit, target.substr(1))) CannotNavigate(target);
        return;
    }
    std::string address;
    if (RPAOpenableLinkAddress(target, address) && gui::OpenUrl(rtl::AnsiToUtf8(address))) return;
    CannotNavigate(target);
}

} // namespace richtext
