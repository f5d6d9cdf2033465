// Characters reaching the document at the caret: typed characters go into
// the caret's text item with one undo step each (a typing run is one group),
// and plain text, from a string, a stream or a file, is split into
// paragraphs and tab items and inserted as new items. Text that the target
// style's code page cannot hold keeps its characters in a Unicode style.
#include "richtext/editor/RPEditRPData.h"

#include "platform/rtl/CodePage.h"
#include "platform/rtl/Streams.h"
#include "richtext/editor/RichPaneEdit.h"
#include "richtext/model/RPItem.h"
#include "richtext/model/RPStyle.h"
#include "richtext/model/RPTabItem.h"
#include "richtext/model/RPUni.h"

#include <utility>

namespace richtext {

namespace {

struct TTextPiece {
    std::u16string Text;
    // How the piece starts: in the caret's paragraph, or a new one.
    bool NewParagraph = false;
    bool PageBreak = false;
    bool Tab = false;
};

// CR, LF and FF end a paragraph (CR LF and LF CR count once); FF also
// starts the next one on a new page; tabs become pieces of their own when
// they are to be tab items.
std::vector<TTextPiece> SplitText(std::u16string_view Text, bool TabItems, bool PageBreaks) {
    // The list starts with one piece, so the result is never empty and text before the first break
    // stays in the caret's paragraph. With tab items on, "a\r\n\tb" gives three pieces: "a", a tab
    // that opens a new paragraph, and "b".
    std::vector<TTextPiece> pieces(1);
    auto next = [&](bool newParagraph, bool pageBreak) {
        pieces.push_back({});
        pieces.back().NewParagraph = newParagraph;
        pieces.back().PageBreak = pageBreak;
    };
    for (size_t i = 0; i < Text.size(); ++i) {
        const char16_t c = Text[i];
        if (c == u'\r' || c == u'\n') {
            const char16_t pair = c == u'\r' ? u'\n' : u'\r';
            // Just the other character of the pair is swallowed, so "\n\n" still counts as two
            // paragraph ends and leaves an empty piece between them.
            if (i + 1 < Text.size() && Text[i + 1] == pair) ++i;
            next(true, false);
        } else if (c == u'\f') {
            next(true, PageBreaks);
        } else if (c == u'\t' && TabItems) {
            // An empty piece is turned into the tab itself. That way a tab right after a line
            // break keeps the NewParagraph and PageBreak flags already set on the piece. The text
            // behind the tab gets a fresh piece, which stays empty when the tab is last.
            if (!pieces.back().Text.empty() || pieces.back().Tab) next(false, false);
            pieces.back().Tab = true;
            next(false, false);
        } else {
            pieces.back().Text += c;
        }
    }
    return pieces;
}

} // namespace

// ---- styles for Unicode text ----

int32_t TRPEditRPData::UnicodeVariantOf(int32_t StyleNo) {
    // StyleNo indexes the sheet directly here, so it has to be resolved before the call, as
    // EncodeForStyle does.
    TFontInfos& styles = GetRPStyle()->GetTextStyles();
    if (styles.GetItem(StyleNo)->Unicode) return StyleNo;
    TFontInfo variant;
    variant.Assign(*styles.GetItem(StyleNo));
    variant.Unicode = true;
    // An equal Unicode style already in the sheet is reused. Without this search each piece that
    // needs a variant would add another copy to the sheet.
    for (int32_t i = 0; i < styles.Count(); ++i)
        if (styles.GetItem(i)->Unicode && styles.GetItem(i)->IsEqualStyle(variant, false, true))
            return i;
    TFontInfo& added = *styles.Add();
    added.Assign(variant);
    added.Standard = false;
    return styles.Count() - 1;
}

// Finds out whether the style can hold Text by converting it to the style's code page and back: a
// character the page lacks does not return as itself, so the comparison fails. The bytes returned
// fit the style left in StyleNo, and the caller must create its item with that style. StyleNo is
// left unresolved unless the Unicode variant replaces it.
std::string TRPEditRPData::EncodeForStyle(std::u16string_view Text, int32_t& StyleNo) {
    const std::string raw = RPWideStringToRaw(Text);
    const int32_t resolved = ResolveStyleNo(StyleNo, CurParaStyleNo);
    if (GetRPStyle()->GetTextStyles().GetItem(resolved)->Unicode) return raw;
    const int32_t codePage = GetStyleCodePage(resolved);
    std::string ansi = RPUnicodeToAnsi(codePage, raw);
    if (RPAnsiToUnicode(codePage, ansi) == raw) return ansi;
    StyleNo = UnicodeVariantOf(resolved);
    return raw;
}

// ---- typing ----

void TRPEditRPData::InsertStringAtCaret(const std::string& Text) {
    // Text must already be in the byte form of the current text style, since the plain routes
    // below store it without conversion. It goes either into an existing item of that style or,
    // when none can take it, into a new item.
    if (!GetRPStyle() || PartiallySelectedItem || Text.empty() || CaretDrawItemNo < 0) {
        Beep();
        return;
    }
    const TRPCharPos& caret = CharPositions[CaretOffs];
    int32_t drawItem = caret.DrawItemIndex;
    int32_t itemNo = DrawLines.GetItem(drawItem)->ItemNo;
    if (ParaHasOption(GetItemPara(itemNo), rppaoReadOnly)) {
        Beep();
        return;
    }
    int32_t position = 0;
    bool intoItem = false;
    // Caret offsets in text count from 1, so the end lies one past the length: in "abc" it is
    // offset 4. An item with a negative style is not text, and a nonzero offset means the caret is
    // behind it.
    const bool atEnd =
        GetItemStyle(itemNo) < 0
            ? caret.DrawOffset != 0
            : GetCaretOffset() > RPTextLength(GetRawItemText(itemNo), GetItemOptions(itemNo));
    // The caret's own item is preferred. At its end, a following item in the same paragraph that
    // has the current style takes the text at its front instead, which spares a new item.
    if (GetItemStyle(itemNo) == CurTextStyleNo) {
        intoItem = true;
        position = GetCaretOffset();
    } else if (atEnd && drawItem + 1 < DrawLines.Count() &&
               !GetItem(DrawLines.GetItem(drawItem + 1)->ItemNo)->IsParaStart() &&
               GetItemStyle(DrawLines.GetItem(drawItem + 1)->ItemNo) == CurTextStyleNo) {
        intoItem = true;
        ++drawItem;
        itemNo = DrawLines.GetItem(drawItem)->ItemNo;
        position = 1;
    }
    if (intoItem) {
        const int32_t length = RPTextLength(GetRawItemText(itemNo), GetItemOptions(itemNo));
        // Offsets 1 and length + 1 are the item's edges, so with three characters just 2 and 3
        // count as inside.
        const bool inside = position > 1 && position <= length;
        // An item with rpprConcateProtect does not take the text at any offset. One with
        // rpprModifyProtect refuses it with a beep when the caret is inside or the item is empty;
        // at its edges the text goes into a new item.
        if (ItemHasProtection(itemNo, rpprConcateProtect)) {
            intoItem = false;
        } else if (ItemHasProtection(itemNo, rpprModifyProtect)) {
            if (inside || length == 0) {
                Beep();
                return;
            }
            intoItem = false;
        }
    }
    TCustomRichPaneEdit* editor = Editor();
    if (!intoItem) {
        // The request comes before BeginUndoItem, so a refusal leaves no open undo group behind.
        if (editor && !editor->RequestEdit(false)) return;
        BeginUndoItem(ugtInsert, true);
        std::unique_ptr<TCustomRPItemInfo> item = NewTextItem(
            HasPendingTag ? PendingTag : TRPTag{}, CurParaStyleNo, CurTextStyleNo, false, false);
        InsertItemAtCaret(item, Text, true, false);
        EndUndoItem();
        UpdateView();
        DoEditorChange(true);
        return;
    }
    const uint8_t options = GetItemOptions(itemNo);
    const bool unicode = RPIsUnicodeText(options);
    const int32_t units = unicode ? static_cast<int32_t>(Text.size() / 2) : 1;
    // In Unicode a surrogate pair is two units in four bytes and still counts as one typed
    // character, so it takes the typing route and not the substring one.
    const bool oneCharacter =
        unicode ? units == 1 || (units == 2 && RPLastCharBytes(Text) == 4) : Text.size() == 1;
    const int32_t added = RPTextLength(Text, options);
    // Must be read before the text changes, because ItemWidthChanged compares against it below.
    const int32_t oldWidth = GetItemMinWidth(itemNo);
    // The application may ask for another style or tag for the typed
    // item; then the character is an ordinary recorded insertion.
    TRPTag tag = GetItem(itemNo)->Tag;
    int32_t style = GetItemStyle(itemNo);
    if (oneCharacter && editor && editor->OnItemTextEdit)
        editor->OnItemTextEdit(*editor, GetRawItemText(itemNo), *this, itemNo, tag, style);
    const bool restyled = tag != GetItem(itemNo)->Tag || style != GetItemStyle(itemNo);
    if (oneCharacter && !restyled) {
        // The new text is built in a copy, and the undo records, one per position added, are
        // written before SetItemText puts it in place.
        std::string text = GetRawItemText(itemNo);
        RPInsertChars(Text, text, position, options);
        for (int32_t i = 0; i < added; ++i)
            UndoList.AddTyping(itemNo, position + i, unicode, editor);
        SetItemText(itemNo, std::move(text));
    } else if (restyled) {
        BeginUndoItem(ugtTyping, true);
        UndoableSetTag(itemNo, tag);
        UndoableSetStyleNo(itemNo, style);
        // Setting the style converted the item's text; the character
        // follows.
        const std::string raw =
            unicode ? Text
                    : RPAnsiToUnicode(
                          GetStyleCodePage(ResolveStyleNo(CurTextStyleNo, CurParaStyleNo)), Text);
        // The options are read again because the style change may have switched the item between
        // Unicode and one-byte text. The typed bytes are in the old form, so they pass through
        // Unicode before being converted to what the item holds now.
        UndoableInsertSubstring(
            itemNo, position,
            RPIsUnicodeText(GetItemOptions(itemNo))
                ? raw
                : RPUnicodeToAnsi(GetStyleCodePage(GetEffectiveStyle(*GetItem(itemNo))), raw));
        EndUndoItem();
    } else {
        BeginUndoItem(ugtTextEntry, true);
        UndoableInsertSubstring(itemNo, position, Text);
        EndUndoItem();
    }
    if (oneCharacter && !restyled)
        AdjustSpellingOnTyping(itemNo, position, Text);
    else
        RestartLiveSpelling(itemNo, position, !oneCharacter);
    int32_t first = CharPositions.front().DrawItemIndex;
    int32_t last = CharPositions.back().DrawItemIndex;
    // CharPositions covers the caret's line, but the text may have gone into the next draw item,
    // which must be laid out as well.
    if (drawItem > last) last = drawItem;
    // A full layout is needed just when the item's minimum width changed and now exceeds the
    // layout width. Otherwise the paragraphs around the touched draw items are enough.
    if (ItemWidthChanged(itemNo, oldWidth) && GetItemMinWidth(itemNo) > LayoutWidth) {
        Format(false);
        InvalidateControl();
    } else {
        FormatParasAroundDrawItems(first, last, 0, false);
    }
    int32_t drawOffset = 0;
    // Formatting can renumber draw items, so the caret is found again from the item number and
    // offset: one character typed at offset 3 puts it at 4.
    ItemToDrawItem(itemNo, position + added, CaretDrawItemNo, drawOffset);
    BuildCaretPositionsAt(drawOffset);
    ChangeCaret(false, true, true, true);
    UpdateView();
    DoEditorChange(true);
}

// ---- plain text ----

int32_t TRPEditRPData::CurTextCodePage() const {
    return GetStyleCodePage(ResolveStyleNo(CurTextStyleNo, CurParaStyleNo));
}

// Read in any other code page, a byte would become another character (a
// symbol picked from a character set, a correction of a word in that
// style) and a one-byte style would turn into a Unicode copy for it.
void TRPEditRPData::InsertText(const std::string& Text, bool CaretBefore) {
    InsertUnicodeText(RPRawToWideString(RPAnsiToUnicode(CurTextCodePage(), Text)), CaretBefore);
}

void TRPEditRPData::InsertUnicodeText(std::u16string_view Text, bool CaretBefore) {
    if (Text.empty()) {
        InvalidateControl();
        return;
    }
    TRPStyle& sheet = *GetRPStyle();
    std::u16string expanded;
    // With SpacesInTab at 4, "a\tb" becomes "a", four spaces and "b", and SplitText then has no
    // tabs to turn into items.
    if (sheet.SpacesInTab >= 1)
        for (char16_t c : Text)
            if (c == u'\t')
                expanded.append(static_cast<size_t>(sheet.SpacesInTab), u' ');
            else
                expanded += c;
    else
        expanded = Text;
    const std::vector<TTextPiece> pieces = SplitText(expanded, sheet.SpacesInTab < 1, true);
    const int32_t countBefore = GetItemCount();
    // The item count and the paragraph range are taken before anything is inserted, since
    // ReformatAfterEdit needs the old range and the change in count.
    const int32_t firstDraw = CharPositions.front().DrawItemIndex;
    const int32_t lastDraw = CharPositions.back().DrawItemIndex;
    int32_t firstPara = firstDraw, lastPara = lastDraw;
    ExpandDrawItemsToParas(firstDraw, lastDraw, firstPara, lastPara);
    bool widthChanged = false, changed = false;
    int32_t first = -1, index = -1;
    for (const TTextPiece& piece : pieces) {
        std::unique_ptr<TCustomRPItemInfo> item;
        std::string raw;
        if (piece.Tab) {
            auto tab = std::make_unique<TRPTabItemInfo>();
            tab->TextStyleNo = CurTextStyleNo;
            item = std::move(tab);
        } else {
            // A copy, because EncodeForStyle may swap in a Unicode variant. The swap then applies
            // to this piece alone and CurTextStyleNo stays as it was.
            int32_t style = CurTextStyleNo;
            raw = EncodeForStyle(piece.Text, style);
            item = NewTextItem(HasPendingTag ? PendingTag : TRPTag{}, CurParaStyleNo, style, false,
                               false);
        }
        item->ParaNo = CurParaStyleNo;
        // The first piece goes in at the caret and sets index; the later ones follow it by item
        // number. If it is refused, no further piece is tried.
        if (first < 0) {
            int32_t delta = 0;
            if (!InsertItemAtCaretCore(item, std::move(raw), true, index, delta, changed, true)) {
                Beep();
                return;
            }
            first = index;
        } else {
            ++index;
            item->SetContinuesPrevItem(!piece.NewParagraph);
            item->SetPageBreakBefore(piece.PageBreak);
            // A new paragraph of a list item stays in the list.
            if (piece.NewParagraph && DuplicateListMarker(first, index, changed, true)) {
                widthChanged = widthChanged || changed;
                // The copied marker now opens the paragraph, so it carries the page break, and the
                // piece moves one place on to continue the marker's paragraph.
                if (piece.PageBreak) UndoableSetPageBreak(index, true);
                ++index;
                item->SetContinuesPrevItem(true);
                item->SetPageBreakBefore(false);
            }
            UndoableInsertItem(index, std::move(raw), std::move(item), false, changed);
        }
        widthChanged = widthChanged || changed;
    }
    const int32_t last = index;
    auto joinable = [&](int32_t i) {
        return i >= 0 && i + 1 < GetItemCount() && GetItemStyle(i) >= 0 &&
               GetItemStyle(i + 1) >= 0 && CanJoinItems(i, GetItem(i), false, GetItem(i + 1));
    };
    auto length = [&](int32_t i) {
        return GetItemStyle(i) < 0 ? 0 : RPTextLength(GetRawItemText(i), GetItemOptions(i));
    };
    // The caret's item and offset, worked out before joins move them.
    int32_t caretItem = CaretBefore ? first : last;
    // In front of the inserted text the offset is 1, or 0 for a tab. Behind it the offset is the
    // length plus 1, so 4 after "abc", and 1 for a tab.
    int32_t caretOffset = CaretBefore ? (GetItemStyle(first) < 0 ? 0 : 1)
                                      : (GetItemStyle(last) < 0 ? 1 : length(last) + 1);
    int32_t lastJoined = last;
    // The tail is joined before the head. Joining the head first would shift the inserted items
    // down by one and make last point at the wrong item.
    if (joinable(last)) {
        const std::string oldText = GetRawItemText(last + 1);
        UndoableJoinItems(last, changed);
        widthChanged = widthChanged || changed;
        FireItemTextEdit(last, oldText);
    }
    int32_t firstJoined = first;
    if (joinable(first - 1)) {
        const int32_t before = length(first - 1);
        const std::string oldText = GetRawItemText(first - 1);
        UndoableJoinItems(first - 1, changed);
        widthChanged = widthChanged || changed;
        FireItemTextEdit(first - 1, oldText);
        firstJoined = first - 1;
        // The head join removes one item, so later numbers drop by one. If the caret was in the
        // joined item, its offset grows by the text in front: "ab" inserted behind "xyz" moves it
        // from 3 to 6.
        --lastJoined;
        if (caretItem == first) {
            caretItem = first - 1;
            caretOffset += before;
        } else {
            --caretItem;
        }
    }
    // Whether the widest line moved is decided against a full layout.
    (void)widthChanged;
    // The count difference is net of the joins: three pieces joined at both ends add one item.
    // Layout comes before PlaceCaretAtItem so that the caret is placed on the new lines.
    ReformatAfterEdit(true, firstPara, lastPara, GetItemCount() - countBefore);
    RenumberListsOfRange(firstJoined, lastJoined);
    PlaceCaretAtItem(caretItem, caretOffset, false);
    RestartLiveSpelling(caretItem, 1, true);
}

// Reads from the stream's current position to its end. Nothing left to read counts as success, and
// a standard exception on the way becomes false.
bool TRPEditRPData::InsertTextFromStream(rtl::TStream& Stream, bool OemCharset) {
    try {
        const int64_t size = Stream.GetSize() - Stream.GetPosition();
        if (size <= 0) return true;
        std::string text(static_cast<size_t>(size), '\0');
        Stream.ReadBuffer(text.data(), size);
        ReplaceNullChars(text);
        // Without OemCharset the bytes are read in the sheet's default code page, unlike
        // InsertText, which uses that of the current text style.
        const int32_t codePage = RPResolveCodePage(OemCharset ? 1 : GetRPStyle()->DefCodePage);
        InsertUnicodeText(rtl::AnsiToUnicode(text, codePage), false);
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

bool TRPEditRPData::InsertUnicodeTextFromStream(rtl::TStream& Stream) {
    try {
        const int64_t size = Stream.GetSize() - Stream.GetPosition();
        if (size <= 0) return true;
        // The check has to precede the buffer: size / 2 units hold size bytes just when size is
        // even, and 5 bytes would get room for 4.
        RPCheckUnicodeLength(size);
        std::u16string text(static_cast<size_t>(size / 2), u'\0');
        Stream.ReadBuffer(text.data(), size);
        char16_t* start = text.data();
        int32_t count = static_cast<int32_t>(text.size());
        RPSkipUnicodeBOM(start, count);
        // The view is built from start and count, not from text, so that a byte order mark skipped
        // above stays out of the document.
        InsertUnicodeText({start, static_cast<size_t>(count)}, false);
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

} // namespace richtext
