// The live-spelling worker and the view's operations that drive it.
#include "richtext/view/RPLiveSpell.h"

#include "platform/gui/Font.h"
#include "richtext/model/RPFuncs.h"
#include "richtext/model/RPItemSupport.h"
#include "richtext/model/RPUni.h"
#include "richtext/view/RichPane.h"

#include <algorithm>
#include <vector>

namespace richtext {

namespace {

// Checking goes on only after this long without an edit.
constexpr auto QuietInterval = std::chrono::milliseconds(50);
// Items one synchronous call may pass over without finding a word, so
// that a long stretch without text never holds the GUI thread long.
constexpr int ItemsPerCall = 512;

// Every live thread, for the notice of destroyed documents (GUI thread).
// Kept to the program's end: documents may die after static objects.
std::vector<TRPWordEnumThread*>& LiveThreads() {
    static auto* threads = new std::vector<TRPWordEnumThread*>;
    return *threads;
}

void ForgetInAllThreads(const TCustomRPData& Document) {
    // The list and the position of each walk have no lock and belong to the GUI thread, so a
    // document destroyed on another thread is passed over.
    if (!rtl::IsMainThread()) return;
    for (TRPWordEnumThread* thread : LiveThreads())
        thread->ForgetDocument(Document);
}

// Position is 1-based. In UTF-16 text the low byte comes first: position 3 is read from bytes 4
// and 5. A one-byte character comes back as its plain byte value, not converted, so compare it
// only with ASCII characters such as the apostrophe.
char16_t CharAt(std::string_view Raw, int32_t Position, bool Unicode) {
    if (Unicode) {
        const size_t at = 2 * static_cast<size_t>(Position - 1);
        return static_cast<char16_t>(static_cast<uint8_t>(Raw[at]) |
                                     static_cast<uint8_t>(Raw[at + 1]) << 8);
    }
    return static_cast<uint8_t>(Raw[Position - 1]);
}

// Text that is never checked: a hyperlink that reads as an address, or
// text in a symbol font.
bool SkipsSpelling(TCustomRPData& Document, const TCustomRPItemInfo& Item, std::string_view Raw) {
    TRPStyle* style = Document.GetRPStyle();
    if (!style) return false;
    const int32_t styleNo = Document.GetEffectiveStyle(Item);
    TFontInfo* font = style->GetTextStyles().GetItem(styleNo);
    if (!font) return false;
    if (font->Charset == gui::SYMBOL_CHARSET) return true;
    if (!font->Jump) return false;
    const std::string text = RPIsUnicodeText(Item.ItemOptions)
                                 ? RPUnicodeToAnsi(Document.GetStyleCodePage(styleNo), Raw)
                                 : std::string(Raw);
    return RPIsURL(text) || RPIsEmail(text);
}

} // namespace

TCustomRichPane* RPRootView(const TCustomRPData& RPData) {
    auto* root = dynamic_cast<TRichPaneRPData*>(RPData.GetRealRootData());
    return root ? &root->RichPane : nullptr;
}

TCustomRichPane* RPRootView(const TRichPaneRPData& RPData) {
    if (RPData.GetRealRootData() == &RPData) return &RPData.RichPane;
    // The cast picks the overload above; without it this function would call itself without end.
    return RPRootView(static_cast<const TCustomRPData&>(RPData));
}

// One item's words, taken on the GUI thread and answered on the worker.
struct TRPWordEnumThread::TBatch {
    struct TWord {
        int32_t Start; // 1-based character of the item
        int32_t Length;
        std::u16string Text;
        bool Misspelled = false;
    };
    uint64_t Epoch = 0;
    // After the batch is filled this is only compared by address, as the item may be gone by the
    // time the answers come.
    const TCustomRPItemInfo* Item = nullptr; // none: nothing to check
    std::string Raw;
    int32_t StyleNo = 0;
    // A copy, so that the worker does not read the view's event while the GUI thread may be
    // changing it.
    TRPSpellingCheckEvent Handler;
    std::vector<TWord> Words;
};

TRPWordEnumThread::TRPWordEnumThread(TCustomRichPane& AView) : View(AView) {
    if (!RPDocumentDestroyed) RPDocumentDestroyed = ForgetInAllThreads;
    LiveThreads().push_back(this);
    Reset();
    Start(); // it idles until Run
}

TRPWordEnumThread::~TRPWordEnumThread() {
    Finish();
    std::erase(LiveThreads(), this);
}

// The walk's position and its flags belong to the GUI thread and have no lock; lock_ guards
// epoch_, running_, finishing_ and quietUntil_. Reset leaves those four alone, so by itself it
// does not turn away a batch in flight.
void TRPWordEnumThread::Reset() {
    Document = &View.RPData();
    ItemIndex = 0;
    ScanFrom = 1;
    ForceRestart = false;
    OnlyUnmarkedWords = false;
    ModifiedWordPending = false;
    RestartData = nullptr;
    RestartItem = -1;
}

// Makes the batch in flight worthless: with 4 stamped on it and epoch_ now 5, TakeNextItem and
// ApplyMarks both turn it away.
void TRPWordEnumThread::NewEpoch() {
    std::lock_guard<std::mutex> guard(lock_);
    ++epoch_;
}

// Stops the checking without waiting for the worker; answers under way are dropped because of the
// new epoch. With ForgetRestart the restart point goes too, and the current item will be scanned
// from its start.
void TRPWordEnumThread::Pause(bool ForgetRestart) {
    {
        std::lock_guard<std::mutex> guard(lock_);
        if (finishing_) return;
        ++epoch_;
        running_ = false;
    }
    if (!ForgetRestart) return;
    RestartData = nullptr;
    RestartItem = -1;
    // The item whose check was cut short keeps no half of its marks.
    TCustomRPData* data = Document->GetRPData();
    if (ScanFrom > 1 && ItemIndex < data->GetItemCount())
        data->GetItem(ItemIndex)->ClearMisspellings();
    ScanFrom = 1;
}

// Call Pause first, as this method does not raise the epoch itself. The restart point is applied
// before running_ is set, so the worker goes on from the new position. Each further edit moves the
// quiet period on, which holds checking back during steady typing.
void TRPWordEnumThread::ResumeAfterEdit() {
    ApplyRestartPoint();
    {
        std::lock_guard<std::mutex> guard(lock_);
        if (finishing_) return;
        running_ = true;
        quietUntil_ = std::chrono::steady_clock::now() + QuietInterval;
    }
    wake_.notify_all();
}

void TRPWordEnumThread::Run() {
    {
        std::lock_guard<std::mutex> guard(lock_);
        if (finishing_) return;
        ++epoch_;
        running_ = true;
        // A time long past, so that checking begins without the quiet wait.
        quietUntil_ = {};
    }
    wake_.notify_all();
}

// May run twice: StopLiveSpelling calls it and the destructor does so again, which then returns at
// once. The lock is let go before WaitFor, as the worker needs it to see finishing_.
void TRPWordEnumThread::Finish() {
    {
        std::lock_guard<std::mutex> guard(lock_);
        if (finishing_) return;
        finishing_ = true;
        running_ = false;
    }
    wake_.notify_all();
    Terminate();
    WaitFor();
}

bool TRPWordEnumThread::IsIdle() {
    std::lock_guard<std::mutex> guard(lock_);
    return !running_;
}

void TRPWordEnumThread::SetRestartPoint(TCustomRPData& RPData, int32_t ItemNo, int32_t Offs) {
    // Within one document the earliest point wins: item 3 stays when item 5 is reported, but gives
    // way to item 2. A point in another document replaces the old one outright.
    if (RestartData == &RPData && RestartItem >= 0 &&
        (RestartItem < ItemNo || (RestartItem == ItemNo && RestartOffset <= Offs)))
        return;
    RestartData = &RPData;
    RestartItem = ItemNo;
    RestartOffset = Offs;
}

// Works with the address alone, as the document may be in the middle of its destruction. If the
// walk is inside it, the walk goes back to the start of the root document.
void TRPWordEnumThread::ForgetDocument(const TCustomRPData& RPData) {
    if (RestartData == &RPData) {
        RestartData = nullptr;
        RestartItem = -1;
    }
    if (Document != &RPData) return;
    NewEpoch();
    Reset();
    // Set after Reset, which clears it; the next restart point is then taken without comparing it
    // with the lost position.
    ForceRestart = true;
}

bool TRPWordEnumThread::HasReached(TCustomRPData& RPData, int32_t ItemNo) {
    return CompareWith(RPData, ItemNo) >= 0;
}

// Negative while the walk is still before the item, 0 on it, positive past it. A failed comparison
// counts as past, so the item is checked again rather than left out.
int32_t TRPWordEnumThread::CompareWith(TCustomRPData& RPData, int32_t ItemNo) {
    try {
        return Document->ComparePositions(ItemIndex, RPData, ItemNo);
    } catch (const std::exception&) {
        return 1; // the walk is somewhere the point cannot be compared with
    }
}

void TRPWordEnumThread::CheckModifiedWord(TCustomRPData& RPData, int32_t ItemNo) {
    if (!ModifiedWordPending) return;
    ModifiedWordPending = false;
    TCustomRPData& source = *RPData.GetSourceRPData();
    TCustomRPData& data = *source.GetRPData();
    if (ItemNo < 0 || ItemNo >= data.GetItemCount()) return;
    const int32_t cmp = CompareWith(source, ItemNo);
    if (cmp < 0) return; // the walk gets there by itself
    if (cmp > 0) data.GetItem(ItemNo)->ClearMisspellings();
    // Written directly, since SetRestartPoint would keep an earlier point of the same document
    // instead of this one.
    RestartData = &source;
    RestartItem = ItemNo;
    RestartOffset = 0;
    OnlyUnmarkedWords = false;
    ApplyRestartPoint();
}

// Moves the walk back to the restart point and uses the point up. An item already passed is
// scanned from the stored offset, with 0 read as 1; the item the walk stands on is scanned from
// its start. Without a point, ForceRestart sends the walk back to the root's beginning.
void TRPWordEnumThread::ApplyRestartPoint() {
    if (!RestartData || RestartItem < 0) {
        if (ForceRestart) Reset();
        return;
    }
    TCustomRPData* data = RestartData;
    const int32_t item = RestartItem;
    const int32_t offset = RestartOffset;
    RestartData = nullptr;
    RestartItem = -1;
    const int32_t cmp = ForceRestart ? 1 : CompareWith(*data, item);
    ForceRestart = false;
    if (cmp < 0) return; // the walk gets there by itself
    Document = data;
    ItemIndex = item;
    ScanFrom = cmp > 0 ? std::max(offset, 1) : 1;
}

// One round waits until checking is due, takes one item on the GUI thread, asks the handler here
// about its words, and returns to the GUI thread to mark them. lock_ is not held while the handler
// runs, so a slow checker does not block an edit that needs it.
void TRPWordEnumThread::Execute() {
    for (;;) {
        TBatch batch;
        {
            std::unique_lock<std::mutex> guard(lock_);
            for (;;) {
                if (finishing_) return;
                if (running_) {
                    if (std::chrono::steady_clock::now() >= quietUntil_) break;
                    wake_.wait_until(guard, quietUntil_);
                } else {
                    wake_.wait(guard);
                }
            }
            batch.Epoch = epoch_;
        }
        if (!Synchronize([&] { TakeNextItem(batch); })) return;
        if (!batch.Item) continue;
        for (TBatch::TWord& word : batch.Words) {
            if (!batch.Handler) break;
            try {
                batch.Handler(View, word.Text, batch.StyleNo, word.Misspelled);
            } catch (const std::exception&) {
                word.Misspelled = false; // a failing checker marks nothing
            }
        }
        if (!Synchronize([&] { ApplyMarks(batch); })) return;
    }
}

// Fills Batch with the words of the next text item that has some to ask about, going into tables
// cell by cell. ItemIndex stays on that item until ApplyMarks moves it on, so the item of a
// dropped batch is taken again unless the walk was moved.
void TRPWordEnumThread::TakeNextItem(TBatch& Batch) {
    {
        std::lock_guard<std::mutex> guard(lock_);
        if (Batch.Epoch != epoch_ || !running_) return;
    }
    TCustomRPData& root = View.RPData();
    for (int visited = 0; visited < ItemsPerCall; ++visited) {
        TCustomRPData* data = Document->GetRPData();
        if (ItemIndex >= data->GetItemCount()) {
            if (Document == &root) {
                std::lock_guard<std::mutex> guard(lock_);
                running_ = false; // all checked: idle until an edit
                return;
            }
            // A cell is done: the next cell of its table, else the item
            // after the table.
            std::unique_ptr<TRPStoreSubRPData> store;
            TCustomRPData* parent = Document->GetParentData();
            // Fills the store with the cell's place in the table, so that rpdpNext below gives the
            // cell after it.
            const int32_t tableNo = Document->GetParentInfo(store);
            if (!parent || tableNo < 0 || tableNo >= parent->GetItemCount()) {
                Reset(); // a cell taken out of its table
                continue;
            }
            if (TCustomRPData* next = parent->GetItem(tableNo)->GetSubRPData(store, rpdpNext)) {
                Document = next->GetSourceRPData();
                ItemIndex = 0;
            } else {
                Document = parent->GetSourceRPData();
                // After a table at item 4 the walk goes on at item 5; a number past the end is
                // dealt with by the next turn of the loop.
                ItemIndex = tableNo + 1;
            }
            ScanFrom = 1;
            OnlyUnmarkedWords = false;
            continue;
        }
        TCustomRPItemInfo* item = data->GetItem(ItemIndex);
        if (item->StyleNo < 0) {
            std::unique_ptr<TRPStoreSubRPData> store;
            if (TCustomRPData* cell = item->GetSubRPData(store, rpdpFirst)) {
                Document = cell->GetSourceRPData();
                ItemIndex = 0;
                ScanFrom = 1;
                OnlyUnmarkedWords = false;
            } else {
                NextItem();
            }
            continue;
        }
        const std::string& raw = data->GetRawItemText(ItemIndex);
        const uint8_t options = item->ItemOptions;
        const bool unicode = RPIsUnicodeText(options);
        const int32_t length = RPTextLength(raw, options);
        auto separator = [&](int32_t p) {
            return CharAt(raw, p, unicode) == u'\'' || data->IsDelimiter(raw, p, options);
        };
        // An edit may have shortened the text, hence the clamp. The scan then backs up to the
        // start of the word: in "one two" a ScanFrom of 6 becomes 5.
        int32_t from = std::clamp(ScanFrom, 1, length + 1);
        // Going on inside a word checks the whole word again.
        while (from > 1 && !separator(from - 1))
            --from;
        if (SkipsSpelling(*data, *item, raw)) {
            item->ClearMisspellings();
            from = length + 1;
        } else if (!OnlyUnmarkedWords) {
            item->ClearWordPainters(from);
        }
        const int32_t styleNo = data->GetEffectiveStyle(*item);
        const int32_t codePage = data->GetStyleCodePage(styleNo);
        for (int32_t p = from; p <= length;) {
            if (separator(p)) {
                ++p;
                continue;
            }
            const int32_t start = p;
            // An apostrophe is skipped before a word but does not end one here unless IsDelimiter
            // says so. For 'don't' in single quotes the scan starts at 2, runs to the end and
            // gives back the last quote, leaving length 5.
            while (p <= length && !data->IsDelimiter(raw, p, options))
                ++p;
            // A word marked before stays marked without a new question.
            if (OnlyUnmarkedWords && item->IsMisspelledAt(start)) continue;
            int32_t end = p; // apostrophes inside stay, those at the end go
            while (end > start && CharAt(raw, end - 1, unicode) == u'\'')
                --end;
            const std::string piece = RPCopyChars(raw, start, end - start, options);
            Batch.Words.push_back(
                {start, end - start,
                 RPRawToWideString(unicode ? piece : RPAnsiToUnicode(codePage, piece)), false});
        }
        if (Batch.Words.empty()) {
            item->ItemState |= rpisSpellChecked;
            NextItem();
            continue;
        }
        Batch.Item = item;
        Batch.Raw = raw;
        Batch.StyleNo = styleNo;
        Batch.Handler = View.OnSpellingCheck;
        return;
    }
}

void TRPWordEnumThread::ApplyMarks(TBatch& Batch) {
    {
        std::lock_guard<std::mutex> guard(lock_);
        if (Batch.Epoch != epoch_) return; // an edit came in between
    }
    TCustomRPData* data = Document->GetRPData();
    if (ItemIndex >= data->GetItemCount()) return;
    TCustomRPItemInfo* item = data->GetItem(ItemIndex);
    // The address alone is not enough, as a new item can sit where an old one was, so the text is
    // compared too. On a mismatch the walk stays here and takes the item afresh.
    if (item != Batch.Item || data->GetRawItemText(ItemIndex) != Batch.Raw) return;
    auto* formatted = dynamic_cast<TCustomRPFormattedData*>(data);
    for (const TBatch::TWord& word : Batch.Words) {
        if (!word.Misspelled) continue;
        item->AddMisspelling(word.Start, word.Length);
        if (!formatted || formatted->DrawLines.Count() == 0) continue;
        try {
            int32_t first = -1, last = -1, offset = 0;
            formatted->ItemToDrawItem(ItemIndex, word.Start, first, offset);
            // A word can wrap over several draw items, so those from its start to the place just
            // behind its end are all repainted.
            formatted->ItemToDrawItem(ItemIndex, word.Start + word.Length, last, offset);
            for (int32_t d = first; d >= 0 && d <= last; ++d)
                formatted->InvalidateDrawItem(d, 3);
        } catch (const std::exception&) {
            // A mark that cannot be repainted now shows at the next paint.
        }
    }
    item->ItemState |= rpisSpellChecked;
    NextItem();
}

// OnlyUnmarkedWords holds for a single item; the next one is checked in full.
void TRPWordEnumThread::NextItem() {
    ++ItemIndex;
    ScanFrom = 1;
    OnlyUnmarkedWords = false;
}

// ---- the view's operations ----

namespace {
void ClearAllMisspellings(TCustomRPData& Document) {
    Document.EnumItems([](TCustomRPData& Data, int32_t ItemNo, bool&) {
        Data.GetItem(ItemNo)->ClearMisspellings();
    });
}
} // namespace

void TCustomRichPane::StartLiveSpelling() {
    if (!(RPData().GetFlags() & rpdfViewRoot) || !OnSpellingCheck || !GetStyle()) return;
    // The pause comes before the clearing, so that answers still under way cannot put marks back
    // on items already cleared.
    if (SpellThread)
        SpellThread->Pause(true);
    else
        SpellThread = std::make_unique<TRPWordEnumThread>(*this);
    ClearAllMisspellings(RPData());
    SpellThread->Reset();
    SpellThread->Run();
}

void TCustomRichPane::StopLiveSpelling() {
    if (!SpellThread) return;
    // The worker has to end before the marks are cleared, or a late batch could bring some back.
    SpellThread->Finish();
    SpellThread.reset();
    ClearAllMisspellings(RPData());
    Invalidate();
}

// Drops the batch in flight, applies the restart point that LiveSpellingRewind may have left, and
// begins the quiet period anew. A view without a thread of its own does nothing.
void TCustomRichPane::LiveSpellingPause() {
    if (!SpellThread) return;
    SpellThread->Pause(false);
    SpellThread->ResumeAfterEdit();
}

void TCustomRichPane::LiveSpellingRewind(TCustomRPData& RPData, int32_t ItemNo, int32_t Offset) {
    if (SpellThread) SpellThread->SetRestartPoint(*RPData.GetSourceRPData(), ItemNo, Offset);
}

TRPWordEnumThread* TCustomRichPane::RootSpellThread() {
    TCustomRichPane* root = RPRootView(RPData());
    return root ? root->SpellThread.get() : nullptr;
}

// A dropped mark means its word must be asked about again, and the restart point set here waits
// for ResumeAfterEdit. Otherwise the check is put off until LiveSpellingCheckModifiedWord.
void TCustomRichPane::AfterSpellingEdit(TRPWordEnumThread& Thread, TCustomRPData& Source,
                                        int32_t ItemNo, bool MarkDropped) {
    if (MarkDropped) {
        // The words of the item around the change are asked again at once;
        // the marks the edit left alone are kept.
        Thread.ModifiedWordPending = false;
        Thread.OnlyUnmarkedWords = true;
        Thread.SetRestartPoint(Source, ItemNo, 0);
    } else {
        Thread.ModifiedWordPending = true;
    }
}

void TCustomRichPane::LiveSpellingAdjustOnInsert(TCustomRPData& RPData, int32_t ItemNo, int32_t Pos,
                                                 char16_t Ch) {
    TRPWordEnumThread* thread = RootSpellThread();
    if (!thread) return;
    TCustomRPData& source = *RPData.GetSourceRPData();
    TCustomRPData& data = *source.GetRPData();
    // Marks move with the text even where the walk has still to come, so
    // that none is painted off its word meanwhile.
    const bool dropped = data.GetItem(ItemNo)->AdjustWordPaintersOnInsert(Pos, Ch, data);
    // An item the walk has yet to reach is checked in its turn, so only one already reached needs
    // a new check.
    if (thread->HasReached(source, ItemNo)) AfterSpellingEdit(*thread, source, ItemNo, dropped);
}

void TCustomRichPane::LiveSpellingAdjustOnDelete(TCustomRPData& RPData, int32_t ItemNo, int32_t Pos,
                                                 int32_t Count) {
    TRPWordEnumThread* thread = RootSpellThread();
    if (!thread) return;
    TCustomRPData& source = *RPData.GetSourceRPData();
    const bool dropped = RPData.GetItem(ItemNo)->AdjustWordPaintersOnDelete(Pos, Count);
    if (thread->HasReached(source, ItemNo)) AfterSpellingEdit(*thread, source, ItemNo, dropped);
}

void TCustomRichPane::LiveSpellingCheckModifiedWord(TCustomRPData& RPData, int32_t ItemNo) {
    TRPWordEnumThread* thread = RootSpellThread();
    if (!thread || !thread->ModifiedWordPending || ItemNo < 0) return;
    // This comes first because it forgets an earlier restart point, which SetRestartPoint would
    // otherwise keep in place of this item.
    thread->Pause(true);
    thread->ModifiedWordPending = false;
    thread->OnlyUnmarkedWords = true;
    thread->SetRestartPoint(*RPData.GetSourceRPData(), ItemNo, 0);
    thread->ResumeAfterEdit();
}

void TCustomRichPane::LiveSpellingForgetData(const TCustomRPData& CellData) {
    if (SpellThread) SpellThread->ForgetDocument(CellData);
}

void TCustomRichPane::ClearWordMisspelling(std::u16string_view Word) {
    bool changed = false;
    RPData().EnumItems([&](TCustomRPData& Data, int32_t ItemNo, bool&) {
        TCustomRPItemInfo& item = *Data.GetItem(ItemNo);
        if (item.StyleNo < 0 || !item.GetWordMarks()) return;
        // Marks are matched against the item's raw text, so the word is put into the encoding of
        // each item in turn.
        const std::string word =
            RPIsUnicodeText(item.ItemOptions)
                ? RPWideStringToRaw(Word)
                : RPUnicodeToAnsi(Data.GetStyleCodePage(Data.GetEffectiveStyle(item)),
                                  RPWideStringToRaw(Word));
        changed |= item.RemoveMisspelledWord(Data.GetRawItemText(ItemNo), word);
    });
    if (changed) Invalidate();
}

} // namespace richtext
